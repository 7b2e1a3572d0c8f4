/*
 * Tests the TaviSuiteApp registry and how it finds, detects and starts suite programs. allCases
 * holds 50 rows in fixed order, a dozen of which are checked by position against their raw value
 * and symbol. fromRaw maps a raw value back only on an exact, case-sensitive match. installedURL
 * looks for desktop entries named after the bundle identifier and for an .app folder under the
 * home's Applications directory. isRunning means the bundle identifier is owned on the session
 * bus, and launch either activates a running instance or starts the installed program.
 */
#include "QuillonTestEnvironment.h"
#include "TaviSuiteTestFiles.h"
#include "TaviKit/Suite/TaviSuiteApp.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTest>

using namespace TaviSuiteTestFiles;

class TestTaviSuiteApp : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void namedRowsKeepTheirPlaces_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("straken") << 0 << "Straken" << "xmark.octagon.fill";
        QTest::newRow("pellucid") << 1 << "Pellucid" << "memorychip.fill";
        QTest::newRow("verrine") << 2 << "Verrine" << "waveform.path.ecg";
        QTest::newRow("harrowin") << 6 << "Harrowin" << "timer";
        QTest::newRow("gallivor") << 7 << "Gallivor" << "checklist.checked";
        QTest::newRow("felspar") << 8 << "Felspar" << "paperplane.fill";
        QTest::newRow("brannock") << 10 << "Brannock" << "arrow.down.circle.fill";
        QTest::newRow("quillon") << 20 << "Quillon" << "shield.lefthalf.filled";
        QTest::newRow("ondrel") << 28 << "Ondrel" << "music.note.list";
        QTest::newRow("cassivel") << 30 << "Cassivel" << "slider.horizontal.3";
        QTest::newRow("carrowen") << 31 << "Carrowen" << "brain.head.profile";
        QTest::newRow("sorrelin") << 49 << "Sorrelin" << "bubble.left.and.bubble.right.fill";
    }
    void namedRowsKeepTheirPlaces()
    {
        QFETCH(int, position);
        QFETCH(QString, raw);
        QFETCH(QString, symbol);
        // Each named row must keep its index, raw value and symbol, and id must equal the raw
        // value.
        const TaviSuiteApp app = TaviSuiteApp::allCases().at(position);
        QCOMPARE(app.rawValue(), raw);
        QCOMPARE(app.id(), raw);
        QCOMPARE(app.symbolName(), symbol);
        QCOMPARE(TaviSuiteApp::fromRaw(raw), std::optional<TaviSuiteApp>(app));
    }

    // Raw values must be 50 distinct, nonempty single words that start with a capital. With 50
    // rows and 12 named positions, 38 rows are left unnamed.
    void registryHasFiftyDistinctRows()
    {
        const QList<TaviSuiteApp> all = TaviSuiteApp::allCases();
        QCOMPARE(all.size(), 50);
        QSet<QString> raws, symbols;
        const QSet<int> named{0, 1, 2, 6, 7, 8, 10, 20, 28, 30, 31, 49};
        int unnamed = 0;
        for (int i = 0; i < all.size(); ++i) {
            const QString raw = all.at(i).rawValue();
            QVERIFY2(!raw.isEmpty() && raw.at(0).isUpper() && !raw.contains(QLatin1Char(' ')), qPrintable(raw));
            QVERIFY(!all.at(i).symbolName().isEmpty());
            raws.insert(raw);
            if (!named.contains(i))
                ++unnamed;
        }
        QCOMPARE(raws.size(), 50);
        QCOMPARE(unnamed, 38);
    }

    void constructionIsCaseSensitive()
    {
        QCOMPARE(TaviSuiteApp::fromRaw("Quillon"), std::optional<TaviSuiteApp>(TaviSuiteApp::quillon));
        QVERIFY(!TaviSuiteApp::fromRaw("quillon"));
        QVERIFY(!TaviSuiteApp::fromRaw("QUILLON"));
        QVERIFY(!TaviSuiteApp::fromRaw(""));
        // The bundle identifier is the name used for the desktop entries and the session-bus
        // service in the tests below.
        QCOMPARE(TaviSuiteApp(TaviSuiteApp::quillon).bundleIdentifier(), QStringLiteral("com.brimstead.quillon"));
    }

    void installedPlacesInOrder()
    {
        QuillonTestEnvironment env;
        // Pointing XDG_DATA_DIRS into the test root keeps the machine's real system-wide entries
        // out of the search.
        qputenv("XDG_DATA_DIRS", (env.root() + "/system-share").toLocal8Bit());
        const TaviSuiteApp app = TaviSuiteApp::retriven;
        // With no entry and no folder, installedURL is empty and isInstalled is false.
        QVERIFY(!app.installedURL());
        QVERIFY(!app.isInstalled());

        // A desktop entry named after the bundle identifier, system-wide.
        const QString systemEntry = env.root() + "/system-share/applications/com.brimstead.retriven.desktop";
        QDir().mkpath(QFileInfo(systemEntry).path());
        // An empty file is enough, because only the entry's existence is checked here.
        QFile(systemEntry).open(QIODevice::WriteOnly);
        QCOMPARE(app.installedURL(), std::optional<QString>(systemEntry));

        // The user's own entry wins over the system's.
        const QString userEntry = env.dataHome() + "/applications/com.brimstead.retriven.desktop";
        QDir().mkpath(QFileInfo(userEntry).path());
        QFile(userEntry).open(QIODevice::WriteOnly);
        QCOMPARE(app.installedURL(), std::optional<QString>(userEntry));

        // A plain file named like the bundle does not count; a folder does.
        const QString bundle = env.home() + "/Applications/Retriven.app";
        QDir().mkpath(env.home() + "/Applications");
        QFile(bundle).open(QIODevice::WriteOnly);
        // The plain file is ignored, so the user's entry still wins.
        QCOMPARE(app.installedURL(), std::optional<QString>(userEntry));
        QFile::remove(bundle);
        QDir().mkpath(bundle);
        // Once it is a folder, the Applications bundle takes precedence over both desktop entries.
        QCOMPARE(app.installedURL(), std::optional<QString>(bundle));
        // Unsetting the variable keeps later tests from searching this test's root.
        qunsetenv("XDG_DATA_DIRS");
    }

    void runningMeansOwningTheBundleName()
    {
        const TaviSuiteApp app = TaviSuiteApp::handrel;
        // A separate connection named handrel-owner acts as the running instance, so it can
        // release the name and disconnect independently of the default connection.
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "handrel-owner");
        QVERIFY(bus.isConnected());
        QVERIFY(!app.isRunning());
        QVERIFY(bus.registerService(app.bundleIdentifier()));
        QVERIFY(app.isRunning());
        QVERIFY(app.launch()); // activates the running instance, opens nothing
        bus.unregisterService(app.bundleIdentifier());
        QDBusConnection::disconnectFromBus("handrel-owner");
        // The bus reports the released name asynchronously, so the check polls until isRunning
        // turns false.
        QTRY_VERIFY(!app.isRunning());
    }

    void launchStartsTheInstalledProgram()
    {
        QuillonTestEnvironment env;
        // A data directory with no entries means that only the files this test creates can count.
        qputenv("XDG_DATA_DIRS", (env.root() + "/none").toLocal8Bit());
        const TaviSuiteApp app = TaviSuiteApp::pixamber;
        QVERIFY(!app.launch()); // neither running nor installed

        const QString bundle = env.home() + "/Applications/Pixamber.app";
        QDir().mkpath(bundle);
        QVERIFY(!app.launch()); // a folder without its program starts nothing

        const QString marker = env.root() + "/started";
        // The program sits under Contents/MacOS inside the folder, named after the app. The script
        // writes a marker file, and the polling check waits for the started process to create it.
        writeExecutable(bundle + "/Contents/MacOS/Pixamber",
                        "echo started > '" + marker.toUtf8() + "'\n");
        QVERIFY(app.launch());
        QTRY_VERIFY(QFile::exists(marker));
        qunsetenv("XDG_DATA_DIRS");
    }

    void launchThroughDesktopEntry()
    {
        QuillonTestEnvironment env;
        qputenv("XDG_DATA_DIRS", (env.root() + "/none").toLocal8Bit());
        const TaviSuiteApp app = TaviSuiteApp::cellwyn;
        const QString marker = env.root() + "/entry-started";
        const QString script = env.root() + "/cellwyn.sh";
        writeExecutable(script, "echo started > '" + marker.toUtf8() + "'\n");
        const QString entry = env.dataHome() + "/applications/com.brimstead.cellwyn.desktop";
        QDir().mkpath(QFileInfo(entry).path());
        QFile f(entry);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A minimal entry whose Exec line is the script's path, so launching through the entry
        // writes the marker.
        f.write("[Desktop Entry]\nType=Application\nName=Cellwyn\nExec=" + script.toUtf8() + "\n");
        f.close();
        QVERIFY(app.launch());
        QTRY_VERIFY(QFile::exists(marker));

        // An entry whose program is missing is not reported as launched.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[Desktop Entry]\nType=Application\nName=Cellwyn\nExec=" + env.root().toUtf8() + "/missing\n");
        f.close();
        QVERIFY(!app.launch());
        qunsetenv("XDG_DATA_DIRS");
    }

    void commandLineNames()
    {
        // The command-line names keep their listed order, which differs between apps: the -cli
        // name comes first for quillon but second at index 41. Index 11 has three names.
        QCOMPARE(TaviSuiteApp(TaviSuiteApp::quillon).cliBinaryNames(), QStringList({"quillon-cli", "quillon"}));
        QCOMPARE(TaviSuiteApp::allCases().at(41).cliBinaryNames(), QStringList({"virelle", "virelle-cli"}));
        QCOMPARE(TaviSuiteApp::allCases().at(11).cliBinaryNames().size(), 3);
    }
};

QTEST_GUILESS_MAIN(TestTaviSuiteApp)
#include "tst_TaviSuiteApp.moc"

