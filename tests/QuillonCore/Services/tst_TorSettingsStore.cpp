#include "PrivateFolderLinks.h"
#include "QuillonFullDisk.h"
#include "QuillonCore/Services/TorFolderError.h"
#include "QuillonTestEnvironment.h"
#include "QuillonCore/Services/TorSettingsStore.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

class TestTorSettingsStore : public QObject
{
    Q_OBJECT

    static void write(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private Q_SLOTS:
    void defaultLocationIsTheProductFolder()
    {
        QuillonTestEnvironment env;
        QCOMPARE(TorSettingsStore().settingsURL(), env.dataHome() + "/Brimstead/Quillon/settings.json");
    }

    void missingFileGivesDefaultsAndCreatesNothing()
    {
        QuillonTestEnvironment env;
        TorSettingsStore store(env.root() + "/q");
        QVERIFY(store.load() == TorSettings());
        QVERIFY(!QFile::exists(store.settingsURL()));
        QVERIFY(!QDir(env.root() + "/q").exists());
    }

    // What load() returns and whether it rewrites the file.
    void load_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("rewritten");
        QTest::addColumn<bool>("httpBridge");
        QTest::addColumn<bool>("autoProxy");
        QTest::addColumn<QString>("exitCode");
        QTest::addColumn<bool>("isDefault");

        QTest::newRow("empty object") << QByteArray("{}") << true << true << true << "AUTO" << true;
        QTest::newRow("schema 1 forces switches on")
            << QByteArray(R"({"settingsSchemaVersion":1,"enableHTTPBridge":false,"autoEnableSystemSOCKSProxy":false})")
            << true << true << true << "AUTO" << true;
        QTest::newRow("schema 2 keeps them")
            << QByteArray(R"({"settingsSchemaVersion":2,"autoEnableSystemSOCKSProxy":false})") << false << true
            << false << "AUTO" << false;
        QTest::newRow("schema 7 not rewritten") << QByteArray(R"({"settingsSchemaVersion":7})") << false << true
                                                << true << "AUTO" << true;
        QTest::newRow("largest version not rewritten")
            << QByteArray(R"({"settingsSchemaVersion":9223372036854775807})") << false << true << true << "AUTO" << true;
        QTest::newRow("smallest version rewritten")
            << QByteArray(R"({"settingsSchemaVersion":-9223372036854775808,"enableHTTPBridge":false})") << true << true
            << true << "AUTO" << true;
        QTest::newRow("version past 64 bits")
            << QByteArray(R"({"settingsSchemaVersion":9223372036854775808})") << false << true << true << "AUTO" << true;
        QTest::newRow("version 2.0 not rewritten")
            << QByteArray(R"({"settingsSchemaVersion":2.0})") << false << true << true << "AUTO" << true;
        QTest::newRow("lower-case code") << QByteArray(R"({"settingsSchemaVersion":2,"exitCountryCode":" de"})")
                                         << false << true << true << " DE" << false;
        QTest::newRow("not json") << QByteArray("not json") << false << true << true << "AUTO" << true;
        QTest::newRow("empty file") << QByteArray() << false << true << true << "AUTO" << true;
        QTest::newRow("unknown bridge mode") << QByteArray(R"({"settingsSchemaVersion":2,"bridgeMode":"meek"})")
                                             << false << true << true << "AUTO" << true;
        QTest::newRow("port as string") << QByteArray(R"({"settingsSchemaVersion":2,"socksPort":"9150"})") << false
                                        << true << true << "AUTO" << true;
        QTest::newRow("flag as number") << QByteArray(R"({"settingsSchemaVersion":2,"strictExitNodes":1})") << false
                                        << true << true << "AUTO" << true;
    }
    void load()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, rewritten);
        QFETCH(bool, httpBridge);
        QFETCH(bool, autoProxy);
        QFETCH(QString, exitCode);
        QFETCH(bool, isDefault);

        QuillonTestEnvironment env;
        TorSettingsStore store(env.root());
        write(store.settingsURL(), file);

        const TorSettings settings = store.load();
        QCOMPARE(settings.enableHTTPBridge, httpBridge);
        QCOMPARE(settings.autoEnableSystemSOCKSProxy, autoProxy);
        QCOMPARE(settings.exitCountryCode, exitCode);
        QCOMPARE(settings.settingsSchemaVersion, qint64(2));
        QCOMPARE(settings == TorSettings(), isDefault);

        const QByteArray after = read(store.settingsURL());
        QCOMPARE(after != file, rewritten);
        if (rewritten) {
            const QJsonObject object = QJsonDocument::fromJson(after).object();
            QCOMPARE(object.size(), 14);
            QCOMPARE(object.value("settingsSchemaVersion").toInt(), 2);
        }
    }

    void saveCreatesFolderAndRoundTrips()
    {
        QuillonTestEnvironment env;
        TorSettingsStore store(env.root() + "/a/b");
        TorSettings settings;
        settings.exitCountryCode = "NL";
        settings.customBridgeLines = {"obfs4 192.0.2.1:443 X", "obfs4 192.0.2.2:443 Y"};
        settings.bridgeMode = TorBridgeMode::custom;
        store.save(settings);
        QVERIFY(store.load() == settings);
        // Pretty-printed with sorted keys: the first key is the alphabetically first.
        const QByteArray text = read(store.settingsURL());
        QVERIFY(text.contains('\n'));
        QVERIFY(text.indexOf("autoEnableSystemSOCKSProxy") < text.indexOf("bridgeMode"));
    }

    void unreadableFileIsKeptAsideBeforeASave()
    {
        QuillonTestEnvironment env;
        TorSettingsStore store(env.root());
        const QByteArray handEdit = R"({"settingsSchemaVersion":2,"socksPort":"9050" })";
        write(store.settingsURL(), handEdit);
        QVERIFY(store.load() == TorSettings());
        QCOMPARE(read(store.settingsURL()), handEdit); // untouched by load
        store.save(TorSettings());
        QCOMPARE(read(store.backupURL()), handEdit);
        QVERIFY(TorSettings::fromJsonData(read(store.settingsURL())));
        // A later save of a good file leaves the copy alone.
        TorSettings other;
        other.socksPort = 9250;
        store.save(other);
        QCOMPARE(read(store.backupURL()), handEdit);
    }

    // Each unreadable file is kept, under a name of its own: a second hand edit that breaks the
    // file again never replaces the first one kept (with the user's bridge lines). A name taken
    // by something else (a link) is passed over, never written through; bytes kept already are
    // not kept twice. Every warning names the place.
    void eachUnreadableFileIsKept()
    {
        QuillonTestEnvironment env;
        TorSettingsStore store(env.root());
        QStringList warnings;
        store.setWarningHandler([&warnings](const QString &warning) { warnings << warning; });
        const QString first = store.backupURL();
        // Breaks the file, loads and saves: the file is then kept at `place`, as the warnings say
        // (the copy's own line only when this save made it).
        const auto damageAndSave = [&](const QByteArray &edit, const QString &place, bool copied) {
            write(store.settingsURL(), edit);
            warnings.clear();
            QVERIFY(store.load() == TorSettings());
            store.save(TorSettings());
            QCOMPARE(read(place), edit);
            QStringList expected{"Could not read " + store.settingsURL()
                                 + "; using the default settings. The file is kept and copied to " + place
                                 + " before it is next saved."};
            if (copied)
                expected << "Kept the unreadable settings file " + store.settingsURL() + " as " + place + ".";
            QCOMPARE(warnings, expected);
            QVERIFY(TorSettings::fromJsonData(read(store.settingsURL())));
        };

        const QByteArray bridges = R"({"bridgeMode":"custom","customBridgeLines":["obfs4 192.0.2.1:443 AAAA cert=x iat-mode=0"],)";
        damageAndSave(bridges, first, true);
        const QByteArray again = R"({"settingsSchemaVersion":2,"socksPort":"9050"})";
        damageAndSave(again, first + ".2", true);
        QCOMPARE(read(first), bridges);

        // The same damage again: kept already, not twice.
        damageAndSave(bridges, first, false);
        QVERIFY(!QFileInfo::exists(first + ".3"));

        // A link where the next copy would go is passed over, and what it names left alone.
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath("target");
        write(target, "someone else's");
        QVERIFY(QFile::link(target, first + ".3"));
        damageAndSave("not json", first + ".4", true);
        QCOMPARE(read(target), QByteArray("someone else's"));
        QCOMPARE(read(first), bridges);
        QCOMPARE(read(first + ".2"), again);
        struct stat status {};
        QCOMPARE(::stat(QFile::encodeName(first + ".4").constData(), &status), 0);
        QCOMPARE(int(status.st_mode & 07777), 0600);

        // A copy that cannot be written whole (a full disk) fails the save: no part of it is
        // left as a kept file, and the unreadable file stays in place.
        write(store.settingsURL(), "still not json");
        QString error;
        {
            QuillonFullDisk full;
            try {
                store.save(TorSettings());
            } catch (const std::runtime_error &e) {
                error = QString::fromUtf8(e.what());
            }
        }
        QCOMPARE(error, "Could not keep a copy of " + store.settingsURL() + ": File too large");
        QVERIFY(!QFileInfo::exists(first + ".5"));
        QCOMPARE(read(store.settingsURL()), QByteArray("still not json"));
    }

    // The file holds private bridge lines: mode 0600 from its first byte and in a 0700 folder,
    // whatever the umask, also for the copy of an unreadable file and for a rewrite on load.
    void privateWhateverTheUmask_data()
    {
        QTest::addColumn<QString>("before"); // "nothing", "open folder and file", "old layout", "unreadable"
        QTest::newRow("new folder") << "nothing";
        QTest::newRow("folder and file open to all") << "open folder and file";
        QTest::newRow("old layout rewritten on load") << "old layout";
        QTest::newRow("unreadable file kept aside") << "unreadable";
    }
    void privateWhateverTheUmask()
    {
        QFETCH(QString, before);
        QuillonTestEnvironment env;
        const QString folder = env.root() + "/Brimstead/Quillon";
        TorSettingsStore store(folder);
        const mode_t umaskBefore = ::umask(0);
        if (before == "open folder and file") {
            write(store.settingsURL(), TorSettings().toJsonData());
            QFile::setPermissions(folder, QFileDevice::Permissions(0x7777));
            QFile::setPermissions(store.settingsURL(), QFileDevice::Permissions(0x6666));
        } else if (before == "old layout") {
            write(store.settingsURL(), "{}");
        } else if (before == "unreadable") {
            write(store.settingsURL(), "not json");
        }
        if (before == "old layout")
            store.load();
        else
            store.save(TorSettings());
        ::umask(umaskBefore);

        const auto mode = [](const QString &path) {
            struct stat status {};
            return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
        };
        QCOMPARE(mode(store.settingsURL()), 0600);
        QCOMPARE(mode(folder), 0700);
        if (before == "unreadable")
            QCOMPARE(mode(store.backupURL()), 0600);
        QVERIFY(TorSettings::fromJsonData(read(store.settingsURL())));
    }

    // A write that fails (a full disk) is reported with its cause, and the file stays as it
    // was: never an empty file in its place, never a save that seems to have worked.
    void failedWriteKeepsTheFileAndSaysWhy()
    {
        QuillonTestEnvironment env;
        TorSettingsStore store(env.root());
        TorSettings before;
        before.exitCountryCode = "DE";
        store.save(before);
        const QByteArray saved = read(store.settingsURL());
        TorSettings after;
        after.exitCountryCode = "NL";
        QString error;
        {
            QuillonFullDisk full;
            try {
                store.save(after);
            } catch (const std::runtime_error &e) {
                error = QString::fromUtf8(e.what());
            }
        }
        QCOMPARE(error, "Could not write " + store.settingsURL() + ": File too large");
        QCOMPARE(read(store.settingsURL()), saved);
        QCOMPARE(store.load().exitCountryCode, QString("DE"));
        QCOMPARE(QDir(env.root()).entryList(QDir::Files | QDir::Hidden), QStringList{"settings.json"});
    }

    // A folder that is not there and cannot be made is named so; one that is there but cannot be
    // written (here this process's folder in /proc, whose mode nobody may change) is named as
    // that, never as one that "could not be created".
    void saveFailsWhenTheFolderCannotBeMade_data()
    {
        QTest::addColumn<QString>("folder"); // below the test's root unless absolute
        QTest::addColumn<TorFolderError::Kind>("kind");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("turkish");
        QTest::newRow("not there, cannot be made")
            << "blocker/sub" << TorFolderError::Kind::notCreated << "Could not create the folder %1 (%2)."
            << "%1 klasörü oluşturulamadı (%2).";
        QTest::newRow("there, cannot be written")
            << QStringLiteral("/proc/%1").arg(::getpid()) << TorFolderError::Kind::notWritable
            << "The folder %1 cannot be written (%2). Make it writable for your user, then try again."
            << "%1 klasörüne yazılamıyor (%2). Klasörü kullanıcınız için yazılabilir yapıp yeniden deneyin.";
    }
    void saveFailsWhenTheFolderCannotBeMade()
    {
        QFETCH(QString, folder);
        QFETCH(TorFolderError::Kind, kind);
        QuillonTestEnvironment env;
        write(env.root() + "/blocker", "x");
        const QString path = folder.startsWith('/') ? folder : env.root() + "/" + folder;
        TorSettingsStore store(path);
        std::optional<TorFolderError> error;
        try {
            store.save(TorSettings());
        } catch (const TorFolderError &e) {
            error = e;
        }
        QVERIFY(error);
        QCOMPARE(error->kind(), kind);
        QCOMPARE(error->payload().path, path);
        const QString reason = error->payload().reason;
        QVERIFY(!reason.isEmpty());
        QFETCH(QString, english);
        QFETCH(QString, turkish);
        QCOMPARE(error->description(TaviLanguage::en), english.arg(path, reason));
        QCOMPARE(error->description(TaviLanguage::tr), turkish.arg(path, reason));
    }

    // The folder in a link's place: the user's own link leads to the folder that is made private
    // and written, as a real one would be. A link to another user's (sticky) folder fails the
    // save with whose folder it is, never "make it writable", and a file of an older layout
    // read through it is not rewritten; that folder keeps its mode and gets nothing. A link that
    // leads nowhere creates nothing.
    void aLinkInTheFolderPlace_data()
    {
        QTest::addColumn<bool>("saving");
        QTest::addColumn<PrivateFolderLinks::Kind>("link");
        for (const PrivateFolderLinks::Row &row : PrivateFolderLinks::rows) {
            QTest::addRow("%s, save", row.name) << true << row.kind;
            QTest::addRow("%s, old layout read", row.name) << false << row.kind;
        }
    }
    void aLinkInTheFolderPlace()
    {
        QFETCH(bool, saving);
        QFETCH(PrivateFolderLinks::Kind, link);
        QuillonTestEnvironment env;
        const QString folder = env.root() + "/Quillon";
        const PrivateFolderLinks::Made made = PrivateFolderLinks::make(link, folder, env.root());
        const QString file = made.target + "/settings.json";
        // Another user's folder outside the test's tree (/tmp) gets no file of the test's.
        const bool oldLayoutThere = !saving && QFileInfo(made.target).isDir() && made.target.startsWith(env.root());
        if (oldLayoutThere)
            write(file, "{}");
        TorSettingsStore store(folder);
        std::optional<TorFolderError> error;
        try {
            if (saving) {
                TorSettings settings;
                settings.exitCountryCode = "DE";
                store.save(settings);
            } else {
                QCOMPARE(store.load(), TorSettings());
            }
        } catch (const TorFolderError &e) {
            error = e;
        }
        const bool refused = saving && !made.followed;
        QCOMPARE(error.has_value(), refused);
        if (made.followed) {
            QCOMPARE(PrivateFolderLinks::modeOf(made.target), 0700);
            if (saving || oldLayoutThere)
                QVERIFY2(read(file).contains("\"settingsSchemaVersion\""), read(file).constData());
            QCOMPARE(store.load().exitCountryCode, saving ? QString("DE") : QString("AUTO"));
            return;
        }
        QCOMPARE(PrivateFolderLinks::modeOf(made.target), made.mode);
        QCOMPARE(read(file), oldLayoutThere ? QByteArray("{}") : QByteArray());
        if (!refused)
            return;
        if (link == PrivateFolderLinks::Kind::toOtherUsersFolder) {
            QCOMPARE(error->kind(), TorFolderError::Kind::linkedToOtherUser);
            QCOMPARE(error->payload().linkedFolder, made.target);
            QCOMPARE(error->payload().owner, made.owner);
            QCOMPARE(error->description(TaviLanguage::en),
                     QStringLiteral("The folder %1 is a link to %2, a folder of the user %3, not yours. Quillon keeps its "
                                    "files only in a folder of your own: link it to one of yours, then try again.")
                         .arg(folder, made.target, made.owner));
            QCOMPARE(error->description(TaviLanguage::tr),
                     QStringLiteral("%1 klasörü, %3 kullanıcısının %2 klasörüne bir bağlantı; bu klasör sizin değil. "
                                    "Quillon dosyalarını yalnızca size ait bir klasörde tutar: bağlantıyı kendi "
                                    "klasörlerinizden birine yöneltip yeniden deneyin.")
                         .arg(folder, made.target, made.owner));
        } else {
            QCOMPARE(error->kind(), TorFolderError::Kind::notCreated);
            QCOMPARE(error->description(TaviLanguage::en),
                     QStringLiteral("Could not create the folder %1 (is a symbolic link to %2, which does not exist).")
                         .arg(folder, made.target));
        }
    }
};

QTEST_GUILESS_MAIN(TestTorSettingsStore)
#include "tst_TorSettingsStore.moc"
