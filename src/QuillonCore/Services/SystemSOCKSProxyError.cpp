/*
 * Holds a guard failure as a kind plus a detail and words it in English or Turkish on demand
 * through taviText. The English what() text is built once at construction.
 */
#include "QuillonCore/Services/SystemSOCKSProxyError.h"

#include "TaviKit/Localization/TaviText.h"

SystemSOCKSProxyError::SystemSOCKSProxyError(Kind kind, QString detail)
    : m_kind(kind)
    , m_detail(std::move(detail))
{
    // Stored so the pointer that what() returns lives as long as the object. It stays English even
    // when the interface language changes.
    m_what = description(TaviLanguage::en).toUtf8();
}

SystemSOCKSProxyError SystemSOCKSProxyError::commandFailed(const QString &detail)
{
    return {Kind::commandFailed, detail};
}

SystemSOCKSProxyError SystemSOCKSProxyError::noActiveNetworkService()
{
    return {Kind::noActiveNetworkService, {}};
}

QString SystemSOCKSProxyError::description(TaviLanguage language) const
{
    switch (m_kind) {
    case Kind::commandFailed:
        return taviText(QStringLiteral("System proxy settings failed: ") + m_detail,
                        QStringLiteral("Sistem proxy ayarları işlemi başarısız oldu: ") + m_detail, language);
    case Kind::noActiveNetworkService:
        return taviText(QStringLiteral("No active system proxy service (GNOME proxy settings) was detected."),
                        QStringLiteral("Aktif bir sistem proxy servisi (GNOME proxy ayarları) bulunamadı."), language);
    }
    // Reached only if m_kind holds a value outside the enum, which yields an empty string.
    return {};
}

QString SystemSOCKSProxyError::description() const
{
    // The language is read at each call, so the same error can read differently after the language
    // changes.
    return description(TaviLanguage::current());
}
