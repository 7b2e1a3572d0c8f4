#pragma once

#include "TaviKit/Utilities/TaviCancellation.h"
#include "TaviKit/Utilities/TaviLaterDeleter.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

// What the kit's HTTP clients share: which URLs they post to, how a request is set up and sent,
// header values that cannot break the header block, waiting for a reply, how the ending of a
// finished reply is told, and bodies read as text.
namespace TaviHttpRequests {

enum class Redirects {
    sameOrigin, // only to the request's own scheme, host and port (a request carrying a secret)
    noLessSafe, // anywhere but from https down to http
};

// How many redirects one request follows; the answer to the next is refused (TooManyRedirectsError).
inline constexpr int maxRedirects = 5;

// A valid http or https URL with a host.
bool isHttpURL(const QUrl &url);
// The URL's port, else its scheme's (443 for https, 80 for http, else -1).
int portOf(const QUrl &url);
// The same scheme, host and port.
bool isSameOrigin(const QUrl &a, const QUrl &b);
// Whether a request to `from` may follow a redirect to `to` under `redirects`: `to` is an http or
// https URL with a host, of the same origin as `from` (sameOrigin), or not http after https
// (noLessSafe).
bool followsRedirect(Redirects redirects, const QUrl &from, const QUrl &to);

// The request always goes to the server and its answer is never stored; send() follows its
// redirects under `redirects`; with `idleTimeout` each transfer gives up once no byte moved for
// that long.
void prepare(QNetworkRequest &request, Redirects redirects,
             std::optional<std::chrono::milliseconds> idleTimeout = std::nullopt);

// Marks the header `name` of `request` (any case) as a secret: like Authorization,
// Proxy-Authorization and Cookie, send() sends it to the request's first origin only.
void markSecretHeader(QNetworkRequest &request, const QByteArray &name);

// `text` as a header value, without the control characters that could end the header early.
QByteArray headerValue(const QString &text);

// Sends `request` with `verb` and `body` exactly once, follows its redirects itself, and returns
// the reply (the caller's, a child of `session`), which shows the last answer: its status, headers,
// body and URL.
//
// Redirects: a request follows up to maxRedirects of them under its rule (see prepare()). One
// without a rule of its own follows same-origin redirects only, and none when its session follows
// none (a session redirect policy other than SameOriginRedirectPolicy and
// NoLessSafeRedirectPolicy). Each is a new request, sent once like the first: a 307 or 308 keeps
// the method and body; a 303 turns any method but HEAD into a GET without a body, a 301 or 302
// turns a POST into one; the other headers go along, but once a redirect has led away from the
// first request's origin (scheme, host and port), no later request carries Authorization,
// Proxy-Authorization, Cookie or a header marked secret (markSecretHeader()), as browsers and
// curl do. A redirect that the rule refuses ends the reply with InsecureRedirectError
// (TooManyRedirectsError past maxRedirects), its status that redirect's. The body of a redirect
// that is followed never reaches the caller.
//
// Sent once: Qt's HTTP layer sends a request again by itself, up to three times, when its
// connection closes before any answer, a POST as much as a GET. To send it again it must read the
// body from the start once more; here the body refuses that, so such a reply ends instead, as a
// connection closed before any answer (see errorOf()). So that every request has a body to refuse
// with, one without carries an empty body ("Content-Length: 0"). Qt itself follows no redirect.
// Requests go over HTTP/1.1, where each of Qt's own resends passes through that rewind.
QNetworkReply *send(QNetworkAccessManager &session, const QNetworkRequest &request, const QByteArray &verb,
                    const QByteArray &body = {});

// A reply owned by the code that sent it; deleted from the event loop (a coroutine resumed from
// the reply's own signal must not delete it there).
using ReplyPointer = std::unique_ptr<QNetworkReply, TaviLaterDeleter>;
// A manager owned by the code that made it, deleted from the event loop, its replies with it.
using SessionPointer = std::unique_ptr<QNetworkAccessManager, TaviLaterDeleter>;

// `given` when there is one; else a new manager, kept in `owned`.
QNetworkAccessManager &sessionOr(QNetworkAccessManager *given, SessionPointer &owned);

// Waits until `reply` has finished. Cancelling `cancellation` meanwhile aborts the reply (the
// server sees the connection close) and throws TaviURLError::cancelled.
QCoro::Task<> waitForReply(QNetworkReply *reply, TaviCancellation cancellation);

// The reply's error, with a request that was not sent again (see send()) told as what ended it:
// RemoteHostClosedError, "Connection closed".
QNetworkReply::NetworkError errorOf(const QNetworkReply &reply);
QString errorTextOf(const QNetworkReply &reply);

// How a finished reply ended: its HTTP status (any status, redirects that were not followed
// included), or nothing when the peer answered with bytes that are not HTTP, or closed before
// any answer. Throws TaviURLError when the transfer failed: refused, reset or broken off
// mid-answer (networkConnectionLost), or timed out (an idle time-out ends as a cancellation the
// caller never asked for). A caller that aborts the reply itself tells that apart first.
// A 2xx body shorter than its Content-Length counts as broken off too (Qt may take a close for
// the body's end); `alreadyRead` is what the caller has read of it so far.
std::optional<int> finishedStatus(const QNetworkReply &reply, qint64 alreadyRead = 0);

inline bool isSuccess(int status)
{
    return status >= 200 && status <= 299;
}

// `body` as UTF-8 text; the empty text when it is not valid UTF-8.
QString utf8Text(const QByteArray &body);

} // namespace TaviHttpRequests
