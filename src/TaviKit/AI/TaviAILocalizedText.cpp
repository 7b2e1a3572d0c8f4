/*
 * Picks one language's text out of a Turkish–English pair and converts the pair to and from JSON.
 * Equality and hashing use the shared helpers over both texts.
 */
#include "TaviKit/AI/TaviAILocalizedText.h"

#include "TaviKit/AI/TaviAIRecordValues.h"

QString TaviAILocalizedText::resolved(TaviLanguage language) const
{
    // Example: `tr` is "" and `en` is "Hi"; asking for Turkish gives "Hi". With both empty the
    // result is "".
    if (language == TaviLanguage::tr)
        return tr.isEmpty() ? en : tr;
    return en.isEmpty() ? tr : en;
}

TaviAILocalizedText TaviAILocalizedText::fromJson(const TaviAIJsonDecoder &json)
{
    TaviAILocalizedText text;
    text.tr = json.string("tr");
    text.en = json.string("en");
    return text;
}

QJsonObject TaviAILocalizedText::toJsonObject() const
{
    return QJsonObject{{QStringLiteral("tr"), tr}, {QStringLiteral("en"), en}};
}

bool TaviAILocalizedText::operator==(const TaviAILocalizedText &other) const
{
    return TaviAIRecordValues::sameFields(fields(), other.fields());
}

size_t qHash(const TaviAILocalizedText &text, size_t seed)
{
    return TaviAIRecordValues::hashFields(text.fields(), seed);
}
