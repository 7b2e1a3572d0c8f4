/*
 * Builds the per-application profiles card in one pass: the localized title and its symbol, one
 * row per profile the generator derives from the saved settings, and the shared Copy caption and
 * symbol from StudioClipboardRequest.
 */
#include "QuillonApp/Presenters/ProfilesCard.h"

#include "TaviKit/Localization/TaviText.h"
#include "QuillonCore/Services/TorProfileGenerator.h"

ProfilesCard ProfilesCard::build(const Inputs &in)
{
    ProfilesCard card;
    card.title = taviText(QStringLiteral("Per-App Tor Profiles (Copy-Ready Commands)"),
                          QStringLiteral("Uygulama Bazlı Tor Profilleri (Kopyalamaya Hazır)"), in.language);
    card.titleSymbol = QStringLiteral("doc.on.clipboard.fill");
    const QList<TorAppProfile> profiles = TorProfileGenerator::generateProfiles(in.settings);
    // Rows keep the generator's order, and reserving the profile count avoids regrowth.
    card.rows.reserve(profiles.size());
    for (const TorAppProfile &profile : profiles) {
        // What is shown is what is copied: a settings recipe in the language, a command as it is.
        const QString snippet = profile.localizedSnippet(in.language);
        // The clipboard request carries the same snippet string as the row, so the copied text
        // matches the shown one; the toast labels are the name plus " profile" or " profili".
        card.rows.append({profile.id, profile.name, profile.symbolName,
                          QStringLiteral("· ") + profile.category(in.language), profile.summary(in.language),
                          snippet,
                          StudioClipboardRequest{snippet, profile.name + QStringLiteral(" profile"),
                                                 profile.name + QStringLiteral(" profili")}});
    }
    card.copyButton = StudioClipboardRequest::copyButtonText(in.language);
    card.copySymbol = StudioClipboardRequest::copyButtonSymbol();
    return card;
}
