#include "TaviKit/AI/TaviAIHttpExchange.h"

#include "TaviKit/Utilities/TaviHttpRequests.h"

#include <QCoroNetworkReply>
#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace {

// How far Qt's own thread reads ahead of what the exchange has taken.
constexpr qint64 kReadAhead = 64 * 1024;

// Errors that still come with a whole HTTP answer: Qt's names for 4xx and 5xx statuses.
bool isStatusError(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    return (code >= 201 && code <= 299) || (code >= 401 && code <= 499);
}

} // namespace

namespace TaviAIHttpExchange {

std::optional<QByteArray> Response::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return std::nullopt;
}

QCoro::Task<Response> get(QNetworkAccessManager *session, QNetworkRequest request, Limits limits)
{
    TaviHttpRequests::SessionPointer own;
    QNetworkAccessManager &network = TaviHttpRequests::sessionOr(session, own);
    if (own)
        own->setCookieJar(nullptr);
    TaviHttpRequests::prepare(request, TaviHttpRequests::Redirects::noLessSafe, limits.idleTimeout);
    const QDeadlineTimer deadline(limits.deadline, Qt::PreciseTimer);

    const TaviHttpRequests::ReplyPointer reply(TaviHttpRequests::send(network, request, "GET"));
    QNetworkReply *const sent = reply.get();
    // Qt's thread stops reading from the peer while the exchange has not taken what it read only
    // when told so once its transfer exists: after Qt has started it, from this thread's event
    // queue (and again when the head has come).
    sent->setReadBufferSize(kReadAhead);
    const auto limitReadAhead = [sent] { sent->setReadBufferSize(kReadAhead); };
    QMetaObject::invokeMethod(sent, limitReadAhead, Qt::QueuedConnection);
    QObject::connect(sent, &QNetworkReply::metaDataChanged, sent, limitReadAhead);
    QByteArray body;
    bool withinLimits = true;
    const auto stop = [sent, &withinLimits] {
        withinLimits = false;
        sent->abort();
    };
    // Each piece is taken as it comes, so the size is counted and the deadline looked at however
    // fast the peer sends; the timer ends an answer that trickles in past the deadline.
    const QMetaObject::Connection reading = QObject::connect(sent, &QNetworkReply::readyRead, sent, [&] {
        body += sent->readAll();
        if (body.size() > limits.maxBodyBytes || deadline.hasExpired())
            stop();
    });
    auto *timer = new QTimer(sent); // goes with the reply, never inside its own signal
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, sent, stop);
    timer->start(limits.deadline);

    co_await qCoro(sent).waitForFinished();
    QObject::disconnect(reading);
    timer->stop();

    Response response;
    const QVariant status = sent->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = TaviHttpRequests::errorOf(*sent);
    if (!withinLimits || !status.isValid() || (error != QNetworkReply::NoError && !isStatusError(error)))
        co_return response;
    body += sent->readAll();
    if (body.size() > limits.maxBodyBytes)
        co_return response;
    response.isHttp = true;
    response.status = status.toInt();
    response.headers = sent->rawHeaderPairs();
    response.body = body;
    co_return response;
}

} // namespace TaviAIHttpExchange
