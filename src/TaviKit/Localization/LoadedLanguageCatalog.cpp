/*
 * Files templates under the first three characters of their first literal, or failing that the
 * last three of their last literal. Each bucket is sorted by literal weight, heaviest first, so
 * more specific templates are tried first. lookup tries the key, then the English text, then the
 * prefix buckets for three and two characters, then the suffix buckets the same way.
 */
#include "TaviKit/Localization/LoadedLanguageCatalog.h"

#include "TaviKit/Localization/TaviGraphemes.h"

#include <algorithm>

LoadedLanguageCatalog::LoadedLanguageCatalog(const QHash<QString, QString> &strings,
                                             const QMap<QString, QString> &templates)
    : m_strings(strings)
{
    for (auto it = templates.cbegin(); it != templates.cend(); ++it) {
        if (it.value().isEmpty())
            continue;
        std::optional<CompiledTemplate> compiled = CompiledTemplate::compile(it.key(), it.value());
        if (!compiled)
            continue;
        if (compiled->firstLiteralLength() >= 2) {
            // A first literal of exactly two characters gives a two-character bucket, which is why
            // lookup also tries left(en, 2).
            const QString bucket = TaviGraphemes::left(compiled->sourceLiterals().first(), 3);
            m_byPrefix[bucket].append(*compiled);
        } else if (compiled->lastLiteralLength() >= 2) {
            const QString bucket = TaviGraphemes::right(compiled->sourceLiterals().last(), 3);
            m_bySuffix[bucket].append(*compiled);
        }
        // Otherwise neither end can anchor a lookup: the template is dropped.
    }
    // stable_sort keeps the QMap's pattern order among templates of equal weight.
    auto byWeight = [](const CompiledTemplate &a, const CompiledTemplate &b) {
        return a.literalWeight() > b.literalWeight();
    };
    for (auto &list : m_byPrefix)
        std::stable_sort(list.begin(), list.end(), byWeight);
    for (auto &list : m_bySuffix)
        std::stable_sort(list.begin(), list.end(), byWeight);
}

const LoadedLanguageCatalog &LoadedLanguageCatalog::empty()
{
    static const LoadedLanguageCatalog catalog;
    return catalog;
}

std::optional<QString> LoadedLanguageCatalog::firstMatch(const QHash<QString, QList<CompiledTemplate>> &filed,
                                                         const QString &bucket, const QString &en)
{
    const auto it = filed.constFind(bucket);
    if (it == filed.constEnd())
        return std::nullopt;
    for (const CompiledTemplate &compiled : *it) {
        // The first template whose apply succeeds wins.
        if (std::optional<QString> result = compiled.apply(en))
            return result;
    }
    return std::nullopt;
}

std::optional<QString> LoadedLanguageCatalog::lookup(const QString &key, const QString &en) const
{
    if (!key.isEmpty() && !m_strings.isEmpty()) {
        const QString value = m_strings.value(key);
        if (!value.isEmpty())
            return value;
    }
    const QString value = m_strings.value(en);
    if (!value.isEmpty())
        return value;

    if (m_byPrefix.isEmpty() && m_bySuffix.isEmpty())
        return std::nullopt;
    // A filed template needs at least two literal characters plus a non-empty capture, so shorter
    // text cannot match.
    if (TaviGraphemes::count(en) < 3)
        return std::nullopt;

    if (!m_byPrefix.isEmpty()) {
        if (auto found = firstMatch(m_byPrefix, TaviGraphemes::left(en, 3), en))
            return found;
        if (auto found = firstMatch(m_byPrefix, TaviGraphemes::left(en, 2), en))
            return found;
    }
    if (!m_bySuffix.isEmpty()) {
        if (auto found = firstMatch(m_bySuffix, TaviGraphemes::right(en, 3), en))
            return found;
        if (auto found = firstMatch(m_bySuffix, TaviGraphemes::right(en, 2), en))
            return found;
    }
    return std::nullopt;
}
