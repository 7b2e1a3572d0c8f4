#include "TaviKit/Utilities/TaviChecksumError.h"

#include "TaviKit/Localization/TaviText.h"

QString TaviChecksumError::describe(Kind kind, const Payload &payload, TaviLanguage language)
{
    const QString &path = payload.path;
    const QString &detail = payload.detail;
    switch (kind) {
    case Kind::attributesUnreadable:
        return taviText(QStringLiteral("Could not read the attributes of %1: %2").arg(path, detail),
                        QStringLiteral("%1 özellikleri okunamadı: %2").arg(path, detail), language);
    case Kind::openFailed:
        return taviText(QStringLiteral("Could not open %1: %2").arg(path, detail),
                        QStringLiteral("%1 açılamadı: %2").arg(path, detail), language);
    case Kind::readFailed:
        break;
    }
    return taviText(QStringLiteral("Could not read %1: %2").arg(path, detail),
                    QStringLiteral("%1 okunamadı: %2").arg(path, detail), language);
}
