/*
 * Splits a source pattern into the literal pieces around consecutive "{0}", "{1}", … and matches
 * English text against them, counting in grapheme clusters through TaviGraphemes. apply checks the
 * first and last literals at the text's ends, finds each middle literal left to right on character
 * boundaries, captures the gaps and substitutes them into the target in one pass. Example: "{0} of
 * {1}" has literals "", " of ", "", and "3 of 5" captures "3" and "5".
 */
#include "TaviKit/Localization/CompiledTemplate.h"

#include "TaviKit/Localization/TaviGraphemes.h"

namespace {

QString placeholder(qsizetype index)
{
    // Index 2 gives "{2}".
    return QLatin1Char('{') + QString::number(index) + QLatin1Char('}');
}

// First occurrence of needle in text within [from, to) that starts and ends
// on character boundaries; -1 when there is none.
qsizetype findWithin(const QString &text, const QString &needle, qsizetype from, qsizetype to)
{
    qsizetype at = text.indexOf(needle, from);
    while (at >= 0 && at + needle.size() <= to) {
        if (TaviGraphemes::isBoundary(text, at) && TaviGraphemes::isBoundary(text, at + needle.size()))
            return at;
        // A hit that splits a cluster is skipped, and the search resumes one code unit later.
        at = text.indexOf(needle, at + 1);
    }
    return -1;
}

// The pattern with every "{j}" (j < values' count) replaced by values[j], in
// one pass: a value that itself holds "{1}" is never substituted again.
QString substitute(const QString &pattern, const QStringList &values)
{
    QString result;
    result.reserve(pattern.size());
    qsizetype i = 0;
    while (i < pattern.size()) {
        bool replaced = false;
        if (pattern.at(i) == QLatin1Char('{')) {
            for (qsizetype j = 0; j < values.size(); ++j) {
                const QString marker = placeholder(j);
                // The closing brace keeps "{1}" from matching "{10}". A marker numbered at or past
                // the values' count stays literal.
                if (QStringView(pattern).sliced(i).startsWith(marker)) {
                    result += values.at(j);
                    i += marker.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            result += pattern.at(i++);
    }
    return result;
}

} // namespace

std::optional<CompiledTemplate> CompiledTemplate::compile(const QString &source, const QString &target)
{
    CompiledTemplate compiled;
    qsizetype cursor = 0;
    int n = 0;
    for (;;) {
        const QString marker = placeholder(n);
        // Only the next number is searched for, after the previous marker. "{0} of {2}" yields one
        // placeholder and the literals "" and " of {2}".
        const qsizetype at = source.indexOf(marker, cursor);
        if (at < 0)
            break;
        compiled.m_sourceLiterals.append(source.mid(cursor, at - cursor));
        cursor = at + marker.size();
        ++n;
    }
    if (n == 0)
        return std::nullopt;
    // There is always one literal more than placeholders, possibly empty.
    compiled.m_sourceLiterals.append(source.mid(cursor));

    for (const QString &literal : compiled.m_sourceLiterals)
        compiled.m_literalWeight += TaviGraphemes::count(literal);
    // Weight is the characters of all literals; "{0} circuits built" weighs 15.
    if (compiled.m_literalWeight < 2)
        return std::nullopt;

    compiled.m_placeholderCount = n;
    compiled.m_targetTemplate = target;
    compiled.m_firstLength = TaviGraphemes::count(compiled.m_sourceLiterals.first());
    compiled.m_lastLength = TaviGraphemes::count(compiled.m_sourceLiterals.last());
    return compiled;
}

std::optional<QString> CompiledTemplate::apply(const QString &text) const
{
    // Text shorter than the literals alone cannot hold them plus the captures.
    if (TaviGraphemes::count(text) < m_literalWeight)
        return std::nullopt;

    const QString &first = m_sourceLiterals.first();
    const QString &last = m_sourceLiterals.last();
    // The literal must end on a cluster boundary, so a combining mark after it is not split off.
    if (!first.isEmpty() && !(text.startsWith(first) && TaviGraphemes::isBoundary(text, first.size())))
        return std::nullopt;
    if (!last.isEmpty() && !(text.endsWith(last) && TaviGraphemes::isBoundary(text, text.size() - last.size())))
        return std::nullopt;

    const qsizetype startBound = first.size();
    const qsizetype endBound = text.size() - last.size();
    // The first and last literals would overlap in text too short for both.
    if (endBound < startBound)
        return std::nullopt;

    QStringList captured;
    if (m_placeholderCount == 1) {
        // Each capture must be non-empty.
        if (endBound == startBound)
            return std::nullopt;
        captured.append(text.mid(startBound, endBound - startBound));
    } else {
        qsizetype position = startBound;
        for (qsizetype i = 1; i + 1 < m_sourceLiterals.size(); ++i) {
            const QString &middle = m_sourceLiterals.at(i);
            if (middle.isEmpty())
                return std::nullopt; // adjacent placeholders never match
            const qsizetype at = findWithin(text, middle, position, endBound);
            // A find at position would make the preceding capture empty.
            if (at < 0 || at == position)
                return std::nullopt;
            captured.append(text.mid(position, at - position));
            position = at + middle.size();
        }
        // The final capture must be non-empty too.
        if (position >= endBound)
            return std::nullopt;
        captured.append(text.mid(position, endBound - position));
    }

    return substitute(m_targetTemplate, captured);
}
