#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// One catalogue template: an English pattern with numbered placeholders
// ("{0} circuits built") and its translation ("{0} Schaltkreise aufgebaut").
// The English text is matched against the pattern's literal pieces, the
// pieces standing where the placeholders are get cut out and put into the
// translated pattern. Counts are in characters (grapheme clusters).
class CompiledTemplate
{
public:
    // None when the source has no "{0}" or its literals have fewer than two
    // characters in all. Placeholders are recognised in ascending order from
    // "{0}" only; anything else stays literal text.
    static std::optional<CompiledTemplate> compile(const QString &source, const QString &target);

    // The translation of the English text, or none when it does not fit.
    std::optional<QString> apply(const QString &text) const;

    const QStringList &sourceLiterals() const { return m_sourceLiterals; }
    int placeholderCount() const { return m_placeholderCount; }
    const QString &targetTemplate() const { return m_targetTemplate; }
    qsizetype literalWeight() const { return m_literalWeight; }
    qsizetype firstLiteralLength() const { return m_firstLength; }
    qsizetype lastLiteralLength() const { return m_lastLength; }

private:
    CompiledTemplate() = default;

    QStringList m_sourceLiterals;
    int m_placeholderCount = 0;
    QString m_targetTemplate;
    qsizetype m_literalWeight = 0;
    qsizetype m_firstLength = 0; // characters of the first literal
    qsizetype m_lastLength = 0;  // characters of the last literal
};
