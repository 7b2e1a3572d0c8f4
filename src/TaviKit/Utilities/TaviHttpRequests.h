#pragma once

#include "TaviKit/Utilities/TaviCancellation.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

// What the kit's HTTP clients share: which URLs they post to, how a request is set up, header
// values that cannot break the header block, waiting for a reply, how the ending of a finished
// reply is told, and bodies read as text.
namespace TaviHttpRequests {

enum class Redirects {
    sameOrigin, // only to the request's own scheme, host and port (a request carrying a secret)
    noLessSafe, // anywhere but from https down to http
};

// A valid http or https URL with a host.
bool isHttpURL(const QUrl &url);

// The request always goes to the server and its answer is never stored; redirects follow
// `redirects`; with `idleTimeout` the transfer gives up once no byte moved for that long.
void prepare(QNetworkRequest &request, Redirects redirects,
             std::optional<std::chrono::milliseconds> idleTimeout = std::nullopt);

// `text` as a header value, without the control characters that could end the header early.
QByteArray headerValue(const QString &text);

struct ReplyDeleter
{
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};
// A reply owned by the code that sent it; deleted from the event loop.
using ReplyPointer = std::unique_ptr<QNetworkReply, ReplyDeleter>;

// Waits until `reply` has finished. Cancelling `cancellation` meanwhile aborts the reply (the
// server sees the connection close) and throws TaviURLError::cancelled.
QCoro::Task<> waitForReply(QNetworkReply *reply, TaviCancellation cancellation);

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
