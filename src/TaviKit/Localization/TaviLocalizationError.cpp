/*
 * Builds the English and Turkish messages for a failed language-pack load. The constructor renders
 * the English message once and stores it as UTF-8, so what() can hand out a pointer that stays
 * valid for the exception's lifetime.
 */
#include "TaviKit/Localization/TaviLocalizationError.h"

#include "TaviKit/Localization/TaviText.h"

TaviLocalizationError::TaviLocalizationError(Kind kind, const QString &path, const QString &detail)
    : m_kind(kind)
    , m_path(path)
    , m_detail(detail)
    , m_what(description(TaviLanguage::en).toUtf8())
{
}

// Each case hands taviText the English and Turkish forms with path and detail filled in.
// decodingFailed breaks out to the shared JSON message after the switch.
QString TaviLocalizationError::description(TaviLanguage language) const
{
    switch (m_kind) {
    case Kind::readFailed:
        return taviText(QStringLiteral("Could not read the language pack %1: %2").arg(m_path, m_detail),
                        QStringLiteral("Dil paketi okunamadı %1: %2").arg(m_path, m_detail), language);
    case Kind::decompressionFailed:
        return taviText(QStringLiteral("Could not decompress the language pack %1: %2").arg(m_path, m_detail),
                        QStringLiteral("Dil paketi açılamadı %1: %2").arg(m_path, m_detail), language);
    case Kind::decodingFailed:
        break;
    }
    return taviText(QStringLiteral("The language pack %1 is not valid JSON: %2").arg(m_path, m_detail),
                    QStringLiteral("Dil paketi %1 geçerli JSON değil: %2").arg(m_path, m_detail), language);
}
