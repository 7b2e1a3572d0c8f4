#pragma once

#include "TaviKit/Localization/CompiledTemplate.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// One language's compiled catalogue: whole-text translations plus templates
// filed under the first (or, failing that, last) two or three characters of
// their literals, so a lookup never scans every template. Immutable once
// built; safe to read from any thread.
class LoadedLanguageCatalog
{
public:
    LoadedLanguageCatalog() = default;
    // templates: English pattern -> translated pattern.
    LoadedLanguageCatalog(const QHash<QString, QString> &strings, const QMap<QString, QString> &templates);

    // The shared catalogue of a language without any usable file.
    static const LoadedLanguageCatalog &empty();

    // A key entry (only when a key is given) wins over an English-text entry,
    // which wins over any template. Empty values count as missing.
    std::optional<QString> lookup(const QString &key, const QString &en) const;

    bool isEmpty() const { return m_strings.isEmpty() && m_byPrefix.isEmpty() && m_bySuffix.isEmpty(); }
    const QHash<QString, QString> &strings() const { return m_strings; }
    const QHash<QString, QList<CompiledTemplate>> &byPrefix() const { return m_byPrefix; }
    const QHash<QString, QList<CompiledTemplate>> &bySuffix() const { return m_bySuffix; }

private:
    static std::optional<QString> firstMatch(const QHash<QString, QList<CompiledTemplate>> &filed,
                                             const QString &bucket, const QString &en);

    QHash<QString, QString> m_strings;
    QHash<QString, QList<CompiledTemplate>> m_byPrefix;
    QHash<QString, QList<CompiledTemplate>> m_bySuffix;
};
