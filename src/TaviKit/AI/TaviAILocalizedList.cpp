/*
 * Picks one language's list out of a Turkish–English pair and converts the pair to and from JSON
 * under the keys "tr" and "en". Equality and hashing both go through the shared field helpers over
 * `fields()`, so both lists count for each.
 */
#include "TaviKit/AI/TaviAILocalizedList.h"

#include "TaviKit/AI/TaviAIRecordValues.h"

QStringList TaviAILocalizedList::resolved(TaviLanguage language) const
{
    // Example: `tr` is empty and `en` is ["a"]; asking for Turkish gives ["a"]. When both lists
    // are empty the result is empty.
    if (language == TaviLanguage::tr)
        return tr.isEmpty() ? en : tr;
    return en.isEmpty() ? tr : en;
}

TaviAILocalizedList TaviAILocalizedList::fromJson(const TaviAIJsonDecoder &json)
{
    TaviAILocalizedList list;
    list.tr = json.strings("tr");
    list.en = json.strings("en");
    return list;
}

QJsonObject TaviAILocalizedList::toJsonObject() const
{
    return QJsonObject{{QStringLiteral("tr"), TaviAIRecordValues::toJson(tr)},
                       {QStringLiteral("en"), TaviAIRecordValues::toJson(en)}};
}

bool TaviAILocalizedList::operator==(const TaviAILocalizedList &other) const
{
    return TaviAIRecordValues::sameFields(fields(), other.fields());
}

size_t qHash(const TaviAILocalizedList &list, size_t seed)
{
    return TaviAIRecordValues::hashFields(list.fields(), seed);
}
