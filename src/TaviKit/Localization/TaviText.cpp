/*
 * Hands every lookup to the shared localization store, which picks the text for the language.
 */
#include "TaviKit/Localization/TaviText.h"

#include "TaviKit/Localization/TaviLocalizationStore.h"

QString taviText(const QString &en, const QString &tr, const QString &key, TaviLanguage language)
{
    return TaviLocalizationStore::shared().resolve(key, en, tr, language);
}
