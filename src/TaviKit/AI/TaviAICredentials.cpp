/*
 * Decides which URL a chat request may go to and which credential it carries there. endpoint
 * validates the URL first. resolve then picks the given key, the saved gateway token or nothing,
 * and throws before any request is built. apply writes the result into headers. A process-wide set
 * of origins, guarded by a mutex, makes the plain-http warning appear once per host and port.
 */
#include "TaviKit/AI/TaviAICredentials.h"

#include "TaviKit/AI/TaviAIClientError.h"
#include "TaviKit/Credits/TaviCreditsAccountManager.h"
#include "TaviKit/Credits/TaviCreditsEndpoints.h"
#include "TaviKit/Utilities/TaviAppLogger.h"
#include "TaviKit/Utilities/TaviHttpRequests.h"
#include "TaviKit/Utilities/TaviServerURL.h"

#include <QCoreApplication>
#include <QSet>

#include <mutex>

namespace {

// Logs, once per host and port for the whole process, that a credential goes there in the clear.
void noteCredentialInTheClear(const QUrl &endpoint)
{
    static std::mutex mutex;
    static QSet<QString> noted;
    const QString origin = endpoint.host() + QLatin1Char(':') + QString::number(TaviHttpRequests::portOf(endpoint));
    {
        const std::lock_guard lock(mutex);
        // The check and the insert share the lock, so two threads cannot both log the same origin;
        // the logging itself runs after the lock is released.
        if (noted.contains(origin))
            return;
        noted.insert(origin);
    }
    const QString app = QCoreApplication::applicationName();
    // An empty application name falls back to "TaviKit" as the logger's name.
    TaviAppLogger::shared(app.isEmpty() ? QStringLiteral("TaviKit") : app)
        .warn(QStringLiteral("An AI credential is sent without encryption (plain http) to ") + origin, QStringLiteral("ai"));
}

} // namespace

namespace TaviAICredentials {

QUrl endpoint(const QString &endpointURL)
{
    const QUrl url(endpointURL, QUrl::StrictMode);
    if (!TaviHttpRequests::isHttpURL(url))
        throw TaviAIClientError::invalidEndpoint();
    return url;
}

bool isGatewayOrigin(const QUrl &url, const TaviCreditsAccountManager &manager)
{
    const QUrl gateway(manager.gatewayURL(), QUrl::StrictMode);
    // An invalid or hostless gateway URL matches no endpoint, so the saved token is then never
    // handed out.
    return gateway.isValid() && !gateway.host().isEmpty() && TaviHttpRequests::isSameOrigin(url, gateway);
}

bool isPlainHttpToOtherHost(const QUrl &url)
{
    return url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0
           && !TaviServerURL::isLoopbackHost(url.host());
}

TaviAICredential resolve(TaviAIProvider provider, const QUrl &endpoint, const std::optional<QString> &apiKey,
                         const TaviCreditsAccountManager *manager)
{
    if (provider == TaviAIProvider::ollamaLocal)
        return {};
    TaviAICredential credential;
    // A whitespace-only key counts as none and falls through to the token rule or a throw.
    const QString key = apiKey ? apiKey->trimmed() : QString();
    if (!key.isEmpty()) {
        credential = {TaviAICredentialSource::givenKey, key};
    } else if (provider == TaviAIProvider::brimsteadCredits) {
        // The shared manager is consulted only when no key was given and the provider is
        // brimsteadCredits.
        const TaviCreditsAccountManager &account = manager ? *manager : TaviCreditsAccountManager::shared();
        // The account token is for its gateway only, never for whatever URL a configuration names.
        if (!isGatewayOrigin(endpoint, account))
            throw TaviAIClientError::missingAPIKey();
        const std::optional<QString> token = account.savedToken();
        // An empty saved token is refused the same as a missing one.
        if (!token || token->isEmpty())
            throw TaviAIClientError::missingAPIKey();
        credential = {TaviAICredentialSource::savedToken, *token};
    } else {
        throw TaviAIClientError::missingAPIKey();
    }
    // Checked only after a credential was chosen, so the warning appears only when a credential
    // really goes out.
    if (isPlainHttpToOtherHost(endpoint))
        noteCredentialInTheClear(endpoint);
    return credential;
}

void apply(QNetworkRequest &request, TaviAIProvider provider, const TaviAICredential &credential)
{
    // No Authorization header is set for a credential whose source is none, which is what resolve
    // returns for ollamaLocal.
    if (credential.source != TaviAICredentialSource::none)
        request.setRawHeader("Authorization", "Bearer " + TaviHttpRequests::headerValue(credential.token));
    // The app header depends on the provider, not on the credential's source, so a request to the
    // gateway with a given key carries it too.
    if (provider == TaviAIProvider::brimsteadCredits)
        request.setRawHeader("X-Lumbrel-App", TaviHttpRequests::headerValue(TaviCreditsEndpoints::currentAppHeader()));
}

} // namespace TaviAICredentials
