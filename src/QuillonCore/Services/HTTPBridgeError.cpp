#include "QuillonCore/Services/HTTPBridgeError.h"

#include "TaviKit/Localization/TaviText.h"

QString HTTPBridgeError::describe(Kind kind, const Payload &payload, TaviLanguage language)
{
    switch (kind) {
    case Kind::invalidPort:
        return taviText(QStringLiteral("Invalid HTTP bridge port %1.").arg(payload.port),
                        QStringLiteral("Geçersiz HTTP köprü portu %1.").arg(payload.port), language);
    case Kind::listenerFailed:
        return taviText(QStringLiteral("Failed to start HTTP-to-SOCKS5 bridge: ") + payload.detail,
                        QStringLiteral("HTTP → SOCKS5 köprüsü başlatılamadı: ") + payload.detail, language);
    }
    return {};
}
