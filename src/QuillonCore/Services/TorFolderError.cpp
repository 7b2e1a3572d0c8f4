#include "QuillonCore/Services/TorFolderError.h"

#include "TaviKit/Localization/TaviText.h"

QString TorFolderError::describe(Kind kind, const Payload &payload, TaviLanguage language)
{
    const QString reason = payload.reason.isEmpty() ? QString() : QStringLiteral(" (") + payload.reason + QLatin1Char(')');
    switch (kind) {
    case Kind::notCreated:
        return taviText(QStringLiteral("Could not create the folder ") + payload.path + reason + QLatin1Char('.'),
                        payload.path + QStringLiteral(" klasörü oluşturulamadı") + reason + QLatin1Char('.'), language);
    case Kind::notWritable:
        return taviText(QStringLiteral("The folder ") + payload.path + QStringLiteral(" cannot be written") + reason
                            + QStringLiteral(". Make it writable for your user, then try again."),
                        payload.path + QStringLiteral(" klasörüne yazılamıyor") + reason
                            + QStringLiteral(". Klasörü kullanıcınız için yazılabilir yapıp yeniden deneyin."),
                        language);
    }
    return {};
}
