#include "QuillonCore/Services/SystemSOCKSProxyError.h"

#include "TaviKit/Localization/TaviText.h"

QString SystemSOCKSProxyError::describe(Kind kind, const Payload &payload, TaviLanguage language)
{
    switch (kind) {
    case Kind::commandFailed:
        return taviText(QStringLiteral("System proxy settings failed: ") + payload.detail,
                        QStringLiteral("Sistem proxy ayarları işlemi başarısız oldu: ") + payload.detail, language);
    case Kind::noActiveNetworkService:
        return taviText(QStringLiteral("No active system proxy service (GNOME proxy settings) was detected."),
                        QStringLiteral("Aktif bir sistem proxy servisi (GNOME proxy ayarları) bulunamadı."), language);
    }
    return {};
}
