/*
 * Provides the profiles card as two free functions: rows turns the saved settings into one row per
 * generated profile, and texts gives the card's fixed captions and symbols; neither keeps state,
 * so they may be called in any order.
 */
#include "QuillonApp/Presenters/ProfilesCardPresenter.h"

#include "TaviKit/Localization/TaviText.h"
#include "QuillonCore/Services/TorProfileGenerator.h"

namespace ProfilesCardPresenter {

QList<ProfileRow> rows(const TorSettings &settings, TaviLanguage language)
{
    QList<ProfileRow> result;
    const QList<TorAppProfile> profiles = TorProfileGenerator::generateProfiles(settings);
    result.reserve(profiles.size());
    for (const TorAppProfile &profile : profiles) {
        // Unlike the category and summary, the snippet is the profile's snippet field as it is,
        // with no language applied, and the copy request carries that same string.
        result.append({profile.id, profile.name, profile.symbolName,
                       QStringLiteral("· ") + profile.category(language), profile.summary(language), profile.snippet,
                       StudioClipboardRequest{profile.snippet, profile.name + QStringLiteral(" profile"),
                                              profile.name + QStringLiteral(" profili")}});
    }
    return result;
}

Texts texts(TaviLanguage language)
{
    // The field order follows Texts: title, title symbol, copy caption, copy symbol.
    return {
        taviText(QStringLiteral("Per-App Tor Profiles (Copy-Ready Commands)"),
                 QStringLiteral("Uygulama Bazlı Tor Profilleri (Kopyalamaya Hazır)"), language),
        QStringLiteral("doc.on.clipboard.fill"),
        StudioClipboardRequest::copyButtonText(language),
        QStringLiteral("doc.on.doc"),
    };
}

} // namespace ProfilesCardPresenter
