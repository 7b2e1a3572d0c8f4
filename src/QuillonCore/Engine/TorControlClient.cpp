#include "QuillonCore/Engine/TorControlClient.h"

#include "QuillonCore/Engine/TorConfigGenerator.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QSet>
#include <QTcpSocket>
#include <QTimer>

#include <chrono>

using TorControlProtocol::ControlReply;

namespace {

// Read from the socket at most this much at a time.
constexpr qint64 kReadChunkBytes = 65536;

std::chrono::milliseconds toMilliseconds(double seconds)
{
    if (!(seconds > 0))
        return std::chrono::milliseconds(0);
    return std::chrono::milliseconds(static_cast<qint64>(seconds * 1000.0));
}

bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return difference == 0;
}

// The command line to send: one final CR LF, nothing that could start a
// second command.
std::optional<QString> commandLine(const QString &command)
{
    QString line = command;
    if (line.endsWith(QLatin1String("\r\n")))
        line.chop(2);
    else if (line.endsWith(QLatin1Char('\n')))
        line.chop(1);
    if (line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n')) || line.contains(QChar(0)))
        return std::nullopt;
    return line + QLatin1String("\r\n");
}

// GETINFO lines built outside the coroutines (GCC 12 cannot build an
// initializer list inside a coroutine body).
QString getInfo(const char *first, const char *second = nullptr)
{
    QStringList keys{QString::fromLatin1(first)};
    if (second)
        keys << QString::fromLatin1(second);
    return TorControlProtocol::formatGetInfo(keys);
}

// "GETINFO <prefix><value>", or nothing when the value cannot be a key's tail.
std::optional<QString> getInfoFor(const QString &prefix, const std::optional<QString> &value)
{
    if (!value)
        return std::nullopt;
    return TorControlProtocol::formatGetInfo({prefix + *value});
}

std::optional<QString> ipAddressText(const QString &address)
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty() || trimmed != address || QHostAddress(trimmed).isNull())
        return std::nullopt;
    return trimmed;
}

} // namespace

// Holds the client's one exchange slot for the lifetime of an operation.
class TorControlClient::Turn
{
public:
    explicit Turn(TorControlClient *client) : m_client(client) {}
    ~Turn() { m_client->releaseTurn(); }
    Turn(const Turn &) = delete;
    Turn &operator=(const Turn &) = delete;

private:
    TorControlClient *m_client;
};

struct TorControlClient::TurnAwaiter
{
    TorControlClient *client;

    bool await_ready() const noexcept
    {
        if (client->m_busy)
            return false;
        client->m_busy = true;
        return true;
    }
    void await_suspend(std::coroutine_handle<> handle) { client->m_waiters.push_back(handle); }
    void await_resume() const noexcept {}
};

TorControlClient::TorControlClient(QObject *parent)
    : QObject(parent)
    , m_waitTimer(new QTimer(this))
{
    m_waitTimer->setSingleShot(true);
    QObject::connect(m_waitTimer, &QTimer::timeout, this, [this] { wakeSocketWaiter(); });
}

TorControlClient::~TorControlClient()
{
    // End every pending call here, while the client is still whole: the
    // exchange in progress finds its connection gone, and each caller still
    // waiting for its turn finds the client not ready.
    m_closing = true;
    dropConnection();
    m_waitTimer->stop();
    m_socketWaiter.wakeNow();
    if (const std::coroutine_handle<> handoff = std::exchange(m_turnHandoff, nullptr))
        handoff.resume();
    while (!m_waiters.empty()) {
        const std::coroutine_handle<> next = m_waiters.front();
        m_waiters.pop_front();
        next.resume();
    }
}

TorControlClient::TurnAwaiter TorControlClient::waitForTurn()
{
    return TurnAwaiter{this};
}

void TorControlClient::releaseTurn()
{
    // While closing, the destructor resumes the waiting callers itself.
    if (m_waiters.empty() || m_closing) {
        m_busy = false;
        return;
    }
    // The slot passes straight to the next caller, from the event loop so
    // that the finishing call unwinds first.
    m_turnHandoff = m_waiters.front();
    m_waiters.pop_front();
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (const std::coroutine_handle<> next = std::exchange(m_turnHandoff, nullptr))
                next.resume();
        },
        Qt::QueuedConnection);
}

TaviQueuedWaiter::Awaiter TorControlClient::socketActivity(const QDeadlineTimer &deadline)
{
    m_waitTimer->start(std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime())));
    return m_socketWaiter.wait();
}

void TorControlClient::wakeSocketWaiter()
{
    // Called from the socket's and the timer's signals: the exchange goes on once they have
    // returned, so whatever its caller does next (destroying the client and its socket) happens
    // outside them.
    m_waitTimer->stop();
    m_socketWaiter.wake();
}

void TorControlClient::watchSocket(QTcpSocket *socket)
{
    const auto wake = [this] { wakeSocketWaiter(); };
    QObject::connect(socket, &QTcpSocket::readyRead, this, wake);
    QObject::connect(socket, &QTcpSocket::bytesWritten, this, wake);
    QObject::connect(socket, &QTcpSocket::stateChanged, this, wake);
    QObject::connect(socket, &QTcpSocket::errorOccurred, this, wake);
}

bool TorControlClient::isReady() const
{
    return m_socket && m_isAuthenticated;
}

void TorControlClient::dropConnection()
{
    m_isAuthenticated = false;
    m_inbox.clear();
    m_incoming = TorControlProtocol::ReplyFramer(maximumReplyBytes);
    m_repliesOwed = 0;
    QTcpSocket *socket = m_socket.data();
    m_socket = nullptr;
    if (socket) {
        QObject::disconnect(socket, nullptr, this, nullptr);
        socket->abort();
        socket->deleteLater();
        // A pending wait on the socket wakes from the event loop and finds it
        // gone (the destructor wakes it at once).
        if (!m_closing)
            wakeSocketWaiter();
    }
}

void TorControlClient::failAndDrop(const TorControlClientError &error)
{
    dropConnection();
    throw error;
}

void TorControlClient::disconnect()
{
    dropConnection();
}

QCoro::Task<> TorControlClient::connect(int port, QString cookieFile, double timeoutSeconds, Ownership ownership)
{
    co_await waitForTurn();
    Turn turn(this);
    if (m_closing)
        throw TorControlClientError::connectionFailed(QStringLiteral("Connection cancelled"));

    dropConnection();
    if (port < 1024 || port > 65535)
        throw TorControlClientError::invalidPort(port);

    QFile file(cookieFile);
    if (!file.open(QIODevice::ReadOnly))
        throw TorControlClientError::missingCookieFile(cookieFile);
    const QByteArray cookie = file.read(maximumCookieBytes);
    file.close();
    if (cookie.isEmpty())
        throw TorControlClientError::missingCookieFile(cookieFile);

    QPointer<QTcpSocket> socket = new QTcpSocket(this);
    m_socket = socket;
    watchSocket(socket);
    socket->connectToHost(QHostAddress(QHostAddress::LocalHost), quint16(port));
    const QDeadlineTimer connectDeadline(toMilliseconds(timeoutSeconds));
    const auto connecting = [&socket] {
        const QAbstractSocket::SocketState state = socket->state();
        return state == QAbstractSocket::ConnectingState || state == QAbstractSocket::HostLookupState;
    };
    while (socket && m_socket == socket && connecting() && !connectDeadline.hasExpired())
        co_await socketActivity(connectDeadline);
    if (!socket || m_socket != socket)
        throw TorControlClientError::connectionFailed(QStringLiteral("Connection cancelled"));
    if (socket->state() != QAbstractSocket::ConnectedState) {
        const QAbstractSocket::SocketState state = socket->state();
        if (state == QAbstractSocket::ConnectingState || state == QAbstractSocket::HostLookupState)
            failAndDrop(TorControlClientError::timeout());
        failAndDrop(TorControlClientError::connectionFailed(socket->errorString()));
    }

    try {
        co_await authenticate(cookie, timeoutSeconds);
    } catch (...) {
        // Not ready, so no reply of the handshake is ever waited for again.
        if (m_socket == socket)
            dropConnection();
        throw;
    }
    m_isAuthenticated = true;
    if (ownership == Ownership::owned)
        co_await takeOwnership(timeoutSeconds);
}

QCoro::Task<> TorControlClient::takeOwnership(double timeoutSeconds)
{
    // Without ownership tor still ends by itself when this process is gone
    // (its process check): a refusal or a late answer is no reason to give up
    // a working connection. A closed connection fails the connect.
    try {
        const ControlReply owned = co_await exchange(QStringLiteral("TAKEOWNERSHIP\r\n"), timeoutSeconds);
        if (!owned.isSuccess())
            co_return;
        co_await exchange(QStringLiteral("RESETCONF __OwningControllerProcess\r\n"), timeoutSeconds);
    } catch (const TorControlClientError &) {
        if (!isReady())
            throw;
    }
}

QCoro::Task<> TorControlClient::authenticate(QByteArray cookie, double timeoutSeconds)
{
    const auto refuse = [this](const QString &detail) {
        failAndDrop(TorControlClientError::authenticationFailed(detail));
    };

    const ControlReply info = co_await exchange(TorControlProtocol::formatProtocolInfo(), timeoutSeconds);
    if (!info.isSuccess())
        refuse(info.rawText.trimmed());
    if (!TorControlProtocol::parseAuthMethods(info.rawText).contains(QLatin1String("SAFECOOKIE")))
        refuse(QStringLiteral("The control port does not offer SAFECOOKIE authentication."));

    QByteArray clientNonce(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(clientNonce.begin(), clientNonce.end());
    const ControlReply challengeReply =
        co_await exchange(TorControlProtocol::formatAuthChallenge(clientNonce), timeoutSeconds);
    if (!challengeReply.isSuccess())
        refuse(challengeReply.rawText.trimmed());
    const std::optional<TorControlProtocol::AuthChallenge> challenge =
        TorControlProtocol::parseAuthChallenge(challengeReply.rawText);
    if (!challenge)
        refuse(challengeReply.rawText.trimmed());
    // Only a daemon that read the same cookie can produce this hash; anyone
    // else listening on the port learns nothing from us.
    const QByteArray expected =
        TorControlProtocol::safeCookieServerHash(cookie, clientNonce, challenge->serverNonce);
    if (!sameBytes(expected, challenge->serverHash))
        refuse(QStringLiteral("The control port could not prove it knows the control cookie."));

    const QByteArray clientHash =
        TorControlProtocol::safeCookieClientHash(cookie, clientNonce, challenge->serverNonce);
    const ControlReply reply = co_await exchange(TorControlProtocol::formatAuthenticate(clientHash), timeoutSeconds);
    if (!reply.isSuccess())
        refuse(reply.rawText.trimmed());
}

QCoro::Task<ControlReply> TorControlClient::exchange(QString command, double timeoutSeconds)
{
    QPointer<QTcpSocket> socket = m_socket;
    if (!socket)
        throw TorControlClientError::notConnected();
    const auto cancelled = [&] { return !socket || m_socket != socket; };
    const std::chrono::milliseconds limit = toMilliseconds(timeoutSeconds);
    // From here on the daemon owes a reply: a command that stops waiting
    // leaves it to be read and dropped before the next command's.
    const auto giveUp = [this](const TorControlClientError &error) {
        ++m_repliesOwed;
        throw error;
    };

    socket->write(command.toUtf8());
    const QDeadlineTimer writeDeadline(limit);
    while (socket->bytesToWrite() > 0) {
        if (socket->state() != QAbstractSocket::ConnectedState)
            failAndDrop(TorControlClientError::connectionFailed(socket->errorString()));
        // What is left goes out with the event loop; the reply will follow.
        if (writeDeadline.hasExpired())
            giveUp(TorControlClientError::timeout());
        co_await socketActivity(writeDeadline);
        if (cancelled())
            throw TorControlClientError::connectionFailed(QStringLiteral("Connection cancelled"));
    }

    const QDeadlineTimer readDeadline(limit);
    while (true) {
        if (std::optional<ControlReply> reply = takeReply(socket))
            co_return std::move(*reply);
        if (m_repliesOwed == 0 && m_incoming.overflowed()) {
            // Ours, and already too large: the rest of it is dropped as it comes.
            giveUp(TorControlClientError::connectionFailed(QStringLiteral("Reply exceeded maximum safe buffer size")));
        }
        if (socket->state() != QAbstractSocket::ConnectedState)
            failAndDrop(TorControlClientError::connectionFailed(
                QStringLiteral("Connection closed before the reply was complete")));
        if (readDeadline.hasExpired())
            giveUp(TorControlClientError::timeout());
        co_await socketActivity(readDeadline);
        if (cancelled())
            throw TorControlClientError::connectionFailed(QStringLiteral("Connection cancelled"));
    }
}

std::optional<ControlReply> TorControlClient::takeReply(QTcpSocket *socket)
{
    // Replies follow one another on the connection in the order of their
    // commands: the first ones still owed are dropped, the next is ours.
    while (true) {
        if (m_inbox.isEmpty()) {
            if (socket->bytesAvailable() <= 0)
                return std::nullopt;
            m_inbox = socket->read(kReadChunkBytes);
        }
        const qsizetype taken = m_incoming.append(m_inbox);
        m_inbox.remove(0, taken);
        if (!m_incoming.isComplete()) {
            // Ours and already too large: the caller gives up on it.
            if (m_repliesOwed == 0 && m_incoming.overflowed())
                return std::nullopt;
            continue;
        }
        const TorControlProtocol::ReplyFramer finished =
            std::exchange(m_incoming, TorControlProtocol::ReplyFramer(maximumReplyBytes));
        if (m_repliesOwed > 0) {
            --m_repliesOwed;
            continue;
        }
        if (finished.overflowed())
            throw TorControlClientError::connectionFailed(QStringLiteral("Reply exceeded maximum safe buffer size"));
        return finished.reply();
    }
}

QCoro::Task<ControlReply> TorControlClient::runCommand(QString command, double timeoutSeconds)
{
    co_await waitForTurn();
    Turn turn(this);
    if (!isReady())
        throw TorControlClientError::notConnected();
    co_return co_await exchange(command, timeoutSeconds);
}

QCoro::Task<ControlReply> TorControlClient::sendCommand(QString command, double timeoutSeconds)
{
    const std::optional<QString> line = commandLine(command);
    co_await waitForTurn();
    Turn turn(this);
    if (!isReady())
        throw TorControlClientError::notConnected();
    if (!line)
        throw TorControlClientError::invalidCommand(command);
    co_return co_await exchange(*line, timeoutSeconds);
}

QCoro::Task<std::optional<TorControlProtocol::BootstrapStatus>> TorControlClient::fetchBootstrapStatus()
{
    const ControlReply reply = co_await runCommand(
        getInfo("status/bootstrap-phase"), commandTimeoutSeconds);
    if (!reply.isSuccess())
        co_return std::nullopt;
    co_return TorControlProtocol::parseBootstrapPhase(reply.rawText);
}

QCoro::Task<QList<TorCircuit>> TorControlClient::fetchCircuits()
{
    const ControlReply reply = co_await runCommand(
        getInfo("circuit-status"), commandTimeoutSeconds);
    if (!reply.isSuccess())
        co_return QList<TorCircuit>();
    co_return TorControlProtocol::parseCircuitStatus(reply.rawText);
}

QCoro::Task<QList<TorStream>> TorControlClient::fetchStreams()
{
    const ControlReply reply = co_await runCommand(
        getInfo("stream-status"), commandTimeoutSeconds);
    if (!reply.isSuccess())
        co_return QList<TorStream>();
    co_return TorControlProtocol::parseStreamStatus(reply.rawText);
}

QCoro::Task<TorControlClient::TrafficCounters> TorControlClient::fetchTrafficCounters()
{
    const QString read = QStringLiteral("traffic/read");
    const QString written = QStringLiteral("traffic/written");
    const ControlReply reply =
        co_await runCommand(getInfo("traffic/read", "traffic/written"), commandTimeoutSeconds);
    if (!reply.isSuccess())
        co_return TrafficCounters{};
    co_return TrafficCounters{TorControlProtocol::parseTrafficCounter(reply.rawText, read).value_or(0),
                              TorControlProtocol::parseTrafficCounter(reply.rawText, written).value_or(0)};
}

QCoro::Task<> TorControlClient::signalNewIdentity()
{
    const ControlReply reply =
        co_await runCommand(TorControlProtocol::formatSignal(QStringLiteral("NEWNYM")), commandTimeoutSeconds);
    if (!reply.isSuccess())
        throw TorControlClientError::commandFailed(reply.statusCode, reply.rawText);
}

QCoro::Task<> TorControlClient::setExitCountry(QString code, bool strictNodes)
{
    const QString command = TorControlProtocol::formatSetExitCountry(code, strictNodes);
    const ControlReply reply = co_await runCommand(command, commandTimeoutSeconds);
    if (!reply.isSuccess())
        throw TorControlClientError::commandFailed(reply.statusCode, reply.rawText);
    // With AUTO every exit is allowed, the one such a set keeps too.
    if (TorConfigGenerator::normalizedExitCountryCode(code) != QLatin1String("AUTO"))
        co_await closeConfluxSetsBuiltBeforeTheChange();
}

QCoro::Task<QList<TorControlProtocol::ConfluxLeg>> TorControlClient::fetchConfluxLegs()
{
    const ControlReply reply = co_await runCommand(getInfo("circuit-status"), commandTimeoutSeconds);
    if (!reply.isSuccess())
        co_return QList<TorControlProtocol::ConfluxLeg>();
    co_return TorControlProtocol::parseConfluxLegs(reply.rawText);
}

QCoro::Task<> TorControlClient::closeConfluxSetsBuiltBeforeTheChange()
{
    try {
        QList<TorControlProtocol::ConfluxLeg> legs = co_await fetchConfluxLegs();
        // A set still being built right after the change was begun before it (or, rarely, a
        // moment after it: closing that one only costs tor a new set).
        QSet<QString> stale;
        for (const TorControlProtocol::ConfluxLeg &leg : legs) {
            if (!leg.linked)
                stale.insert(leg.setID);
        }
        for (int round = 0; round < maximumConfluxCloseRounds && !stale.isEmpty(); ++round) {
            QStringList closing;
            for (const TorControlProtocol::ConfluxLeg &leg : legs) {
                if (stale.contains(leg.setID))
                    closing << leg.circuitID;
            }
            if (closing.isEmpty())
                break;
            // Closing one leg while another of its set lives makes tor build it again (through
            // the same exit), until the set has used up its tries.
            for (const QString &circuitID : closing)
                co_await runCommand(TorControlProtocol::formatCloseCircuit(circuitID), commandTimeoutSeconds);
            legs = co_await fetchConfluxLegs();
        }
    } catch (const TorControlClientError &) {
        // tor has the new exit; what it did not answer here stays as tor left it.
    }
}

QCoro::Task<std::optional<QString>> TorControlClient::fetchRelayAddress(QString fingerprint)
{
    const std::optional<QString> command =
        getInfoFor(QStringLiteral("ns/id/"), TorControlProtocol::relayIdentityKey(fingerprint));
    if (!command)
        throw TorControlClientError::invalidCommand(QStringLiteral("GETINFO ns/id/") + fingerprint);
    const ControlReply reply = co_await runCommand(*command, commandTimeoutSeconds);
    if (!reply.isSuccess())
        co_return std::nullopt;
    co_return TorControlProtocol::parseRelayAddress(reply.rawText);
}

QCoro::Task<std::optional<QString>> TorControlClient::fetchCountryCode(QString address)
{
    const std::optional<QString> key = ipAddressText(address);
    const std::optional<QString> command = getInfoFor(QStringLiteral("ip-to-country/"), key);
    if (!command)
        throw TorControlClientError::invalidCommand(QStringLiteral("GETINFO ip-to-country/") + address);
    const ControlReply reply = co_await runCommand(*command, commandTimeoutSeconds);
    if (!reply.isSuccess())
        co_return std::nullopt;
    co_return TorControlProtocol::parseCountryCode(reply.rawText, *key);
}
