#pragma once

#include <QByteArray>
#include <QString>
#include <QList>
#include <QTcpSocket>
#include <QUrl>

#include <memory>

class TaviScriptedHttpServer;

// The test's side of a browser sign-in: it plays the browser that the portal sends back to the
// loopback callback, with raw requests on a QTcpSocket, and reads the page it is answered.
namespace CreditsTestBrowser {

// An answer of the listener, taken apart.
struct Page
{
    QByteArray raw;
    QByteArray statusLine; // "HTTP/1.1 400 Bad Request"; empty when nothing came
    int status = 0;
    QByteArray head;       // the header lines
    QByteArray body;
    qsizetype contentLength = -1; // -1: no Content-Length header
    QString title;   // the page's <title>, HTML entities as written
    QString heading; // the <h2> (same as the title on the kit's pages)
    QString message; // the <p>, HTML entities as written
};

// "GET <target> HTTP/1.1" with a Host and a User-Agent header.
QByteArray getRequest(const QByteArray &target);
// A connection to 127.0.0.1:port that has sent `request` (nothing when empty).
std::unique_ptr<QTcpSocket> send(quint16 port, const QByteArray &request);
// Everything that came on the connection until the other side closed it.
QByteArray readUntilClosed(QTcpSocket &socket);
Page parse(const QByteArray &answer);
// The page the listener answers to GET `target`, once it has closed the connection.
Page get(quint16 port, const QByteArray &target);
// True when nothing listens on the port any more.
bool isClosed(quint16 port);

// A query item of a connect page, decoded.
QString queryItem(const QUrl &connectPage, const char *name);
// The loopback port of a connect page's redirect_uri.
quint16 callbackPort(const QUrl &connectPage);
// The target the portal sends the browser back to: the code and the page's state.
QByteArray callbackTarget(const QUrl &connectPage, const QByteArray &code);
// Makes the gateway redeem `code` for `token` (POST /v1/connect/token) only when the posted
// code_verifier's S256 digest is the code_challenge of the last page in `connectPages`; anything
// else gets 400 {"error":"invalid_grant"}.
void serveConnectToken(TaviScriptedHttpServer &gateway, const QList<QUrl> &connectPages, const QByteArray &code,
                       const QByteArray &token);

} // namespace CreditsTestBrowser
