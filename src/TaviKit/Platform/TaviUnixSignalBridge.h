#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class QSocketNotifier;

// Turns Unix signals (by default SIGTERM, SIGINT and SIGHUP) into the Qt signal `received`,
// delivered on the thread that created the bridge, so a program can leave its event loop
// and run its normal teardown instead of dying in the middle of it.
//
// The handler only writes the signal number into a socket pair (async-signal-safe); a
// socket notifier reads it on the event loop. A signal that was ignored when the bridge
// was installed (a program started under `nohup`, or in the background by a shell
// without job control) stays ignored. One bridge may be active in a process at a time;
// destroying it puts back the actions it replaced.
class TaviUnixSignalBridge : public QObject
{
    Q_OBJECT
public:
    // SIGTERM, SIGINT and SIGHUP: the signals that ask a program to quit.
    static QList<int> quitSignals();
    // "SIGTERM", "SIGINT", ...; "signal <n>" for others.
    static QString signalName(int signalNumber);

    explicit TaviUnixSignalBridge(QObject *parent = nullptr);
    TaviUnixSignalBridge(const QList<int> &signalNumbers, QObject *parent = nullptr);
    ~TaviUnixSignalBridge() override;

    TaviUnixSignalBridge(const TaviUnixSignalBridge &) = delete;
    TaviUnixSignalBridge &operator=(const TaviUnixSignalBridge &) = delete;

    // True when the bridge installed its handler (for at least the signals in caughtSignals()).
    bool isActive() const { return m_active; }
    // Why the bridge is not active; empty when it is.
    QString errorString() const { return m_error; }
    // The signals whose handler the bridge installed, in the order asked for.
    QList<int> caughtSignals() const { return m_caught; }
    // The signals left alone because they were ignored when the bridge was installed.
    QList<int> inheritedIgnoredSignals() const { return m_leftIgnored; }

Q_SIGNALS:
    // One emission per delivered signal, in delivery order. The kernel merges a signal
    // that arrives again before the handler ran.
    void received(int signalNumber);

private:
    void install(const QList<int> &signalNumbers);
    void drain();

    bool m_active = false;
    QString m_error;
    QList<int> m_caught;
    QList<int> m_leftIgnored;
    int m_readFd = -1;
    QSocketNotifier *m_notifier = nullptr;
    struct SavedActions; // the actions the bridge replaced, put back on destruction
    std::unique_ptr<SavedActions> m_saved;
};
