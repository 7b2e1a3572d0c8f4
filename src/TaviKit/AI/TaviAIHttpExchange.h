#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QNetworkRequest>
#include <QPair>

#include <chrono>
#include <optional>

class QNetworkAccessManager;

// One HTTP GET of the AI catalogue's clients (the catalogue fetch, the local model servers),
// sent once (TaviHttpRequests::send). An answer that arrives slowly but steadily is taken; one
// that stalls, runs past the exchange's deadline or grows beyond its size is dropped, and no
// peer can make the exchange hold more than that size: Qt reads no further ahead of the
// exchange than a small buffer. Nothing is cached: the request always goes to the server, and
// an answer is never stored, so a 304 reaches the caller as a 304.
namespace TaviAIHttpExchange {

struct Limits
{
    // No byte for this long ends the exchange (the server went silent).
    std::chrono::milliseconds idleTimeout;
    // The whole exchange ends this long after it began, whatever still arrives.
    std::chrono::milliseconds deadline;
    // A body longer than this ends the exchange.
    qint64 maxBodyBytes;
};

struct Response
{
    // An HTTP answer arrived whole, within the limits. False for a refused or broken connection,
    // a silence, a deadline passed, a body too large, or bytes that are not HTTP; the other
    // fields are then empty.
    bool isHttp = false;
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers{};
    QByteArray body{};

    // The first header of that name (any letter case), also when its value is empty; nothing
    // when the answer has none.
    std::optional<QByteArray> header(const QByteArray &name) const;
    bool isSuccess() const { return isHttp && status >= 200 && status <= 299; }
};

// Sends `request` through `session`; without one, through a manager of the exchange's own.
// `session`, when given, must outlive the exchange.
QCoro::Task<Response> get(QNetworkAccessManager *session, QNetworkRequest request, Limits limits);

} // namespace TaviAIHttpExchange
