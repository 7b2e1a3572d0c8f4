#include "TaviKit/Utilities/TaviHttpRequests.h"

#include "TaviKit/Utilities/TaviURLError.h"

#include <QPointer>
#include <QStringDecoder>

#include <QCoroNetworkReply>

namespace TaviHttpRequests {

bool isHttpURL(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
           && (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

void prepare(QNetworkRequest &request, Redirects redirects, std::optional<std::chrono::milliseconds> idleTimeout)
{
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         redirects == Redirects::sameOrigin ? QNetworkRequest::SameOriginRedirectPolicy
                                                            : QNetworkRequest::NoLessSafeRedirectPolicy);
    if (idleTimeout)
        request.setTransferTimeout(int(idleTimeout->count()));
}

QByteArray headerValue(const QString &text)
{
    QByteArray value = text.toUtf8();
    value.removeIf([](char c) { return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f; });
    return value;
}

QString utf8Text(const QByteArray &body)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(body);
    return decoder.hasError() ? QString() : text;
}

QCoro::Task<> waitForReply(QNetworkReply *reply, TaviCancellation cancellation)
{
    if (reply->isFinished())
        co_return;
    bool cancelled = false;
    const quint64 wakeUp = cancellation.addWakeUp([&cancelled, sent = QPointer<QNetworkReply>(reply)] {
        cancelled = true;
        if (sent)
            sent->abort();
    });
    co_await qCoro(reply).waitForFinished();
    cancellation.removeWakeUp(wakeUp);
    if (cancelled)
        throw TaviURLError::cancelled();
}

std::optional<int> finishedStatus(const QNetworkReply &reply, qint64 alreadyRead)
{
    const QNetworkReply::NetworkError error = reply.error();
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Transport failures are 1 to 199; above are answers the server gave (its statuses, and
    // redirects refused).
    const bool transportFailed = error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied
                                 && error != QNetworkReply::InsecureRedirectError
                                 && error != QNetworkReply::TooManyRedirectsError;
    if (transportFailed) {
        if (error == QNetworkReply::OperationCanceledError)
            throw TaviURLError::timedOut(reply.errorString());
        // Closed before any HTTP came (or after bytes that were not HTTP).
        if (error == QNetworkReply::RemoteHostClosedError && !status.isValid())
            return std::nullopt;
        throw TaviURLError::fromNetworkError(error, reply.errorString());
    }
    if (!status.isValid())
        return std::nullopt;
    // A success whose body did not arrive whole (a broken chunked encoding, or fewer bytes than
    // announced) is no answer. Qt drops Content-Length when it decompresses a body itself.
    if (isSuccess(status.toInt())) {
        if (error != QNetworkReply::NoError)
            throw TaviURLError::fromNetworkError(error, reply.errorString());
        const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > alreadyRead + reply.bytesAvailable())
            throw TaviURLError::fromNetworkError(QNetworkReply::RemoteHostClosedError,
                                                 QStringLiteral("The answer ended before its announced length"));
    }
    return status.toInt();
}

} // namespace TaviHttpRequests
