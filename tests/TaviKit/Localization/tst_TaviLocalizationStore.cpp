/*
 * Checks how the localization store finds text. Catalogues from four kinds of directory are merged
 * by priority. A compressed .json.lzfse file is tried before the plain .json beside it. Some
 * languages borrow another language's catalogue. Lookups stay cached until reloadCatalogs or
 * registerSearchDirectory is called. A pack loaded with loadJSONPack overrides every language
 * until clearCustomPack. Each test writes its catalogues inside a fresh QuillonTestEnvironment and
 * then asks the store for a single English text.
 */
#include "QuillonTestEnvironment.h"
#include "TaviKit/Localization/TaviLocalizationError.h"
#include "TaviKit/Localization/TaviLocalizationStore.h"
#include "TaviKit/Localization/TaviText.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// Only copied from, never written: copyFixture places a copy under the test root, so the
// checked-in fixture stays unchanged between runs.
QString lzfseFixture(const QString &name)
{
    return QStringLiteral(QUILLON_TEST_FIXTURES "/lzfse/") + name;
}

// Creates missing parent folders and replaces any earlier content. A failed open or short write
// ends the whole run with qFatal, so a test never reads a half-written catalogue.
void write(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
}

void copyFixture(const QString &name, const QString &to)
{
    QDir().mkpath(QFileInfo(to).absolutePath());
    // QFile::copy does not overwrite an existing file, so the target is removed first. Without
    // this, a second row copying into the same path would fail.
    QFile::remove(to);
    if (!QFile::copy(lzfseFixture(name), to))
        qFatal("cannot copy %s", qPrintable(name));
}

// Resolves with an empty key, so lookup goes by the English text alone; the Turkish text defaults
// to a null QString.
QString text(TaviLocalizationStore &store, const QString &en, TaviLanguage language, const QString &tr = QString())
{
    return store.resolve(QString(), en, tr, language);
}

} // namespace

class TestTaviLocalizationStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Four directories, highest priority first: registered A, given B, the
    // custom folder, the shared suite folder.
    void mergesDirectoriesByPriority_data()
    {
        QTest::addColumn<QString>("en");
        QTest::addColumn<QString>("expected");
        // Connect is in top, A's compressed pack, A's ignored plain file and B; only top's value
        // may come back.
        QTest::newRow("highest directory wins") << "Connect" << "A-Verbinden";
        QTest::newRow("second directory over custom") << "Disconnect" << "B-Trennen";
        QTest::newRow("custom over shared") << "Leave" << "C-Verlassen";
        QTest::newRow("only in shared stays") << "Only shared" << "S-nur";
        // B holds Assist as an empty string and the custom folder lacks it, so the search goes on
        // to the shared folder.
        QTest::newRow("empty value in a higher directory is skipped") << "Assist" << "S-Hilfe";
        // The shared folder also has Cancel (S-Abbrechen), but A's compressed pack sits higher and
        // answers first.
        QTest::newRow("compressed pack's own entry") << "Cancel" << "Abbrechen";
        // The compressed fixture has to supply a template for this text, with the 7 carried into
        // the result.
        QTest::newRow("compressed pack's template") << "7 circuits built" << "7 Schaltkreise aufgebaut";
        // Bridge {0} ready exists only as a shared-folder template; the 4 fills {0}.
        QTest::newRow("template of a lower directory") << "Bridge 4 ready" << "Brücke 4 bereit";
        // A's plain de.json holds this key, but a readable compressed file settles the directory,
        // so the English text comes back.
        QTest::newRow("plain file ignored beside a good compressed one") << "Only plain A" << "Only plain A";
        QTest::newRow("untranslated") << "Nothing" << "Nothing";
    }

    void mergesDirectoriesByPriority()
    {
        QFETCH(QString, en);
        QFETCH(QString, expected);
        QuillonTestEnvironment env;
        const QString a = env.root() + "/a", b = env.root() + "/b";
        // A: the German reference pack, compressed, beside a plain file that stays unread.
        copyFixture("medium-pack.json.lzfse", a + "/de.json.lzfse");
        // Connect is "wrong" here so that reading the plain file in A would show up in the first
        // row.
        write(a + "/de.json", R"({"Only plain A": "gelesen", "Connect": "wrong"})");
        // B uses the {"strings": …} form while top, A's plain file and the custom folder use a
        // flat object; both forms must be read.
        write(b + "/de.json", R"({"strings": {"Disconnect": "B-Trennen", "Connect": "B-Verbinden", "Assist": ""}})");
        write(TaviLocalizationStore::customLanguagePacksDirectory() + "/de.json",
              R"({"Leave": "C-Verlassen", "Disconnect": "C-Trennen"})");
        write(TaviLocalizationStore::sharedSuiteLocalizationsDirectory() + "/de.json",
              R"({"strings": {"Leave": "S-Verlassen", "Only shared": "S-nur", "Assist": "S-Hilfe", "Cancel": "S-Abbrechen"},
                  "templates": {"Bridge {0} ready": "Brücke {0} bereit"}})");

        // Directories given to the constructor rank below every registered one and above the
        // custom and shared folders.
        TaviLocalizationStore store({b});
        store.registerSearchDirectory(a);
        // The most recently registered directory comes first.
        const QString top = env.root() + "/top";
        write(top + "/de.json", R"({"Connect": "A-Verbinden"})");
        store.registerSearchDirectory(top);
        // Only the first four and the last entry are pinned, so any directories the store adds in
        // between do not break the test.
        QCOMPARE(store.candidateDirectories().mid(0, 4),
                 QStringList({top, a, b, TaviLocalizationStore::customLanguagePacksDirectory()}));
        QCOMPARE(store.candidateDirectories().last(), TaviLocalizationStore::sharedSuiteLocalizationsDirectory());
        QCOMPARE(text(store, en, TaviLanguage::de), expected);
    }

    void fallsBackBetweenFilesOfOneDirectory_data()
    {
        QTest::addColumn<QString>("compressed"); // fixture copied as de.json.lzfse
        QTest::addColumn<QString>("expected");
        // Each of the first three fixtures fails to decompress or parse, so the plain de.json in
        // the same folder answers instead.
        QTest::newRow("damaged stream") << "damaged-flipped.lzfse" << "Plain";
        QTest::newRow("truncated stream") << "damaged-truncated.lzfse" << "Plain";
        QTest::newRow("not a catalogue") << "binary-random.bin.lzfse" << "Plain";
        // "{}" reads as an (empty) flat object, which settles the directory.
        QTest::newRow("empty object") << "tiny.json.lzfse" << "Close";
        // The file is named de.json.lzfse, so it answers German lookups whatever language its text
        // is in.
        QTest::newRow("flat French file") << "small-flat.json.lzfse" << "Fermer";
    }

    void fallsBackBetweenFilesOfOneDirectory()
    {
        QFETCH(QString, compressed);
        QFETCH(QString, expected);
        QuillonTestEnvironment env;
        const QString dir = env.root() + "/packs";
        copyFixture(compressed, dir + "/de.json.lzfse");
        write(dir + "/de.json", R"({"Close": "Plain"})");
        TaviLocalizationStore store({dir});
        QCOMPARE(text(store, "Close", TaviLanguage::de), expected);
    }

    void choosesTextPerLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("en");
        QTest::addColumn<QString>("tr");
        QTest::addColumn<QString>("expected");
        // English returns the en argument as it stands; en.json's override of Connect is never
        // consulted.
        QTest::newRow("English ignores en.json") << "en" << "Connect" << "Bağlan" << "Connect";
        // Turkish returns the tr argument rather than tr.json's entry.
        QTest::newRow("Turkish ignores tr.json") << "tr" << "Connect" << "Bağlan" << "Bağlan";
        // An empty Turkish text counts as missing, so the English text is returned.
        QTest::newRow("empty Turkish gives English") << "tr" << "Connect" << "" << "Connect";
        QTest::newRow("pt-PT own catalogue") << "pt-PT" << "Connect" << "" << "Ligar";
        // pt-PT.json lacks Disconnect, so the lookup continues in pt-BR.json.
        QTest::newRow("pt-PT from pt-BR") << "pt-PT" << "Disconnect" << "" << "Desconectar";
        QTest::newRow("zh-Hant from zh-Hans") << "zh-Hant" << "Connect" << "" << "连接";
        // zh-Hant has no file; the zh-Hans template {0} relays matches with 3 and keeps the
        // number.
        QTest::newRow("zh-Hant template from zh-Hans") << "zh-Hant" << "3 relays" << "" << "3 个中继";
        // nb.json exists but lacks Connect, and no other catalogue is tried for nb.
        QTest::newRow("nb has no fallback") << "nb" << "Connect" << "" << "Connect";
        QTest::newRow("language without files") << "fi" << "Connect" << "" << "Connect";
    }

    void choosesTextPerLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, en);
        QFETCH(QString, tr);
        QFETCH(QString, expected);
        QuillonTestEnvironment env;
        const QString dir = env.root() + "/packs";
        write(dir + "/en.json", R"({"Connect": "EN override"})");
        write(dir + "/tr.json", R"({"Connect": "TR override"})");
        write(dir + "/pt-PT.json", R"({"Connect": "Ligar"})");
        write(dir + "/pt-BR.json", R"({"Connect": "Conectar", "Disconnect": "Desconectar"})");
        write(dir + "/zh-Hans.json", R"({"strings": {"Connect": "连接"}, "templates": {"{0} relays": "{0} 个中继"}})");
        write(dir + "/nb.json", R"({"Quit": "Avslutt"})");
        TaviLocalizationStore store({dir});
        // Every row uses a known code, so the optional from fromRaw is dereferenced without a
        // check.
        QCOMPARE(store.resolve(QString(), en, tr, *TaviLanguage::fromRaw(language)), expected);
    }

    void cachesUntilReloadedOrRegistered()
    {
        QuillonTestEnvironment env;
        const QString dir = env.root() + "/packs";
        QDir().mkpath(dir);
        TaviLocalizationStore store({dir});
        // With no fr.json yet, this first lookup stores an empty French catalogue.
        QCOMPARE(text(store, "Connect", TaviLanguage::fr), QStringLiteral("Connect"));
        write(dir + "/fr.json", R"({"Connect": "Connecter"})");
        QCOMPARE(text(store, "Connect", TaviLanguage::fr), QStringLiteral("Connect")); // cached as empty
        store.reloadCatalogs();
        // Reloading drops the cached empty catalogue and reads the newly written file.
        QCOMPARE(text(store, "Connect", TaviLanguage::fr), QStringLiteral("Connecter"));

        write(dir + "/fr.json", R"({"Connect": "Se connecter"})");
        // preloadIfNeeded only reads when the language is not cached yet, so the rewritten file is
        // not seen.
        store.preloadIfNeeded(TaviLanguage::fr); // cached: no reread
        QCOMPARE(text(store, "Connect", TaviLanguage::fr), QStringLiteral("Connecter"));
        store.registerSearchDirectory(dir); // already listed: keeps its place, empties the cache
        // Registering a directory already in the list does not add it a second time.
        QCOMPARE(store.extraSearchDirectories(), QStringList({dir}));
        QCOMPARE(text(store, "Connect", TaviLanguage::fr), QStringLiteral("Se connecter"));
    }

    void overridePacksReplaceEveryLanguage()
    {
        QuillonTestEnvironment env;
        const QString dir = env.root() + "/packs";
        write(dir + "/de.json", R"({"Quit": "Beenden", "Help": "Hilfe"})");
        TaviLocalizationStore store({dir});

        write(dir + "/override.json", R"({"strings": {"Quit": "Exit now", "menu.help": "Assist"},
                                           "templates": {"{0} x": "ignored"}})");
        store.loadJSONPack(dir + "/override.json");
        // The override answers even for English, where no catalogue is otherwise read.
        QCOMPARE(text(store, "Quit", TaviLanguage::en), QStringLiteral("Exit now"));
        // The override also beats a non-empty Turkish argument.
        QCOMPARE(text(store, "Quit", TaviLanguage::tr, "Çık"), QStringLiteral("Exit now"));
        // string() finds the override under the key menu.help before any text lookup.
        QCOMPARE(store.string("menu.help", "Help", "Yardım", TaviLanguage::de), QStringLiteral("Assist"));
        // Help has no override entry, so German still comes from de.json.
        QCOMPARE(text(store, "Help", TaviLanguage::de), QStringLiteral("Hilfe"));

        // A compressed flat pack replaces the whole table.
        copyFixture("small-flat.json.lzfse", dir + "/override.json.lzfse");
        // The whole override table is replaced: Exit now and Assist disappear, and the fixture
        // supplies Quitter and Aide.
        store.loadJSONPack(dir + "/override.json.lzfse");
        QCOMPARE(text(store, "Quit", TaviLanguage::de), QStringLiteral("Quitter"));
        QCOMPARE(store.string("menu.help", "Help", "Yardım", TaviLanguage::de), QStringLiteral("Aide"));

        // Failures leave the table as it was.
        const struct {
            QString path;
            TaviLocalizationError::Kind kind;
        } failures[] = {
            {dir + "/missing.json", TaviLocalizationError::Kind::readFailed},
            {lzfseFixture("damaged-flipped.lzfse"), TaviLocalizationError::Kind::decompressionFailed},
            {dir + "/de.json.bad", TaviLocalizationError::Kind::decodingFailed},
        };
        // A strings value that is an array rather than an object must fail as decodingFailed, not
        // as readFailed.
        write(dir + "/de.json.bad", R"({"strings": ["not", "a", "map"]})");
        for (const auto &failure : failures) {
            try {
                store.loadJSONPack(failure.path);
                QFAIL(qPrintable("loaded " + failure.path));
            } catch (const TaviLocalizationError &error) {
                QCOMPARE(error.kind(), failure.kind);
                // Each error must describe itself differently in Turkish and English.
                QVERIFY(error.description(TaviLanguage::tr) != error.description(TaviLanguage::en));
            }
            // After every failed load, the table from the compressed pack is still in force.
            QCOMPARE(text(store, "Quit", TaviLanguage::en), QStringLiteral("Quitter"));
        }

        store.clearCustomPack();
        // With the override cleared and no English catalogue, the English text itself comes back.
        QCOMPARE(text(store, "Quit", TaviLanguage::en), QStringLiteral("Quit"));
    }

    void taviTextUsesTheSharedStore()
    {
        QuillonTestEnvironment env;
        write(TaviLocalizationStore::sharedSuiteLocalizationsDirectory() + "/it.json", R"({"Connect": "Connetti"})");
        // The shared store may still hold Italian from earlier use, so it is reloaded to read this
        // test's it.json.
        TaviLocalizationStore::shared().reloadCatalogs();
        QCOMPARE(taviText("Connect", "Bağlan", TaviLanguage::it), QStringLiteral("Connetti"));
        QCOMPARE(taviText("Connect", "Bağlan", TaviLanguage::tr), QStringLiteral("Bağlan"));
        QCOMPARE(taviText("Connect", "", TaviLanguage::tr), QStringLiteral("Connect"));
        // Reloads again so the shared store does not keep the catalogue read from this test's
        // file.
        TaviLocalizationStore::shared().reloadCatalogs();
    }
};

QTEST_GUILESS_MAIN(TestTaviLocalizationStore)
#include "tst_TaviLocalizationStore.moc"
