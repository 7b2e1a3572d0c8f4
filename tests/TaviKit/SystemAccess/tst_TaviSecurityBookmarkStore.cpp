/*
 * Checks TaviSecurityBookmarkStore: saving bookmarks under normalised path keys in the shared
 * defaults, resolving them, refreshing stale or older records, and opening and closing access
 * grants. RecordingPlatform passes bookmark work to the real TaviFileBookmarkPlatform, adds flags
 * that force failures, and records every grant started and stopped under a mutex so that threaded
 * cases can read the lists. Each case builds a Fixture: a temporary environment, the recording
 * platform shared with a store over kKey, and helpers that make files and folders under the
 * temporary home and read back the raw stored map. Stored records are JSON in byte arrays, and
 * some cases edit them directly to stand for records written by older versions.
 */
#include "QuillonTestEnvironment.h"
#include "TaviKit/Platform/TaviUserDefaultsStore.h"
#include "TaviKit/SystemAccess/Platform/TaviFileBookmarkPlatform.h"
#include "TaviKit/SystemAccess/TaviSecurityBookmarkStore.h"
#include "TaviKit/Utilities/TaviPlatformError.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QThread>

#include <cerrno>
#include <sys/stat.h>

#include <functional>
#include <latch>
#include <memory>
#include <mutex>

namespace {

const QString kKey = QStringLiteral("com.brimstead.test.bookmarks");

// The real platform, with failures to force and a record of every grant opened and closed.
class RecordingPlatform final : public TaviBookmarkPlatform
{
public:
    // Only bookmarks with a security scope fail, so the store's fallback to a plain bookmark can
    // be tested.
    bool failScopedCreate = false;
    // Both the scoped and the plain creation fail.
    bool failEveryCreate = false;
    bool failResolve = false;
    // The grant is still recorded as started but reported as refused.
    bool refuseGrant = false;
    // Called before the lock is taken, so a test can hold threads here on a latch without blocking
    // each other.
    std::function<void()> beforeGrant;

    QByteArray createBookmark(const QUrl &url, bool withSecurityScope) override
    {
        // The error codes tell the attempts apart: 1 for a scoped creation, 2 for a plain one.
        if (failEveryCreate || (withSecurityScope && failScopedCreate))
            throw TaviPlatformError(QStringLiteral("test"), withSecurityScope ? 1 : 2, QStringLiteral("refused"));
        return m_real.createBookmark(url, withSecurityScope);
    }
    Resolution resolveBookmark(const QByteArray &bookmark, bool withSecurityScope) override
    {
        if (failResolve)
            throw TaviPlatformError(QStringLiteral("test"), 3, QStringLiteral("unresolvable"));
        return m_real.resolveBookmark(bookmark, withSecurityScope);
    }
    bool startAccessing(const QUrl &url) override
    {
        // If this ran under m_lock, a thread waiting on a latch inside it would keep the other
        // thread from ever arriving.
        if (beforeGrant)
            beforeGrant();
        std::lock_guard guard(m_lock);
        // Every attempt is recorded, refused or not, so started() counts calls to the platform.
        m_started.append(url);
        return !refuseGrant;
    }
    void stopAccessing(const QUrl &url) override
    {
        std::lock_guard guard(m_lock);
        m_stopped.append(url);
    }

    // Both getters return copies taken under the lock, so the caller can read them while other
    // threads keep appending.
    QList<QUrl> started() const
    {
        std::lock_guard guard(m_lock);
        return m_started;
    }
    QList<QUrl> stopped() const
    {
        std::lock_guard guard(m_lock);
        return m_stopped;
    }

private:
    TaviFileBookmarkPlatform m_real;
    // mutable so the const getters can lock it.
    mutable std::mutex m_lock;
    QList<QUrl> m_started;
    QList<QUrl> m_stopped;
};

// A temporary home with a folder tree, the shared defaults file, and a store over them.
struct Fixture {
    QuillonTestEnvironment env;
    // Shared with the store so the recorded grants can still be read after the store has been
    // destroyed.
    std::shared_ptr<RecordingPlatform> platform = std::make_shared<RecordingPlatform>();
    // Held by pointer so a case can destroy the store early; members are destroyed in reverse
    // order, so the store goes before the platform and the environment.
    std::unique_ptr<TaviSecurityBookmarkStore> store =
        std::make_unique<TaviSecurityBookmarkStore>(kKey, TaviUserDefaultsStore(), platform);

    QString path(const QString &relative) const { return env.home() + QLatin1Char('/') + relative; }
    QString folder(const QString &relative) const
    {
        // Makes the folder and every parent it lacks, then returns its full path.
        QDir().mkpath(path(relative));
        return path(relative);
    }
    QString file(const QString &relative) const
    {
        // Makes the parent folders and writes a one-byte file; the path is returned even if
        // opening failed.
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile f(path(relative));
        if (f.open(QIODevice::WriteOnly))
            f.write("x");
        return path(relative);
    }
    // Reads the raw map straight from the shared defaults, bypassing the store.
    QVariantMap stored() const { return TaviUserDefaultsStore().value(kKey).toMap(); }
};

QUrl url(const QString &path)
{
    return QUrl::fromLocalFile(path);
}

} // namespace

class TestTaviSecurityBookmarkStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // MARK: - Stored bookmarks

    void newStoreHoldsNothing()
    {
        Fixture f;
        // A new store has no entries, and stopping access that was never started calls nothing on
        // the platform.
        QVERIFY(f.store->savedPaths().isEmpty());
        QVERIFY(!f.store->hasBookmark(f.path("Documents")));
        QVERIFY(f.store->resolveAllBookmarks().isEmpty());
        QVERIFY(f.store->startAccessingAllSavedBookmarks().isEmpty());
        QCOMPARE(f.store->resolveBookmark(f.path("Documents")), std::nullopt);
        f.store->stopAccessing(f.path("Documents"));
        f.store->stopAccessingAll();
        QVERIFY(f.platform->stopped().isEmpty());
    }

    void pathsShareTheirKey()
    {
        Fixture f;
        f.folder("Documents");
        // Saved with a trailing slash; the tilde and dot forms below must find the same normalised
        // key.
        f.store->saveBookmark(url(f.path("Documents") + "/"));
        QVERIFY(f.store->hasBookmark("~/Documents"));
        QVERIFY(f.store->hasBookmark(f.path("./Documents")));
        QCOMPARE(f.store->savedPaths(), QStringList{f.path("Documents")});
        // A new store over the same key sees it.
        QVERIFY(TaviSecurityBookmarkStore(kKey).hasBookmark("~/Documents"));
    }

    void savedPathsAreSorted()
    {
        Fixture f;
        for (const char *name : {"b", "a", "C"})
            f.store->saveBookmark(url(f.folder(QString::fromLatin1(name))));
        // Plain string order puts the upper-case C before the lower-case names.
        QCOMPARE(f.store->savedPaths(), (QStringList{f.path("C"), f.path("a"), f.path("b")}));
    }

    void aStoredValueOfAnotherShapeReadsAsEmpty()
    {
        Fixture f;
        // Neither entry is a usable record: one is bytes that are not a record, the other is text,
        // so both read as nothing.
        TaviUserDefaultsStore().setValue(kKey, QVariantMap{{f.path("a"), QByteArray("{}")}, {f.path("b"), QStringLiteral("text")}});
        QVERIFY(f.store->savedPaths().isEmpty());
        QVERIFY(!f.store->hasBookmark(f.path("a")));
        f.store->saveBookmark(url(f.folder("c")));
        const QVariantMap stored = f.stored();
        // Saving rewrites the whole map, so the unusable entries are dropped and only the new
        // record remains, stored as bytes.
        QCOMPARE(stored.keys(), QStringList{f.path("c")});
        QCOMPARE(stored.value(f.path("c")).typeId(), QMetaType::QByteArray);
    }

    void aBookmarkWithoutScopeIsKeptAndResolves()
    {
        Fixture f;
        // The scoped creation fails, so the store falls back to a plain bookmark instead of giving
        // up.
        f.platform->failScopedCreate = true;
        f.store->saveBookmark(url(f.file("notes.txt")));
        const QJsonObject record = QJsonDocument::fromJson(f.stored().value(f.path("notes.txt")).toByteArray()).object();
        // The default of true makes a missing scoped field fail the check as well as a true one.
        QCOMPARE(record.value("scoped").toBool(true), false);
        // The scoped resolution refuses it; the plain one resolves it.
        QCOMPARE(f.store->resolveBookmark(f.path("notes.txt")), url(f.path("notes.txt")));
    }

    void aFailedSaveStoresNothing()
    {
        Fixture f;
        f.store->saveBookmark(url(f.folder("kept")));
        f.platform->failEveryCreate = true;
        try {
            // The scoped attempt fails first and the plain one second; code 2 shows that the plain
            // attempt's error is the one thrown.
            f.store->saveBookmark(url(f.folder("new")));
            QFAIL("saved");
        } catch (const TaviPlatformError &error) {
            QCOMPARE(error.code(), 2); // the second attempt's error
        }
        // The earlier bookmark survives a failed save untouched.
        QCOMPARE(f.store->savedPaths(), QStringList{f.path("kept")});

        // A location that does not exist cannot be bookmarked.
        f.platform->failEveryCreate = false;
        // With failures switched off, the real platform itself refuses a path that does not exist.
        QVERIFY_THROWS_EXCEPTION(TaviPlatformError, f.store->saveBookmark(url(f.path("missing"))));
        QCOMPARE(f.store->savedPaths(), QStringList{f.path("kept")});
    }

    void onlyLocalFilesAreBookmarked_data()
    {
        QTest::addColumn<QUrl>("location");
        QTest::newRow("web address") << QUrl(QStringLiteral("https://example.invalid/report.txt"));
        QTest::newRow("empty") << QUrl();
        // A file URL without a path would become an empty local path, which the current folder
        // could otherwise resolve.
        QTest::newRow("file without a path") << QUrl(QStringLiteral("file:"));
    }
    void onlyLocalFilesAreBookmarked()
    {
        QFETCH(QUrl, location);
        Fixture f;
        // The process's current folder is a real folder here: it must not stand in for the URL.
        const QString saved = QDir::currentPath();
        // The current folder is set to a real folder so that an empty path resolved against it
        // would succeed and the case would catch it.
        QVERIFY(QDir::setCurrent(f.folder("current")));
        try {
            f.store->saveBookmark(location);
            // The current folder is put back first on both branches, because QFAIL and a failed
            // QCOMPARE return from the function at once.
            QDir::setCurrent(saved);
            QFAIL("bookmarked");
        } catch (const TaviPlatformError &error) {
            QDir::setCurrent(saved);
            QCOMPARE(error.domain(), TaviPlatformError::posixDomain);
            // Every kind of non-local URL is refused with EINVAL in the POSIX domain.
            QCOMPARE(error.code(), EINVAL);
        }
        QVERIFY(f.store->savedPaths().isEmpty());
    }

    // MARK: - Resolution

    // A deleted file's inode number goes to the next new file: that file is not the bookmark's.
    void aReusedInodeIsAnotherFile()
    {
        Fixture f;
        const auto inode = [](const QString &path) {
            struct stat info;
            // A failed stat gives 0, which never equals a real inode number here.
            return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : ino_t(0);
        };
        // ext4 (and most filesystems) hand the freed number to the next file made in the
        // folder; try a few times in case another file took it first.
        bool reused = false;
        for (int attempt = 0; attempt < 50 && !reused; ++attempt) {
            // Each attempt saves the bookmark again under the same key, replacing the entry for
            // the new file.
            f.store->saveBookmark(url(f.file("d/report.txt")));
            const ino_t old = inode(f.path("d/report.txt"));
            QVERIFY(QFile::remove(f.path("d/report.txt")));
            f.file("d/new.txt");
            // With the same inode number in the same folder, only the extra identity fields in the
            // record can tell the new file from the bookmarked one.
            reused = inode(f.path("d/new.txt")) == old;
            if (!reused)
                QVERIFY(QFile::remove(f.path("d/new.txt")));
        }
        if (!reused)
            QSKIP("this filesystem never gave the freed inode number to the new file");
        const QVariantMap before = f.stored();
        // The bookmark must not resolve to the new file, open a grant for it, or appear among the
        // resolved locations.
        QCOMPARE(f.store->resolveBookmark(f.path("d/report.txt")), std::nullopt);
        QCOMPARE(f.store->startAccessing(f.path("d/report.txt")), std::nullopt);
        QVERIFY(f.store->resolveAllBookmarks().isEmpty());
        QVERIFY(f.platform->started().isEmpty());
        // Nothing was stored for the new file.
        QCOMPARE(f.stored(), before);
    }

    void aRecordOfAnOlderVersionStillResolvesAndIsRefreshed()
    {
        Fixture f;
        f.store->saveBookmark(url(f.file("old.txt")));
        QJsonObject record = QJsonDocument::fromJson(f.stored().value(f.path("old.txt")).toByteArray()).object();
        // This filesystem gives at least one of the two; a record of an older version has neither,
        // and holds the device number as stat gives it.
        QVERIFY(record.contains("birth") || record.contains("handle"));
        record.remove("birth");
        record.remove("handle");
        struct stat info;
        QCOMPARE(::stat(QFile::encodeName(f.path("old.txt")).constData(), &info), 0);
        // The device is stored as the decimal text of st_dev.
        QCOMPARE(record.value("device").toString(), QString::number(quint64(info.st_dev)));
        // The older record is written back alone, as an older version would have left it.
        TaviUserDefaultsStore().setValue(kKey, QVariantMap{{f.path("old.txt"), QJsonDocument(record).toJson(QJsonDocument::Compact)}});
        QVERIFY(QFile::rename(f.path("old.txt"), f.path("new.txt")));
        // The older record still finds the file after the rename, and resolving it stores a new
        // record under the new path.
        QCOMPARE(f.store->resolveBookmark(f.path("old.txt")), url(f.path("new.txt")));
        const QJsonObject refreshed = QJsonDocument::fromJson(f.stored().value(f.path("new.txt")).toByteArray()).object();
        QVERIFY(refreshed.contains("birth") || refreshed.contains("handle"));
    }

    void aRenamedItemResolvesAndGetsASecondKey()
    {
        Fixture f;
        f.store->saveBookmark(url(f.file("old.txt")));
        QVERIFY(QFile::rename(f.path("old.txt"), f.path("new.txt")));
        QCOMPARE(f.store->resolveBookmark("~/old.txt"), url(f.path("new.txt")));
        // The rename adds a key for the new path and keeps the old one, so both are listed in
        // sorted order.
        QCOMPARE(f.store->savedPaths(), (QStringList{f.path("new.txt"), f.path("old.txt")}));
        // Both keys resolve to the same renamed file, so its URL appears twice.
        QCOMPARE(f.store->resolveAllBookmarks(), (QList<QUrl>{url(f.path("new.txt")), url(f.path("new.txt"))}));
    }

    void aReplacedItemIsRefreshedInPlace()
    {
        Fixture f;
        f.store->saveBookmark(url(f.file("doc.txt")));
        const QByteArray before = f.stored().value(f.path("doc.txt")).toByteArray();
        // Saved the way editors do: a new file renamed over the old one (a new inode).
        f.file("doc.txt.new");
        // rename puts a new file, with a new inode, in place of the bookmarked one at the same
        // path.
        QVERIFY(::rename(QFile::encodeName(f.path("doc.txt.new")).constData(), QFile::encodeName(f.path("doc.txt")).constData()) == 0);
        QCOMPARE(f.store->resolveBookmark(f.path("doc.txt")), url(f.path("doc.txt")));
        const QByteArray after = f.stored().value(f.path("doc.txt")).toByteArray();
        // The record is rewritten for the new file under the same single key.
        QVERIFY(after != before);
        QCOMPARE(f.store->savedPaths(), QStringList{f.path("doc.txt")});
        // Fresh now: resolving again writes nothing new.
        QCOMPARE(f.store->resolveBookmark(f.path("doc.txt")), url(f.path("doc.txt")));
        // A second resolution of the fresh record leaves the stored bytes as they were.
        QCOMPARE(f.stored().value(f.path("doc.txt")).toByteArray(), after);
    }

    void aStaleBookmarkThatCannotBeRemadeStays()
    {
        Fixture f;
        f.store->saveBookmark(url(f.file("old.txt")));
        const QVariantMap before = f.stored();
        QVERIFY(QFile::rename(f.path("old.txt"), f.path("new.txt")));
        f.platform->failEveryCreate = true;
        // The stale bookmark still resolves to the new location even though it cannot be remade,
        // and nothing is thrown.
        QCOMPARE(f.store->resolveBookmark(f.path("old.txt")), url(f.path("new.txt")));
        // The failed refresh leaves the stored records unchanged.
        QCOMPARE(f.stored(), before);
    }

    void unresolvableBookmarksAreLeftOutButKept_data()
    {
        QTest::addColumn<bool>("deleteItem");
        QTest::newRow("item deleted") << true;
        QTest::newRow("platform refuses") << false;
    }
    void unresolvableBookmarksAreLeftOutButKept()
    {
        QFETCH(bool, deleteItem);
        Fixture f;
        f.store->saveBookmark(url(f.file("gone.txt")));
        f.store->saveBookmark(url(f.folder("here")));
        if (deleteItem)
            QVERIFY(QFile::remove(f.path("gone.txt")));
        else
            f.platform->failResolve = true;
        QCOMPARE(f.store->resolveBookmark(f.path("gone.txt")), std::nullopt);
        QCOMPARE(f.store->startAccessing(f.path("gone.txt")), std::nullopt);
        // A deleted item is simply left out of the list; a platform that refuses every resolution
        // leaves it empty.
        QCOMPARE(f.store->resolveAllBookmarks(), deleteItem ? QList<QUrl>{url(f.path("here"))} : QList<QUrl>{});
        // Either way both entries stay saved.
        QCOMPARE(f.store->savedPaths(), (QStringList{f.path("gone.txt"), f.path("here")}));
    }

    // MARK: - Access

    void accessIsGrantedOncePerLocation()
    {
        Fixture f;
        f.store->saveBookmark(url(f.folder("Documents")));
        QCOMPARE(f.store->startAccessing("~/Documents"), url(f.path("Documents")));
        // The tilde form and the trailing-slash form are the same location, so the second start
        // returns the URL without opening another grant.
        QCOMPARE(f.store->startAccessing(f.path("Documents/")), url(f.path("Documents")));
        QCOMPARE(f.platform->started().size(), 1);
        f.store->stopAccessing("~/Documents");
        QCOMPARE(f.platform->stopped(), QList<QUrl>{url(f.path("Documents"))});
        // A second stop on a closed grant calls nothing.
        f.store->stopAccessing("~/Documents");
        QCOMPARE(f.platform->stopped().size(), 1);
        // After the stop, starting again opens a new grant.
        QCOMPARE(f.store->startAccessing("~/Documents"), url(f.path("Documents")));
        QCOMPARE(f.platform->started().size(), 2);
    }

    void aRefusedGrantIsNotRecorded()
    {
        Fixture f;
        f.store->saveBookmark(url(f.folder("Documents")));
        f.platform->refuseGrant = true;
        // A refused grant still returns the location but is not recorded, so neither stop calls
        // the platform.
        QCOMPARE(f.store->startAccessing(f.path("Documents")), url(f.path("Documents")));
        f.store->stopAccessing(f.path("Documents"));
        f.store->stopAccessingAll();
        QVERIFY(f.platform->stopped().isEmpty());
    }

    void allSavedLocationsOpenOnce()
    {
        Fixture f;
        f.store->saveBookmark(url(f.folder("a")));
        f.store->saveBookmark(url(f.folder("b")));
        QCOMPARE(f.store->startAccessing(f.path("a")), url(f.path("a")));
        const QList<QUrl> all{url(f.path("a")), url(f.path("b"))};
        // The location opened above is not opened again; only b gets a new grant, and repeating
        // the call opens nothing.
        QCOMPARE(f.store->startAccessingAllSavedBookmarks(), all);
        QCOMPARE(f.store->startAccessingAllSavedBookmarks(), all);
        // So the platform saw exactly one start for a, then one for b.
        QCOMPARE(f.platform->started(), all);
        f.store->stopAccessingAll();
        QCOMPARE(f.platform->stopped().size(), 2);
        // The second stopAccessingAll finds nothing open.
        f.store->stopAccessingAll();
        QCOMPARE(f.platform->stopped().size(), 2);
    }

    void removingABookmarkClosesItsGrantAndBothEntries()
    {
        Fixture f;
        f.store->saveBookmark(url(f.folder("Documents")));
        // An entry stored under the unexpanded text, as an older writer might have left it.
        QVariantMap stored = f.stored();
        // The copy keyed by the unexpanded path stands for what an older writer may have stored.
        stored.insert("~/Documents", stored.value(f.path("Documents")));
        TaviUserDefaultsStore().setValue(kKey, stored);
        f.store->saveBookmark(url(f.folder("other")));
        QVERIFY(f.store->startAccessing(f.path("Documents")));

        // Removing by the tilde form closes the open grant and drops both the expanded key and the
        // tilde key.
        f.store->removeBookmark("~/Documents");
        QCOMPARE(f.platform->stopped(), QList<QUrl>{url(f.path("Documents"))});
        QCOMPARE(f.store->savedPaths(), QStringList{f.path("other")});
        // Removing a path that was never saved changes nothing.
        f.store->removeBookmark("~/never-saved");
        QCOMPARE(f.store->savedPaths(), QStringList{f.path("other")});
    }

    void scopedAccessClosesWhatItOpened()
    {
        Fixture f;
        const QUrl folder = url(f.folder("work"));
        // The folder is not a saved bookmark: scoped access works on the URL directly, returns the
        // body's result and closes its grant afterwards.
        QCOMPARE(f.store->withScopedAccess(folder, [] { return 42; }), 42);
        QCOMPARE(f.platform->stopped(), QList<QUrl>{folder});

        // A body that throws still has its grant closed before the error leaves.
        QVERIFY_THROWS_EXCEPTION(TaviPlatformError, f.store->withScopedAccess(folder, []() -> int {
            throw TaviPlatformError(QStringLiteral("body"), 7, QStringLiteral("failed"));
        }));
        QCOMPARE(f.platform->stopped().size(), 2);

        f.platform->refuseGrant = true;
        bool ran = false;
        // With the grant refused the body still runs, nothing is closed, and the refused start is
        // the third recorded attempt.
        f.store->withScopedAccess(folder, [&] { ran = true; });
        QVERIFY(ran);
        QCOMPARE(f.platform->stopped().size(), 2);
        QCOMPARE(f.platform->started().size(), 3);
        f.store->stopAccessingAll(); // nothing was recorded
        QCOMPARE(f.platform->stopped().size(), 2);
    }

    void concurrentFirstStartsRecordOneGrant()
    {
        Fixture f;
        f.store->saveBookmark(url(f.folder("shared")));
        // Both threads reach the grant before either records it.
        std::latch bothGranting(2);
        // Each thread blocks in the platform's start until both have arrived, so both grants open
        // before either is recorded.
        f.platform->beforeGrant = [&] { bothGranting.arrive_and_wait(); };
        std::optional<QUrl> first, second;
        std::unique_ptr<QThread> a(QThread::create([&] { first = f.store->startAccessing(f.path("shared")); }));
        std::unique_ptr<QThread> b(QThread::create([&] { second = f.store->startAccessing("~/shared"); }));
        a->start();
        b->start();
        // Waiting on both threads also makes their writes to first and second visible here.
        QVERIFY(a->wait(60000));
        QVERIFY(b->wait(60000));
        // Cleared after both threads finish so that later starts do not wait on the spent latch.
        f.platform->beforeGrant = {};
        QCOMPARE(first, url(f.path("shared")));
        QCOMPARE(second, url(f.path("shared")));
        // Both threads opened a grant, and both get the location back.
        QCOMPARE(f.platform->started().size(), 2);
        QCOMPARE(f.platform->stopped().size(), 1); // the later grant, closed at once
        f.store->stopAccessingAll();
        // The grant that was kept is closed by stopAccessingAll.
        QCOMPARE(f.platform->stopped().size(), 2);
    }

    void destroyingTheStoreClosesItsGrants()
    {
        Fixture f;
        f.store->saveBookmark(url(f.folder("a")));
        f.store->saveBookmark(url(f.folder("b")));
        f.store->startAccessingAllSavedBookmarks();
        // Destroying the store closes both grants it held; the shared platform outlives it, so the
        // records can still be read.
        f.store.reset();
        QCOMPARE(f.platform->stopped().size(), 2);
    }

    void theDesktopPlatformWorksUnaided()
    {
        QuillonTestEnvironment env;
        QDir().mkpath(env.home() + "/Pictures");
        // No platform is passed, so the store uses the real one throughout.
        TaviSecurityBookmarkStore store(kKey);
        store.saveBookmark(QUrl::fromLocalFile(env.home() + "/Pictures"));
        QCOMPARE(store.startAccessing("~/Pictures"), QUrl::fromLocalFile(env.home() + "/Pictures"));
        QCOMPARE(store.resolveAllBookmarks(), QList<QUrl>{QUrl::fromLocalFile(env.home() + "/Pictures")});
        // Bytes that are no bookmark do not resolve.
        TaviFileBookmarkPlatform platform;
        // The real platform rejects bytes that are not a bookmark by throwing.
        QVERIFY_THROWS_EXCEPTION(TaviPlatformError, platform.resolveBookmark("not a bookmark", false));
    }
};

QTEST_GUILESS_MAIN(TestTaviSecurityBookmarkStore)
#include "tst_TaviSecurityBookmarkStore.moc"
