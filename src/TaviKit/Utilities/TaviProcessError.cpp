#include "TaviKit/Utilities/TaviProcessError.h"

#include "TaviKit/Localization/TaviText.h"

QString TaviProcessError::describe(Kind kind, const Payload &payload, TaviLanguage language)
{
    switch (kind) {
    case Kind::binaryNotFound:
        return taviText(QStringLiteral("Required executable '%1' was not found.").arg(payload.name),
                        QStringLiteral("Gerekli '%1' aracı bulunamadı.").arg(payload.name), language);
    case Kind::nonZeroExit: {
        const QString trimmed = payload.stderrText.trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
        return QStringLiteral("Process exited with code %1.").arg(payload.code);
    }
    case Kind::cancelled:
        return taviText(QStringLiteral("Operation cancelled."), QStringLiteral("İşlem iptal edildi."), language);
    }
    return {};
}
