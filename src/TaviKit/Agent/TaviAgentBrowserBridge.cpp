#include "TaviKit/Agent/TaviAgentBrowserBridge.h"

#include "TaviKit/Agent/TaviLoopbackListeners.h"
#include "TaviKit/Localization/TaviGraphemes.h"
#include "TaviKit/Platform/TaviOwnFile.h"
#include "TaviKit/Utilities/TaviAppLogger.h"
#include "TaviKit/Utilities/TaviHttpRequests.h"
#include "TaviKit/Utilities/TaviThreadPoolTask.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QDir>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QThread>
#include <QThreadPool>

#include <unistd.h>

#include <climits>
#include <exception>
#include <functional>

namespace {

constexpr qsizetype minimumTokenLength = 16;
constexpr qint64 maxTokenFileBytes = 4096;
const char aiClient[] = "sorrelin";

int timeoutMilliseconds(double seconds)
{
    if (!(seconds > 0)) // also NaN: no transfer timeout
        return 0;
    return int(qMin(seconds * 1000.0, double(INT_MAX)));
}

// The network layer's own failures: the connection, a timeout, bytes that are no HTTP. Qt also
// reports an HTTP status outside 2xx as an error (of the content, protocol, proxy or server
// kinds); that one is no transport failure but an answer.
bool isTransportError(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    return (code >= 1 && code <= 99) || error == QNetworkReply::ProtocolFailure;
}

void noteRefusedTokenFile(const QString &path, const QString &refusal)
{
    const QString app = QCoreApplication::applicationName();
    TaviAppLogger::shared(app.isEmpty() ? QStringLiteral("TaviKit") : app)
        .warn(QStringLiteral("The agent browser's token file ") + path + QStringLiteral(" was not read: it ") + refusal,
              QStringLiteral("agent"));
}

QString localDirectory(const QUrl &url)
{
    QString path = url.isLocalFile() ? url.toLocalFile() : QString();
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

} // namespace

// What every request needs, shared with the requests in flight (a lookup's release may outlive
// the bridge object).
struct TaviAgentBrowserBridge::Core {
    int port = defaultPort;
    QUrl baseDirectoryURL;
    // Deleted later: the last request holding the core may end inside one of its replies' signals.
    TaviHttpRequests::SessionPointer session;

    QString tokenFilePath() const
    {
        const QString directory = localDirectory(baseDirectoryURL);
        if (directory.isEmpty())
            return {};
        return directory == QStringLiteral("/") ? QStringLiteral("/token") : directory + QStringLiteral("/token");
    }

    std::optional<QString> readToken() const { return readTokenAt(tokenFilePath()); }

    // The token file is Wendmark's, in a folder of this user's: it counts only when nobody else
    // can have written it, and nothing at its place (a link, a FIFO, a device, a huge file) can
    // hold up or fill the process that reads it.
    static std::optional<QString> readTokenAt(const QString &path)
    {
        if (path.isEmpty())
            return std::nullopt;
        const TaviOwnFile::Contents file = TaviOwnFile::read(path, maxTokenFileBytes);
        if (file.refusal)
            noteRefusedTokenFile(path, *file.refusal);
        if (!file.ok())
            return std::nullopt;
        const QByteArray &bytes = file.bytes;
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString token = QString(decoder(bytes)).trimmed();
        if (decoder.hasError() || TaviGraphemes::count(token) < minimumTokenLength)
            return std::nullopt;
        // A line break or other control character inside would end the header it goes into.
        for (const QChar c : token) {
            if (c.category() == QChar::Other_Control)
                return std::nullopt;
        }
        return token;
    }

    // http://127.0.0.1:<port><path>, or nothing when that is no URL to this port.
    std::optional<QUrl> endpoint(const QString &path) const
    {
        const QUrl url(QStringLiteral("http://127.0.0.1:") + QString::number(port) + path, QUrl::StrictMode);
        if (!url.isValid() || url.host() != QStringLiteral("127.0.0.1") || url.port() != port)
            return std::nullopt;
        return url;
    }

    // No listener, or only listeners of this user. Unreadable socket tables count as foreign.
    bool listenerBelongsToUs() const
    {
        const std::optional<QList<uint>> owners = TaviLoopbackListeners::owners(quint16(port));
        if (!owners)
            return false;
        const uint self = uint(geteuid());
        for (const uint owner : *owners) {
            if (owner != self)
                return false;
        }
        return true;
    }
};

TaviAgentBrowserBridge &TaviAgentBrowserBridge::shared()
{
    static TaviAgentBrowserBridge *const bridge = [] {
        auto *made = new TaviAgentBrowserBridge(defaultPort);
        QCoreApplication *application = QCoreApplication::instance();
        if (application && made->thread() != application->thread()) {
            made->m_core->session->moveToThread(application->thread());
            made->moveToThread(application->thread());
        }
        return made;
    }();
    return *bridge;
}

QUrl TaviAgentBrowserBridge::defaultBaseDirectoryURL()
{
    return QUrl::fromLocalFile(QDir::homePath() + QStringLiteral("/.wendmark/"));
}

TaviAgentBrowserBridge::TaviAgentBrowserBridge(int port, const std::optional<QUrl> &baseDirectoryURL, QObject *parent)
    : QObject(parent)
    , m_core(std::make_shared<Core>())
{
    m_core->port = port;
    m_core->baseDirectoryURL = baseDirectoryURL ? *baseDirectoryURL : defaultBaseDirectoryURL();
    m_core->session.reset(new QNetworkAccessManager);
    // The token is for Wendmark on this machine alone: no proxy, no redirect elsewhere.
    m_core->session->setProxy(QNetworkProxy::NoProxy);
    m_core->session->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

TaviAgentBrowserBridge::~TaviAgentBrowserBridge() = default;

int TaviAgentBrowserBridge::port() const
{
    return m_core->port;
}

QUrl TaviAgentBrowserBridge::baseDirectoryURL() const
{
    return m_core->baseDirectoryURL;
}

QUrl TaviAgentBrowserBridge::tokenFileURL() const
{
    const QString path = m_core->tokenFilePath();
    return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
}

std::optional<QString> TaviAgentBrowserBridge::readToken() const
{
    return m_core->readToken();
}

bool TaviAgentBrowserBridge::isWebPageURL(const QString &url)
{
    if (!url.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive)
        && !url.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive))
        return false;
    const QUrl parsed(url);
    return parsed.isValid() && !parsed.host().isEmpty();
}

QCoro::Task<TaviAgentBrowserBridge::Health> TaviAgentBrowserBridge::checkHealth()
{
    const std::shared_ptr<Core> core = m_core;
    const std::optional<QUrl> url = core->endpoint(QStringLiteral("/api/health"));
    if (!url)
        co_return Health{};
    QNetworkRequest request(*url);
    request.setTransferTimeout(1500);
    const TaviHttpRequests::ReplyPointer reply(TaviHttpRequests::send(*core->session, request, "GET"));
    co_await reply.get();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (reply->error() != QNetworkReply::NoError || !status.isValid() || status.toInt() != 200)
        co_return Health{};
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
    if (!document.isObject())
        co_return Health{};
    const QJsonObject answer = document.object();
    const QJsonValue ok = answer.value(QStringLiteral("ok"));
    if (!ok.isBool() || !ok.toBool())
        co_return Health{};
    Health health{.running = true};
    const QJsonValue version = answer.value(QStringLiteral("version"));
    if (version.isString())
        health.version = version.toString();
    co_return health;
}

QCoro::Task<QJsonObject> TaviAgentBrowserBridge::call(QString path, QString method, std::optional<QJsonObject> body,
                                                      double timeoutSeconds)
{
    const std::shared_ptr<Core> core = m_core;
    co_return co_await send(core, path, method, body, timeoutSeconds);
}

QCoro::Task<QJsonObject> TaviAgentBrowserBridge::send(std::shared_ptr<Core> core, QString path, QString method,
                                                      std::optional<QJsonObject> body, double timeoutSeconds)
{
    // Read off this thread: whatever waits in the file system, the thread goes on. (The work is
    // named: GCC 12 mishandles temporaries inside a co_await expression.)
    std::function<std::optional<QString>()> readToken = [path = core->tokenFilePath()] {
        return Core::readTokenAt(path);
    };
    const std::optional<QString> token =
        co_await taviRunOnThreadPool<std::optional<QString>>(QThreadPool::globalInstance(), std::move(readToken));
    if (!token)
        throw TaviAgentBrowserBridgeError::tokenNotFound();
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    const std::optional<QUrl> url = core->endpoint(path);
    if (!url)
        throw TaviAgentBrowserBridgeError::invalidEndpointPath();
    if (!core->listenerBelongsToUs())
        throw TaviAgentBrowserBridgeError::portHeldByAnotherUser();

    QNetworkRequest request(*url);
    request.setTransferTimeout(timeoutMilliseconds(timeoutSeconds));
    request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    request.setRawHeader("Content-Type", "application/json");
    QByteArray data;
    if (body && method != QStringLiteral("GET"))
        data = QJsonDocument(*body).toJson(QJsonDocument::Compact);
    const TaviHttpRequests::ReplyPointer reply(TaviHttpRequests::send(*core->session, request, method.toUtf8(), data));
    co_await reply.get();

    const QNetworkReply::NetworkError error = TaviHttpRequests::errorOf(*reply);
    if (isTransportError(error))
        throw TaviAgentBrowserBridgeError::transport(int(error), TaviHttpRequests::errorTextOf(*reply));
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusAttribute.isValid())
        throw TaviAgentBrowserBridgeError::noHttpResponse();
    const int status = statusAttribute.toInt();
    // Qt may take a close for the body's end: a body shorter than announced was broken off.
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    if (announced.isValid() && announced.toLongLong() > reply->bytesAvailable())
        throw TaviAgentBrowserBridgeError::transport(int(QNetworkReply::RemoteHostClosedError),
                                                     QStringLiteral("The answer ended before its announced length"));

    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
    QJsonObject answer = document.isObject() ? document.object() : QJsonObject();
    if (status >= 200 && status <= 299)
        co_return answer;
    const QJsonValue message = answer.value(QStringLiteral("error"));
    throw TaviAgentBrowserBridgeError::httpStatus(
        status, message.isString() ? message.toString() : QStringLiteral("HTTP ") + QString::number(status));
}

QCoro::Task<QString> TaviAgentBrowserBridge::ephemeralWebLookup(QString url, QString agentId)
{
    // A page URL of another scheme would let the caller read local files through the browser.
    if (!isWebPageURL(url))
        throw TaviAgentBrowserBridgeError::notWebPage();
    const std::shared_ptr<Core> core = m_core;

    const QString openPath = QStringLiteral("/api/agent/open");
    const QString post = QStringLiteral("POST");
    const QJsonObject openBody{
        {QStringLiteral("agentId"), agentId},       {QStringLiteral("url"), url},
        {QStringLiteral("ephemeral"), true},        {QStringLiteral("snapshot"), true},
        {QStringLiteral("tokenMode"), QStringLiteral("max")}, {QStringLiteral("focus"), false},
        {QStringLiteral("aiClient"), QLatin1String(aiClient)},
    };
    // A failed open leaves nothing to release.
    const QJsonObject opened = co_await send(core, openPath, post, openBody, 30);

    QString text;
    std::exception_ptr failure;
    try {
        const QJsonValue snapshot = opened.value(QStringLiteral("snapshot"));
        const QJsonValue compact = snapshot.isObject() ? snapshot.toObject().value(QStringLiteral("compactText")) : QJsonValue();
        if (compact.isString() && !compact.toString().isEmpty()) {
            text = compact.toString();
        } else {
            const QString snapshotPath = QStringLiteral("/api/agent/snapshot");
            const QJsonObject snapshotBody{{QStringLiteral("agentId"), agentId}, {QStringLiteral("format"), QStringLiteral("compact")}};
            const QJsonObject answer = co_await send(core, snapshotPath, post, snapshotBody, 30);
            const QJsonValue compactText = answer.value(QStringLiteral("compactText"));
            const QJsonValue plainText = answer.value(QStringLiteral("text"));
            if (compactText.isString() && !compactText.toString().isEmpty())
                text = compactText.toString();
            else if (plainText.isString() && !plainText.toString().isEmpty())
                text = plainText.toString();
            else
                text = QStringLiteral("Loaded ") + url + QStringLiteral(" via Wendmark.");
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // However the lookup ends, the throw-away profile goes; nobody waits for it.
    releaseLater(core, agentId);
    if (failure)
        std::rethrow_exception(failure);
    co_return text;
}

QCoro::Task<> TaviAgentBrowserBridge::releaseLater(std::shared_ptr<Core> core, QString agentId)
{
    const QString path = QStringLiteral("/api/agent/release");
    const QString post = QStringLiteral("POST");
    const QJsonObject body{{QStringLiteral("agentId"), agentId}, {QStringLiteral("deleteProfile"), true}};
    try {
        co_await send(core, path, post, body, 30);
    } catch (...) {
        // A release that fails is never reported.
    }
}

QCoro::Task<bool> TaviAgentBrowserBridge::openExternalLink(QString url, QString agentId, bool bringToFront)
{
    if (!isWebPageURL(url))
        co_return false;
    const std::shared_ptr<Core> core = m_core;
    const Health health = co_await checkHealth();
    if (!health.running)
        co_return false;

    const QString post = QStringLiteral("POST");
    const QString openPath = QStringLiteral("/api/agent/open");
    const QJsonObject openBody{
        {QStringLiteral("agentId"), agentId},
        {QStringLiteral("url"), url},
        {QStringLiteral("focus"), bringToFront},
        {QStringLiteral("aiClient"), QLatin1String(aiClient)},
    };
    bool opened = false;
    try {
        co_await send(core, openPath, post, openBody, 8);
        opened = true;
    } catch (...) {
    }
    if (!opened)
        co_return false;

    const QString releasePath = QStringLiteral("/api/agent/release");
    const QJsonObject releaseBody{{QStringLiteral("agentId"), agentId}};
    try {
        co_await send(core, releasePath, post, releaseBody, 4);
    } catch (...) {
        // The link is open; a failed release does not change that.
    }
    co_return true;
}
