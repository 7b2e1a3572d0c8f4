/*
 * Builds each folder error's sentence in English and Turkish and picks one by the given language,
 * splicing in the path, the system's reason and, for a link, its target and owner.
 */
#include "QuillonCore/Services/TorFolderError.h"

#include "TaviKit/Localization/TaviText.h"

QString TorFolderError::describe(Kind kind, const Payload &payload, TaviLanguage language)
{
    // An empty reason adds nothing: notCreated("/a", "") reads "Could not create the folder /a.",
    // and with "Permission denied" it reads "Could not create the folder /a (Permission denied).".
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
    // Uses the link's target and owner but never the reason, which this kind's factory leaves
    // empty.
    case Kind::linkedToOtherUser:
        return taviText(QStringLiteral("The folder ") + payload.path + QStringLiteral(" is a link to ") + payload.linkedFolder
                            + QStringLiteral(", a folder of the user ") + payload.owner
                            + QStringLiteral(", not yours. Quillon keeps its files only in a folder of your own: "
                                             "link it to one of yours, then try again."),
                        payload.path + QStringLiteral(" klasörü, ") + payload.owner + QStringLiteral(" kullanıcısının ")
                            + payload.linkedFolder
                            + QStringLiteral(" klasörüne bir bağlantı; bu klasör sizin değil. Quillon dosyalarını "
                                             "yalnızca size ait bir klasörde tutar: bağlantıyı kendi klasörlerinizden "
                                             "birine yöneltip yeniden deneyin."),
                        language);
    }
    // Reached only for a kind value outside the enum.
    return {};
}
