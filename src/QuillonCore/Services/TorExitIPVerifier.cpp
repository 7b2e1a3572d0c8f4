/*
 * Verifies the Tor exit by fetching the check service's JSON over one of two roads and turning it
 * into a localized result. The bridge road runs a QNetworkAccessManager through the local HTTP
 * proxy inside a coroutine. The curl road runs curl against tor's SOCKS port on a pool thread and
 * awaits its QFuture. Both roads end in parseTorProjectResponse and makeResult, whose note
 * localizedNote can later render again in another language.
 */
#include "QuillonCore/Services/TorExitIPVerifier.h"

#include "TaviKit/Utilities/TaviProcessRunner.h"
#include "TaviKit/Localization/TaviText.h"

#include <QFileInfo>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>
#include <QThreadPool>
#include <QTimer>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>

#include <exception>
#include <memory>

namespace TorExitIPVerifier {

namespace {
// Stall limit per read on the bridge road; curlArguments passes the same 18 seconds as --max-time,
// where it bounds the whole run.
constexpr int kIdleTimeoutMs = 18000;     // no data for this long: give up
constexpr int kResourceTimeoutMs = 22000; // the whole transfer
constexpr int kRequestTimeoutMs = 60000;

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QString viaBridgeRoad()
{
    return QStringLiteral("HTTP \u2192 SOCKS5h (0x03)");
}

QString viaCurlRoad()
{
    return QStringLiteral("SOCKS5h (0x03)");
}

QCoro::Task<QByteArray> fetchThroughBridge(int httpBridgePort, QUrl endpoint)
{
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"),
                                   static_cast<quint16>(httpBridgePort)));
    // Nothing of this check is kept: no cookies, no cache, no credentials.
    manager.setCookieJar(nullptr);
    manager.setCache(nullptr);
    manager.setAutoDeleteReplies(false);

    QNetworkRequest request(endpoint);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(kIdleTimeoutMs);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Quillon/1.0"));

    // Auto-delete is off, so this unique_ptr alone owns the reply; declared after the manager, it
    // is destroyed before it.
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    QTimer whole;
    whole.setSingleShot(true);
    // After min(22000, 60000) = 22000 ms the reply is aborted even while data still trickles in,
    // ending the wait with an error that the checks below report.
    QObject::connect(&whole, &QTimer::timeout, reply.get(), &QNetworkReply::abort);
    whole.start(std::min(kResourceTimeoutMs, kRequestTimeoutMs));

    co_await qCoro(reply.get()).waitForFinished();
    whole.stop();

    // The status comes before the error so a refusal reads as its code: a 503 gives "HTTP 503".
    // With no HTTP response, as when the proxy is unreachable or the reply was aborted, the
    // attribute is invalid and Qt's error string is reported instead.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) {
        const int code = status.toInt();
        if (code < 200 || code > 299)
            throw TorExitVerifierError::networkFailure(QStringLiteral("HTTP ") + QString::number(code));
    }
    if (reply->error() != QNetworkReply::NoError)
        throw TorExitVerifierError::networkFailure(reply->errorString());
    co_return reply->readAll();
}

// Runs curl on a pool thread; the caller's task is suspended meanwhile.
QFuture<TaviProcessResult> runCurl(QStringList arguments)
{
    // Shared so the pool task keeps the promise alive after this returns; finish() runs on every
    // path, and a runner exception is stored and rethrown where the future is awaited.
    auto promise = std::make_shared<QPromise<TaviProcessResult>>();
    QFuture<TaviProcessResult> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, arguments]() {
        try {
            promise->addResult(TaviProcessRunner::run(
                {.executable = curlExecutable(), .arguments = arguments, .captureFullStdout = true}));
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}
} // namespace

QUrl defaultEndpoint()
{
    return QUrl(QStringLiteral("https://check.torproject.org/api/ip"));
}

QUrl checkEndpoint()
{
    const QUrl override(qEnvironmentVariable("BRIMSTEAD_TOR_CHECK_URL"), QUrl::StrictMode);
    if (override.isValid() && !override.host().isEmpty()) {
        const QString scheme = override.scheme().toLower();
        if (scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopbackHost(override.host())))
            return override;
    }
    return defaultEndpoint();
}

TorCheckPayload parseTorProjectResponse(const QByteArray &data)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    // Only an object with a boolean IsTor and a string IP passes; other keys are ignored, and an
    // IsTor given as the string "true" throws.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw TorExitVerifierError::invalidResponse();
    const QJsonObject object = document.object();
    const QJsonValue isTor = object.value(QStringLiteral("IsTor"));
    const QJsonValue ip = object.value(QStringLiteral("IP"));
    if (!isTor.isBool() || !ip.isString())
        throw TorExitVerifierError::invalidResponse();
    return TorCheckPayload{isTor.toBool(), ip.toString()};
}

QString curlExecutable()
{
    return QStringLiteral("/usr/bin/curl");
}

QStringList curlArguments(int socksPort, const QUrl &endpoint)
{
    // "-q" first: no curlrc of the user is read. An empty --noproxy list
    // overrides NO_PROXY, so no variable can send the check around Tor.
    return {QStringLiteral("-q"),
            QStringLiteral("--silent"),
            QStringLiteral("--show-error"),
            QStringLiteral("--max-time"),
            QStringLiteral("18"),
            QStringLiteral("--noproxy"),
            QString(),
            QStringLiteral("--socks5-hostname"),
            QStringLiteral("127.0.0.1:") + QString::number(socksPort),
            endpoint.toString(QUrl::FullyEncoded)};
}

QString verdictNote(bool isTor, const QString &roadText, TaviLanguage language)
{
    const QString host = checkEndpoint().host();
    return isTor ? taviText(QStringLiteral("Verified Tor Exit via ") + roadText
                                + QStringLiteral(". Remote DNS active \u2014 zero local DNS leak."),
                            roadText
                                + QStringLiteral(" üzerinden Tor çıkışı doğrulandı. Uzak DNS aktif \u2014 yerel DNS sızıntısı yok."),
                            language)
                 : taviText(QStringLiteral("Warning: ") + host + QStringLiteral(" reported this IP is NOT a Tor exit node!"),
                            QStringLiteral("Uyarı: ") + host
                                + QStringLiteral(" bu IP'nin Tor çıkış düğümü OLMADIĞINI bildirdi!"),
                            language);
}

QString localizedNote(const TorLeakCheckResult &result, TaviLanguage language)
{
    const QString note = result.note();
    // Tries the four sentences (two roads × two languages) for the result's verdict; a Turkish
    // note from the curl road, asked for in English, comes back as the English curl-road sentence.
    for (const QString &road : {viaBridgeRoad(), viaCurlRoad()}) {
        for (const TaviLanguage written : {TaviLanguage::en, TaviLanguage::tr}) {
            if (note == verdictNote(result.isUsingTor(), road, written))
                return verdictNote(result.isUsingTor(), road, language);
        }
    }
    return note;
}

TorLeakCheckResult makeResult(const TorCheckPayload &payload, const QString &expectedCountryCode,
                              const QString &roadText, TaviLanguage language)
{
    std::optional<QString> country;
    // "AUTO" leaves the country empty; any other code, an empty one included, is kept as given.
    if (expectedCountryCode != QLatin1String("AUTO"))
        country = expectedCountryCode;
    // The fourth argument is the negation of IsTor; the time is taken now, in UTC.
    return TorLeakCheckResult(payload.isTor, payload.ip, country, !payload.isTor, QDateTime::currentDateTimeUtc(),
                              verdictNote(payload.isTor, roadText, language));
}

QCoro::Task<TorLeakCheckResult> verifyExitIP(Check check)
{
    const QUrl endpoint = checkEndpoint();
    if (check.useHTTPBridge) {
        if (!endpoint.isValid())
            throw TorExitVerifierError::invalidResponse();
        const QByteArray body = co_await fetchThroughBridge(check.httpBridgePort, endpoint);
        co_return makeResult(parseTorProjectResponse(body), check.expectedCountryCode, viaBridgeRoad(), check.language);
    }

    // Checked first so a missing curl gives a readable networkFailure instead of the runner's
    // launch error.
    const QFileInfo curl(curlExecutable());
    if (!curl.isFile() || !curl.isExecutable())
        throw TorExitVerifierError::networkFailure(QStringLiteral("curl not found"));
    // Named first: GCC 12 mishandles temporaries inside a co_await expression.
    QFuture<TaviProcessResult> run = runCurl(curlArguments(check.socksPort, endpoint));
    const TaviProcessResult result = co_await run;
    // A non-zero exit or a kill by signal fails with curl's trimmed error output, which
    // --show-error writes despite --silent.
    if (result.exitCode != 0 || result.terminatedBySignal)
        throw TorExitVerifierError::networkFailure(result.stderrString().trimmed());
    co_return makeResult(parseTorProjectResponse(result.stdoutData), check.expectedCountryCode, viaCurlRoad(),
                         check.language);
}

} // namespace TorExitIPVerifier
