#pragma once

#include "QuillonCore/Models/TorSettings.h"

#include <QProcess>
#include <QString>
#include <QStringList>

// A real tor for tests: started from the torrc our generator writes, plus
// "DisableNetwork 1" (it never leaves loopback) or the lines that join our
// private Tor network on loopback, and "__OwningControllerProcess" (it exits
// with the test), on free loopback ports in a directory the test owns.
class TorEngineTestDaemon
{
public:
    // The tor executable, or empty when tor is not installed.
    static QString torExecutable();
    // A loopback TCP port that was free a moment ago.
    static quint16 freePort();

    explicit TorEngineTestDaemon(const QString &runtimeDirectory);
    ~TorEngineTestDaemon();

    TorEngineTestDaemon(const TorEngineTestDaemon &) = delete;
    TorEngineTestDaemon &operator=(const TorEngineTestDaemon &) = delete;

    // Joins the network these torrc lines describe (a private Tor network on
    // loopback) instead of starting with the network disabled.
    void joinNetwork(const QStringList &torrcLines) { m_networkLines = torrcLines; }

    // Starts tor with the given settings (its four ports replaced by free
    // ones) and waits until the control port listens and the cookie exists.
    bool start(TorSettings settings = TorSettings());
    void stop();
    // Still running (events must be processed to see it end).
    bool isRunning() const { return m_process.state() == QProcess::Running; }

    TorSettings settings() const { return m_settings; }
    QString cookieFile() const { return m_runtime + QStringLiteral("/control_auth_cookie"); }
    QString torrcFile() const { return m_runtime + QStringLiteral("/torrc"); }
    QString errorText() const { return m_error; }

private:
    QString m_runtime;
    TorSettings m_settings;
    QProcess m_process;
    QByteArray m_output;
    QString m_error;
    QStringList m_networkLines;
};
