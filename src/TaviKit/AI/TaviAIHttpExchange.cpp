#include "TaviKit/AI/TaviAIHttpExchange.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <memory>

namespace {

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

QCoro::Task<Response> get(QNetworkAccessManager *session, QNetworkRequest request, std::chrono::milliseconds timeout)
{
    std::unique_ptr<QNetworkAccessManager> own;
    if (!session) {
        own = std::make_unique<QNetworkAccessManager>();
        own->setCookieJar(nullptr);
        session = own.get();
    }
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);

    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(session->get(request),
                                                                    [](QNetworkReply *r) { r->deleteLater(); });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply.get(), &QNetworkReply::abort);
    deadline.start(timeout);

    co_await qCoro(reply.get()).waitForFinished();
    deadline.stop();

    Response response;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    if (!status.isValid() || (error != QNetworkReply::NoError && !isStatusError(error)))
        co_return response;
    response.isHttp = true;
    response.status = status.toInt();
    response.headers = reply->rawHeaderPairs();
    response.body = reply->readAll();
    co_return response;
}

} // namespace TaviAIHttpExchange
