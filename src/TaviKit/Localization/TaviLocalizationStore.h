#pragma once

#include "TaviKit/Localization/LoadedLanguageCatalog.h"
#include "TaviKit/Localization/TaviLanguage.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <mutex>

// Finds, reads, merges, compiles and caches the language catalogues of the 35
// languages other than English and Turkish, and keeps the table of custom
// overrides that sits above every language.
//
// Catalogue files are named "<code>.json.lzfse" or "<code>.json" and hold a
// pack or a flat object of strings. They are looked up in, highest priority
// first: the registered search directories, the custom language-pack folder,
// the main bundle's "Localizations" resources and the shared suite folder.
// Entries of a higher directory replace those of a lower one with the same
// name; the rest stay.
//
// Every operation may be called from any thread. The lock is never held while
// files are read, decompressed, decoded or compiled.
class TaviLocalizationStore
{
public:
    static TaviLocalizationStore &shared();
    explicit TaviLocalizationStore(const QStringList &searchDirectories = {});

    TaviLocalizationStore(const TaviLocalizationStore &) = delete;
    TaviLocalizationStore &operator=(const TaviLocalizationStore &) = delete;

    // $XDG_DATA_HOME/Brimstead/Localizations and its "Custom" folder.
    static QString sharedSuiteLocalizationsDirectory();
    static QString customLanguagePacksDirectory();

    // The text to show: an override first (any language), else English for
    // English, Turkish for Turkish (English when empty), else the language's
    // catalogue (pt-PT also the pt-BR one, zh-Hant also zh-Hans), else English.
    QString resolve(const QString &key, const QString &en, const QString &tr, TaviLanguage language);
    QString string(const QString &key, const QString &en, const QString &tr, TaviLanguage language)
    {
        return resolve(key, en, tr, language);
    }

    // Loads a language's catalogue now unless cached; English and Turkish are ignored.
    void preloadIfNeeded(TaviLanguage language);
    // Puts a directory in front of the extra ones (unless listed already) and
    // empties the catalogue cache.
    void registerSearchDirectory(const QString &directory);
    // Replaces the whole override table with the file's texts. Throws
    // TaviLocalizationError; the table is unchanged on failure.
    void loadJSONPack(const QString &path);
    void clearCustomPack();
    void reloadCatalogs();

    // The directories searched, highest priority first.
    QStringList candidateDirectories() const;
    LoadedLanguageCatalog catalog(TaviLanguage language);
    LoadedLanguageCatalog loadCatalogFromDisk(const QString &code) const;
    QStringList extraSearchDirectories() const;

    // Largest decompressed catalogue accepted (a damaged or hostile file must
    // not exhaust memory).
    static constexpr qsizetype maximumCatalogueSize = 64 * 1024 * 1024;

private:
    mutable std::mutex m_lock;
    QHash<QString, QString> m_customOverrides;
    QHash<QString, LoadedLanguageCatalog> m_loadedCatalogs;
    QStringList m_extraSearchDirectories;
};
