#include "TaviKit/Utilities/TaviHttpRequests.h"

#include "TaviKit/Utilities/TaviURLError.h"

#include <QIODevice>
#include <QPointer>
#include <QStringDecoder>

#include <QCoroNetworkReply>

#include <algorithm>
#include <cstring>
#include <utility>

namespace TaviHttpRequests {

namespace {

// A request's body that Qt may read from the start only once more for each 307 or 308 redirect it
// follows: the rewind Qt asks for to send the request again after its connection closed
// unanswered is refused, which ends the reply with ContentReSendError.
class RequestBody final : public QIODevice
{
public:
    explicit RequestBody(const QByteArray &bytes) : m_bytes(bytes) { open(QIODevice::ReadOnly); }

    qint64 size() const override { return m_bytes.size(); }
    bool reset() override
    {
        if (!std::exchange(m_rewindAllowed, false))
            return false;
        return QIODevice::reset();
    }
    // The answer that came last is a redirect that sends the body again, or it is not.
    void answerCame(int status) { m_rewindAllowed = status == 307 || status == 308; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 count = std::min(maxSize, qint64(m_bytes.size()) - pos());
        if (count <= 0)
            return 0;
        std::memcpy(data, m_bytes.constData() + pos(), size_t(count));
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    const QByteArray m_bytes;
    bool m_rewindAllowed = false;
};

} // namespace

QNetworkReply *send(QNetworkAccessManager &session, const QNetworkRequest &request, const QByteArray &verb,
                    const QByteArray &body)
{
    // HTTP/1.1, where every request Qt would send again goes through the body's rewind (its
    // HTTP/2 layer rewinds a body before the answer's head has reached this thread).
    QNetworkRequest once(request);
    once.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    auto *device = new RequestBody(body);
    QNetworkReply *reply = session.sendCustomRequest(once, verb, device);
    device->setParent(reply);
    // The answer's head reaches this thread before Qt, on its own thread, asks to rewind the body
    // for a redirect (both travel through this thread's event queue, in order).
    QObject::connect(reply, &QNetworkReply::metaDataChanged, device, [device, reply] {
        device->answerCame(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
    });
    return reply;
}

QNetworkAccessManager &sessionOr(QNetworkAccessManager *given, SessionPointer &owned)
{
    if (given)
        return *given;
    if (!owned)
        owned.reset(new QNetworkAccessManager);
    return *owned;
}

QNetworkReply::NetworkError errorOf(const QNetworkReply &reply)
{
    const QNetworkReply::NetworkError error = reply.error();
    if (error == QNetworkReply::ContentReSendError && !reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        return QNetworkReply::RemoteHostClosedError;
    return error;
}

QString errorTextOf(const QNetworkReply &reply)
{
    if (errorOf(reply) != reply.error())
        return QStringLiteral("Connection closed");
    return reply.errorString();
}

bool isHttpURL(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
           && (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

int portOf(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1);
}

bool isSameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
           && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && portOf(a) == portOf(b);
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
    const QNetworkReply::NetworkError error = errorOf(reply);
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
        throw TaviURLError::fromNetworkError(error, errorTextOf(reply));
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
