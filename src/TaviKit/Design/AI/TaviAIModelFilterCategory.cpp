/*
 * Maps each category to its raw value and its English and Turkish titles through one table.
 * Lookups by value index the table, lookups by raw text scan it, and allCases follows its order.
 */
#include "TaviKit/Design/AI/TaviAIModelFilterCategory.h"

#include "TaviKit/Localization/TaviText.h"

namespace {

struct Entry {
    TaviAIModelFilterCategory::Value value;
    const char *raw;
    const char *en;
    const char *tr;
};

// Rows must stay in enum order, because entry() indexes this array by the enum value.
constexpr Entry entries[] = {
    {TaviAIModelFilterCategory::all, "all", "All", "Tümü"},
    {TaviAIModelFilterCategory::brimstead, "brimstead", "Brimstead", "Brimstead"},
    {TaviAIModelFilterCategory::cloud, "cloud", "Cloud", "Bulut"},
    {TaviAIModelFilterCategory::local, "local", "Local", "Yerel"},
    {TaviAIModelFilterCategory::installed, "installed", "Installed", "Yüklü"},
    {TaviAIModelFilterCategory::reasoning, "reasoning", "Reasoning", "Akıl Yürütme"},
    {TaviAIModelFilterCategory::vision, "vision", "Vision", "Görsel"},
};

const Entry &entry(TaviAIModelFilterCategory::Value value)
{
    return entries[value];
}

} // namespace

QString TaviAIModelFilterCategory::rawValue() const
{
    return QString::fromLatin1(entry(m_value).raw);
}

std::optional<TaviAIModelFilterCategory> TaviAIModelFilterCategory::fromRaw(const QString &raw)
{
    for (const Entry &e : entries) {
        // The comparison is exact, so "All" or " all" gives no category.
        if (raw == QLatin1String(e.raw))
            return TaviAIModelFilterCategory(e.value);
    }
    return std::nullopt;
}

QList<TaviAIModelFilterCategory> TaviAIModelFilterCategory::allCases()
{
    QList<TaviAIModelFilterCategory> cases;
    for (const Entry &e : entries)
        cases << TaviAIModelFilterCategory(e.value);
    return cases;
}

QString TaviAIModelFilterCategory::title(TaviLanguage language) const
{
    const Entry &e = entry(m_value);
    // Returns before taviText, so the language is never consulted for this entry.
    if (m_value == brimstead)
        return QString::fromUtf8(e.en);
    return taviText(QString::fromUtf8(e.en), QString::fromUtf8(e.tr), language);
}
