#include "TaviKit/Credits/TaviCreditsAccountManager.h"

#include "TaviKit/Credits/TaviCreditsAccountFile.h"
#include "TaviKit/Credits/TaviCreditsError.h"
#include "TaviKit/Platform/TaviPlatformPaths.h"
#include "TaviKit/Utilities/TaviJsonObjectWriter.h"
#include "TaviKit/Utilities/TaviURLError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>

#include <QCoroNetworkReply>

#include <cmath>
#include <memory>

namespace {

const QByteArray kJsonContentType("application/json");

// The account folder named by an environment variable: nothing when unset; an empty text when
// set but blank (which ends the search), else the value as it stands (blanks included).
std::optional<QString> environmentFolder(const char *name)
{
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    const QString value = qEnvironmentVariable(name);
    return value.trimmed().isEmpty() ? QString() : value;
}

QString fileIn(const QString &folder)
{
    return QDir(folder).filePath(QLatin1String(TaviCreditsAccountFile::fileName));
}

// A header value without the control characters that could end the header early.
QByteArray headerValue(const QString &text)
{
    QByteArray value = text.toUtf8();
    value.removeIf([](char c) { return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f; });
    return value;
}

// The body as UTF-8 text; the empty text when it is not valid UTF-8.
QString bodyText(const QByteArray &body)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(body);
    return decoder.hasError() ? QString() : text;
}

// A limit as the gateway wants it: the number when above 0 and finite, else null.
void writeLimit(TaviJsonObjectWriter &writer, const char *key, std::optional<double> credits)
{
    if (credits && *credits > 0 && std::isfinite(*credits))
        writer.number(key, *credits);
    else
        writer.null(key);
}

// The access token of a 2xx answer, when it is a text that is not blank.
std::optional<QString> accessToken(const QJsonObject &object)
{
    const QJsonValue token = object.value(QLatin1String("access_token"));
    if (!token.isString() || token.toString().trimmed().isEmpty())
        return std::nullopt;
    return token.toString();
}

QJsonObject objectOrEmpty(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    return document.isObject() ? document.object() : QJsonObject();
}

bool isSuccess(int status)
{
    return status >= 200 && status <= 299;
}

template <typename Record>
Record decodeRecord(const QByteArray &body)
{
    return Record::decode(TaviJsonDecoder(TaviJsonDecoder::parseObject(body)));
}

} // namespace

TaviCreditsAccountManager::TaviCreditsAccountManager(QObject *parent) : TaviCreditsAccountManager(Options(), parent) {}

TaviCreditsAccountManager::TaviCreditsAccountManager(const Options &options, QObject *parent)
    : QObject(parent), m_options(options), m_session(options.session)
{
    if (options.accountDirectory) {
        m_primaryFile = fileIn(*options.accountDirectory);
        if (options.legacyDirectory)
            m_legacyFile = fileIn(*options.legacyDirectory);
        return;
    }
    std::optional<QString> folder = environmentFolder("BRIMSTEAD_ACCOUNT_DIR");
    if (!folder)
        folder = environmentFolder("TINDERMOSS_ACCOUNT_DIR");
    if (folder && !folder->isEmpty()) {
        m_primaryFile = fileIn(*folder);
        return;
    }
    const QString support = TaviPlatformPaths::applicationSupportDirectory();
    m_primaryFile = fileIn(support + QStringLiteral("/Brimstead"));
    m_legacyFile = fileIn(support + QStringLiteral("/com.tindermoss.tindermoss"));
}

TaviCreditsAccountManager::~TaviCreditsAccountManager() = default;

TaviCreditsAccountManager &TaviCreditsAccountManager::shared()
{
    // Owned by the application object, so its session goes with it.
    static QPointer<TaviCreditsAccountManager> instance;
    if (!instance)
        instance = new TaviCreditsAccountManager(QCoreApplication::instance());
    return *instance;
}

QString TaviCreditsAccountManager::tokenKey() const
{
    return QStringLiteral("account-token ") + gatewayURL();
}

QStringList TaviCreditsAccountManager::accountFiles() const
{
    QStringList files{m_primaryFile};
    if (m_legacyFile)
        files << *m_legacyFile;
    return files;
}

std::optional<QString> TaviCreditsAccountManager::savedToken() const
{
    const QString key = tokenKey();
    for (const QString &file : accountFiles()) {
        const std::optional<QMap<QString, QString>> members = TaviCreditsAccountFile::read(file);
        if (!members)
            continue;
        const QString token = members->value(key).trimmed();
        if (!token.isEmpty())
            return token;
    }
    return std::nullopt;
}

void TaviCreditsAccountManager::saveToken(const QString &token)
{
    const QString trimmed = token.trimmed();
    if (trimmed.isEmpty())
        return;
    const QString key = tokenKey();
    for (const QString &file : accountFiles()) {
        const bool legacy = file != m_primaryFile;
        if (legacy && !m_options.createLegacyFolder && !QFileInfo(QFileInfo(file).absolutePath()).isDir())
            continue;
        QMap<QString, QString> members = TaviCreditsAccountFile::read(file).value_or(QMap<QString, QString>());
        members.insert(key, trimmed);
        TaviCreditsAccountFile::writePrivately(file, members);
    }
}

void TaviCreditsAccountManager::clearLocalToken()
{
    const QString key = tokenKey();
    for (const QString &file : accountFiles()) {
        std::optional<QMap<QString, QString>> members = TaviCreditsAccountFile::read(file);
        if (!members || !members->contains(key))
            continue;
        members->remove(key);
        TaviCreditsAccountFile::writePrivately(file, *members);
    }
}

QNetworkAccessManager *TaviCreditsAccountManager::session()
{
    if (!m_session)
        m_session = new QNetworkAccessManager(this);
    return m_session;
}

QString TaviCreditsAccountManager::tokenFor(const std::optional<QString> &tokenOverride) const
{
    if (tokenOverride)
        return *tokenOverride;
    const std::optional<QString> saved = savedToken();
    if (!saved)
        throw TaviCreditsError::notSignedIn();
    return *saved;
}

QByteArray TaviCreditsAccountManager::budgetBody(const QString &app, const BudgetChange &change)
{
    TaviJsonObjectWriter writer;
    writer.string("app", app);
    writeLimit(writer, "daily_limit_credits", change.dailyLimitCredits);
    writeLimit(writer, "monthly_limit_credits", change.monthlyLimitCredits);
    if (change.lowBalanceThresholdCredits)
        writeLimit(writer, "low_balance_threshold_credits", change.lowBalanceThresholdCredits);
    return *writer.finish();
}

QCoro::Task<TaviCreditsAccountManager::Answer> TaviCreditsAccountManager::send(Call call)
{
    const QUrl url = QUrl::fromEncoded(gatewayURL().toUtf8() + call.path, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        throw TaviCreditsError::invalidGatewayURL();
    if (call.cancellation.isCancelled())
        throw TaviURLError::cancelled();

    QNetworkRequest request(url);
    request.setTransferTimeout(int(call.timeout.count()));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // A token never follows a redirect to another origin.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         call.token ? QNetworkRequest::SameOriginRedirectPolicy
                                    : QNetworkRequest::NoLessSafeRedirectPolicy);
    if (call.body)
        request.setHeader(QNetworkRequest::ContentTypeHeader, kJsonContentType);
    if (call.token) {
        request.setRawHeader("Authorization", "Bearer " + headerValue(*call.token));
        request.setRawHeader("X-Lumbrel-App", headerValue(currentAppHeader()));
    }

    QNetworkAccessManager *network = session();
    QNetworkReply *sent = nullptr;
    switch (call.method) {
    case Method::get:
        sent = network->get(request);
        break;
    case Method::post:
        sent = call.body ? network->post(request, *call.body) : network->sendCustomRequest(request, "POST");
        break;
    case Method::put:
        sent = network->put(request, call.body.value_or(QByteArray()));
        break;
    case Method::deleteResource:
        sent = network->deleteResource(request);
        break;
    }
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(sent, [](QNetworkReply *r) { r->deleteLater(); });
    bool cancelled = false;
    const quint64 wakeUp = call.cancellation.addWakeUp([&cancelled, replyPointer = QPointer<QNetworkReply>(sent)] {
        cancelled = true;
        if (replyPointer)
            replyPointer->abort();
    });
    co_await qCoro(reply.get()).waitForFinished();
    call.cancellation.removeWakeUp(wakeUp);

    if (cancelled)
        throw TaviURLError::cancelled();
    const QNetworkReply::NetworkError error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Transport failures are 1 to 199; above are answers the server gave (its statuses, and
    // redirects refused).
    const bool transportFailed = error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied
                                 && error != QNetworkReply::InsecureRedirectError
                                 && error != QNetworkReply::TooManyRedirectsError;
    if (transportFailed) {
        // A transfer time-out ends as a cancellation the caller never asked for.
        if (error == QNetworkReply::OperationCanceledError)
            throw TaviURLError::timedOut(reply->errorString());
        // Closed before any HTTP came (or after bytes that were not HTTP).
        if (error == QNetworkReply::RemoteHostClosedError && !status.isValid())
            throw TaviCreditsError::serverError(0, QStringLiteral("No HTTP response"));
        throw TaviURLError::fromNetworkError(error, reply->errorString());
    }
    if (!status.isValid())
        throw TaviCreditsError::serverError(0, QStringLiteral("No HTTP response"));
    co_return Answer{status.toInt(), reply->readAll()};
}

QCoro::Task<QByteArray> TaviCreditsAccountManager::sendAuthorised(Call call)
{
    const Answer answer = co_await send(call);
    if (answer.status == 401)
        throw TaviCreditsError::unauthorized();
    if (!isSuccess(answer.status))
        throw TaviCreditsError::serverError(answer.status, bodyText(answer.body));
    QByteArray body = answer.body;
    co_return body;
}

QCoro::Task<TaviDeviceSignInStart> TaviCreditsAccountManager::startDeviceSignIn(QString clientName,
                                                                                TaviCancellation cancellation)
{
    TaviJsonObjectWriter writer;
    writer.string("client", TaviCreditsEndpoints::deviceClientName(clientName));
    const Call call{.method = Method::post, .path = "/v1/device/code", .body = *writer.finish(),
                    .timeout = m_options.timeouts.signIn, .cancellation = cancellation};
    const Answer answer = co_await send(call);
    if (!isSuccess(answer.status))
        throw TaviCreditsError::serverError(answer.status, bodyText(answer.body));
    TaviDeviceSignInStart start = decodeRecord<TaviDeviceSignInStart>(answer.body);
    co_return start;
}

QCoro::Task<TaviDevicePollResult> TaviCreditsAccountManager::pollDeviceSignIn(QString deviceCode,
                                                                              TaviCancellation cancellation)
{
    TaviJsonObjectWriter writer;
    writer.string("device_code", deviceCode);
    const Call call{.method = Method::post, .path = "/v1/device/token", .body = *writer.finish(),
                    .timeout = m_options.timeouts.signIn, .cancellation = cancellation};
    const Answer answer = co_await send(call);
    const QJsonObject object = objectOrEmpty(answer.body);
    if (isSuccess(answer.status)) {
        if (const std::optional<QString> token = accessToken(object)) {
            saveToken(*token);
            co_return TaviDevicePollResult::approved(*token);
        }
    }
    const QJsonValue error = object.value(QLatin1String("error"));
    const QString code = error.isString() ? error.toString() : QString();
    if (code == QLatin1String("authorization_pending"))
        co_return TaviDevicePollResult::pending();
    if (code == QLatin1String("slow_down"))
        co_return TaviDevicePollResult::slowDown();
    if (code == QLatin1String("access_denied"))
        co_return TaviDevicePollResult::denied();
    if (code == QLatin1String("expired_token") || code == QLatin1String("invalid_grant"))
        co_return TaviDevicePollResult::expired();
    throw TaviCreditsError::serverError(answer.status, bodyText(answer.body));
}

QCoro::Task<QString> TaviCreditsAccountManager::redeemConnectCode(QString code, QString codeVerifier,
                                                                  TaviCancellation cancellation)
{
    TaviJsonObjectWriter writer;
    writer.string("code", code).string("code_verifier", codeVerifier);
    const Call call{.method = Method::post, .path = "/v1/connect/token", .body = *writer.finish(),
                    .timeout = m_options.timeouts.signIn, .cancellation = cancellation};
    const Answer answer = co_await send(call);
    const std::optional<QString> token = isSuccess(answer.status) ? accessToken(objectOrEmpty(answer.body))
                                                                  : std::nullopt;
    if (!token)
        throw TaviCreditsError::serverError(answer.status, bodyText(answer.body));
    saveToken(*token);
    QString received = *token;
    co_return received;
}

QCoro::Task<TaviCreditAccountProfile> TaviCreditsAccountManager::fetchProfile(std::optional<QString> tokenOverride,
                                                                              TaviCancellation cancellation)
{
    const Call call{.method = Method::get, .path = "/v1/me", .token = tokenFor(tokenOverride),
                    .timeout = m_options.timeouts.account, .cancellation = cancellation};
    const QByteArray body = co_await sendAuthorised(call);
    TaviCreditAccountProfile profile = decodeRecord<TaviCreditAccountProfile>(body);
    co_return profile;
}

QCoro::Task<TaviGatewayAIModelsResponse> TaviCreditsAccountManager::fetchAvailableAIProviders(
    std::optional<QString> tokenOverride, TaviCancellation cancellation)
{
    const Call call{.method = Method::get, .path = "/v1/ai/models", .token = tokenFor(tokenOverride),
                    .timeout = m_options.timeouts.account, .cancellation = cancellation};
    const QByteArray body = co_await sendAuthorised(call);
    TaviGatewayAIModelsResponse response = decodeRecord<TaviGatewayAIModelsResponse>(body);
    co_return response;
}

QCoro::Task<std::optional<TaviAppBudgetStatus>> TaviCreditsAccountManager::saveAppBudget(
    BudgetChange change, TaviCancellation cancellation)
{
    const QString token = tokenFor(change.tokenOverride);
    const QString app = change.app.trimmed();
    if (app.isEmpty())
        throw TaviCreditsError::serverError(400, QStringLiteral("Missing app identifier."));
    const Call call{.method = Method::put, .path = "/v1/app-budgets", .body = budgetBody(app, change),
                    .token = token, .timeout = m_options.timeouts.budget, .cancellation = cancellation};
    const QByteArray body = co_await sendAuthorised(call);

    std::optional<TaviAppBudgetStatus> saved;
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (document.isObject()) {
        const QJsonObject object = document.object();
        try {
            saved = TaviAppBudgetStatus::decode(TaviJsonDecoder(object));
        } catch (const TaviJSONDecodingError &) {
            const QLatin1String key(object.contains(QLatin1String("budget")) ? "budget" : "app_budget");
            const QJsonValue inner = object.value(key);
            try {
                if (inner.isObject())
                    saved = TaviAppBudgetStatus::decode(TaviJsonDecoder(inner.toObject(), key));
            } catch (const TaviJSONDecodingError &) {
            }
        }
    }
    co_return saved;
}

QCoro::Task<> TaviCreditsAccountManager::deleteAppBudget(QString app, std::optional<QString> tokenOverride,
                                                         TaviCancellation cancellation)
{
    const QString token = tokenFor(tokenOverride);
    const QString trimmed = app.trimmed();
    if (trimmed.isEmpty())
        throw TaviCreditsError::serverError(400, QStringLiteral("Missing app identifier."));
    // The path characters but "/", "?" and "#": "a/b c" becomes "a%2Fb%20c".
    const QByteArray encoded = trimmed.toUtf8().toPercentEncoding("!$&'()*+,;=:@");
    const Call call{.method = Method::deleteResource, .path = "/v1/app-budgets/" + encoded, .token = token,
                    .timeout = m_options.timeouts.budget, .cancellation = cancellation};
    co_await sendAuthorised(call);
}

QCoro::Task<> TaviCreditsAccountManager::signOut()
{
    if (const std::optional<QString> token = savedToken()) {
        const Call call{.method = Method::post, .path = "/v1/logout", .token = *token,
                        .timeout = m_options.timeouts.signOut};
        try {
            co_await send(call);
        } catch (...) {
            // The local token goes whatever the gateway says.
        }
    }
    clearLocalToken();
}
