#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QPointer>
#include <QTcpServer>

#include <deque>
#include <functional>
#include <optional>

class QTcpSocket;

// A small control port on loopback that speaks tor's reply grammar: it runs
// the SAFECOOKIE handshake with its own cookie (or fails it on purpose), then
// answers every further command with the next scripted reply, written in
// separate pieces when the script splits it.
class TorEngineScriptedControlPort : public QObject
{
public:
    enum class AuthMode {
        safeCookie,         // a daemon that knows the cookie
        withoutSafeCookie,  // offers only the plain cookie method
        wrongServerHash,    // does not know the cookie
        refuseAuthenticate, // answers AUTHENTICATE with 515
    };

    struct Reply
    {
        QList<QByteArray> chunks{QByteArray("250 OK\r\n")};
        bool closeAfter = false; // close the connection after the last chunk
        bool silent = false;     // never answer
        // The chunks from this one on are written only at releaseHeld(), like a daemon that
        // stalls mid-reply (0: the whole reply); replies to later commands wait behind them,
        // as the daemon answers in order.
        std::optional<qsizetype> heldFrom = std::nullopt;
    };

    explicit TorEngineScriptedControlPort(const QByteArray &cookie, QObject *parent = nullptr);

    quint16 port() const { return m_server.serverPort(); }
    void setAuthMode(AuthMode mode) { m_authMode = mode; }
    // Replies to commands after authentication, in order; "250 OK" once the script is used up.
    void enqueue(const Reply &reply) { m_script.push_back(reply); }
    void enqueue(const QByteArray &reply) { m_script.push_back(Reply{{reply}}); }
    // Asked first for every command after authentication (the line without CR LF): a reply
    // answers it; none leaves it to the script.
    using Responder = std::function<std::optional<Reply>(const QString &command)>;
    void setResponder(Responder responder) { m_responder = std::move(responder); }

    // Writes the held reply and every reply waiting behind it, in order.
    void releaseHeld();
    // Replies held or waiting behind a held one.
    int heldReplies() const { return int(m_held.size()); }

    // Every command line received, without its CR LF.
    QStringList commands() const { return m_commands; }
    // Connections that have been closed by either side.
    int closedConnections() const { return m_closed; }
    // The most commands ever received while an earlier one was still unanswered.
    int mostPipelined() const { return m_mostPipelined; }

private:
    void accept();
    void readFrom(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const QByteArray &line);
    void play(QTcpSocket *socket, const Reply &reply);

    QTcpServer m_server;
    QByteArray m_cookie;
    AuthMode m_authMode = AuthMode::safeCookie;
    std::deque<Reply> m_script;
    std::deque<std::pair<QPointer<QTcpSocket>, Reply>> m_held;
    Responder m_responder;
    QStringList m_commands;
    QByteArray m_clientNonce;
    QByteArray m_serverNonce;
    int m_closed = 0;
    int m_unanswered = 0;
    int m_mostPipelined = 0;
};
