/*
 * Builds the texts of a TaviLZFSEError. Each kind has an English and a Turkish message, both
 * filled with the byte offset and the decoder's detail text. Both are passed with the language to
 * taviText. The constructor fixes what() once from the English text.
 */
#include "TaviKit/Localization/TaviLZFSEError.h"

#include "TaviKit/Localization/TaviText.h"

TaviLZFSEError::TaviLZFSEError(Kind kind, qsizetype offset, const QString &detail)
    : m_kind(kind)
    , m_offset(offset)
    , m_detail(detail)
    , m_what(description(TaviLanguage::en).toUtf8())
{
}

QString TaviLZFSEError::description(TaviLanguage language) const
{
    // Every message uses the same decimal offset and detail, in the order each sentence needs
    // them.
    const QString at = QString::number(m_offset);
    switch (m_kind) {
    case Kind::truncated:
        return taviText(QStringLiteral("Compressed data is truncated at byte %1: %2").arg(at, m_detail),
                        QStringLiteral("Sıkıştırılmış veri %1. baytta kesik: %2").arg(at, m_detail), language);
    case Kind::badMagic:
        return taviText(QStringLiteral("Invalid compressed block at byte %1: %2").arg(at, m_detail),
                        QStringLiteral("%1. baytta geçersiz sıkıştırılmış blok: %2").arg(at, m_detail), language);
    case Kind::unsupportedBlock:
        return taviText(QStringLiteral("Unsupported compressed block at byte %1: %2").arg(at, m_detail),
                        QStringLiteral("%1. baytta desteklenmeyen sıkıştırılmış blok: %2").arg(at, m_detail), language);
    case Kind::corruptBlock:
        return taviText(QStringLiteral("Damaged compressed block at byte %1: %2").arg(at, m_detail),
                        QStringLiteral("%1. baytta bozuk sıkıştırılmış blok: %2").arg(at, m_detail), language);
    case Kind::outputTooLarge:
        // outputTooLarge falls to the shared return after the switch, so every path returns a
        // text.
        break;
    }
    return taviText(QStringLiteral("Compressed data at byte %1 expands beyond the allowed size: %2").arg(at, m_detail),
                    QStringLiteral("%1. bayttaki sıkıştırılmış veri izin verilen boyutu aşıyor: %2").arg(at, m_detail),
                    language);
}
