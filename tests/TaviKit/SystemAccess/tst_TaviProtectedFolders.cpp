/*
 * Checks how TaviPermissionCenter sorts paths into protected folder categories, which subfolders a
 * walk should skip, and how it normalises paths, then checks that TaviPermissionPromptLedger
 * grants each one-time prompt once. initTestCase points HOME at /Users/ada and clears both XDG
 * variables, so the fixed-path rows see the usual folder names, and cleanupTestCase puts the saved
 * values back. Data rows go through addHomeForms, which repeats every row with the home given
 * three ways, so each rule must hold for each form. Cases that write a user-dirs.dirs file or
 * store ledger entries make their own QuillonTestEnvironment and read its home and config folder
 * rather than /Users/ada.
 */
#include "QuillonTestEnvironment.h"
#include "TaviKit/Platform/TaviUserDefaultsStore.h"
#include "TaviKit/SystemAccess/TaviPermissionCenter.h"
#include "TaviKit/SystemAccess/TaviPermissionPromptLedger.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QThread>

#include <atomic>
#include <latch>
#include <memory>
#include <vector>

using Category = std::optional<TaviProtectedFolderCategory>;

// The rules' cases run for the user ada: the process's home is /Users/ada, so "~" names it.
class TestTaviProtectedFolders : public QObject
{
    Q_OBJECT
    QByteArray m_savedHome;
    QByteArray m_savedConfig;
    QByteArray m_savedData;

    // Runs each case with the home folder given three ways.
    static void addHomeForms(const char *name, const std::function<void(QTestData &)> &row)
    {
        // The absolute home, the bare tilde and the home with a trailing slash must all give the
        // same answer, so a row named "desktop" becomes "desktop, home /Users/ada", "desktop, home
        // ~" and "desktop, home /Users/ada/".
        for (const char *home : {"/Users/ada", "~", "/Users/ada/"}) {
            // The home is pushed first because it is the first column in every table that uses
            // this helper; the callback then appends that table's remaining columns in order.
            QTestData &data = QTest::addRow("%s, home %s", name, home) << QString::fromLatin1(home);
            // The callback runs before this call returns, so lambdas that capture the caller's
            // arguments by reference still see live values.
            row(data);
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The three values are saved before being overwritten so that cleanupTestCase can put them
        // back for the rest of the process.
        m_savedHome = qgetenv("HOME");
        m_savedConfig = qgetenv("XDG_CONFIG_HOME");
        m_savedData = qgetenv("XDG_DATA_HOME");
        qputenv("HOME", "/Users/ada");
        // No user-dirs.dirs (/Users/ada/.config does not exist): the folders' usual names.
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_DATA_HOME");
    }
    void cleanupTestCase()
    {
        qputenv("HOME", m_savedHome);
        qputenv("XDG_CONFIG_HOME", m_savedConfig);
        qputenv("XDG_DATA_HOME", m_savedData);
    }

    // MARK: - Classification

    void classifiesGuardedFolders_data()
    {
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("path");
        QTest::addColumn<Category>("expected");
        // Each call adds three rows, one per home form, with the path and expected category
        // appended after the home column.
        const auto row = [](const char *name, const char *path, Category expected) {
            addHomeForms(name, [&](QTestData &data) { data << QString::fromUtf8(path) << expected; });
        };
        row("desktop", "/Users/ada/Desktop", TaviProtectedFolderCategory::desktop);
        row("below desktop", "/Users/ada/Desktop/a/b", TaviProtectedFolderCategory::desktop);
        row("desktop by tilde, trailing slash", "~/Desktop/", TaviProtectedFolderCategory::desktop);
        // The match stops at a path component: a sibling whose name only starts with Desktop is
        // not the desktop.
        row("prefix only", "/Users/ada/DesktopArchive", std::nullopt);
        // The folder names are matched with their case as given, unlike the library extensions
        // below.
        row("other case", "/Users/ada/desktop", std::nullopt);
        row("documents", "/Users/ada/Documents/x.txt", TaviProtectedFolderCategory::documents);
        row("downloads", "/Users/ada/Downloads", TaviProtectedFolderCategory::downloads);
        row("photos", "/Users/ada/Pictures/Photos Library.photoslibrary", TaviProtectedFolderCategory::photosLibrary);
        row("inside photos", "/Users/ada/Pictures/Photos Library.photoslibrary/database",
            TaviProtectedFolderCategory::photosLibrary);
        // The photos library extension matches in any case, so upper-case .PHOTOSLIBRARY still
        // counts.
        row("photos in capitals", "/Users/ada/Pictures/P.PHOTOSLIBRARY", TaviProtectedFolderCategory::photosLibrary);
        // A photos library inside the desktop is reported as photosLibrary, so the library rule
        // wins over the desktop it sits in.
        row("photos on the desktop", "/Users/ada/Desktop/P.photoslibrary", TaviProtectedFolderCategory::photosLibrary);
        row("music", "/Users/ada/Music/Music/Music Library.musiclibrary", TaviProtectedFolderCategory::mediaLibrary);
        // Media libraries are matched by extension anywhere, even on a mounted volume outside the
        // home.
        row("tv", "/Volumes/Media/TV.tvlibrary/x", TaviProtectedFolderCategory::mediaLibrary);
        row("mail", "/Users/ada/Library/Mail/V10", TaviProtectedFolderCategory::libraryAppData);
        row("address book", "/Users/ada/Library/Application Support/AddressBook",
            TaviProtectedFolderCategory::libraryAppData);
        // Library and its other subfolders are not guarded as a whole; only the listed app-data
        // subpaths are, as the mail and address book rows show.
        row("library", "/Users/ada/Library", std::nullopt);
        row("caches", "/Users/ada/Library/Caches", std::nullopt);
        row("other support", "/Users/ada/Library/Application Support/Other", std::nullopt);
        // A Desktop outside the home folder is not the user's desktop.
        row("mounted volume", "/Volumes/Backup/Desktop", std::nullopt);
    }
    void classifiesGuardedFolders()
    {
        QFETCH(QString, home);
        QFETCH(QString, path);
        QFETCH(Category, expected);
        QCOMPARE(TaviPermissionCenter::classifyProtectedFolder(path, home), expected);
    }

    void categoriesRoundTrip()
    {
        const QList<TaviProtectedFolderCategory> all = TaviProtectedFolderCategories::allCases();
        // The count and the trap list size are fixed here, so adding a category or a trap subpath
        // makes this case fail until it is updated.
        QCOMPARE(all.size(), 8);
        for (TaviProtectedFolderCategory category : all)
            QCOMPARE(TaviProtectedFolderCategories::fromRaw(TaviProtectedFolderCategories::toRaw(category)), category);
        QCOMPARE(TaviProtectedFolderCategories::toRaw(TaviProtectedFolderCategory::libraryAppData),
                 QStringLiteral("libraryAppData"));
        // The spelling with a capital letter is rejected; only the exact raw names read back.
        QCOMPARE(TaviProtectedFolderCategories::fromRaw("Desktop"), std::nullopt);
        QCOMPARE(TaviPermissionCenter::tccTrapLibrarySubpaths().size(), 20);
    }

    // MARK: - Walks

    void skipsGuardedSubfolders_data()
    {
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("fullDiskAccess");
        QTest::addColumn<bool>("expected");
        // Note the argument order: skip comes before fullDiskAccess, but the columns are pushed as
        // fullDiskAccess then expected; fullDiskAccess defaults to false.
        const auto row = [](const char *name, const char *root, const char *path, bool skip, bool fullDiskAccess = false) {
            addHomeForms(name, [&](QTestData &data) {
                data << QString::fromUtf8(root) << QString::fromUtf8(path) << fullDiskAccess << skip;
            });
        };
        // Each of the five folders is tried from three roots, both without and with full disk
        // access, which makes thirty rows before the home forms triple them.
        for (const char *folder : {"Desktop", "Documents", "Downloads", ".Trash", "Library"}) {
            const QByteArray path = QByteArray("/Users/ada/") + folder;
            for (const char *root : {"/Users/ada", "/Users", "/"}) {
                // Names such as "Desktop from /Users" come from a temporary that lives until the
                // end of the full expression, which covers the whole call.
                row(QByteArray(folder + QByteArray(" from ") + root).constData(), root, path.constData(), true);
                row(QByteArray(folder + QByteArray(" from ") + root + " with access").constData(), root,
                    path.constData(), false, true);
            }
        }
        row("projects", "/Users/ada", "/Users/ada/Projects", false);
        // Folders that lie on the path down to the root are never skipped, even guarded ones, or
        // the walk could not reach its root.
        row("home on the way to the root", "/Users/ada/Documents/Work", "/Users/ada", false);
        row("documents on the way to the root", "/Users/ada/Documents/Work", "/Users/ada/Documents", false);
        // The root itself, given with a trailing slash, is still the root and is walked.
        row("the root itself", "/Users/ada/Documents/Work", "/Users/ada/Documents/Work/", false);
        // Walking down from Library skips its guarded app-data subfolders but not ordinary ones
        // such as Caches.
        row("mail from the library", "/Users/ada/Library", "/Users/ada/Library/Mail", true);
        row("safari from the library", "/Users/ada/Library", "/Users/ada/Library/Safari", true);
        row("caches from the library", "/Users/ada/Library", "/Users/ada/Library/Caches", false);
        // A guarded folder chosen as the root is walked, along with what lies inside it.
        row("mail as the root", "/Users/ada/Library/Mail", "/Users/ada/Library/Mail", false);
        row("inside mail as the root", "/Users/ada/Library/Mail", "/Users/ada/Library/Mail/V10", false);
        row("photos from home", "/Users/ada", "/Users/ada/Pictures/P.photoslibrary", true);
        // Libraries are skipped wherever they are found and whatever the case of their extension.
        row("photos from elsewhere", "/Volumes/Media", "/Volumes/Media/Old.PhotosLibrary", true);
        row("tv from elsewhere", "/Volumes/Media", "/Volumes/Media/TV.tvlibrary", true);
        row("photos leading to the root", "/Users/ada/Pictures/P.photoslibrary/originals",
            "/Users/ada/Pictures/P.photoslibrary", false);
        // Only the real home's Desktop is guarded; the same names under a backup volume are plain
        // folders.
        row("desktop below a root elsewhere", "/Volumes/Backup", "/Volumes/Backup/Users/ada/Desktop", false);
        // Only the guarded folder itself is skipped; a path below it is reached only if the walk
        // already went in.
        row("desktop deeper than the guard", "/Users/ada", "/Users/ada/Desktop/inner", false);
    }
    void skipsGuardedSubfolders()
    {
        QFETCH(QString, home);
        QFETCH(QString, root);
        QFETCH(QString, path);
        QFETCH(bool, fullDiskAccess);
        QFETCH(bool, expected);
        // The arguments are the path to test, the walk's root, whether full disk access is held,
        // and the home form.
        QCOMPARE(TaviPermissionCenter::shouldSkipSubdirectoryToAvoidTCCPrompts(path, root, fullDiskAccess, home), expected);
    }

    // The user's folders as the desktop names them: user-dirs.dirs of a Turkish session.
    void followsTheNamesTheDesktopGivesTheUsersFolders_data()
    {
        QTest::addColumn<QString>("userDirs");
        QTest::addColumn<QString>("path"); // below the home folder
        QTest::addColumn<Category>("category");
        QTest::addColumn<bool>("skippedFromHome");
        // Localised, non-ASCII names replace the usual English ones; the music entry is there to
        // show that a renamed folder of an unguarded kind stays unguarded.
        const QString turkish = QStringLiteral("# written by xdg-user-dirs-update\n"
                                               "XDG_DESKTOP_DIR=\"$HOME/Masaüstü\"\n"
                                               "XDG_DOCUMENTS_DIR=\"$HOME/Belgeler\"\n"
                                               "XDG_DOWNLOAD_DIR=\"$HOME/İndirilenler\"\n"
                                               "XDG_MUSIC_DIR=\"$HOME/Müzik\"\n");
        QTest::newRow("desktop") << turkish << "Masaüstü" << Category(TaviProtectedFolderCategory::desktop) << true;
        // A path inside a guarded folder is classified but not skipped, since only the folder
        // itself is skipped.
        QTest::newRow("inside the desktop") << turkish << "Masaüstü/a" << Category(TaviProtectedFolderCategory::desktop) << false;
        QTest::newRow("documents") << turkish << "Belgeler" << Category(TaviProtectedFolderCategory::documents) << true;
        QTest::newRow("downloads") << turkish << "İndirilenler" << Category(TaviProtectedFolderCategory::downloads) << true;
        // Once the file gives the desktop another name, the English name is an ordinary folder.
        QTest::newRow("the English name is no guarded folder") << turkish << "Desktop" << Category() << false;
        QTest::newRow("music is not guarded") << turkish << "Müzik" << Category() << false;
        // The trash under the data folder is skipped from the home but has no category, while the
        // folders leading to it are walked.
        QTest::newRow("the trash") << turkish << ".local/share/Trash" << Category() << true;
        QTest::newRow("on the way to the trash") << turkish << ".local/share" << Category() << false;
        // The escaped quotes in the file's value are undone when it is read; with documents moved
        // outside the home, Documents under the home is plain.
        QTest::newRow("a folder outside the home")
            << QStringLiteral("XDG_DOCUMENTS_DIR=\"/srv/ada's \\\"docs\\\"\"\n") << "Documents" << Category() << false;
        // A value of just the home folder switches that folder off, so Desktop is then unguarded
        // too.
        QTest::newRow("a folder switched off") << QStringLiteral("XDG_DESKTOP_DIR=\"$HOME/\"\n") << "Desktop" << Category() << false;
        // A null string means no file is written at all, unlike an empty one, so the usual names
        // must apply.
        QTest::newRow("no file: the usual names") << QString() << "Desktop" << Category(TaviProtectedFolderCategory::desktop) << true;
    }
    void followsTheNamesTheDesktopGivesTheUsersFolders()
    {
        QFETCH(QString, userDirs);
        QFETCH(QString, path);
        QFETCH(Category, category);
        QFETCH(bool, skippedFromHome);
        QuillonTestEnvironment env;
        // isNull rather than isEmpty is what tells the no-file row apart.
        if (!userDirs.isNull()) {
            QFile file(env.configHome() + "/user-dirs.dirs");
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The file is closed when it leaves this block, which flushes it before the rules read
            // it.
            file.write(userDirs.toUtf8());
        }
        const QString full = env.home() + '/' + path;
        QCOMPARE(TaviPermissionCenter::classifyProtectedFolder(full, env.home()), category);
        // The tilde form of the home must pick up the same user-dirs.dirs as the expanded path.
        QCOMPARE(TaviPermissionCenter::classifyProtectedFolder(full, "~"), category);
        QCOMPARE(TaviPermissionCenter::shouldSkipSubdirectoryToAvoidTCCPrompts(full, env.home(), false, env.home()),
                 skippedFromHome);
        // A walk from the filesystem root with the home as a tilde must skip exactly the same
        // folders as a walk from the home.
        QCOMPARE(TaviPermissionCenter::shouldSkipSubdirectoryToAvoidTCCPrompts(full, "/", false, "~"), skippedFromHome);
        // With full disk access nothing is skipped.
        QVERIFY(!TaviPermissionCenter::shouldSkipSubdirectoryToAvoidTCCPrompts(full, env.home(), true, env.home()));
        // The home folder itself is never one of them.
        QCOMPARE(TaviPermissionCenter::classifyProtectedFolder(env.home(), env.home()), Category());
    }

    void aFolderOutsideTheHomeIsGuardedWhereItIs()
    {
        QuillonTestEnvironment env;
        QFile file(env.configHome() + "/user-dirs.dirs");
        QVERIFY(file.open(QIODevice::WriteOnly));
        // In the file the value is written with backslash-escaped quotes; the reading side must
        // undo them to get the path used below.
        file.write("XDG_DOCUMENTS_DIR=\"/srv/ada's \\\"docs\\\"\"\n");
        // Closing flushes the line to disk before the classification reads it.
        file.close();
        QCOMPARE(TaviPermissionCenter::classifyProtectedFolder("/srv/ada's \"docs\"/x", env.home()),
                 Category(TaviProtectedFolderCategory::documents));
        // Walking from /srv, the moved documents folder is skipped where it actually is.
        QVERIFY(TaviPermissionCenter::shouldSkipSubdirectoryToAvoidTCCPrompts("/srv/ada's \"docs\"", "/srv", false, env.home()));
        // Chosen as the root, the same folder is walked.
        QVERIFY(!TaviPermissionCenter::shouldSkipSubdirectoryToAvoidTCCPrompts("/srv/ada's \"docs\"", "/srv/ada's \"docs\"",
                                                                               false, env.home()));
    }

    void normalisesPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("root") << "/" << "/";
        // A bare tilde or a tilde with a slash expands to the home set in initTestCase, without
        // the trailing slash.
        QTest::newRow("tilde") << "~" << "/Users/ada";
        QTest::newRow("tilde slash") << "~/" << "/Users/ada";
        QTest::newRow("dots") << "/Users/ada/./x/../Documents/" << "/Users/ada/Documents";
        // Going above the root stays at the root.
        QTest::newRow("above the root") << "/../etc" << "/etc";
        // A tilde followed by a user name expands to that user's home; this row expects root's
        // home to be /root.
        QTest::newRow("other user") << "~root/x" << "/root/x";
        // A tilde with an unknown user is kept as a literal name and resolved like any relative
        // path.
        QTest::newRow("unknown user") << "~nosuchuser4711/x" << QDir::currentPath() + "/~nosuchuser4711/x";
        QTest::newRow("relative") << "a/b" << QDir::currentPath() + "/a/b";
    }
    void normalisesPaths()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(TaviPermissionCenter::normalizedPath(path), expected);
    }

    // MARK: - Prompt ledger

    void ledgerClaimsOnceUntilReset()
    {
        QuillonTestEnvironment env;
        TaviPermissionPromptLedger ledger(QStringLiteral("com.brimstead.test.prompts"));
        QVERIFY(!ledger.hasPrompted("screen"));
        // The first claim succeeds and marks the key, so a second claim on it is refused.
        QVERIFY(ledger.claimOneTimePrompt("screen"));
        QVERIFY(!ledger.claimOneTimePrompt("screen"));
        QVERIFY(ledger.hasPrompted("screen"));
        QVERIFY(!ledger.hasPrompted("camera"));
        // reset clears one key only; claiming works again afterwards, and resetting a key never
        // set is harmless.
        ledger.reset("screen");
        QVERIFY(!ledger.hasPrompted("screen"));
        QVERIFY(ledger.claimOneTimePrompt("screen"));
        ledger.reset("never-there");
        // A new ledger over the same key sees the same entries.
        QVERIFY(TaviPermissionPromptLedger(QStringLiteral("com.brimstead.test.prompts")).hasPrompted("screen"));
    }

    void ledgerKeepsTheLaterMoment()
    {
        QuillonTestEnvironment env;
        // This ledger writes to its own defaults file rather than the shared one.
        const TaviUserDefaultsStore defaults(env.root() + "/defaults.conf");
        TaviPermissionPromptLedger ledger(QStringLiteral("prompts"), defaults);
        ledger.markPrompted("disk", QDateTime::fromMSecsSinceEpoch(1000500, Qt::UTC));
        // The stored entry is a double in seconds: the second mark of 2000250 ms becomes 2000.25.
        ledger.markPrompted("disk", QDateTime::fromMSecsSinceEpoch(2000250, Qt::UTC));
        // A marked key counts as prompted, so claiming it fails.
        QVERIFY(!ledger.claimOneTimePrompt("disk"));
        const QVariantMap stored = defaults.value("prompts").toMap();
        QCOMPARE(stored.value("disk").typeId(), QMetaType::Double);
        QCOMPARE(stored.value("disk").toDouble(), 2000.25);
        // The ledger's file only: the shared defaults file was not touched.
        QVERIFY(!TaviPermissionPromptLedger(QStringLiteral("prompts")).hasPrompted("disk"));
    }

    void ledgerForgetsEverythingAtResetAll()
    {
        QuillonTestEnvironment env;
        TaviPermissionPromptLedger ledger(QStringLiteral("prompts"));
        ledger.markPrompted("a");
        ledger.markPrompted("b");
        ledger.resetAll();
        QVERIFY(!ledger.hasPrompted("a"));
        QVERIFY(!ledger.hasPrompted("b"));
        // resetAll removes the whole entry from the shared defaults, not just its keys.
        QVERIFY(!TaviUserDefaultsStore().contains("prompts"));
    }

    void ledgerReplacesAStoredValueOfAnotherShape_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("text") << QVariant(QStringLiteral("not a dictionary"));
        // Either a stored value that is not a map, or a map holding any entry that is not a
        // number, reads as no entries at all.
        QTest::newRow("an entry of another type") << QVariant(QVariantMap{{"a", 1.5}, {"b", QStringLiteral("x")}});
    }
    void ledgerReplacesAStoredValueOfAnotherShape()
    {
        QFETCH(QVariant, stored);
        QuillonTestEnvironment env;
        // The odd value is written to the shared defaults before the ledger is made.
        TaviUserDefaultsStore().setValue("prompts", stored);
        TaviPermissionPromptLedger ledger(QStringLiteral("prompts"));
        QVERIFY(!ledger.hasPrompted("a"));
        ledger.markPrompted("c");
        const QVariant now = TaviUserDefaultsStore().value("prompts");
        QCOMPARE(now.typeId(), QMetaType::QVariantMap);
        // The first mark replaces the whole value, so even the numeric entry "a" is gone and only
        // "c" remains.
        QCOMPARE(now.toMap().keys(), QStringList{"c"});
    }

    void eightThreadsOverTwoLedgersClaimOnce()
    {
        QuillonTestEnvironment env;
        TaviPermissionPromptLedger first(QStringLiteral("prompts"));
        // Two ledger objects on one key: the claim must be exclusive across objects, not just
        // within one.
        TaviPermissionPromptLedger second(QStringLiteral("prompts"));
        for (int round = 0; round < 5; ++round) {
            const QString key = QStringLiteral("prompt-%1").arg(round);
            // A fresh latch and counter per round, with a new key each round, so every round
            // starts unclaimed.
            std::latch start(8);
            std::atomic<int> claimed = 0;
            std::vector<std::unique_ptr<QThread>> threads;
            for (int i = 0; i < 8; ++i) {
                // The threads alternate between the two ledgers, four on each.
                TaviPermissionPromptLedger &ledger = i % 2 ? first : second;
                // The key is captured by value; the references stay valid because every thread is
                // waited for before the round ends.
                threads.emplace_back(QThread::create([&ledger, &start, &claimed, key] {
                    start.arrive_and_wait(); // all eight claim together
                    if (ledger.claimOneTimePrompt(key))
                        ++claimed;
                }));
                threads.back()->start();
            }
            for (auto &thread : threads)
                QVERIFY(thread->wait(60000));
            // Exactly one of the eight claims may succeed.
            QCOMPARE(claimed.load(), 1);
        }
    }
};

QTEST_GUILESS_MAIN(TestTaviProtectedFolders)
#include "tst_TaviProtectedFolders.moc"
