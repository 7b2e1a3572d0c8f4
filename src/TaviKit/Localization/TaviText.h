#pragma once

#include "TaviKit/Localization/TaviLanguage.h"

#include <QString>

// The text to show for a language: a custom override first, else the English
// text for English, the Turkish text for Turkish (English when it is empty),
// else the language's catalogue translation, else English. Never fails.
QString taviText(const QString &en, const QString &tr, const QString &key, TaviLanguage language);

inline QString taviText(const QString &en, const QString &tr, TaviLanguage language)
{
    return taviText(en, tr, QString(), language);
}

inline QString taviText(const QString &en, const QString &tr)
{
    return taviText(en, tr, QString(), TaviLanguage::current());
}
