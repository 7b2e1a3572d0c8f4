/*
 * Tests that TaviPlatformPaths follows the test environment's home, data and config locations, and
 * that TaviUserDefaults writes through to the defaults file so the next read sees each change.
 * Every test builds its own QuillonTestEnvironment first, so no test sees another's files. The
 * permission test checks the file's mode after writes and removals, both for a new file and for
 * one left readable by everyone.
 */
#include "QuillonTestEnvironment.h"
#include "TaviKit/Platform/TaviPlatformPaths.h"
#include "TaviKit/Platform/TaviUserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>

class TestTaviUserDefaults : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void followsXdgVariables()
    {
        QuillonTestEnvironment env;
        QCOMPARE(TaviPlatformPaths::applicationSupportDirectory(), env.dataHome());
        QCOMPARE(TaviPlatformPaths::userDefaultsFile(), env.configHome() + "/Brimstead/defaults.conf");
        // Per the XDG base-directory rules, a relative XDG_DATA_HOME is disregarded, and the path
        // falls back to home plus /.local/share.
        qputenv("XDG_DATA_HOME", "relative/path");
        QCOMPARE(TaviPlatformPaths::applicationSupportDirectory(), env.home() + "/.local/share");
    }

    void writesAreSeenByTheNextRead()
    {
        QuillonTestEnvironment env;
        // The key must start absent, which holds because each test gets a fresh environment.
        QVERIFY(!TaviUserDefaults::contains("com.brimstead.preferredLanguage"));
        TaviUserDefaults::setValue("com.brimstead.preferredLanguage", "de");
        QCOMPARE(TaviUserDefaults::string("com.brimstead.preferredLanguage"), QString("de"));
        QVERIFY(QFile::exists(TaviPlatformPaths::userDefaultsFile()));
        TaviUserDefaults::remove("com.brimstead.preferredLanguage");
        // A removed key reads back as an empty string, not as its old value.
        QCOMPARE(TaviUserDefaults::string("com.brimstead.preferredLanguage"), QString());
    }

    // The file names the user's files (bookmarks, the prompt ledger): this user's alone.
    void theFileIsReadableByThisUserAlone_data()
    {
        QTest::addColumn<bool>("existedOpen"); // a file readable by everyone was there before
        QTest::newRow("new file") << false;
        QTest::newRow("file of an older version") << true;
    }
    void theFileIsReadableByThisUserAlone()
    {
        QFETCH(bool, existedOpen);
        QuillonTestEnvironment env;
        const QString path = TaviPlatformPaths::userDefaultsFile();
        // Leaves a file with mode 0644 and one key, so the test can show that the next write
        // tightens the mode and keeps the old key.
        if (existedOpen) {
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[General]\nold=1\n");
            file.close();
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0644) == 0);
        }
        const auto mode = [&] {
            struct stat info;
            // Keeps only the permission bits. A failed stat gives 07777, which can never equal
            // 0600.
            return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : mode_t(07777);
        };
        TaviUserDefaults::setValue("com.brimstead.bookmarks", QVariantMap{{"/home/ada/report.txt", QByteArray("x")}});
        // The mode is checked after a write and again after a set and a remove, so neither kind of
        // change may loosen it.
        QCOMPARE(mode(), mode_t(0600));
        TaviUserDefaults::setValue("com.brimstead.other", 2);
        TaviUserDefaults::remove("com.brimstead.other");
        QCOMPARE(mode(), mode_t(0600));
        // The old key survives only when the older file existed. Otherwise the value is empty, and
        // toInt gives 0.
        QCOMPARE(TaviUserDefaults::value("old").toInt(), existedOpen ? 1 : 0);
    }
};

QTEST_GUILESS_MAIN(TestTaviUserDefaults)
#include "tst_TaviUserDefaults.moc"
