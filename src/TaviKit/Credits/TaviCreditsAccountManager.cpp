/*
 * Signs the user in to the credits gateway, keeps the token in the shared account files, and makes
 * authorised gateway calls for the profile, the AI models and app budgets. Every request goes
 * through send, which joins gatewayURL with the call's path, refuses non-http URLs and calls
 * already cancelled, sets the headers and awaits the reply. sendAuthorised adds the 401 and
 * non-2xx errors on top of it. Tokens are stored under a key that includes the gateway URL, and
 * they are read from the primary file first, then the legacy one. Sign-in goes either through
 * device-code polling or through a browser flow with a loopback listener and PKCE, and each saves
 * the token on success.
 */
#include "TaviKit/Credits/TaviCreditsAccountManager.h"

#include "TaviKit/Credits/TaviCreditsAccountFile.h"
#include "TaviKit/Credits/TaviCreditsAccountStore.h"
#include "TaviKit/Credits/TaviCreditsError.h"
#include "TaviKit/Credits/TaviLoopbackHTTP.h"
#include "TaviKit/Credits/TaviPKCECrypto.h"
#include "TaviKit/Localization/TaviText.h"
#include "TaviKit/Platform/TaviPlatformPaths.h"
#include "TaviKit/Utilities/TaviHttpRequests.h"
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

#include <unistd.h>

#include <cmath>

using TaviHttpRequests::headerValue;
using TaviHttpRequests::isSuccess;

namespace {

const QByteArray kJsonContentType("application/json");

// The account folder named by an environment variable: nothing when unset; an empty text when
// set but blank (which ends the search), else the value as it stands (blanks included).
std::optional<QString> environmentFolder(const char *name)
{
    // Unset and blank differ here. An unset variable lets the search go on to the next one, while
    // a blank one stops it and the default folders are used.
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    const QString value = qEnvironmentVariable(name);
    // The untrimmed value is kept, so a path with leading or trailing blanks is used as written.
    return value.trimmed().isEmpty() ? QString() : value;
}

QString fileIn(const QString &folder)
{
    return QDir(folder).filePath(QLatin1String(TaviCreditsAccountFile::fileName));
}

// A limit as the gateway wants it: the number when above 0 and finite, else null.
void writeLimit(TaviJsonObjectWriter &writer, const char *key, std::optional<double> credits)
{
    // Example: 0, -5, NaN and infinity are all sent as null, and 250 is sent as 250.
    if (credits && *credits > 0 && std::isfinite(*credits))
        writer.number(key, *credits);
    else
        writer.null(key);
}

// The access token of a 2xx answer, when it is a text that is not blank.
std::optional<QString> accessToken(const QJsonObject &object)
{
    const QJsonValue token = object.value(QLatin1String("access_token"));
    // A token made only of blanks counts as none, so it is never saved or returned.
    if (!token.isString() || token.toString().trimmed().isEmpty())
        return std::nullopt;
    return token.toString();
}

QJsonObject objectOrEmpty(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    // A body that is not a JSON object, including an empty one, gives an empty object, so the
    // callers' lookups simply find nothing.
    return document.isObject() ? document.object() : QJsonObject();
}

template <typename Record>
Record decodeRecord(const QByteArray &body)
{
    return Record::decode(TaviJsonDecoder(TaviJsonDecoder::parseObject(body)));
}

// What the browser tab shows once the code was redeemed, or was not.
QString redeemedPage(TaviLanguage language)
{
    const QString page = TaviLoopbackHTTP::resultPage(
        taviText(QStringLiteral("✓ Brimstead Account Connected"), QStringLiteral("✓ Brimstead Hesabı Bağlandı"), language),
        QStringLiteral("#3ee6a8"),
        taviText(QStringLiteral("Your shared credits are ready across all Brimstead apps. You can close this browser tab."),
                 QStringLiteral("Ortak kredileriniz tüm Brimstead uygulamalarında kullanıma hazır. Bu tarayıcı "
                                "sekmesini kapatabilirsiniz."),
                 language));
    // The browser gets status 200 when the code was redeemed, and the failure page goes out as
    // 400.
    return TaviLoopbackHTTP::htmlResponse(200, QStringLiteral("OK"), page);
}

QString notRedeemedPage(TaviLanguage language)
{
    const QString page = TaviLoopbackHTTP::resultPage(
        taviText(QStringLiteral("Connection code expired or invalid"),
                 QStringLiteral("Bağlantı kodu geçersiz veya süresi doldu"), language),
        QStringLiteral("#ff647c"),
        taviText(QStringLiteral("Please return to your Brimstead app and click Connect again."),
                 QStringLiteral("Lütfen Brimstead uygulamanıza dönüp yeniden Bağlan düğmesine tıklayın."), language));
    return TaviLoopbackHTTP::htmlResponse(400, QStringLiteral("Bad Request"), page);
}

// The listening socket, the cancel pipe and the browser's connection of one browser sign-in,
// closed when the run ends, however it ends.
struct BrowserSignInRun
{
    // -1 marks a descriptor that is not open. stopListening checks it before closing and resets it
    // afterwards, so the listener is closed at most once.
    int listenFD = -1;
    int clientFD = -1;
    TaviLoopbackCancelSignal signal;

    BrowserSignInRun() = default;
    // Copying is deleted so that two objects never close the same descriptors.
    BrowserSignInRun(const BrowserSignInRun &) = delete;
    BrowserSignInRun &operator=(const BrowserSignInRun &) = delete;
    // The destructor runs when the coroutine leaves the scope, so the descriptors and the cancel
    // pipe are released on a return and on a throw alike.
    ~BrowserSignInRun()
    {
        TaviLoopbackHTTP::closeConnection(clientFD);
        stopListening();
        signal.close();
    }
    void stopListening()
    {
        if (listenFD >= 0)
            ::close(listenFD);
        listenFD = -1;
    }
};

} // namespace

TaviCreditsAccountManager::TaviCreditsAccountManager(QObject *parent) : TaviCreditsAccountManager(Options(), parent) {}

TaviCreditsAccountManager::TaviCreditsAccountManager(const Options &options, QObject *parent)
    : QObject(parent), m_options(options), m_session(options.session)
{
    // An explicit folder turns off the environment and default lookups, and a legacy file is used
    // only when a legacy folder is given too.
    if (options.accountDirectory) {
        m_primaryFile = fileIn(*options.accountDirectory);
        if (options.legacyDirectory)
            m_legacyFile = fileIn(*options.legacyDirectory);
        return;
    }
    std::optional<QString> folder = environmentFolder("BRIMSTEAD_ACCOUNT_DIR");
    // The second variable is read only when the first is unset. A set variable, even a blank one,
    // also means no legacy file.
    if (!folder)
        folder = environmentFolder("TINDERMOSS_ACCOUNT_DIR");
    if (folder && !folder->isEmpty()) {
        m_primaryFile = fileIn(*folder);
        return;
    }
    // With no override, tokens go into both the new folder and the legacy one, and reads try the
    // new one first.
    const QString support = TaviPlatformPaths::applicationSupportDirectory();
    m_primaryFile = fileIn(support + QStringLiteral("/Brimstead"));
    m_legacyFile = fileIn(support + QStringLiteral("/com.tindermoss.tindermoss"));
}

TaviCreditsAccountManager::~TaviCreditsAccountManager() = default;

TaviCreditsAccountManager &TaviCreditsAccountManager::shared()
{
    // Owned by the application object, so its session goes with it.
    static QPointer<TaviCreditsAccountManager> instance;
    // If the application object has deleted the manager, the QPointer is null and a new manager is
    // built.
    if (!instance)
        instance = new TaviCreditsAccountManager(QCoreApplication::instance());
    return *instance;
}

QString TaviCreditsAccountManager::tokenKey() const
{
    // The gateway URL is part of the key, so switching gateways never reads a token saved for
    // another gateway.
    return QStringLiteral("account-token ") + gatewayURL();
}

QStringList TaviCreditsAccountManager::accountFiles() const
{
    // The order matters: the primary file is read first and wins when both files hold a token.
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
        // A blank token in the primary file does not hide a usable one in the legacy file.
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
        // The legacy file is written only when its folder already exists, unless the options ask
        // for the folder to be created.
        if (legacy && !m_options.createLegacyFolder && !QFileInfo(QFileInfo(file).absolutePath()).isDir())
            continue;
        // A missing or foreign file starts from an empty map, and writePrivately keeps a .bak copy
        // of a foreign file before replacing it. Another tool's members in a readable file are
        // written back unchanged.
        QMap<QString, QString> members = TaviCreditsAccountFile::read(file).value_or(QMap<QString, QString>());
        members.insert(key, trimmed);
        // The result is ignored, so a failure on one file does not stop the other file from being
        // written.
        TaviCreditsAccountFile::writePrivately(file, members);
    }
}

void TaviCreditsAccountManager::clearLocalToken()
{
    const QString key = tokenKey();
    for (const QString &file : accountFiles()) {
        std::optional<QMap<QString, QString>> members = TaviCreditsAccountFile::read(file);
        // Files without the key are not rewritten at all.
        if (!members || !members->contains(key))
            continue;
        members->remove(key);
        TaviCreditsAccountFile::writePrivately(file, *members);
    }
}

void TaviCreditsAccountManager::openInBrowser(const QUrl &url) const
{
    if (m_options.openURL)
        m_options.openURL(url);
    else
        TaviURLOpener::open(url);
}

QNetworkAccessManager *TaviCreditsAccountManager::session()
{
    // A session made here is a child of the manager and is deleted with it, while a session from
    // the options is used as given.
    if (!m_session)
        m_session = new QNetworkAccessManager(this);
    return m_session;
}

QString TaviCreditsAccountManager::tokenFor(const std::optional<QString> &tokenOverride) const
{
    // An override is used as given, even an empty one, and the saved token is not read in that
    // case.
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
    // The threshold is sent only when the change carries one, and even then a non-positive value
    // goes as null. Both limits are always sent, null included.
    if (change.lowBalanceThresholdCredits)
        writeLimit(writer, "low_balance_threshold_credits", change.lowBalanceThresholdCredits);
    // Every value written here is a text, a null, or a number that writeLimit found finite.
    return *writer.finish();
}

QByteArray TaviCreditsAccountManager::verbOf(Method method)
{
    switch (method) {
    case Method::get: return "GET";
    case Method::post: return "POST";
    case Method::put: return "PUT";
    case Method::deleteResource: return "DELETE";
    }
    // This is reached only with a value outside the enum, and the empty verb is then sent as it
    // is.
    return {};
}

QCoro::Task<TaviCreditsAccountManager::Answer> TaviCreditsAccountManager::send(Call call)
{
    // The path is appended as bytes that are already encoded, so deleteAppBudget's percent escapes
    // stay as written.
    const QUrl url = QUrl::fromEncoded(gatewayURL().toUtf8() + call.path, QUrl::StrictMode);
    if (!TaviHttpRequests::isHttpURL(url))
        throw TaviCreditsError::invalidGatewayURL();
    // The check comes before anything is sent, so a call cancelled in advance makes no request.
    if (call.cancellation.isCancelled())
        throw TaviURLError::cancelled();

    QNetworkRequest request(url);
    // Neither a token nor a sign-in secret (a connect code and its verifier, a device code)
    // follows a redirect to another origin.
    TaviHttpRequests::prepare(request, TaviHttpRequests::Redirects::sameOrigin, call.timeout);
    if (call.body)
        request.setHeader(QNetworkRequest::ContentTypeHeader, kJsonContentType);
    // The bearer token and the app header go only on calls that carry a token, so the sign-in
    // calls send neither.
    if (call.token) {
        request.setRawHeader("Authorization", "Bearer " + headerValue(*call.token));
        request.setRawHeader("X-Lumbrel-App", headerValue(currentAppHeader()));
    }

    const TaviHttpRequests::ReplyPointer reply(
        TaviHttpRequests::send(*session(), request, verbOf(call.method), call.body.value_or(QByteArray())));
    co_await TaviHttpRequests::waitForReply(reply.get(), call.cancellation);
    const std::optional<int> status = TaviHttpRequests::finishedStatus(*reply);
    // No status means that no HTTP answer arrived. It is reported as a server error with status 0.
    if (!status)
        throw TaviCreditsError::serverError(0, QStringLiteral("No HTTP response"));
    // fromGateway records whether the reply's final URL still has the gateway's origin. The
    // sign-in calls accept a token only when it does.
    co_return Answer{*status, reply->readAll(), TaviHttpRequests::isSameOrigin(reply->url(), url)};
}

QCoro::Task<QByteArray> TaviCreditsAccountManager::sendAuthorised(Call call)
{
    const Answer answer = co_await send(call);
    // A 401 gets its own error so that callers can tell a rejected token from other server
    // failures.
    if (answer.status == 401)
        throw TaviCreditsError::unauthorized();
    if (!isSuccess(answer.status))
        throw TaviCreditsError::serverError(answer.status, TaviHttpRequests::utf8Text(answer.body));
    QByteArray body = answer.body;
    co_return body;
}

QCoro::Task<TaviDeviceSignInStart> TaviCreditsAccountManager::startDeviceSignIn(QString clientName,
                                                                                TaviCancellation cancellation)
{
    TaviJsonObjectWriter writer;
    writer.string("client", TaviCreditsEndpoints::deviceClientName(clientName));
    // The device code call carries no token, because it is made before one exists.
    const Call call{.method = Method::post, .path = "/v1/device/code", .body = *writer.finish(),
                    .timeout = m_options.timeouts.signIn, .cancellation = cancellation};
    const Answer answer = co_await send(call);
    if (!isSuccess(answer.status))
        throw TaviCreditsError::serverError(answer.status, TaviHttpRequests::utf8Text(answer.body));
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
    // The body is parsed whatever the status, because the error codes below are read from failing
    // answers too.
    const QJsonObject object = objectOrEmpty(answer.body);
    // A token is accepted only from a 2xx answer that stayed on the gateway's origin, and it is
    // saved before it is returned.
    if (isSuccess(answer.status) && answer.fromGateway) {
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
    // Both expired_token and invalid_grant count as expired. Any other code, or none at all,
    // throws with the status and the body.
    if (code == QLatin1String("expired_token") || code == QLatin1String("invalid_grant"))
        co_return TaviDevicePollResult::expired();
    throw TaviCreditsError::serverError(answer.status, TaviHttpRequests::utf8Text(answer.body));
}

QCoro::Task<QString> TaviCreditsAccountManager::redeemConnectCode(QString code, QString codeVerifier,
                                                                  TaviCancellation cancellation)
{
    TaviJsonObjectWriter writer;
    writer.string("code", code).string("code_verifier", codeVerifier);
    const Call call{.method = Method::post, .path = "/v1/connect/token", .body = *writer.finish(),
                    .timeout = m_options.timeouts.signIn, .cancellation = cancellation};
    const Answer answer = co_await send(call);
    // A 2xx answer without a usable token, or one from another origin, fails in the same way as an
    // error status.
    const std::optional<QString> token = isSuccess(answer.status) && answer.fromGateway
                                             ? accessToken(objectOrEmpty(answer.body))
                                             : std::nullopt;
    if (!token)
        throw TaviCreditsError::serverError(answer.status, TaviHttpRequests::utf8Text(answer.body));
    saveToken(*token);
    QString received = *token;
    co_return received;
}

QCoro::Task<TaviCreditAccountProfile> TaviCreditsAccountManager::fetchProfile(std::optional<QString> tokenOverride,
                                                                              TaviCancellation cancellation)
{
    // tokenFor runs before the first await, so a missing token throws notSignedIn without making
    // any request.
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
    // The token is resolved before the app is checked, so a user who is not signed in gets
    // notSignedIn even when the app is also blank.
    const QString token = tokenFor(change.tokenOverride);
    const QString app = change.app.trimmed();
    // A blank app is refused here with status 400 and never sent.
    if (app.isEmpty())
        throw TaviCreditsError::serverError(400, QStringLiteral("Missing app identifier."));
    const Call call{.method = Method::put, .path = "/v1/app-budgets", .body = budgetBody(app, change),
                    .token = token, .timeout = m_options.timeouts.budget, .cancellation = cancellation};
    const QByteArray body = co_await sendAuthorised(call);

    std::optional<TaviAppBudgetStatus> saved;
    // The answer may hold the budget at the top level or nested under a key. An answer that cannot
    // be decoded gives nothing instead of an error, because the save already succeeded.
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (document.isObject()) {
        const QJsonObject object = document.object();
        try {
            saved = TaviAppBudgetStatus::decode(TaviJsonDecoder(object));
        } catch (const TaviJSONDecodingError &) {
            // "budget" is used when the object has it, and "app_budget" is tried only without it.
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
    // Only the status matters, and the body of a successful delete is ignored.
    co_await sendAuthorised(call);
}

QCoro::Task<> TaviCreditsAccountManager::signOut()
{
    // Only a saved token is sent to the logout endpoint, and nothing is sent when there is none.
    if (const std::optional<QString> token = savedToken()) {
        const Call call{.method = Method::post, .path = "/v1/logout", .token = *token,
                        .timeout = m_options.timeouts.signOut};
        try {
            co_await send(call);
        } catch (...) {
            // The local token goes whatever the gateway says.
        }
    }
    // The local token is cleared whether the logout call succeeded, failed or was skipped.
    clearLocalToken();
}

QCoro::Task<QString> TaviCreditsAccountManager::startOneClickSignIn(OneClickSignIn signIn)
{
    // Only the verifier's SHA-256 challenge goes to the browser, and the verifier itself is sent
    // only when the code is redeemed. The random state ties the browser's callback to this run.
    const QString verifier = TaviPKCECrypto::randomBase64URL(32);
    const QString challenge = TaviPKCECrypto::sha256Base64URL(verifier);
    const QString state = TaviPKCECrypto::randomBase64URL(16);

    BrowserSignInRun run;
    // The ephemeral loopback port goes into the connect URL, so the browser comes back to this
    // process.
    const TaviLoopbackHTTP::Listener listener = TaviLoopbackHTTP::bindEphemeralLoopback();
    run.listenFD = listener.fd;
    const std::optional<QUrl> connectURL =
        TaviCreditsEndpoints::connectURL(signIn.portalBase, listener.port, challenge, state);
    // On this throw the listener is still closed, by run's destructor.
    if (!connectURL)
        throw TaviCreditsError::invalidGatewayURL();
    // The URL is handed out before the browser is opened, so a caller can show it when no browser
    // opens.
    if (signIn.onConnectURLReady)
        signIn.onConnectURLReady(*connectURL);
    if (signIn.openBrowser)
        openInBrowser(*connectURL);

    const TaviLoopbackHTTP::Wait wait{.listenFD = run.listenFD,
                                      .expectedState = state,
                                      .timeoutSeconds = signIn.timeoutSeconds,
                                      .language = TaviLanguage::current()};
    const TaviLoopbackCallbackHit hit = co_await TaviLoopbackHTTP::awaitCallback(wait, run.signal, signIn.cancellation);
    // The connection is stored in run at once, so it is closed on every later path.
    run.clientFD = hit.clientFD;
    // The browser is back: nobody else is let in while the code is redeemed.
    run.stopListening();

    const TaviLanguage language = TaviLanguage::current();
    QString token;
    try {
        token = co_await redeemConnectCode(hit.code, verifier, signIn.cancellation);
    } catch (...) {
        // On any failure the tab gets the failure page before the error goes on. The connection is
        // closed by run's destructor.
        TaviLoopbackHTTP::writeRawResponse(run.clientFD, notRedeemedPage(language));
        throw;
    }
    TaviLoopbackHTTP::writeRawResponse(run.clientFD, redeemedPage(language));
    // The store is refreshed only after the browser has its answer. If the refresh throws, the
    // token is already saved.
    if (signIn.syncSharedStore)
        co_await TaviCreditsAccountStore::shared().refresh();
    co_return token;
}
