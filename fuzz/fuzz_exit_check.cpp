// The Tor check service's answer, read after the exit check: JSON with "IsTor" and
// "IP", or TorExitVerifierError::invalidResponse. The result made of it is passed
// on as JSON and reads back the same.
#include "FuzzSupport.h"

#include "QuillonCore/Models/TorLeakCheckResult.h"
#include "QuillonCore/Services/TorExitIPVerifier.h"
#include "QuillonCore/Services/TorExitVerifierError.h"
#include "TaviKit/Localization/TaviLanguage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TorExitIPVerifier::TorCheckPayload payload;
    try {
        payload = TorExitIPVerifier::parseTorProjectResponse(QuillonFuzz::bytes(data, size));
    } catch (const TorExitVerifierError &error) {
        FUZZ_CHECK(error.kind() == TorExitVerifierError::Kind::invalidResponse);
        return 0;
    }

    for (const QString &country : {QStringLiteral("AUTO"), QStringLiteral("DE")}) {
        const TorLeakCheckResult result =
            TorExitIPVerifier::makeResult(payload, country, QStringLiteral("SOCKS5h (0x03)"), TaviLanguage::tr);
        FUZZ_CHECK(result.isUsingTor() == payload.isTor && result.exitIP() == payload.ip);
        FUZZ_CHECK(result.dnsLeakSuspected() == !payload.isTor);
        // The JSON form keeps whole seconds; from then on it reads back exactly.
        const std::optional<TorLeakCheckResult> passed = TorLeakCheckResult::fromJson(result.toJson());
        FUZZ_CHECK(passed && passed->exitIP() == result.exitIP() && passed->note() == result.note()
                   && passed->exitCountry() == result.exitCountry());
        FUZZ_CHECK(TorLeakCheckResult::fromJson(passed->toJson()) == passed);
    }
    return 0;
}
