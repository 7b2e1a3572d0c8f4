/*
 * Finds, merges and caches per-language catalogues and keeps a table of override texts. resolve
 * checks overrides under the lock, then releases it and asks catalog. catalog loads a missing
 * language from disk without holding the lock. Loading walks the candidate directories from lowest
 * to highest priority and merges each directory's file into shared maps, so a later directory
 * overwrites earlier entries with the same key. Registering a directory or reloading empties the
 * cache, and the next lookup reads the disk again.
 */
#include "TaviKit/Localization/TaviLocalizationStore.h"

#include "TaviKit/Platform/TaviBundle.h"
#include "TaviKit/Localization/TaviLZFSEDecoder.h"
#include "TaviKit/Localization/TaviLZFSEError.h"
#include "TaviKit/Localization/TaviLocalizationError.h"
#include "TaviKit/Localization/TaviLocalizationPack.h"
#include "TaviKit/Platform/TaviPlatformPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The suffix is the part after the last dot, compared case-insensitively, so "de.json.LZFSE" also
// counts as compressed.
bool isCompressed(const QString &path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("lzfse"), Qt::CaseInsensitive) == 0;
}

// Reads one catalogue file into the two maps. True when the file yielded
// texts (which ends the search in its directory).
bool mergeCatalogueFile(const QString &path, QHash<QString, QString> &strings, QMap<QString, QString> &templates)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    if (isCompressed(path)) {
        try {
            data = TaviLZFSEDecoder::decode(data, TaviLocalizationStore::maximumCatalogueSize);
        } catch (const TaviLZFSEError &) {
            return false;
        }
    }
    // A pack with neither strings nor templates falls through to the flat reading. So
    // {"code":"de"} becomes a single string entry named "code".
    if (std::optional<TaviLocalizationPack> pack = TaviLocalizationPack::fromJson(data)) {
        if (!pack->strings.isEmpty() || !pack->templates.isEmpty()) {
            for (auto it = pack->strings.cbegin(); it != pack->strings.cend(); ++it) {
                // Empty values are skipped so they never replace a lower-priority text.
                if (!it.value().isEmpty())
                    strings.insert(it.key(), it.value());
            }
            for (auto it = pack->templates.cbegin(); it != pack->templates.cend(); ++it) {
                if (!it.value().isEmpty())
                    templates.insert(it.key(), it.value());
            }
            return true;
        }
    }
    if (std::optional<QHash<QString, QString>> flat = TaviLocalizationPack::flatFromJson(data)) {
        for (auto it = flat->cbegin(); it != flat->cend(); ++it) {
            if (!it.value().isEmpty())
                strings.insert(it.key(), it.value());
        }
        return true; // done, even when the object was empty
    }
    return false;
}

} // namespace

TaviLocalizationStore &TaviLocalizationStore::shared()
{
    // Function-local static: created on the first call, with initialisation that the language
    // keeps thread-safe.
    static TaviLocalizationStore store;
    return store;
}

TaviLocalizationStore::TaviLocalizationStore(const QStringList &searchDirectories)
    : m_extraSearchDirectories(searchDirectories)
{
}

QString TaviLocalizationStore::sharedSuiteLocalizationsDirectory()
{
    return TaviPlatformPaths::applicationSupportDirectory() + QStringLiteral("/Brimstead/Localizations");
}

QString TaviLocalizationStore::customLanguagePacksDirectory()
{
    return sharedSuiteLocalizationsDirectory() + QStringLiteral("/Custom");
}

// Overrides are looked up by key first, then by the English text. An empty stored value counts as
// missing in both lookups.
QString TaviLocalizationStore::resolve(const QString &key, const QString &en, const QString &tr, TaviLanguage language)
{
    {
        std::lock_guard<std::mutex> locked(m_lock);
        if (!m_customOverrides.isEmpty()) {
            if (!key.isEmpty()) {
                const QString value = m_customOverrides.value(key);
                if (!value.isEmpty())
                    return value;
            }
            const QString value = m_customOverrides.value(en);
            if (!value.isEmpty())
                return value;
        }
    }

    if (language == TaviLanguage::en)
        return en;
    if (language == TaviLanguage::tr)
        return tr.isEmpty() ? en : tr;

    if (std::optional<QString> found = catalog(language).lookup(key, en))
        return *found;
    // Only these two languages fall back, to the parent from fallbackParent, which they are
    // assumed to have.
    if (language == TaviLanguage::ptPT || language == TaviLanguage::zhHant) {
        if (std::optional<QString> found = catalog(*language.fallbackParent()).lookup(key, en))
            return *found;
    }
    return en;
}

void TaviLocalizationStore::preloadIfNeeded(TaviLanguage language)
{
    if (language == TaviLanguage::en || language == TaviLanguage::tr)
        return;
    catalog(language);
}

// The lock is not held during the disk load, so two threads that miss the same code may each load
// it. The later insert replaces the earlier one.
LoadedLanguageCatalog TaviLocalizationStore::catalog(TaviLanguage language)
{
    const QString code = language.rawValue();
    {
        std::lock_guard<std::mutex> locked(m_lock);
        const auto it = m_loadedCatalogs.constFind(code);
        if (it != m_loadedCatalogs.constEnd())
            return *it;
    }
    LoadedLanguageCatalog loaded = loadCatalogFromDisk(code);
    std::lock_guard<std::mutex> locked(m_lock);
    m_loadedCatalogs.insert(code, loaded);
    return loaded;
}

QStringList TaviLocalizationStore::extraSearchDirectories() const
{
    std::lock_guard<std::mutex> locked(m_lock);
    return m_extraSearchDirectories;
}

// The order is extra directories, custom packs, the bundle's resources (only when that path is
// non-empty), then the shared folder.
QStringList TaviLocalizationStore::candidateDirectories() const
{
    QStringList directories = extraSearchDirectories();
    directories.append(customLanguagePacksDirectory());
    const TaviBundle mainBundle = TaviBundle::main();
    if (!mainBundle.resourcesPath().isEmpty())
        directories.append(mainBundle.resourcesPath() + QStringLiteral("/Localizations"));
    directories.append(sharedSuiteLocalizationsDirectory());
    return directories;
}

LoadedLanguageCatalog TaviLocalizationStore::loadCatalogFromDisk(const QString &code) const
{
    QHash<QString, QString> strings;
    QMap<QString, QString> templates;
    const QStringList directories = candidateDirectories();
    // Lowest priority first, so a higher directory's entries replace lower ones.
    for (auto it = directories.crbegin(); it != directories.crend(); ++it) {
        const QString base = *it + QLatin1Char('/') + code;
        // The compressed file is tried first. The plain .json file is read only when the
        // compressed one is missing or yields nothing; a valid de.json.lzfse hides de.json in the
        // same directory.
        if (!mergeCatalogueFile(base + QStringLiteral(".json.lzfse"), strings, templates))
            mergeCatalogueFile(base + QStringLiteral(".json"), strings, templates);
    }
    // When no directory gave any text, the empty catalogue is returned rather than one built from
    // empty maps.
    if (strings.isEmpty() && templates.isEmpty())
        return LoadedLanguageCatalog::empty();
    return LoadedLanguageCatalog(strings, templates);
}

// A directory that is already listed keeps its position. The cache is cleared in either case.
void TaviLocalizationStore::registerSearchDirectory(const QString &directory)
{
    std::lock_guard<std::mutex> locked(m_lock);
    if (!m_extraSearchDirectories.contains(directory))
        m_extraSearchDirectories.prepend(directory);
    m_loadedCatalogs.clear();
}

// The flat form is tried first, and the pack form only when the flat form fails. In the pack form
// only "strings" is kept, empty values included. The error message comes from the pack reader.
void TaviLocalizationStore::loadJSONPack(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TaviLocalizationError(TaviLocalizationError::Kind::readFailed, path, file.errorString());
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw TaviLocalizationError(TaviLocalizationError::Kind::readFailed, path, file.errorString());
    if (isCompressed(path)) {
        try {
            data = TaviLZFSEDecoder::decode(data, maximumCatalogueSize);
        } catch (const TaviLZFSEError &error) {
            throw TaviLocalizationError(TaviLocalizationError::Kind::decompressionFailed, path,
                                        error.description(TaviLanguage::en));
        }
    }
    QHash<QString, QString> texts;
    if (std::optional<QHash<QString, QString>> flat = TaviLocalizationPack::flatFromJson(data)) {
        texts = *flat;
    } else {
        QString decodingError;
        std::optional<TaviLocalizationPack> pack = TaviLocalizationPack::fromJson(data, &decodingError);
        if (!pack)
            throw TaviLocalizationError(TaviLocalizationError::Kind::decodingFailed, path, decodingError);
        for (auto it = pack->strings.cbegin(); it != pack->strings.cend(); ++it)
            texts.insert(it.key(), it.value());
    }
    // The table is replaced only after every step has succeeded, so a throw leaves it unchanged.
    std::lock_guard<std::mutex> locked(m_lock);
    m_customOverrides = texts;
}

// Cached catalogues are left alone; only the overrides go.
void TaviLocalizationStore::clearCustomPack()
{
    std::lock_guard<std::mutex> locked(m_lock);
    m_customOverrides.clear();
}

// Only the cache is dropped, and the next catalog() call for each language rereads the disk.
void TaviLocalizationStore::reloadCatalogs()
{
    std::lock_guard<std::mutex> locked(m_lock);
    m_loadedCatalogs.clear();
}
