#pragma once

#include "TaviKit/Credits/TaviAppBudgetStatus.h"
#include "TaviKit/Credits/TaviCreditAccountProfile.h"
#include "TaviKit/Credits/TaviCreditsEndpoints.h"
#include "TaviKit/Credits/TaviDevicePollResult.h"
#include "TaviKit/Credits/TaviDeviceSignInStart.h"
#include "TaviKit/Credits/TaviGatewayAIModelsResponse.h"
#include "TaviKit/Platform/TaviURLOpener.h"
#include "TaviKit/Utilities/TaviCancellation.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;

// The kit's one owner of the user's account with the maker's credits gateway: where the account
// token is kept, and every call to the gateway.
//
// Token. The token lives in the account file the suite's tools share ("account.json", see
// TaviCreditsAccountFile) under the key "account-token " + the gateway's base URL, so tokens of
// several gateways live side by side. The primary file is read first and always written; the
// legacy file of the older sibling product is read after it and written beside it (by default
// only where its folder already exists). Nothing is cached: every call reads the files and
// resolves the gateway's base URL anew.
//
// Files, in order of decision: the `accountDirectory` option (with the `legacyDirectory` option
// as the legacy folder); else BRIMSTEAD_ACCOUNT_DIR, else TINDERMOSS_ACCOUNT_DIR, each when not
// blank (a blank BRIMSTEAD_ACCOUNT_DIR ends the search), with no legacy file; else
// $XDG_DATA_HOME/Brimstead with the legacy folder $XDG_DATA_HOME/com.tindermoss.tindermoss.
//
// Calls. Each gateway call is one request and one answer, sent once (TaviHttpRequests::send)
// through the manager's session with no cache; it follows redirects within the gateway's origin
// only, so neither a token nor a sign-in secret reaches another host, and a token is saved only
// from an answer that came from the gateway's origin. They fail with:
//   TaviCreditsError: notSignedIn (no token), invalidGatewayURL, unauthorized (401 on a call
//     with a token), serverError(status, body) for any other status outside 2xx, and
//     serverError(0, "No HTTP response") when the peer answered with no HTTP at all;
//   TaviURLError: refused, reset, timed out, or cancelled through the call's TaviCancellation;
//   TaviJSONDecodingError: a 2xx answer that is not the expected record.
// No call changes the account files when it fails.
//
// Browser sign-in (startOneClickSignIn). A run makes a PKCE code verifier, its S256 challenge and
// a state, listens on 127.0.0.1 at a port the system picks (TaviLoopbackHTTP), opens the portal's
// connect page (TaviCreditsEndpoints::connectURL) in the browser, and waits on a thread of its own
// for the browser to come back with the state and a code. It redeems the code with the verifier
// (POST /v1/connect/token, which saves the token), answers the waiting tab with the success page
// (200) or the failure page (400), and returns the token. Every socket and the cancel pipe of the
// run are closed on every way out. It fails with the listener's errors (signInFailed,
// signInTimedOut, signInCancelled), invalidGatewayURL for a portal base that gives no http(s)
// page, and the redemption's errors unchanged; no token is saved unless the redemption succeeded.
//
// Threads. The manager lives on the thread that made it (the main thread) and its operations run
// there one at a time up to each network wait, so several requests may be in flight at once.
// A caller awaits a call to its end before destroying the manager.
class TaviCreditsAccountManager : public QObject
{
    Q_OBJECT
public:
    struct Timeouts {
        std::chrono::milliseconds signIn{15000};  // device code, device token, connect code
        std::chrono::milliseconds account{12000}; // profile, AI providers
        std::chrono::milliseconds budget{15000};  // budget save and delete
        std::chrono::milliseconds signOut{8000};
    };

    struct Options {
        std::optional<QString> accountDirectory{};
        std::optional<QString> legacyDirectory{}; // used only with `accountDirectory`
        // The gateway's base URL chosen by the program, resolved on every call.
        std::optional<QString> gatewayURLOverride{};
        // Carries every request; none: the manager's own.
        QNetworkAccessManager *session = nullptr;
        Timeouts timeouts{};
        // Write the legacy copy even where its folder does not exist (creating it).
        bool createLegacyFolder = false;
        // Opens the connect page and the portal's pages in the user's browser; none: the
        // process's opener (TaviURLOpener).
        TaviURLOpener::Opener openURL{};
    };

    struct OneClickSignIn {
        // The portal's root URL (the profile's, or defaultPortalURL()).
        QString portalBase;
        // How long the browser may take to come back (at least 1 second).
        double timeoutSeconds = 180;
        // Open the connect page in the browser (else the caller shows it its own way).
        bool openBrowser = true;
        // Refresh TaviCreditsAccountStore::shared() before returning from a successful run; the
        // browser tab keeps its connection until the refresh has ended.
        bool syncSharedStore = false;
        // Called once with the connect page before it is opened, on the manager's thread; it must
        // not block.
        std::function<void(const QUrl &)> onConnectURLReady{};
        // Ends the wait at once (signInCancelled) and cancels the redemption.
        TaviCancellation cancellation{};
    };

    // Budget limits in credits: a limit that is missing, not above 0, NaN or infinite is sent as
    // null; a threshold is sent only when given (null when not above 0).
    struct BudgetChange {
        QString app;
        std::optional<double> dailyLimitCredits{};
        std::optional<double> monthlyLimitCredits{};
        std::optional<double> lowBalanceThresholdCredits{};
        // Used exactly as given (an empty text included) in place of the saved token.
        std::optional<QString> tokenOverride{};
    };

    explicit TaviCreditsAccountManager(QObject *parent = nullptr);
    explicit TaviCreditsAccountManager(const Options &options, QObject *parent = nullptr);
    ~TaviCreditsAccountManager() override;

    // The process's manager with the default options, made on first use (main thread); it lives
    // as long as the application object.
    static TaviCreditsAccountManager &shared();

    static QString defaultGatewayURL() { return TaviCreditsEndpoints::defaultGatewayURL(); }
    static QString defaultPortalURL() { return TaviCreditsEndpoints::defaultPortalURL(); }
    static QString gatewayURLDefaultsKey() { return TaviCreditsEndpoints::gatewayURLDefaultsKey(); }
    static QString resolvedGatewayURL(const std::optional<QString> &override = std::nullopt)
    {
        return TaviCreditsEndpoints::resolvedGatewayURL(override);
    }
    static QString currentAppHeader() { return TaviCreditsEndpoints::currentAppHeader(); }
    static std::optional<QUrl> topUpURL(const QString &portalBase, TaviLanguage language)
    {
        return TaviCreditsEndpoints::topUpURL(portalBase, language);
    }
    static std::optional<QUrl> budgetsURL(const QString &portalBase, TaviLanguage language)
    {
        return TaviCreditsEndpoints::budgetsURL(portalBase, language);
    }

    QString primaryAccountFile() const { return m_primaryFile; }
    std::optional<QString> legacyAccountFile() const { return m_legacyFile; }
    const std::optional<QString> &gatewayURLOverride() const { return m_options.gatewayURLOverride; }
    // The gateway's base URL now.
    QString gatewayURL() const { return resolvedGatewayURL(m_options.gatewayURLOverride); }
    // "account-token " + gatewayURL().
    QString tokenKey() const;

    // The token of the current gateway: the primary file's when not blank, else the legacy
    // file's; trimmed.
    std::optional<QString> savedToken() const;
    // Stores the token (trimmed; a blank one changes nothing) in the primary file and the legacy
    // one, each on its own.
    void saveToken(const QString &token);
    // Removes the current gateway's token from both files; a file without it is not rewritten.
    void clearLocalToken();

    // POST /v1/device/code with {"client": "<clientName> Linux"}.
    QCoro::Task<TaviDeviceSignInStart> startDeviceSignIn(QString clientName, TaviCancellation cancellation = {});
    // POST /v1/device/token. Any status: an "error" of authorization_pending, slow_down,
    // access_denied, expired_token or invalid_grant gives its outcome; a 2xx "access_token" that
    // is not blank is saved and gives `approved`; anything else is serverError(status, body).
    QCoro::Task<TaviDevicePollResult> pollDeviceSignIn(QString deviceCode, TaviCancellation cancellation = {});
    // POST /v1/connect/token: the access token of a 2xx answer, saved before it is returned.
    QCoro::Task<QString> redeemConnectCode(QString code, QString codeVerifier, TaviCancellation cancellation = {});
    // GET /v1/me.
    QCoro::Task<TaviCreditAccountProfile> fetchProfile(std::optional<QString> tokenOverride = std::nullopt,
                                                       TaviCancellation cancellation = {});
    // GET /v1/ai/models.
    QCoro::Task<TaviGatewayAIModelsResponse> fetchAvailableAIProviders(
        std::optional<QString> tokenOverride = std::nullopt, TaviCancellation cancellation = {});
    // PUT /v1/app-budgets: the saved budget from a 2xx answer (bare, or under "budget" or
    // "app_budget"), or nothing when the answer holds none. A blank app fails with
    // serverError(400, "Missing app identifier.") before anything is sent.
    QCoro::Task<std::optional<TaviAppBudgetStatus>> saveAppBudget(BudgetChange change,
                                                                  TaviCancellation cancellation = {});
    // DELETE /v1/app-budgets/<app, percent-encoded, "/" included>.
    QCoro::Task<> deleteAppBudget(QString app, std::optional<QString> tokenOverride = std::nullopt,
                                  TaviCancellation cancellation = {});
    // POST /v1/logout when a token is saved (its answer and failure ignored), then
    // clearLocalToken(). Never fails.
    QCoro::Task<> signOut();

    // The browser sign-in described above: the token, already saved.
    QCoro::Task<QString> startOneClickSignIn(OneClickSignIn signIn);

    // Opens an address in the user's browser through the manager's opener.
    void openInBrowser(const QUrl &url) const;

    // The PUT body of a budget change (app already trimmed).
    static QByteArray budgetBody(const QString &app, const BudgetChange &change);

private:
    enum class Method { get, post, put, deleteResource };
    struct Call {
        Method method = Method::get;
        QByteArray path;
        std::optional<QByteArray> body{};
        std::optional<QString> token{};
        std::chrono::milliseconds timeout{0};
        TaviCancellation cancellation{};
    };
    struct Answer {
        int status = 0;
        QByteArray body;
        bool fromGateway = false; // the answer came from the gateway's origin (after redirects)
    };

    // The request's answer, whatever its status; throws invalidGatewayURL, "No HTTP response" and
    // TaviURLError.
    QCoro::Task<Answer> send(Call call);
    // send() with the rules of an authorised call: 401 and other statuses outside 2xx fail.
    QCoro::Task<QByteArray> sendAuthorised(Call call);
    // The token of an authorised call: the override as given, else the saved one.
    QString tokenFor(const std::optional<QString> &tokenOverride) const;
    QNetworkAccessManager *session();
    QStringList accountFiles() const;
    static QByteArray verbOf(Method method);

    Options m_options;
    QString m_primaryFile;
    std::optional<QString> m_legacyFile;
    bool m_legacyIsDefault = false;
    QPointer<QNetworkAccessManager> m_session;
};
