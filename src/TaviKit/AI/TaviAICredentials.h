#pragma once

#include "TaviKit/AI/TaviAIProvider.h"

#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <optional>

class TaviCreditsAccountManager;

// Where a chat request's credential came from.
enum class TaviAICredentialSource {
    none,       // no Authorization header (a local Ollama server)
    givenKey,   // the API key the caller gave
    savedToken, // the credits account's saved token
};

struct TaviAICredential
{
    TaviAICredentialSource source = TaviAICredentialSource::none;
    QString token{}; // sent as "Bearer <token>"; empty for none
};

// The rules every chat request of the kit follows, the client's and the agent engine's alike:
// which URL it may go to and which credential it carries there.
//
// The saved account token goes only to the credits gateway: to an endpoint with the scheme, host
// and port of the gateway base URL that the account manager resolves now, the one whose token
// slot it is. A request elsewhere without a key of its own fails before anything is sent. A
// credential sent over plain http to a host that is not this machine is allowed (a server on the
// local network) and logged once per host and port, never with the credential.
namespace TaviAICredentials {

// `endpointURL` as the URL to post to, taken exactly as written (no trimming). Throws
// TaviAIClientError::invalidEndpoint unless it is an http or https URL with a host.
QUrl endpoint(const QString &endpointURL);

// True when `url` has the scheme, host and port of `manager`'s gateway base URL now.
bool isGatewayOrigin(const QUrl &url, const TaviCreditsAccountManager &manager);

// The credential of a request of `provider` to `endpoint`. The key is trimmed first; a blank key
// counts as none.
//   ollamaLocal: none (a key is ignored);
//   openAI: the key; without one, throws TaviAIClientError::missingAPIKey;
//   brimsteadCredits: the key; without one, `manager`'s saved token (read anew) when `endpoint`
//     is the gateway's origin; else throws missingAPIKey.
// `manager` none: TaviCreditsAccountManager::shared(), asked only when needed (main thread).
TaviAICredential resolve(TaviAIProvider provider, const QUrl &endpoint, const std::optional<QString> &apiKey,
                         const TaviCreditsAccountManager *manager = nullptr);

// Sets the headers the provider's requests carry besides the body's: "Authorization: Bearer
// <token>" for a credential, and "X-Lumbrel-App" (TaviCreditsEndpoints::currentAppHeader()) for
// the gateway.
void apply(QNetworkRequest &request, TaviAIProvider provider, const TaviAICredential &credential);

// True for plain http to a host that is not this machine.
bool isPlainHttpToOtherHost(const QUrl &url);

} // namespace TaviAICredentials
