#pragma once

#include "TaviKit/Localization/TaviLanguage.h"
#include "QuillonCore/Services/TorExitVerifierError.h"
#include "QuillonCore/Models/TorLeakCheckResult.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoro/QCoroTask>

// Checks that traffic leaves through Tor and that names are resolved on the
// Tor side, by asking the Tor check service which address a request came from.
// Two roads: through the local HTTP bridge (CONNECT tunnel) or with curl
// straight to tor's SOCKS port with remote name resolution. No state.
namespace TorExitIPVerifier {

struct TorCheckPayload {
    bool isTor = false;
    QString ip;
    bool operator==(const TorCheckPayload &other) const = default;
};

// The public check service's endpoint.
QUrl defaultEndpoint();
// The endpoint in force: $BRIMSTEAD_TOR_CHECK_URL when it is an https URL, or
// an http URL on a loopback host (test services); otherwise the default.
QUrl checkEndpoint();

// The answer's bytes as the service's payload; anything else throws
// TorExitVerifierError::invalidResponse().
TorCheckPayload parseTorProjectResponse(const QByteArray &data);

// The curl command line of the SOCKS road.
QString curlExecutable();
QStringList curlArguments(int socksPort, const QUrl &endpoint);

// The result for a payload, as both roads build it.
TorLeakCheckResult makeResult(const TorCheckPayload &payload, const QString &expectedCountryCode,
                              const QString &roadText, TaviLanguage language);

// The verdict sentence of a check: the exit is Tor (or not), found on the road `roadText`.
QString verdictNote(bool isTor, const QString &roadText, TaviLanguage language);
// The result's note in `language` when it is one of the verdict sentences (written in any
// language, on either road); any other note as it was received.
QString localizedNote(const TorLeakCheckResult &result, TaviLanguage language);

// One check: its road and what the answer is compared with.
struct Check {
    // tor's SOCKS port, for the curl road.
    int socksPort = 0;
    // The local HTTP bridge's port, for the bridge road.
    int httpBridgePort = 0;
    bool useHTTPBridge = false;
    QString expectedCountryCode;
    // The language of the result's note.
    TaviLanguage language;
};

// Runs one road (never falls back to the other). Throws TorExitVerifierError,
// or the process runner's launch error on the curl road. Inside a co_await
// pass a named Check, not a temporary (GCC 12 mishandles those).
QCoro::Task<TorLeakCheckResult> verifyExitIP(Check check);

} // namespace TorExitIPVerifier
