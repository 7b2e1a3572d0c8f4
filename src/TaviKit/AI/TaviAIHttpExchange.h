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
// bounded as a whole: when `timeout` passes before the answer has fully arrived, the exchange
// is aborted. Nothing is cached: the request always goes to the server, and an answer is never
// stored, so a 304 reaches the caller as a 304.
namespace TaviAIHttpExchange {

struct Response
{
    // An HTTP answer arrived whole. False for a refused or broken connection, a time-out, or
    // bytes that are not HTTP; the other fields are then empty.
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
QCoro::Task<Response> get(QNetworkAccessManager *session, QNetworkRequest request, std::chrono::milliseconds timeout);

} // namespace TaviAIHttpExchange
