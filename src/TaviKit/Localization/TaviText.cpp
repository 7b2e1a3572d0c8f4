#include "TaviText.h"

QString taviText(const QString &en, const QString &tr, const QString &key, TaviLanguage language)
{
    Q_UNUSED(key);
    if (language == TaviLanguage::tr && !tr.isEmpty())
        return tr;
    return en;
}
