#pragma once

#include "TaviKit/Platform/TaviUserDefaultsStore.h"
#include "TaviKit/SystemAccess/Platform/TaviBookmarkPlatform.h"
#include "TaviKit/SystemAccess/TaviDefaultsDictionary.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

// Keeps hold of files and folders the user once chose, across launches: a bookmark per
// location, all of them one dictionary in the user defaults under the caller's storage key
// (path key -> bookmark bytes), resolved again later, refreshed when the platform reports
// them stale, and access opened and closed for resolved locations while the store
// remembers which ones it opened.
//
// Path keys are TaviPathKey::forPath of the path (TaviPathKey::forUrl of a URL): "~/Documents",
// "/home/ada/Documents/" and "/home/ada/./Documents" share one entry.
//
// On this desktop the platform is TaviFileBookmarkPlatform (no sandbox: a bookmark is our
// own record of the item and access is always granted); tests hand in their own.
//
// Any thread may call any operation. The stored dictionary's reads and writes run under a
// lock of the (defaults file, key) pair for the whole process; the opened locations under
// the store's own lock. Neither is held while a bookmark is made or resolved, while access
// is opened or closed, or while a `withScopedAccess` body runs. Two threads that open the
// same location at once record one grant: the later one closes its own and returns the
// recorded URL. The store closes the grants it still records when it is destroyed.
// Shared by reference; not copied.
class TaviSecurityBookmarkStore
{
public:
    explicit TaviSecurityBookmarkStore(const QString &storageKey,
                                       const TaviUserDefaultsStore &defaults = TaviUserDefaultsStore(),
                                       std::shared_ptr<TaviBookmarkPlatform> platform = {});
    ~TaviSecurityBookmarkStore();
    TaviSecurityBookmarkStore(const TaviSecurityBookmarkStore &) = delete;
    TaviSecurityBookmarkStore &operator=(const TaviSecurityBookmarkStore &) = delete;

    // Makes a bookmark of the location (with the security scope, else without) and stores it
    // under the URL's key, replacing an earlier one. Throws the platform's TaviPlatformError
    // of the second attempt when none can be made; nothing is stored then. A URL that names no
    // local file (a web address, an empty URL) is refused so (EINVAL on this desktop), and
    // never stands for the current folder.
    void saveBookmark(const QUrl &url);

    bool hasBookmark(const QString &path) const;
    // Every stored key, in TaviPathKey::lessThan order.
    QStringList savedPaths() const;

    // The bookmark under the path's key, resolved and refreshed; none when nothing is stored
    // there or it cannot be resolved (the entry stays).
    std::optional<QUrl> resolveBookmark(const QString &path);
    // Every bookmark that resolves, sorted by path (stable); the others stay stored.
    QList<QUrl> resolveAllBookmarks();

    // Opens access to one saved location and returns its URL: a recorded location is
    // returned as recorded, without a second grant; otherwise the bookmark is resolved,
    // access opened and, when granted, recorded. A refused grant still returns the URL
    // (unrecorded); none when the bookmark does not resolve.
    std::optional<QUrl> startAccessing(const QString &path);
    // Resolves every bookmark, opens access to each location not yet open, and returns the
    // list of resolveAllBookmarks().
    QList<QUrl> startAccessingAllSavedBookmarks();
    // Closes the recorded grant of the path's key, if any.
    void stopAccessing(const QString &path);
    void stopAccessingAll();

    // Closes the path's grant, then removes both the entry under the path as given and the
    // one under its key, and writes the dictionary back.
    void removeBookmark(const QString &path);

    // Opens access to `url` for the length of `body` (which runs also when access is
    // refused), closes it afterwards if it was opened (also when `body` throws), and returns
    // what `body` returns. Records nothing and takes no lock.
    template <typename Body>
    std::invoke_result_t<Body &> withScopedAccess(const QUrl &url, Body &&body)
    {
        struct Closer {
            TaviBookmarkPlatform &platform;
            const QUrl &url;
            bool opened;
            ~Closer()
            {
                if (opened)
                    platform.stopAccessing(url);
            }
        } closer{*m_platform, url, m_platform->startAccessing(url)};
        return body();
    }

private:
    std::optional<QUrl> resolveAndRefresh(const QByteArray &bookmark);
    QByteArray createBookmark(const QUrl &standardized);
    void store(const QString &key, const QByteArray &bookmark);
    // Records a granted URL under `key`; when another thread recorded one first, closes this
    // grant and returns the recorded URL.
    QUrl recordGrant(const QString &key, const QUrl &url);
    std::optional<QUrl> recordedGrant(const QString &key) const;

    TaviDefaultsDictionary m_dictionary;
    std::shared_ptr<TaviBookmarkPlatform> m_platform;
    mutable std::mutex m_activeLock;
    QMap<QString, QUrl> m_activeScopedURLs;
};
