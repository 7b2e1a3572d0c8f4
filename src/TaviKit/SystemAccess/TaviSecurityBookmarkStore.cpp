/*
 * Stores bookmarks for chosen locations in a TaviDefaultsDictionary keyed by normalised path, and
 * tracks which resolved locations currently hold an open grant. Saving turns the URL into its path
 * key, asks the platform for a bookmark of that path, and writes it under the key. Resolving reads
 * the bytes, resolves them through the platform and rewrites stale ones. Open grants live in
 * m_activeScopedURLs under m_activeLock, apart from the dictionary's own lock, and the platform is
 * called with neither lock held.
 */
#include "TaviKit/SystemAccess/TaviSecurityBookmarkStore.h"

#include "TaviKit/SystemAccess/Platform/TaviFileBookmarkPlatform.h"
#include "TaviKit/SystemAccess/Platform/TaviPathKey.h"
#include "TaviKit/Utilities/TaviPlatformError.h"

#include <algorithm>
#include <cerrno>

// Dictionary validator: only byte-array values count as bookmark bytes.
static bool isBookmarkBytes(const QVariant &value)
{
    return value.typeId() == QMetaType::QByteArray;
}

TaviSecurityBookmarkStore::TaviSecurityBookmarkStore(const QString &storageKey, const TaviUserDefaultsStore &defaults,
                                                     std::shared_ptr<TaviBookmarkPlatform> platform)
    : m_dictionary(defaults, storageKey, isBookmarkBytes)
    , m_platform(platform ? std::move(platform) : std::make_shared<TaviFileBookmarkPlatform>())
{
}

TaviSecurityBookmarkStore::~TaviSecurityBookmarkStore()
{
    stopAccessingAll();
}

// MARK: - Bookmarks

QByteArray TaviSecurityBookmarkStore::createBookmark(const QUrl &standardized)
{
    try {
        return m_platform->createBookmark(standardized, true);
    } catch (const TaviPlatformError &) {
        // Dropped: a bookmark without the scope serves as well.
    }
    // The unscoped attempt's TaviPlatformError reaches the caller.
    return m_platform->createBookmark(standardized, false);
}

void TaviSecurityBookmarkStore::store(const QString &key, const QByteArray &bookmark)
{
    m_dictionary.update([&](QVariantMap &map) {
        map.insert(key, bookmark);
        return true;
    });
}

void TaviSecurityBookmarkStore::saveBookmark(const QUrl &url)
{
    // A URL that names no local file (a web address, an empty URL) goes to the platform as it
    // is, which refuses it; its key would otherwise be the current folder's.
    if (!url.isLocalFile() || url.toLocalFile().isEmpty()) {
        // Called for its error only: when the platform throws, its error propagates; otherwise
        // EINVAL is thrown and nothing is stored.
        createBookmark(url);
        throw TaviPlatformError::fromErrno(EINVAL);
    }
    // The key also becomes the bookmarked URL, so the stored bytes and their key name the same
    // normalised path.
    const QString key = TaviPathKey::forUrl(url);
    const QByteArray bookmark = createBookmark(QUrl::fromLocalFile(key));
    store(key, bookmark);
}

bool TaviSecurityBookmarkStore::hasBookmark(const QString &path) const
{
    return m_dictionary.read().contains(TaviPathKey::forPath(path));
}

QStringList TaviSecurityBookmarkStore::savedPaths() const
{
    QStringList keys = m_dictionary.read().keys();
    std::stable_sort(keys.begin(), keys.end(), TaviPathKey::lessThan);
    return keys;
}

std::optional<QUrl> TaviSecurityBookmarkStore::resolveAndRefresh(const QByteArray &bookmark)
{
    TaviBookmarkPlatform::Resolution resolution;
    try {
        resolution = m_platform->resolveBookmark(bookmark, true);
    } catch (const TaviPlatformError &) {
        try {
            resolution = m_platform->resolveBookmark(bookmark, false);
        } catch (const TaviPlatformError &) {
            return std::nullopt;
        }
    }
    // A stale bookmark is rebuilt from the resolved location and stored under that location's key,
    // which may differ from the key it was read from.
    if (resolution.stale) {
        const QString key = TaviPathKey::forUrl(resolution.url);
        try {
            store(key, createBookmark(QUrl::fromLocalFile(key)));
        } catch (const TaviPlatformError &) {
            // The stale bookmark stays as it was; the location resolved all the same.
        }
    }
    return resolution.url;
}

std::optional<QUrl> TaviSecurityBookmarkStore::resolveBookmark(const QString &path)
{
    const QVariant entry = m_dictionary.read().value(TaviPathKey::forPath(path));
    if (!entry.isValid())
        return std::nullopt;
    return resolveAndRefresh(entry.toByteArray());
}

QList<QUrl> TaviSecurityBookmarkStore::resolveAllBookmarks()
{
    // Iterates a copy because resolveAndRefresh may write refreshed entries back during the loop.
    const QVariantMap snapshot = m_dictionary.read();
    QList<QUrl> urls;
    for (auto it = snapshot.cbegin(); it != snapshot.cend(); ++it) {
        if (const std::optional<QUrl> url = resolveAndRefresh(it.value().toByteArray()))
            urls.append(*url);
    }
    std::stable_sort(urls.begin(), urls.end(),
                     [](const QUrl &a, const QUrl &b) { return TaviPathKey::lessThan(a.toLocalFile(), b.toLocalFile()); });
    return urls;
}

void TaviSecurityBookmarkStore::removeBookmark(const QString &path)
{
    const QString key = TaviPathKey::forPath(path);
    // The grant is closed before the entry goes, using the normalised key the grant was recorded
    // under.
    stopAccessing(key);
    m_dictionary.update([&](QVariantMap &map) {
        // The path as given is removed as well, covering an entry stored under a key that was
        // never normalised.
        map.remove(path);
        map.remove(key);
        return true;
    });
}

// MARK: - Access

std::optional<QUrl> TaviSecurityBookmarkStore::recordedGrant(const QString &key) const
{
    std::lock_guard guard(m_activeLock);
    const auto it = m_activeScopedURLs.constFind(key);
    if (it == m_activeScopedURLs.cend())
        return std::nullopt;
    return *it;
}

QUrl TaviSecurityBookmarkStore::recordGrant(const QString &key, const QUrl &url)
{
    std::optional<QUrl> earlier;
    {
        std::lock_guard guard(m_activeLock);
        // Check and insert happen under one lock, so of two racing threads only the first records;
        // the other's platform grant is closed after the lock is released.
        const auto it = m_activeScopedURLs.constFind(key);
        if (it == m_activeScopedURLs.cend())
            m_activeScopedURLs.insert(key, url);
        else
            earlier = *it;
    }
    if (!earlier)
        return url;
    m_platform->stopAccessing(url);
    return *earlier;
}

std::optional<QUrl> TaviSecurityBookmarkStore::startAccessing(const QString &path)
{
    const QString key = TaviPathKey::forPath(path);
    // An open grant is returned without resolving or granting again.
    if (const std::optional<QUrl> recorded = recordedGrant(key))
        return recorded;
    const std::optional<QUrl> url = resolveBookmark(key);
    if (!url)
        return std::nullopt;
    // Refused access: the URL is still returned but nothing is recorded, so a later call tries
    // again.
    if (!m_platform->startAccessing(*url))
        return url;
    return recordGrant(key, *url);
}

QList<QUrl> TaviSecurityBookmarkStore::startAccessingAllSavedBookmarks()
{
    const QList<QUrl> urls = resolveAllBookmarks();
    for (const QUrl &url : urls) {
        // The key comes from the resolved URL, which after a move may differ from the key the
        // bookmark was stored under.
        const QString key = TaviPathKey::forUrl(url);
        if (recordedGrant(key))
            continue;
        // Granted URLs are recorded; recordGrant closes a duplicate opened by a racing thread.
        if (m_platform->startAccessing(url))
            recordGrant(key, url);
    }
    return urls;
}

void TaviSecurityBookmarkStore::stopAccessing(const QString &path)
{
    const QString key = TaviPathKey::forPath(path);
    std::optional<QUrl> url;
    {
        std::lock_guard guard(m_activeLock);
        const auto it = m_activeScopedURLs.constFind(key);
        // The entry is erased under the lock, and the grant is closed after the lock is released.
        if (it != m_activeScopedURLs.cend()) {
            url = *it;
            m_activeScopedURLs.erase(it);
        }
    }
    if (url)
        m_platform->stopAccessing(*url);
}

void TaviSecurityBookmarkStore::stopAccessingAll()
{
    QList<QUrl> urls;
    {
        std::lock_guard guard(m_activeLock);
        // Empties the map in one locked step, then closes the taken grants outside the lock.
        urls = m_activeScopedURLs.values();
        m_activeScopedURLs.clear();
    }
    for (const QUrl &url : urls)
        m_platform->stopAccessing(url);
}
