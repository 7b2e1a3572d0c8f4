/*
 * Runs a loopback control port that reads newline-terminated command lines, records each and
 * answers them in arrival order. PROTOCOLINFO, AUTHCHALLENGE and AUTHENTICATE get built-in answers
 * from the SAFECOOKIE handshake, shaped by the auth mode. Any other line goes to the responder,
 * then to the next scripted reply, then to a default "250 OK". play() drops a silent reply, queues
 * a reply behind a held one, splits off a held tail, or schedules the chunks on timers.
 * m_unanswered counts commands whose reply has not been fully written.
 */
#include "TorEngineScriptedControlPort.h"

#include <QMessageAuthenticationCode>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>

namespace {
QByteArray hmac(const QByteArray &key, const QByteArray &message)
{
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
}
} // namespace

TorEngineScriptedControlPort::TorEngineScriptedControlPort(const QByteArray &cookie, QObject *parent)
    : QObject(parent), m_cookie(cookie)
{
    m_server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&m_server, &QTcpServer::newConnection, this, &TorEngineScriptedControlPort::accept);
}

void TorEngineScriptedControlPort::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        // A closed socket is deleted later, so timers and held replies reach it only through
        // QPointer and skip it once it is gone.
        QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            ++m_closed;
            socket->deleteLater();
        });
    }
}

void TorEngineScriptedControlPort::readFrom(QTcpSocket *socket)
{
    // Only complete lines are taken; a partial line stays buffered until a later readyRead brings
    // its newline.
    while (socket->canReadLine()) {
        QByteArray line = socket->readLine();
        if (line.endsWith("\r\n"))
            line.chop(2);
        else if (line.endsWith('\n'))
            line.chop(1);
        m_commands << QString::fromUtf8(line);
        // The command is counted before it is answered, so two lines read in one pass while the
        // first reply still waits on its timer give mostPipelined 2.
        ++m_unanswered;
        m_mostPipelined = std::max(m_mostPipelined, m_unanswered);
        answer(socket, line);
    }
}

void TorEngineScriptedControlPort::answer(QTcpSocket *socket, const QByteArray &line)
{
    if (line.startsWith("PROTOCOLINFO")) {
        const QByteArray methods = m_authMode == AuthMode::withoutSafeCookie ? "COOKIE" : "COOKIE,SAFECOOKIE";
        play(socket, Reply{{"250-PROTOCOLINFO 1\r\n250-AUTH METHODS=" + methods
                            + " COOKIEFILE=\"/run/tor/control.authcookie\"\r\n",
                            "250-VERSION Tor=\"0.4.9.11\"\r\n250 OK\r\n"}});
        return;
    }
    if (line.startsWith("AUTHCHALLENGE SAFECOOKIE ")) {
        // 25 is the length of "AUTHCHALLENGE SAFECOOKIE " with its trailing space; the rest is the
        // client nonce in hex.
        m_clientNonce = QByteArray::fromHex(line.mid(25));
        m_serverNonce = QByteArray(32, Qt::Uninitialized);
        QRandomGenerator::global()->generate(m_serverNonce.begin(), m_serverNonce.end());
        // In wrongServerHash mode the server hash is keyed with bytes other than the cookie, so a
        // client that checks it should reject this port.
        const QByteArray key = m_authMode == AuthMode::wrongServerHash ? QByteArray(32, 'w') : m_cookie;
        const QByteArray serverHash =
            hmac("Tor safe cookie authentication server-to-controller hash", key + m_clientNonce + m_serverNonce);
        play(socket, Reply{{"250 AUTHCHALLENGE SERVERHASH=" + serverHash.toHex().toUpper()
                            + " SERVERNONCE=" + m_serverNonce.toHex().toUpper() + "\r\n"}});
        return;
    }
    if (line.startsWith("AUTHENTICATE")) {
        // The expected client hash always uses the real cookie and the nonces from the last
        // AUTHCHALLENGE; 13 skips "AUTHENTICATE " to reach the hex.
        const QByteArray expected =
            hmac("Tor safe cookie authentication controller-to-server hash", m_cookie + m_clientNonce + m_serverNonce);
        const bool matches = QByteArray::fromHex(line.mid(13)) == expected;
        if (matches && m_authMode != AuthMode::refuseAuthenticate) {
            play(socket, Reply{});
        } else {
            Reply refused{{"515 Authentication failed: Safe cookie response did not match expected value.\r\n"}};
            // A refused authentication also ends the connection once the 515 line is written.
            refused.closeAfter = true;
            play(socket, refused);
        }
        return;
    }
    // The responder may decline with nullopt; only then is a scripted reply used.
    if (m_responder) {
        if (const std::optional<Reply> reply = m_responder(QString::fromUtf8(line))) {
            play(socket, *reply);
            return;
        }
    }
    Reply reply;
    if (!m_script.empty()) {
        reply = m_script.front();
        m_script.pop_front();
    }
    play(socket, reply);
}

void TorEngineScriptedControlPort::releaseHeld()
{
    std::deque<std::pair<QPointer<QTcpSocket>, Reply>> held;
    // Swapping empties m_held first, so a reply played after this call goes out at once instead of
    // waiting behind replies already released.
    held.swap(m_held);
    for (const auto &[socket, reply] : held) {
        // Replies for connections that closed meanwhile are dropped without touching the count.
        if (!socket || !socket->isOpen())
            continue;
        for (const QByteArray &chunk : reply.chunks)
            socket->write(chunk);
        socket->flush();
        --m_unanswered;
        if (reply.closeAfter)
            socket->disconnectFromHost();
    }
}

void TorEngineScriptedControlPort::play(QTcpSocket *socket, const Reply &reply)
{
    if (reply.silent)
        return;
    // Anything played while a reply is held waits behind it, keeping the answers in command order.
    if (!m_held.empty()) {
        m_held.emplace_back(socket, reply);
        return;
    }
    // With chunks A, B, C and heldFrom 1, A is written now and B, C are kept; heldFrom 0 writes
    // nothing now and holds the whole reply.
    if (reply.heldFrom) {
        for (const QByteArray &chunk : reply.chunks.mid(0, *reply.heldFrom))
            socket->write(chunk);
        socket->flush();
        Reply rest = reply;
        rest.chunks = reply.chunks.mid(*reply.heldFrom);
        rest.heldFrom.reset();
        m_held.emplace_back(socket, rest);
        return;
    }
    // Pieces go out one event-loop turn and a few milliseconds apart, so the
    // client reads them separately.
    QPointer<QTcpSocket> target = socket;
    for (qsizetype i = 0; i < reply.chunks.size(); ++i) {
        const bool last = i == reply.chunks.size() - 1;
        const QByteArray chunk = reply.chunks.at(i);
        const bool close = last && reply.closeAfter;
        // Chunk i fires i*15 ms from now, so three chunks go at 0, 15 and 30 ms; only the last one
        // marks the command answered and may close the connection.
        QTimer::singleShot(int(i) * 15, this, [this, target, chunk, last, close] {
            if (!target)
                return;
            target->write(chunk);
            target->flush();
            if (last)
                --m_unanswered;
            if (close)
                target->disconnectFromHost();
        });
    }
    // With no chunks no timer runs, so a closing reply is counted as answered and the connection
    // is closed here.
    if (reply.chunks.isEmpty() && reply.closeAfter) {
        --m_unanswered;
        socket->disconnectFromHost();
    }
}
