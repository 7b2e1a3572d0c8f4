#include "CreditsTestBrowser.h"

#include "TaviScriptedHttpServer.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QUrlQuery>

namespace CreditsTestBrowser {

namespace {

// Returns capture group 1 of the first match, or a null QString when nothing matches. Without the
// dot-matches-newline option the greedy ".*" stays on one line, but on that line it runs to the
// last closing tag.
QString firstMatch(const QString &pattern, const QString &text)
{
    const QRegularExpressionMatch match = QRegularExpression(pattern).match(text);
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

QByteArray getRequest(const QByteArray &target)
{
    // There is no "Connection: close" header, so the answer ends only when the listener closes the
    // connection itself or the read's wait runs out.
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: CreditsTestBrowser\r\n\r\n";
}

std::unique_ptr<QTcpSocket> send(quint16 port, const QByteArray &request)
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, port);
    // A failed connection only logs a warning and the socket is still returned; a later read then
    // gives an empty answer, which parses to status 0.
    if (!socket->waitForConnected(10000))
        qWarning("the test browser cannot connect to port %d", port);
    // An empty request only opens the connection, leaving it idle for the test.
    if (!request.isEmpty()) {
        socket->write(request);
        socket->flush();
    }
    return socket;
}

QByteArray readUntilClosed(QTcpSocket &socket)
{
    // QSignalSpy::wait runs the event loop for up to 20 s, so incoming data is buffered meanwhile;
    // readAll returns whatever arrived, even if the wait timed out.
    if (socket.state() != QAbstractSocket::UnconnectedState) {
        QSignalSpy closed(&socket, &QTcpSocket::disconnected);
        closed.wait(20000);
    }
    return socket.readAll();
}

Page parse(const QByteArray &answer)
{
    Page page;
    page.raw = answer;
    // Splits at the first blank line. For "HTTP/1.1 400 Bad Request\r\nContent-Length:
    // 5\r\n\r\nhello" the head ends before "\r\n\r\n" and the body is "hello"; with no blank line
    // the whole answer counts as head and the body stays empty.
    const qsizetype headEnd = answer.indexOf("\r\n\r\n");
    const QByteArray head = headEnd < 0 ? answer : answer.left(headEnd);
    page.body = headEnd < 0 ? QByteArray() : answer.mid(headEnd + 4);
    const qsizetype lineEnd = head.indexOf("\r\n");
    page.statusLine = lineEnd < 0 ? head : head.left(lineEnd);
    page.head = lineEnd < 0 ? QByteArray() : head.mid(lineEnd + 2);
    // Takes the second space-separated field, so "HTTP/1.1 400 Bad Request" gives 400; an empty or
    // malformed status line gives 0.
    page.status = page.statusLine.split(' ').value(1).toInt();
    // Lines are split on '\n' only, and trimmed() removes the trailing '\r'. The header name is
    // matched case-insensitively, and if the header repeats, the last one wins.
    for (const QByteArray &line : page.head.split('\n')) {
        if (line.trimmed().toLower().startsWith("content-length:"))
            page.contentLength = line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    }
    const QString body = QString::fromUtf8(page.body);
    page.title = firstMatch(QStringLiteral("<title>(.*)</title>"), body);
    page.heading = firstMatch(QStringLiteral("<h2 [^>]*>(.*)</h2>"), body);
    page.message = firstMatch(QStringLiteral("<p [^>]*>(.*)</p>"), body);
    return page;
}

// The socket is owned here and destroyed once the answer is parsed.
Page get(quint16 port, const QByteArray &target)
{
    const std::unique_ptr<QTcpSocket> socket = send(port, getRequest(target));
    return parse(readUntilClosed(*socket));
}

// Only a refusal counts as closed; a timeout or any other connection error returns false.
bool isClosed(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return !socket.waitForConnected(10000) && socket.error() == QAbstractSocket::ConnectionRefusedError;
}

QString queryItem(const QUrl &connectPage, const char *name)
{
    return QUrlQuery(connectPage).queryItemValue(QLatin1String(name), QUrl::FullyDecoded);
}

quint16 callbackPort(const QUrl &connectPage)
{
    // A redirect_uri without an explicit port makes QUrl::port() return -1, which becomes 65535 as
    // a quint16.
    return quint16(QUrl(queryItem(connectPage, "redirect_uri")).port());
}

QByteArray callbackTarget(const QUrl &connectPage, const QByteArray &code)
{
    // The state is the connect page's decoded value, so the callback carries the state the manager
    // sent; neither value is percent-encoded here.
    return "/?code=" + code + "&state=" + queryItem(connectPage, "state").toUtf8();
}

void serveConnectToken(TaviScriptedHttpServer &gateway, const QList<QUrl> &connectPages, const QByteArray &code,
                       const QByteArray &token)
{
    using Reply = TaviScriptedHttpServer::Reply;
    // connectPages is captured by reference, so the caller's list must outlive the handler, and
    // pages appended later are seen; code and token are copied.
    gateway.setHandler("POST", "/v1/connect/token",
                       [&connectPages, code, token](const TaviScriptedHttpServer::Request &request) {
                           const QJsonObject body = QJsonDocument::fromJson(request.body).object();
                           const QByteArray verifier = body.value(QLatin1String("code_verifier")).toString().toUtf8();
                           // S256 proof: the unpadded base64url SHA-256 of the posted verifier
                           // must equal the code_challenge of the most recent connect page; with
                           // no page recorded the answer is always 400.
                           const QByteArray digest =
                               QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
                           const bool proven = !connectPages.isEmpty()
                                               && digest == queryItem(connectPages.last(), "code_challenge").toUtf8();
                           // The token is spliced into the JSON text as it is, so it must not
                           // contain characters that need escaping.
                           if (proven && body.value(QLatin1String("code")).toString().toUtf8() == code)
                               return Reply::json(200, R"({"access_token":")" + token + R"("})");
                           return Reply::json(400, R"({"error":"invalid_grant"})");
                       });
}

} // namespace CreditsTestBrowser
