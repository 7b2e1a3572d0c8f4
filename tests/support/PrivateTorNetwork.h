#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class QProcess;

// A complete Tor network of our own on loopback, for tests that need a real
// daemon to bootstrap: three directory authorities, one middle relay and two
// exits, each on its own 127.0.0.x address with free ports, all with
// TestingTorNetwork 1. Nothing it starts can reach beyond loopback: every
// relay binds its outgoing connections to its own loopback address and
// resolves names through a resolver file that points at 127.0.0.1.
//
// A client joins by adding clientTorrcLines() to its torrc, or by running the
// `tor` wrapper that writeTorWrapper() puts into a directory (it appends the
// same settings on the command line, which overrides the torrc).
//
// The daemons are children of the test process and also watch its PID
// (__OwningControllerProcess), so a test that crashes leaves no relay behind.
class PrivateTorNetwork
{
public:
    struct Node
    {
        QString nickname;
        QString address;     // 127.0.0.x
        QString country;     // what the network's GeoIP file says for the address
        quint16 orPort = 0;
        quint16 dirPort = 0; // authorities only
        bool authority = false;
        bool exit = false;
        QString fingerprint; // relay identity, hex without spaces
        QString v3Identity;  // authorities only
        QString dataDirectory;
    };

    PrivateTorNetwork();
    ~PrivateTorNetwork();

    PrivateTorNetwork(const PrivateTorNetwork &) = delete;
    PrivateTorNetwork &operator=(const PrivateTorNetwork &) = delete;

    // Generates keys and configurations, launches every daemon and waits until
    // each of them holds a consensus that lists every relay and carries the
    // signatures of all authorities. Returns false (see errorString()) when a
    // daemon fails or the network is not ready within the time limit.
    bool start(int timeoutMs = 120000);

    // Terminates every daemon by its PID and waits for it to end.
    void stop();

    bool isRunning() const { return !m_processes.isEmpty(); }
    QString errorString() const { return m_error; }
    QString rootDirectory() const { return m_root.path(); }

    // Milliseconds from launching the first daemon to the network being ready.
    qint64 readyMilliseconds() const { return m_readyMs; }

    const QList<Node> &nodes() const { return m_nodes; }
    // The loopback address of the exit relay whose GeoIP country is `country` ("DE", "NL").
    QString exitAddress(const QString &country) const;
    QStringList exitAddresses() const;
    // The running exits' process IDs with their addresses.
    QHash<qint64, QString> exitProcesses() const;

    // Holds every relay that is not an exit still (SIGSTOP), or lets them go on (SIGCONT): no
    // circuit can be completed meanwhile, those being built wait. False when a signal could not
    // be sent.
    bool setNonExitRelaysPaused(bool paused);

    // What a client adds to its configuration to use this network.
    QStringList dirAuthorityLines() const;
    QStringList clientTorrcLines() const;
    QStringList clientArguments() const;

    // Writes an executable `tor` into `directory` that runs the real tor with
    // the given arguments followed by clientArguments(). Returns its path, or
    // an empty string on failure.
    QString writeTorWrapper(const QString &directory) const;

    // A port that is free on 127.0.0.1 right now.
    static quint16 freeLoopbackPort();

    // The real tor executable the network runs.
    static QString torExecutable();

    // Tail of a node's log, for failure messages.
    QString logTail(const QString &nickname, int maxLines = 20) const;

private:
    bool prepare();
    bool launch(const Node &node);
    QString torrcFor(const Node &node, int votingOffsetSeconds) const;
    bool waitUntilReady(int timeoutMs);
    bool nodeHasFullConsensus(const Node &node) const;

    QTemporaryDir m_root;
    QList<Node> m_nodes;
    QList<QProcess *> m_processes;
    QString m_error;
    qint64 m_readyMs = -1;
    int m_votingOffset = 0;
};
