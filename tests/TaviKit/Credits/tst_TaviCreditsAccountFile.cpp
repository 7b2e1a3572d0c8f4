// The account configuration and the token file the suite's tools share: where it lives, which
// gateway a token belongs to, and how it is written (privately, in one step, keeping what other
// tools keep there).
#include "CreditsTestGateway.h"
#include "PrivateFolderLinks.h"
#include "TaviKit/Credits/TaviCreditsAccountFile.h"
#include "TaviKit/Platform/TaviUserDefaults.h"
#include "TaviKit/Utilities/TaviAppVersion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <sys/stat.h>

namespace {

// A sentinel for "leave unset" in data rows, so that empty and blank strings can still be tested
// as real values.
const QString kUnset = QStringLiteral("<unset>");

// The sentinel removes the variable; any other value, blanks included, is set as UTF-8.
void setOrUnset(const char *name, const QString &value)
{
    if (value == kUnset)
        qunsetenv(name);
    else
        qputenv(name, value.toUtf8());
}

// Keeps only the permission and special bits, so results compare directly with 0600 or 0700; a
// path that cannot be stat'ed reads as 0.
mode_t modeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// The inode tells whether a file was rewritten through a replacement or left in place; it is 0
// when stat fails.
ino_t inodeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// Parent folders are created first, and chmod runs after the write so the mode is exact. A failed
// QVERIFY returns from this helper only and marks the test failed.
void writeFile(const QString &path, const QByteArray &bytes, mode_t mode = 0644)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    ::chmod(QFile::encodeName(path).constData(), mode);
}

// A missing or unreadable file reads as empty bytes.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Temporary files a write left behind in `folder`.
QStringList leftovers(const QString &folder)
{
    // QDir::Hidden is needed because the temporary names start with a dot.
    return QDir(folder).entryList({QStringLiteral(".account.*")}, QDir::Files | QDir::Hidden);
}

// Every test runs with umask 0, so modes come only from the code.
class Umask
{
public:
    // umask(0) returns the previous mask, which the destructor restores; as a member of the test
    // object the mask holds for the whole run.
    Umask() : m_previous(::umask(0)) {}
    ~Umask() { ::umask(m_previous); }

private:
    mode_t m_previous;
};

} // namespace

// Each test function, and each data row, builds its own CreditsTestGateway, so the environment,
// gateway and manager are fresh every time.
class tst_TaviCreditsAccountFile : public QObject
{
    Q_OBJECT

    Umask m_umask;

private Q_SLOTS:
    // The rows trace precedence: override, then environment, then the stored default, then the
    // built-in URL. Blank values fall through and trailing slashes are trimmed. A refused
    // environment URL goes straight to the built-in one, skipping the stored value.
    void gatewayURLResolution_data()
    {
        QTest::addColumn<QString>("override");
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        const QString builtIn = QStringLiteral("https://api.brimstead.com");
        QTest::newRow("nothing set") << kUnset << kUnset << kUnset << builtIn;
        QTest::newRow("blank override falls to the environment") << " \n\t" << "https://env.test" << kUnset
                                                                 << "https://env.test";
        QTest::newRow("override trimmed of blanks and slash") << "  https://gw.test/ \n" << kUnset << kUnset
                                                              << "https://gw.test";
        // A lone slash trims to an empty result rather than falling through to the environment.
        QTest::newRow("override of one slash") << "/" << "https://env.test" << kUnset << "";
        QTest::newRow("override beats environment") << "https://a.test" << "https://b.test" << kUnset
                                                    << "https://a.test";
        QTest::newRow("environment beats stored") << kUnset << "https://env.test//" << "https://stored.test"
                                                  << "https://env.test";
        QTest::newRow("stored default") << kUnset << kUnset << "https://stored.test/" << "https://stored.test";
        QTest::newRow("loopback http from outside") << kUnset << "http://127.0.0.1:9/" << kUnset
                                                    << "http://127.0.0.1:9";
        QTest::newRow("plain http elsewhere refused") << kUnset << "http://gw.example" << "https://stored.test"
                                                      << builtIn;
        QTest::newRow("stored file URL refused") << kUnset << kUnset << "file:///etc" << builtIn;
    }
    // The fixture has pointed BRIMSTEAD_API_URL at its gateway; setOrUnset replaces or removes it
    // for this row.
    void gatewayURLResolution()
    {
        QFETCH(QString, override);
        QFETCH(QString, environment);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        CreditsTestGateway fixture;
        setOrUnset("BRIMSTEAD_API_URL", environment);
        if (stored != kUnset)
            TaviUserDefaults::setValue(TaviCreditsAccountManager::gatewayURLDefaultsKey(), stored);
        // The sentinel means no override argument at all, while a blank string is passed as an
        // override.
        const std::optional<QString> argument = override == kUnset ? std::nullopt : std::optional<QString>(override);
        QCOMPARE(TaviCreditsAccountManager::resolvedGatewayURL(argument), expected);
        // Read on every call: the token key follows it.
        const TaviCreditsAccountManager manager({.gatewayURLOverride = argument});
        QCOMPARE(manager.tokenKey(), QStringLiteral("account-token ") + expected);
    }

    void accountFiles_data()
    {
        QTest::addColumn<bool>("directoryOption");
        QTest::addColumn<QString>("brimstead");
        QTest::addColumn<QString>("tindermoss");
        QTest::addColumn<QString>("primary"); // below the test's data home, "~" for the root
        QTest::addColumn<QString>("legacy");  // "" for none
        // With the folder option, both files come from the options and the environment folders are
        // ignored.
        QTest::newRow("option with legacy option") << true << "~/env-b" << "~/env-t" << "~/option/account.json"
                                                   << "~/option-legacy/account.json";
        QTest::newRow("defaults") << false << kUnset << kUnset << "Brimstead/account.json"
                                  << "com.tindermoss.tindermoss/account.json";
        QTest::newRow("brimstead folder, no legacy") << false << "~/env-b" << "~/env-t" << "~/env-b/account.json" << "";
        // A blank BRIMSTEAD_ACCOUNT_DIR does not fall through to TINDERMOSS_ACCOUNT_DIR; both
        // files take their default places.
        QTest::newRow("blank brimstead folder ends the search") << false << "  " << "~/env-t"
                                                                << "Brimstead/account.json"
                                                                << "com.tindermoss.tindermoss/account.json";
        QTest::newRow("tindermoss folder, no legacy") << false << kUnset << "~/env-t" << "~/env-t/account.json" << "";
        // " ~/b" becomes " <root>/b", so the expected file keeps its leading blank.
        QTest::newRow("a leading blank is kept") << false << " ~/b" << kUnset << " ~/b/account.json" << "";
    }
    void accountFiles()
    {
        QFETCH(bool, directoryOption);
        QFETCH(QString, brimstead);
        QFETCH(QString, tindermoss);
        QFETCH(QString, primary);
        QFETCH(QString, legacy);
        CreditsTestGateway fixture;
        const QString root = fixture.environment.root();
        // "~" stands for the test's root; expected files without it lie below the data home.
        const auto rooted = [&](QString text) { return text.replace(QLatin1Char('~'), root); };
        // An empty expected legacy path stays empty, to match value_or(QString()) when there is no
        // legacy file.
        const auto place = [&](const QString &text) {
            if (text.isEmpty() || text.contains(QLatin1Char('~')))
                return rooted(text);
            return fixture.environment.dataHome() + QLatin1Char('/') + text;
        };
        setOrUnset("BRIMSTEAD_ACCOUNT_DIR", rooted(brimstead));
        setOrUnset("TINDERMOSS_ACCOUNT_DIR", rooted(tindermoss));
        TaviCreditsAccountManager::Options options;
        if (directoryOption) {
            options.accountDirectory = root + QStringLiteral("/option");
            options.legacyDirectory = root + QStringLiteral("/option-legacy");
        } else {
            // Ignored without the account folder option.
            options.legacyDirectory = root + QStringLiteral("/ignored");
        }
        const TaviCreditsAccountManager manager(options);
        QCOMPARE(manager.primaryAccountFile(), place(primary));
        QCOMPARE(manager.legacyAccountFile().value_or(QString()), place(legacy));
    }

    // Each row's primary file gives no usable token, so the legacy file's token must be returned.
    void legacyTokenFillsIn_data()
    {
        QTest::addColumn<QByteArray>("primary"); // "<none>": no file
        QTest::newRow("no primary file") << QByteArray("<none>");
        QTest::newRow("primary without the key") << QByteArray(R"({"other":"x"})");
        QTest::newRow("blank primary token") << QByteArray("{\"account-token KEY\":\" \\n \"}");
        QTest::newRow("primary not JSON") << QByteArray("{\"account-token KEY\":");
        // A single non-string value makes the whole primary unreadable, even though it holds a
        // token "p".
        QTest::newRow("primary not all strings") << QByteArray(R"({"account-token KEY":"p","n":1})");
    }
    void legacyTokenFillsIn()
    {
        QFETCH(QByteArray, primary);
        CreditsTestGateway fixture;
        const TaviCreditsAccountManager &manager = *fixture.manager;
        const QByteArray key = manager.tokenKey().toUtf8();
        if (primary != "<none>")
            writeFile(manager.primaryAccountFile(), primary.replace("KEY", key.mid(14)));
        // The stored value has blanks and a newline; reading trims it to "legacy-token".
        writeFile(*manager.legacyAccountFile(), "{\"" + key + "\":\"  legacy-token\\n\"}");
        QCOMPARE(manager.savedToken(), std::optional<QString>(QStringLiteral("legacy-token")));
    }

    void primaryTokenWins()
    {
        CreditsTestGateway fixture;
        TaviCreditsAccountManager &manager = *fixture.manager;
        QVERIFY(!manager.savedToken());
        QDir().mkpath(QFileInfo(*manager.legacyAccountFile()).absolutePath());
        writeFile(*manager.legacyAccountFile(), "{\"" + manager.tokenKey().toUtf8() + "\":\"legacy\"}");
        // The primary token wins over the legacy file's "legacy" value.
        manager.saveToken(QStringLiteral("primary"));
        QCOMPARE(manager.savedToken(), std::optional<QString>(QStringLiteral("primary")));
        // Another gateway has a slot of its own.
        fixture.setGatewayURL(QUrl(QStringLiteral("https://other.test")));
        // The same manager now computes a different key, which shows the key is derived on each
        // call.
        QVERIFY(!manager.savedToken());
    }

    void saveKeepsForeignMembersPrivately()
    {
        CreditsTestGateway fixture;
        TaviCreditsAccountManager &manager = *fixture.manager;
        const QString file = manager.primaryAccountFile();
        const QString folder = QFileInfo(file).absolutePath();
        // With umask 0 the file and folder start world-writable, to prove that saving tightens
        // both.
        writeFile(file, "{\"zeta\":\"last\",\"alpha\":\"a/b \\\"q\\\"\"}", 0666);
        ::chmod(QFile::encodeName(folder).constData(), 0777);

        manager.saveToken(QStringLiteral("  tok-1 \n"));
        const QByteArray key = ("account-token " + fixture.gateway.url().toString()).toUtf8().replace("/", "\\/");
        // Members come out sorted by key, and "account-token ..." sorts before "alpha". The layout
        // is a two-space indent with " : " between key and value; the token is trimmed to "tok-1",
        // and the foreign escapes are kept.
        QCOMPARE(readFile(file), "{\n  \"" + key + "\" : \"tok-1\",\n  \"alpha\" : \"a\\/b \\\"q\\\"\",\n"
                                 "  \"zeta\" : \"last\"\n}");
        QCOMPARE(modeOf(file), mode_t(0600));
        QCOMPARE(modeOf(folder), mode_t(0700));
        // No ".account.*" temporary file is left after a successful write.
        QVERIFY(leftovers(folder).isEmpty());
        QCOMPARE(manager.savedToken(), std::optional<QString>(QStringLiteral("tok-1")));
        // The legacy folder does not exist: no copy is made there.
        QVERIFY(!QFileInfo::exists(QFileInfo(*manager.legacyAccountFile()).absolutePath()));
    }

    void foreignMembersKeepLoneSurrogates()
    {
        CreditsTestGateway fixture;
        TaviCreditsAccountManager &manager = *fixture.manager;
        const QString file = manager.primaryAccountFile();
        // Another tool's members: a lone surrogate has no UTF-8 form, its escape is kept.
        writeFile(file, R"({"lone":"\ud800","low":"a\udc00b","pair":"\ud83d\ude00"})");

        manager.saveToken(QStringLiteral("t"));
        const QByteArray text = readFile(file);
        QVERIFY2(text.contains(R"("lone" : "\ud800")") && text.contains(R"("low" : "a\udc00b")"), text.constData());
        // A valid surrogate pair is written as plain UTF-8 rather than as escapes.
        QVERIFY2(text.contains("\"pair\" : \"\xF0\x9F\x98\x80\""), text.constData());
        const QMap<QString, QString> members = *TaviCreditsAccountFile::read(file);
        // Reading back gives the lone surrogate as a single QChar, so foreign members survive a
        // round trip.
        QCOMPARE(members.value(QStringLiteral("lone")), QString(QChar(0xD800)));
        QCOMPARE(members.value(QStringLiteral("low")), QStringLiteral("a") + QChar(0xDC00) + QStringLiteral("b"));
        QCOMPARE(members.value(QStringLiteral("pair")), QString::fromUcs4(U"\U0001F600"));
    }

    // The account folder in a link's place: the user's own link leads to the folder that is made
    // private and holds the token; a link to another user's (sticky) folder, or one that leads
    // nowhere, is never written through, and the folder it names keeps its mode.
    void aLinkInTheFolderPlace_data()
    {
        PrivateFolderLinks::addRows();
    }
    void aLinkInTheFolderPlace()
    {
        QFETCH(PrivateFolderLinks::Kind, link);
        CreditsTestGateway fixture;
        TaviCreditsAccountManager &manager = *fixture.manager;
        const QString folder = QFileInfo(manager.primaryAccountFile()).absolutePath();
        // made.followed says whether saving may go through the link, and made.target is the folder
        // the link names.
        const PrivateFolderLinks::Made made = PrivateFolderLinks::make(link, folder, fixture.environment.root());
        const QString file = made.target + QLatin1Char('/') + QFileInfo(manager.primaryAccountFile()).fileName();

        // QTest fails the test if an ignored message is not emitted, so one of these two warnings
        // must appear.
        if (!made.followed)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^(not writing into .*Brimstead: "
                                                                                 "is a symbolic link to |cannot create the folder )")));
        manager.saveToken(QStringLiteral("t"));
        QCOMPARE(manager.savedToken().has_value(), made.followed);
        QCOMPARE(QFileInfo::exists(file), made.followed);
        // A followed link's target becomes 0700; otherwise the target keeps the mode it was made
        // with.
        QCOMPARE(PrivateFolderLinks::modeOf(made.target), made.followed ? 0700 : made.mode);
    }

    // The legacy folder exists beforehand, so the save writes both files, and each must be 0600 in
    // a 0700 folder.
    void newFilesArePrivateFromTheStart()
    {
        CreditsTestGateway fixture;
        TaviCreditsAccountManager &manager = *fixture.manager;
        QDir().mkpath(QFileInfo(*manager.legacyAccountFile()).absolutePath());
        manager.saveToken(QStringLiteral("t"));
        for (const QString &file : {manager.primaryAccountFile(), *manager.legacyAccountFile()}) {
            QCOMPARE(modeOf(file), mode_t(0600));
            QCOMPARE(modeOf(QFileInfo(file).absolutePath()), mode_t(0700));
            QCOMPARE(TaviCreditsAccountFile::read(file)->value(manager.tokenKey()), QStringLiteral("t"));
        }
    }

    // With createLegacyFolder the legacy copy is written without preparing its folder, unlike the
    // case where an absent legacy folder gets no copy.
    void legacyFolderMadeOnlyWhenAsked()
    {
        CreditsTestGateway fixture;
        TaviCreditsAccountManager manager({.createLegacyFolder = true});
        manager.saveToken(QStringLiteral("t"));
        QCOMPARE(TaviCreditsAccountFile::read(*manager.legacyAccountFile())->value(manager.tokenKey()),
                 QStringLiteral("t"));
    }

    // A token that trims to nothing creates neither the file nor its folder.
    void blankTokenChangesNothing()
    {
        CreditsTestGateway fixture;
        fixture.manager->saveToken(QStringLiteral(" \n\t "));
        QVERIFY(!QFileInfo::exists(fixture.primaryFile()));
        QVERIFY(!QFileInfo::exists(QFileInfo(fixture.primaryFile()).absolutePath()));
    }

    void failedWritesLeaveNothingBehind()
    {
        CreditsTestGateway fixture;
        TaviCreditsAccountManager &manager = *fixture.manager;
        const QString file = manager.primaryAccountFile();
        const QString folder = QFileInfo(file).absolutePath();
        // A folder where the file belongs: the temporary file cannot take its place.
        QVERIFY(QDir().mkpath(file + QStringLiteral("/inside")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^cannot replace .*account.json - ")));
        manager.saveToken(QStringLiteral("t"));
        // The folder is untouched, no temporary file remains and no token can be read.
        QVERIFY(QFileInfo(file).isDir());
        QVERIFY(leftovers(folder).isEmpty());
        QVERIFY(!manager.savedToken());

        // A file where the folder belongs: nothing can be written.
        QVERIFY(QDir(file).removeRecursively());
        QVERIFY(QDir(folder).removeRecursively());
        // writeFile makes the parent folder, then a regular file where the account folder belongs.
        writeFile(folder, "not a folder");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^cannot create the folder ")));
        manager.saveToken(QStringLiteral("t"));
        QCOMPARE(readFile(folder), QByteArray("not a folder"));
        QVERIFY(!manager.savedToken());
    }

    void clearRemovesOnlyTheKey()
    {
        CreditsTestGateway fixture;
        TaviCreditsAccountManager &manager = *fixture.manager;
        QDir().mkpath(QFileInfo(*manager.legacyAccountFile()).absolutePath());
        manager.saveToken(QStringLiteral("t"));
        const QString primary = manager.primaryAccountFile();
        QMap<QString, QString> members = *TaviCreditsAccountFile::read(primary);
        members.insert(QStringLiteral("kept"), QStringLiteral("yes"));
        QVERIFY(TaviCreditsAccountFile::writePrivately(primary, members));

        // Clearing removes only this gateway's key, from both files; the "kept" member stays.
        manager.clearLocalToken();
        QCOMPARE(*TaviCreditsAccountFile::read(primary), (QMap<QString, QString>{{"kept", "yes"}}));
        // The legacy file is left as an empty map rather than removed.
        QCOMPARE(*TaviCreditsAccountFile::read(*manager.legacyAccountFile()), (QMap<QString, QString>()));
        QVERIFY(!manager.savedToken());
    }

    void clearWithoutTheKeyRewritesNothing_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("other members") << QByteArray("{ \"other\" : \"x\" }  \n");
        QTest::newRow("not a map of strings") << QByteArray(R"({"account-token x":5})");
        QTest::newRow("not JSON") << QByteArray("garbage");
    }
    // When the key is absent or the file cannot be read, clearing must not rewrite it: the bytes,
    // the inode and the 0644 mode all stay the same.
    void clearWithoutTheKeyRewritesNothing()
    {
        QFETCH(QByteArray, content);
        CreditsTestGateway fixture;
        const QString file = fixture.primaryFile();
        writeFile(file, content);
        const ino_t inode = inodeOf(file);
        fixture.manager->clearLocalToken();
        QCOMPARE(readFile(file), content);
        QCOMPARE(inodeOf(file), inode);
        QCOMPARE(modeOf(file), mode_t(0644));
    }

    void unreadablePrimaryIsKeptAsBackup_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not JSON") << QByteArray("{\"half\":");
        QTest::newRow("a number among the values") << QByteArray(R"({"other":"x","count":3})");
    }
    void unreadablePrimaryIsKeptAsBackup()
    {
        QFETCH(QByteArray, content);
        CreditsTestGateway fixture;
        TaviCreditsAccountManager &manager = *fixture.manager;
        const QString file = manager.primaryAccountFile();
        writeFile(file, content);
        manager.saveToken(QStringLiteral("t"));
        QCOMPARE(readFile(file + QStringLiteral(".bak")), content);
        QCOMPARE(modeOf(file + QStringLiteral(".bak")), mode_t(0600));
        QCOMPARE(*TaviCreditsAccountFile::read(file), (QMap<QString, QString>{{manager.tokenKey(), "t"}}));
        QVERIFY(leftovers(QFileInfo(file).absolutePath()).isEmpty());
    }

    void appHeaderAndPortalPages()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Quillon"));
        const QString version = TaviAppVersion::current().shortVersion;
        // The header is "<application name>/<short version> Linux".
        QCOMPARE(TaviCreditsAccountManager::currentAppHeader(), QStringLiteral("Quillon/") + version + " Linux");
        QCOMPARE(TaviCreditsEndpoints::deviceClientName(QStringLiteral("Quillon")), QStringLiteral("Quillon Linux"));

        const auto page = [](std::optional<QUrl> url) { return url ? url->toString() : QStringLiteral("<none>"); };
        // Turkish gets its own path, while German falls back to the English one; the doubled
        // trailing slash is trimmed.
        QCOMPARE(page(TaviCreditsAccountManager::topUpURL("https://p.test//", TaviLanguage::tr)),
                 QStringLiteral("https://p.test/kredi"));
        QCOMPARE(page(TaviCreditsAccountManager::topUpURL("https://p.test", TaviLanguage::de)),
                 QStringLiteral("https://p.test/en/credits"));
        // A leading slash before the scheme is tolerated and still gives the Turkish page.
        QCOMPARE(page(TaviCreditsAccountManager::budgetsURL("/https://p.test/", TaviLanguage::tr)),
                 QStringLiteral("https://p.test/kullanim"));
        QCOMPARE(page(TaviCreditsAccountManager::budgetsURL("https://p.test", TaviLanguage::en)),
                 QStringLiteral("https://p.test/en/usage"));
        QCOMPARE(page(TaviCreditsAccountManager::topUpURL(" https://p.test", TaviLanguage::en)),
                 QStringLiteral("<none>")); // blanks are not trimmed
        // An empty base, or a file: URL, gives no page at all.
        QCOMPARE(page(TaviCreditsAccountManager::topUpURL("", TaviLanguage::en)), QStringLiteral("<none>"));
        QCOMPARE(page(TaviCreditsAccountManager::topUpURL("file:///home", TaviLanguage::en)), QStringLiteral("<none>"));
    }
};

QTEST_GUILESS_MAIN(tst_TaviCreditsAccountFile)
#include "tst_TaviCreditsAccountFile.moc"
