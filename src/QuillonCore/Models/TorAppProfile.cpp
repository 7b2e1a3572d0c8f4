/*
 * Picks the English or Turkish form of a profile's category, summary or snippet through taviText,
 * according to the requested language.
 */
#include "QuillonCore/Models/TorAppProfile.h"

#include "TaviKit/Localization/TaviText.h"

QString TorAppProfile::category(TaviLanguage language) const
{
    return taviText(categoryEN, categoryTR, language);
}

QString TorAppProfile::summary(TaviLanguage language) const
{
    return taviText(summaryEN, summaryTR, language);
}

QString TorAppProfile::localizedSnippet(TaviLanguage language) const
{
    return taviText(snippet, snippetTR, language);
}
