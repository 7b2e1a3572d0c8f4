/*
 * Stores the error kind, path and detail, and builds the message in the requested language by
 * passing both an English and a Turkish text to taviText.
 */
#include "TaviKit/Utilities/TaviChecksumError.h"

#include "TaviKit/Localization/TaviText.h"

TaviChecksumError::TaviChecksumError(Kind kind, const QString &path, const QString &detail)
    : m_kind(kind)
    , m_path(path)
    , m_detail(detail)
    , m_what(description(TaviLanguage::en).toUtf8())
{
}

QString TaviChecksumError::description(TaviLanguage language) const
{
    switch (m_kind) {
    case Kind::attributesUnreadable:
        return taviText(QStringLiteral("Could not read the attributes of %1: %2").arg(m_path, m_detail),
                        QStringLiteral("%1 özellikleri okunamadı: %2").arg(m_path, m_detail), language);
    case Kind::openFailed:
        return taviText(QStringLiteral("Could not open %1: %2").arg(m_path, m_detail),
                        QStringLiteral("%1 açılamadı: %2").arg(m_path, m_detail), language);
    case Kind::readFailed:
        // readFailed, and any other value, falls through to the generic read message.
        break;
    }
    return taviText(QStringLiteral("Could not read %1: %2").arg(m_path, m_detail),
                    QStringLiteral("%1 okunamadı: %2").arg(m_path, m_detail), language);
}
