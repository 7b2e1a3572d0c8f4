#include "TaviKit/Localization/TaviLZFSEError.h"

#include "TaviKit/Localization/TaviText.h"

QString TaviLZFSEError::describe(Kind kind, const Payload &payload, TaviLanguage language)
{
    const QString at = QString::number(payload.offset);
    const QString &detail = payload.detail;
    switch (kind) {
    case Kind::truncated:
        return taviText(QStringLiteral("Compressed data is truncated at byte %1: %2").arg(at, detail),
                        QStringLiteral("Sıkıştırılmış veri %1. baytta kesik: %2").arg(at, detail), language);
    case Kind::badMagic:
        return taviText(QStringLiteral("Invalid compressed block at byte %1: %2").arg(at, detail),
                        QStringLiteral("%1. baytta geçersiz sıkıştırılmış blok: %2").arg(at, detail), language);
    case Kind::unsupportedBlock:
        return taviText(QStringLiteral("Unsupported compressed block at byte %1: %2").arg(at, detail),
                        QStringLiteral("%1. baytta desteklenmeyen sıkıştırılmış blok: %2").arg(at, detail), language);
    case Kind::corruptBlock:
        return taviText(QStringLiteral("Damaged compressed block at byte %1: %2").arg(at, detail),
                        QStringLiteral("%1. baytta bozuk sıkıştırılmış blok: %2").arg(at, detail), language);
    case Kind::outputTooLarge:
        break;
    }
    return taviText(QStringLiteral("Compressed data at byte %1 expands beyond the allowed size: %2").arg(at, detail),
                    QStringLiteral("%1. bayttaki sıkıştırılmış veri izin verilen boyutu aşıyor: %2").arg(at, detail),
                    language);
}
