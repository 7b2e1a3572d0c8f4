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

// A request's body that Qt may not read from the start a second time. The rewind Qt asks for to
// send the request again after its connection closed unanswered is refused, which ends the reply
// with ContentReSendError. Only once a 307 or 308 answer has come is one rewind allowed: Qt's
// HTTP/1.1 layer rewinds the body at every such answer, redirect followed or not, and sends
// nothing with it (it follows none here; a request that is no longer waiting for its answer is
// never sent again).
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
    // The answer that came last is a 307 or 308, or it is not.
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

// The redirect rule of a request: its own (see prepare()); else the same origin only, when its
// session follows redirects at all (Qt's default is NoLessSafeRedirectPolicy, which a request
// that names no rule must not get by chance); none when redirects reach the caller.
std::optional<Redirects> redirectRuleOf(const QNetworkRequest &request, const QNetworkAccessManager &session)
{
    const QVariant given = request.attribute(QNetworkRequest::RedirectPolicyAttribute);
    const int policy = given.isValid() ? given.toInt() : int(session.redirectPolicy());
    if (policy == QNetworkRequest::SameOriginRedirectPolicy)
        return Redirects::sameOrigin;
    if (policy == QNetworkRequest::NoLessSafeRedirectPolicy)
        return given.isValid() ? Redirects::noLessSafe : Redirects::sameOrigin;
    return std::nullopt;
}

// Where markSecretHeader() keeps the names of a request's secret headers.
constexpr auto kSecretHeadersAttribute = QNetworkRequest::User;

// The headers that go to the first origin only.
QByteArrayList secretHeadersOf(const QNetworkRequest &request)
{
    QByteArrayList names{"Authorization", "Proxy-Authorization", "Cookie"};
    names += request.attribute(kSecretHeadersAttribute).value<QByteArrayList>();
    return names;
}

// Where a redirect answer points, resolved against the URL it answered; none for other answers
// and for a redirect without a Location.
std::optional<QUrl> redirectTargetOf(const QNetworkReply &answer)
{
    const int status = answer.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308)
        return std::nullopt;
    const QByteArray location = answer.rawHeader("Location").trimmed();
    if (location.isEmpty())
        return std::nullopt;
    return answer.url().resolved(QUrl::fromEncoded(location));
}

// What the caller's reply takes over from the answer that ends the exchange.
constexpr QNetworkRequest::Attribute kAnswerAttributes[] = {
    QNetworkRequest::HttpStatusCodeAttribute,       QNetworkRequest::HttpReasonPhraseAttribute,
    QNetworkRequest::RedirectionTargetAttribute,    QNetworkRequest::ConnectionEncryptedAttribute,
    QNetworkRequest::SourceIsFromCacheAttribute,    QNetworkRequest::HttpPipeliningWasUsedAttribute,
    QNetworkRequest::Http2WasUsedAttribute,         QNetworkRequest::OriginalContentLengthAttribute,
};

// The reply that send() hands out: one request to Qt for the first URL and one more for each
// redirect followed (a "hop"), each sent once with a body of its own and Qt's own redirect
// following off. The caller sees the last hop: its head, its body as it comes, its end.
//
// Hops are replies of the session like any other (the session deletes its replies when it goes,
// so they are never children of this one); this reply aborts and lets go of its current hop when
// it ends early or goes away.
class RedirectFollowingReply final : public QNetworkReply
{
public:
    RedirectFollowingReply(QNetworkAccessManager &session, const QNetworkRequest &request, const QByteArray &verb,
                           const QByteArray &body)
        : QNetworkReply(&session)
        , m_session(&session)
        , m_request(request)
        , m_rule(redirectRuleOf(request, session))
        , m_secretHeaders(secretHeadersOf(request))
        , m_verb(verb)
        , m_body(body)
    {
        setRequest(request);
        setOperation(QNetworkAccessManager::CustomOperation);
        setUrl(request.url());
        QIODevice::open(QIODevice::ReadOnly);
        startHop(request.url());
    }

    ~RedirectFollowingReply() override { dropHop(); }

    void abort() override
    {
        if (isFinished())
            return;
        QNetworkReply::close();
        dropHop();
        end(QNetworkReply::OperationCanceledError, QStringLiteral("Operation canceled"));
    }

    void close() override
    {
        if (isFinished())
            QNetworkReply::close();
        else
            abort();
    }

    qint64 bytesAvailable() const override
    {
        return QNetworkReply::bytesAvailable() + (answering() ? m_hop->bytesAvailable() : 0);
    }

    void setReadBufferSize(qint64 size) override
    {
        QNetworkReply::setReadBufferSize(size);
        if (m_hop)
            m_hop->setReadBufferSize(size);
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (answering() && m_hop->isOpen()) {
            const qint64 count = m_hop->read(data, maxSize);
            if (count > 0)
                return count;
        }
        return isFinished() ? -1 : 0;
    }

private:
    enum class Hop {
        unknown,  // no head yet
        redirect, // a redirect that is followed once it has come whole
        answer,   // what the caller gets
    };

    bool answering() const { return m_hop && m_role == Hop::answer; }

    void startHop(const QUrl &url)
    {
        if (!m_session) {
            end(QNetworkReply::OperationCanceledError, QStringLiteral("Operation canceled"));
            return;
        }
        QNetworkRequest request(m_request);
        request.setUrl(url);
        // Once a redirect has led away from the first origin, no secret goes along, there or to
        // any later hop (a hop back must not carry them to a page another origin chose).
        m_leftFirstOrigin = m_leftFirstOrigin || !isSameOrigin(m_request.url(), url);
        if (m_leftFirstOrigin) {
            for (const QByteArray &name : m_secretHeaders)
                request.setRawHeader(name, QByteArray()); // a null value takes the header away
        }
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        // HTTP/1.1, where every request Qt would send again goes through the body's rewind (its
        // HTTP/2 layer rewinds a body before the answer's head has reached this thread).
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        if (m_bodyDropped) {
            request.setHeader(QNetworkRequest::ContentTypeHeader, QVariant());
            request.setHeader(QNetworkRequest::ContentLengthHeader, QVariant());
        }
        auto *device = new RequestBody(m_body);
        QNetworkReply *hop = m_session->sendCustomRequest(request, m_verb, device);
        device->setParent(hop);
        // The answer's head reaches this thread before Qt, on its own thread, asks to rewind the
        // body at a 307 or 308 (both travel through this thread's event queue, in order).
        connect(hop, &QNetworkReply::metaDataChanged, device, [device, hop] {
            device->answerCame(hop->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
        });
        m_hop = hop;
        m_role = Hop::unknown;
        setUrl(url);
        if (const qint64 size = readBufferSize(); size > 0) {
            // As the caller did for the first hop: Qt's thread takes the limit only once the
            // transfer has started (this thread's event queue, after the start).
            hop->setReadBufferSize(size);
            QMetaObject::invokeMethod(hop, [hop, size] { hop->setReadBufferSize(size); }, Qt::QueuedConnection);
        }
        connect(hop, &QNetworkReply::metaDataChanged, this, [this] { headCame(); });
        connect(hop, &QNetworkReply::readyRead, this, [this] { bodyCame(); });
        connect(hop, &QNetworkReply::finished, this, [this] { hopFinished(); });
    }

    // Decides what the hop is once its head has come.
    void headCame()
    {
        if (!m_hop)
            return;
        if (m_role == Hop::unknown) {
            m_role = Hop::answer;
            if (const std::optional<QUrl> target = m_rule ? redirectTargetOf(*m_hop) : std::nullopt) {
                if (!followsRedirect(*m_rule, m_hop->url(), *target)) {
                    refuse(QNetworkReply::InsecureRedirectError, QStringLiteral("Insecure redirect"));
                    return;
                }
                if (m_followed >= maxRedirects) {
                    refuse(QNetworkReply::TooManyRedirectsError, QStringLiteral("Too many redirects"));
                    return;
                }
                m_role = Hop::redirect;
                m_target = *target;
                return;
            }
        }
        if (m_role == Hop::answer) {
            adoptHead();
            Q_EMIT metaDataChanged();
        }
    }

    void bodyCame()
    {
        if (m_role == Hop::unknown)
            headCame();
        if (m_hop && m_role == Hop::redirect)
            m_hop->readAll(); // a followed redirect's body goes nowhere
        else if (answering())
            Q_EMIT readyRead();
    }

    void hopFinished()
    {
        if (m_role == Hop::unknown && m_hop->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            headCame();
        if (!m_hop)
            return;
        if (m_role == Hop::redirect && m_hop->error() == QNetworkReply::NoError) {
            follow();
            return;
        }
        // An answer, or a redirect broken off before its end.
        m_role = Hop::answer;
        adoptHead();
        end(m_hop->error(), m_hop->errorString());
    }

    // The redirect's answer ends the exchange with `error`; the hop goes (its connection with it).
    void refuse(QNetworkReply::NetworkError error, const QString &text)
    {
        adoptHead();
        Q_EMIT metaDataChanged();
        dropHop();
        end(error, text);
    }

    void follow()
    {
        const int status = m_hop->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        dropHop();
        ++m_followed;
        // A 303 asks for the target's page; a 301 or 302 after a POST is taken the same way, as
        // browsers do. A 307 or 308 repeats the request as it was.
        const bool toGet = status == 303 ? m_verb != "HEAD" : (status == 301 || status == 302) && m_verb == "POST";
        if (toGet) {
            m_verb = "GET";
            m_body.clear();
            m_bodyDropped = true;
        }
        Q_EMIT redirected(m_target);
        startHop(m_target);
    }

    void adoptHead()
    {
        setUrl(m_hop->url());
        for (const RawHeaderPair &header : m_hop->rawHeaderPairs())
            setRawHeader(header.first, header.second);
        for (const QNetworkRequest::Attribute attribute : kAnswerAttributes)
            setAttribute(attribute, m_hop->attribute(attribute));
    }

    // Lets go of the current hop, aborting it while it runs.
    void dropHop()
    {
        const QPointer<QNetworkReply> hop = std::exchange(m_hop, nullptr);
        if (!hop)
            return;
        disconnect(hop, nullptr, this, nullptr);
        if (hop->isRunning())
            hop->abort();
        hop->deleteLater();
    }

    void end(QNetworkReply::NetworkError error, const QString &text)
    {
        if (isFinished())
            return;
        if (error != QNetworkReply::NoError) {
            setError(error, text);
            Q_EMIT errorOccurred(error);
        }
        setFinished(true);
        if (isOpen())
            Q_EMIT readChannelFinished();
        Q_EMIT finished();
    }

    const QPointer<QNetworkAccessManager> m_session;
    const QNetworkRequest m_request;
    const std::optional<Redirects> m_rule;
    const QByteArrayList m_secretHeaders;
    bool m_leftFirstOrigin = false;
    QByteArray m_verb;
    QByteArray m_body;
    bool m_bodyDropped = false;
    int m_followed = 0;
    QPointer<QNetworkReply> m_hop;
    Hop m_role = Hop::unknown;
    QUrl m_target;
};

} // namespace

QNetworkReply *send(QNetworkAccessManager &session, const QNetworkRequest &request, const QByteArray &verb,
                    const QByteArray &body)
{
    return new RedirectFollowingReply(session, request, verb, body);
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

bool followsRedirect(Redirects redirects, const QUrl &from, const QUrl &to)
{
    if (!isHttpURL(to))
        return false;
    if (redirects == Redirects::sameOrigin)
        return isSameOrigin(from, to);
    return !(from.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
             && to.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0);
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

void markSecretHeader(QNetworkRequest &request, const QByteArray &name)
{
    QByteArrayList names = request.attribute(kSecretHeadersAttribute).value<QByteArrayList>();
    names += name;
    request.setAttribute(kSecretHeadersAttribute, QVariant::fromValue(names));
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
