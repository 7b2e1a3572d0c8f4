#include "TaviText.h"

#include "TaviLocalizationStore.h"

QString taviText(const QString &en, const QString &tr, const QString &key, TaviLanguage language)
{
    return TaviLocalizationStore::shared().resolve(key, en, tr, language);
}
