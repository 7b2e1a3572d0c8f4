#include "TorAppProfile.h"

#include "TaviText.h"

QString TorAppProfile::category(TaviLanguage language) const
{
    return taviText(categoryEN, categoryTR, language);
}

QString TorAppProfile::summary(TaviLanguage language) const
{
    return taviText(summaryEN, summaryTR, language);
}
