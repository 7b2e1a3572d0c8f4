#pragma once

#include "TaviKit/Suite/TaviSuiteCommandTransport.h"

#include <QString>

// The outcome of sending a suite command and waiting for it. `stdoutText` and
// `stderrText` are the tool's trimmed output (stdout is empty for every other
// transport; stderr may hold an English diagnostic of the bus). Fixed exit
// codes where no tool answered: 0 handed over, 1 delivery or launch failed,
// 2 invalid target process, 127 nothing could be reached, -1 the tool failed
// to start or was stopped by the time limit.
struct TaviSuiteCommandResult
{
    bool succeeded = false;
    qint32 exitCode = 0;
    QString stdoutText;
    QString stderrText;
    TaviSuiteCommandTransport transport = TaviSuiteCommandTransport::unavailable();
    QString summary;

    bool operator==(const TaviSuiteCommandResult &other) const = default;
};
