#pragma once

#include <QMetaType>

// How the tor daemon ended: the exit code it returned, or the signal that ended it. The two are
// told apart: a daemon killed by signal 9 did not exit with code 9.
struct TorDaemonExit
{
    enum class Kind { exitCode, signal };

    Kind kind = Kind::exitCode;
    int number = 0; // the exit code, or the signal's number

    static TorDaemonExit exitCode(int code) { return {Kind::exitCode, code}; }
    static TorDaemonExit signal(int signalNumber) { return {Kind::signal, signalNumber}; }

    bool operator==(const TorDaemonExit &other) const = default;
};

Q_DECLARE_METATYPE(TorDaemonExit)
