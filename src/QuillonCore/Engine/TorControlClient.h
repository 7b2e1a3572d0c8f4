#pragma once

#include "QuillonCore/Models/TorCircuit.h"
#include "QuillonCore/Engine/TorControlClientError.h"
#include "QuillonCore/Engine/TorControlProtocol.h"
#include "QuillonCore/Models/TorStream.h"
#include "TaviKit/Utilities/TaviQueuedWaiter.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <coroutine>
#include <deque>
#include <optional>

class QDeadlineTimer;
class QTcpSocket;
class QTimer;

// One cookie-authenticated connection to tor's control port on 127.0.0.1.
//
// Calls run one whole exchange at a time (command sent, full reply read) in
// the order they were made, so a reply always answers its own command, also
// when callers overlap; `connect` waits its turn too. Authentication is
// SAFECOOKIE: the daemon must prove it knows the cookie before anything
// derived from it is sent.
//
// A reply that does not come in time, or that outgrows the size cap, fails
// its command but not the connection: the client remembers the reply it is
// still owed and reads and drops it before the next command's reply, so a
// late reply never answers a later command. Only a transport failure (the
// daemon closed the connection, a reply cut short) closes it; a refused
// command (non-2xx) keeps it too.
//
// Lives on the thread that created it; every operation is a coroutine on
// that thread's event loop. Every call it suspends is resumed exactly once:
// by the socket, its time limit, disconnect() (from the event loop) or the
// destructor, which ends every pending call with an error before it returns,
// so no caller's frame is left waiting on a client that is gone. News of the
// socket and the time limit resume a call from the event loop, never from
// inside the socket's or the timer's signal: a caller may destroy the client
// (and with it its socket) as soon as a call has returned.
class TorControlClient : public QObject
{
public:
    struct TrafficCounters
    {
        quint64 read = 0;
        quint64 written = 0;
        bool operator==(const TrafficCounters &other) const = default;
    };

    // Time limit of the fixed operations.
    static constexpr double commandTimeoutSeconds = 4.0;
    // Replies may not exceed this many bytes: room for what a busy tor sends
    // (circuit-status with thousands of circuits, a consensus entry).
    static constexpr qsizetype maximumReplyBytes = 16 * 1024 * 1024;
    // A longer cookie file is read only this far.
    static constexpr qsizetype maximumCookieBytes = 32;

    explicit TorControlClient(QObject *parent = nullptr);
    ~TorControlClient() override;

    // Connected and authenticated.
    bool isReady() const;

    // Whether the daemon lives and dies with this connection.
    enum class Ownership {
        // The connection is one of the daemon's controllers (the command-line tool).
        shared,
        // After authenticating, TAKEOWNERSHIP and then RESETCONF
        // __OwningControllerProcess: tor ends the moment this connection
        // closes (also when this process is killed), and no longer polls for
        // the process that started it. A refused or unanswered ownership step
        // does not fail the connect: tor then keeps its process check.
        owned,
    };

    // Closes any earlier connection, then: port outside 1024...65535 throws
    // invalidPort; a cookie file that is missing, unreadable or empty throws
    // missingCookieFile; otherwise connects to 127.0.0.1:port and
    // authenticates. Each step (connecting, and each of the three
    // authentication exchanges) has the time limit.
    QCoro::Task<> connect(int port, QString cookieFile, double timeoutSeconds,
                          Ownership ownership = Ownership::shared);
    // Closes the connection at once; a pending exchange fails with
    // connectionFailed("Connection cancelled"). Never fails.
    void disconnect();

    // Sends one command line (CR LF appended when missing) and returns the
    // reply whatever its status. A command holding CR, LF or NUL before its
    // final line ending throws invalidCommand.
    QCoro::Task<TorControlProtocol::ControlReply> sendCommand(QString command, double timeoutSeconds);

    // The four fetches return empty values on a refused command.
    QCoro::Task<std::optional<TorControlProtocol::BootstrapStatus>> fetchBootstrapStatus();
    QCoro::Task<QList<TorCircuit>> fetchCircuits();
    QCoro::Task<QList<TorStream>> fetchStreams();
    QCoro::Task<TrafficCounters> fetchTrafficCounters();
    // These two throw commandFailed on a refused command.
    QCoro::Task<> signalNewIdentity();
    // An invalid code throws TorConfigValidationError before anything is sent.
    //
    // Once tor has taken an exit country (not AUTO), the conflux sets it was still building are
    // closed: tor drops the legs of such a set at the change, but builds each one again through
    // the exit the set had, so the set would link through the old exit and take new streams
    // there (tor checks ExitNodes when it picks an exit, not when it attaches a stream). What
    // tor lists as still being built right after the change is closed, and again while new
    // legs of those sets come up, at most `maximumConfluxCloseRounds` times. Only the SETCONF
    // can fail the call; the closing is done as far as tor answers.
    QCoro::Task<> setExitCountry(QString code, bool strictNodes);
    static constexpr int maximumConfluxCloseRounds = 8;

    // A relay's IPv4 address from "GETINFO ns/id/<fingerprint>" (its consensus entry); nothing
    // on a refused command or an entry without one. The fingerprint may carry its "$" and a
    // "~nickname"; anything but 40 hexadecimal digits throws invalidCommand before anything is
    // sent.
    QCoro::Task<std::optional<QString>> fetchRelayAddress(QString fingerprint);
    // The country tor's GeoIP data places an address in, from "GETINFO ip-to-country/<address>":
    // the code as tor reports it ("de"; "??" when it cannot place it); nothing on a refused
    // command (no GeoIP data). Anything but an IP address throws invalidCommand before anything
    // is sent.
    QCoro::Task<std::optional<QString>> fetchCountryCode(QString address);

private:
    class Turn;
    friend class Turn;
    struct TurnAwaiter;

    TurnAwaiter waitForTurn();
    void releaseTurn();
    // Suspends the one exchange in progress until the socket has news (data,
    // bytes written, a state change), the deadline passes, the connection is
    // dropped or the client goes. Callers re-check their condition in a loop.
    TaviQueuedWaiter::Awaiter socketActivity(const QDeadlineTimer &deadline);
    // Resumes that exchange from the event loop.
    void wakeSocketWaiter();
    void watchSocket(QTcpSocket *socket);
    QCoro::Task<TorControlProtocol::ControlReply> runCommand(QString command, double timeoutSeconds);
    QCoro::Task<TorControlProtocol::ControlReply> exchange(QString command, double timeoutSeconds);
    QCoro::Task<> authenticate(QByteArray cookie, double timeoutSeconds);
    QCoro::Task<> takeOwnership(double timeoutSeconds);
    // The conflux legs tor lists now (none on a refused command).
    QCoro::Task<QList<TorControlProtocol::ConfluxLeg>> fetchConfluxLegs();
    // After an exit change: closes the conflux sets still being built (see setExitCountry).
    QCoro::Task<> closeConfluxSetsBuiltBeforeTheChange();
    // The next whole reply from the connection's bytes, after dropping the
    // replies still owed to earlier commands; std::nullopt while none is
    // whole. Throws for our own reply when it outgrows the cap.
    std::optional<TorControlProtocol::ControlReply> takeReply(QTcpSocket *socket);
    void dropConnection();
    [[noreturn]] void failAndDrop(const TorControlClientError &error);

    QPointer<QTcpSocket> m_socket;
    bool m_isAuthenticated = false;
    // Bytes read from the socket that no reply has taken yet.
    QByteArray m_inbox;
    // The reply being read: the oldest one still owed, else the current
    // command's.
    TorControlProtocol::ReplyFramer m_incoming{maximumReplyBytes};
    // Replies still to come for commands that stopped waiting (a time-out, a
    // reply over the cap).
    int m_repliesOwed = 0;
    bool m_busy = false;
    // Set while the destructor ends the pending calls.
    bool m_closing = false;
    std::deque<std::coroutine_handle<>> m_waiters;
    // The caller the slot was handed to, until its queued resumption runs.
    std::coroutine_handle<> m_turnHandoff;
    TaviQueuedWaiter m_socketWaiter;
    QTimer *m_waitTimer = nullptr;
};
