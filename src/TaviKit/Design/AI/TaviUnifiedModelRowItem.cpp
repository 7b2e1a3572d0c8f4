/*
 * Decides whether one unified model row is listed under a filter category and a search text. The
 * category test runs first; the text is then looked for in the row's text fields and tags.
 */
#include "TaviKit/Design/AI/TaviUnifiedModelRowItem.h"

bool TaviUnifiedModelRowItem::passes(TaviAIModelFilterCategory category) const
{
    switch (category) {
    case TaviAIModelFilterCategory::all:
        return true;
    case TaviAIModelFilterCategory::brimstead:
        return isBrimsteadManaged;
    case TaviAIModelFilterCategory::cloud:
        return !isLocal;
    case TaviAIModelFilterCategory::local:
        return isLocal;
    case TaviAIModelFilterCategory::installed:
        return isInstalledLocally;
    case TaviAIModelFilterCategory::reasoning:
        return supportsReasoning;
    case TaviAIModelFilterCategory::vision:
        return supportsVision;
    }
    // Reached only for a value outside the listed categories, which then hides the row.
    return false;
}

bool TaviUnifiedModelRowItem::matches(TaviAIModelFilterCategory category, const QString &query) const
{
    if (!passes(category))
        return false;
    // The query is trimmed and lower-cased once here, while each field is lower-cased on every
    // call. Example: " GPT " matches the vendor "OpenAI GPT".
    const QString q = query.trimmed().toLower();
    if (q.isEmpty())
        return true;
    for (const QString *field : {&displayName, &apiModelId, &vendor, &providerId, &summaryText}) {
        if (field->toLower().contains(q))
            return true;
    }
    for (const QString &tag : tags) {
        if (tag.toLower().contains(q))
            return true;
    }
    return false;
}
