#include "TaviKit/Localization/TaviLocalizationError.h"

#include "TaviKit/Localization/TaviText.h"

QString TaviLocalizationError::describe(Kind kind, const Payload &payload, TaviLanguage language)
{
    const QString &path = payload.path;
    const QString &detail = payload.detail;
    switch (kind) {
    case Kind::readFailed:
        return taviText(QStringLiteral("Could not read the language pack %1: %2").arg(path, detail),
                        QStringLiteral("Dil paketi okunamadı %1: %2").arg(path, detail), language);
    case Kind::decompressionFailed:
        return taviText(QStringLiteral("Could not decompress the language pack %1: %2").arg(path, detail),
                        QStringLiteral("Dil paketi açılamadı %1: %2").arg(path, detail), language);
    case Kind::decodingFailed:
        break;
    }
    return taviText(QStringLiteral("The language pack %1 is not valid JSON: %2").arg(path, detail),
                    QStringLiteral("Dil paketi %1 geçerli JSON değil: %2").arg(path, detail), language);
}
