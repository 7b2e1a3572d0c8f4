#pragma once

#include <QByteArray>
#include <QString>

// What one finished run of an external program produced. `stdout` and `stderr`
// are macros in C, so the captured streams are named `stdoutData` and `stderrData`.
struct TaviProcessResult
{
    // The exit status for a program that exited, or the number of the signal
    // that ended it.
    int exitCode = 0;
    QByteArray stdoutData;
    QByteArray stderrData;
    // True when a signal ended the program (exitCode then holds the signal).
    bool terminatedBySignal = false;

    // UTF-8 decoding that never fails: invalid bytes become U+FFFD.
    QString stdoutString() const { return QString::fromUtf8(stdoutData); }
    QString stderrString() const { return QString::fromUtf8(stderrData); }
};
