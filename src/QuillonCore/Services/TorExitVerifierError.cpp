#include "QuillonCore/Services/TorExitVerifierError.h"

#include "TaviKit/Localization/TaviText.h"

QString TorExitVerifierError::describe(Kind kind, const Payload &payload, TaviLanguage language)
{
    switch (kind) {
    case Kind::networkFailure:
        return taviText(QStringLiteral("Tor exit check failed: "), QStringLiteral("Tor çıkış doğrulaması başarısız oldu: "),
                        language)
            + payload.detail;
    case Kind::invalidResponse:
        return taviText(QStringLiteral("Could not parse Tor exit check response."),
                        QStringLiteral("Tor çıkış doğrulama yanıtı okunamadı."), language);
    }
    return {};
}
