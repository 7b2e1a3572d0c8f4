#pragma once

#include "TaviKit/Suite/TaviSuiteApp.h"

#include <QStringList>

// Whose command-line tool runs, and with which arguments (without the
// executable itself).
struct TaviSuiteCLIInvocation
{
    TaviSuiteApp targetApp;
    QStringList arguments;

    bool operator==(const TaviSuiteCLIInvocation &other) const = default;
};
