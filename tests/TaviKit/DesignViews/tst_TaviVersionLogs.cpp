/*
 * Tests the version-and-logs view model and the badge and feedback button models built on it. Each
 * test writes through a real logger into a fresh temporary folder. URL opening is redirected to a
 * recorder, and the clipboard is seeded with "kept" before each test, so tests can see what was
 * opened and whether a copy wrote anything. Models come from makeModel with version 1.4.2 build
 * 42, which matches the logger's version callback. Their release bundle points at a resources
 * folder that does not exist, unless a test points it elsewhere.
 */
#include "DesignViewsUrlRecorder.h"
#include "QuillonTestEnvironment.h"
#include "TaviKit/Utilities/TaviAppLogger.h"
#include "TaviKit/Design/Badge/TaviFeedbackButtonModel.h"
#include "TaviKit/Design/Badge/TaviVersionBadgeButtonModel.h"
#include "TaviKit/Design/Badge/TaviVersionBadgeText.h"
#include "TaviKit/Design/Badge/TaviVersionLogsViewModel.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <memory>

class tst_TaviVersionLogs : public QObject
{
    Q_OBJECT

    QuillonTestEnvironment m_env;
    // Replaced in init, so each test writes into an empty folder.
    std::unique_ptr<QTemporaryDir> m_logDir;
    std::unique_ptr<TaviAppLogger> m_logger;
    DesignViewsUrlRecorder m_recorder;

    TaviAppLogger &logger() { return *m_logger; }

    // The version passed here equals the one the logger stamps on entries, so copied lines show
    // "[v1.4.2#42]".
    std::unique_ptr<TaviVersionLogsViewModel> makeModel(TaviLanguage language = TaviLanguage::en,
                                                        const QList<TaviReleaseLogRecord> &fallback = {})
    {
        auto model = std::make_unique<TaviVersionLogsViewModel>(QStringLiteral("Quillon"),
                                                                 TaviAppVersion{QStringLiteral("1.4.2"), QStringLiteral("42")},
                                                                 logger(), QStringLiteral("deepCobalt"), language,
                                                                 fallback, false);
        // The resources path is never created, so by default the model finds no bundled release
        // records.
        model->setReleaseBundle(TaviBundle(m_logDir->path(), m_logDir->path() + QStringLiteral("/no-resources")));
        return model;
    }

    static QStringList messages(const TaviVersionLogsViewModel &model)
    {
        QStringList out;
        for (const TaviLogEntry &entry : model.entries())
            out << entry.message;
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Routing https and file URLs to the recorder's open slot keeps any browser or file
        // manager from opening and fills m_recorder.urls; cleanupTestCase removes both handlers.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_recorder, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_recorder, "open");
    }

    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    }

    void init()
    {
        m_logDir = std::make_unique<QTemporaryDir>();
        // The version callback returns the same 1.4.2 build 42 that makeModel passes to each
        // model.
        m_logger = std::make_unique<TaviAppLogger>(QStringLiteral("Quillon"), m_logDir->path() + QStringLiteral("/logs"),
                                                   2 * 1024 * 1024, 5, [] {
                                                       return TaviAppVersion{QStringLiteral("1.4.2"), QStringLiteral("42")};
                                                   });
        m_recorder.urls.clear();
        // A known clipboard value lets tests tell whether copy replaced it.
        QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    }

    void filterShowsAndCopiesLevelAndAbove_data()
    {
        QTest::addColumn<int>("levelIndex");
        QTest::addColumn<QStringList>("shown");
        // Each round logs debug, info, warn, then error, so rows run newest first: round 2 before
        // round 1, and error before warn, info and debug. Each level index keeps that level and
        // the ones above it.
        QTest::newRow("All") << 0 << QStringList{"e2", "w2", "i2", "d2", "e1", "w1", "i1", "d1"};
        QTest::newRow("INFO+") << 1 << QStringList{"e2", "w2", "i2", "e1", "w1", "i1"};
        QTest::newRow("WARN+") << 2 << QStringList{"e2", "w2", "e1", "w1"};
        QTest::newRow("ERROR") << 3 << QStringList{"e2", "e1"};
    }

    void filterShowsAndCopiesLevelAndAbove()
    {
        QFETCH(int, levelIndex);
        QFETCH(QStringList, shown);
        for (const char *round : {"1", "2"}) {
            logger().debug(QStringLiteral("d") + QLatin1String(round), QStringLiteral("daemon"));
            logger().info(QStringLiteral("i") + QLatin1String(round), QStringLiteral("daemon"));
            logger().warn(QStringLiteral("w") + QLatin1String(round), QStringLiteral("bridge"));
            logger().error(QStringLiteral("e") + QLatin1String(round), QStringLiteral("proxy-guard"));
        }
        auto model = makeModel();
        model->reloadAll();
        // A new model starts at index 0 (All) before the row's filter is applied.
        QCOMPARE(model->selectedLevelIndex(), 0);
        model->setSelectedLevelIndex(levelIndex);
        QCOMPARE(messages(*model), shown);

        // The newest row is e2, logged under "proxy-guard". Its category is shown in brackets and
        // its time as 8 characters, HH:MM:SS.
        const QVariantMap first = model->entryRows().first().toMap();
        QCOMPARE(first.value("category").toString(), QStringLiteral("[proxy-guard]"));
        QCOMPARE(first.value("levelLabel").toString(), QStringLiteral("ERROR"));
        QCOMPARE(first.value("time").toString().size(), 8);

        model->copy();
        const QStringList lines = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), shown.size());
        for (int i = 0; i < lines.size(); ++i)
            QVERIFY2(lines.at(i).endsWith(QLatin1Char(' ') + shown.at(shown.size() - 1 - i)), qPrintable(lines.at(i)));
        QVERIFY(lines.first().contains(QStringLiteral("] [v1.4.2#42] [")));
        QCOMPARE(model->copyLabel(), QStringLiteral("Copied"));
    }

    // 300 matching entries: 120 rows newest first, 250 copied lines oldest first.
    void displayAndExportLimits()
    {
        for (int i = 0; i < 300; ++i)
            logger().warn(QStringLiteral("m%1").arg(i));
        auto model = makeModel();
        model->reloadAll();
        // The rows are the newest 120 of m0..m299, so m299 down to m180 (300 - 120 = 180). The
        // copy holds the newest 250, so m50 up to m299 (300 - 250 = 50).
        QCOMPARE(model->entries().size(), 120);
        QCOMPARE(model->entries().first().message, QStringLiteral("m299"));
        QCOMPARE(model->entries().last().message, QStringLiteral("m180"));

        model->copy();
        const QStringList lines = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 250);
        QVERIFY(lines.first().endsWith(QStringLiteral(" m50")));
        QVERIFY(lines.last().endsWith(QStringLiteral(" m299")));

        // The label stays "Copied" through filter changes and refreshes.
        model->setSelectedLevelIndex(1);
        model->reloadEntries();
        QCOMPARE(model->copyLabel(), QStringLiteral("Copied"));
    }

    void copyWithNothingKeepsClipboard_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("label");
        QTest::newRow("en") << "en" << "Nothing to copy";
        QTest::newRow("tr") << "tr" << "Kopyalanacak log yok";
    }

    void copyWithNothingKeepsClipboard()
    {
        QFETCH(QString, language);
        QFETCH(QString, label);
        logger().info(QStringLiteral("only info"));
        auto model = makeModel(*TaviLanguage::fromRaw(language));
        model->reloadAll();
        // Index 3 keeps only errors, and only an info entry exists, so the filtered list is empty.
        model->setSelectedLevelIndex(3);
        QVERIFY(model->entries().isEmpty());
        QSignalSpy changed(model.get(), &TaviVersionLogsViewModel::copyStatusChanged);
        // Copying an empty list leaves "kept" on the clipboard, shows the language's
        // nothing-to-copy label and emits copyStatusChanged exactly once.
        model->copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
        QCOMPARE(model->copyLabel(), label);
        QCOMPARE(changed.count(), 1);
    }

    void clearEmptiesTheList()
    {
        logger().info(QStringLiteral("one"));
        logger().error(QStringLiteral("two"));
        auto model = makeModel();
        model->reloadAll();
        QCOMPARE(model->entries().size(), 2);
        // Clearing empties the model and deletes the logger's current log file; the empty text is
        // the one for a filter with no match.
        model->clearLogs();
        QVERIFY(model->entries().isEmpty());
        QVERIFY(!QFile::exists(logger().currentLogFile()));
        QCOMPARE(model->logsEmptyText(), QStringLiteral("No runtime log entries match the filter yet."));
    }

    // With no log file yet, Folder opens the log folder.
    void folderOpensLogFolder()
    {
        auto model = makeModel();
        model->revealFolder();
        // The recorded URL must be exactly the local-file URL of the logger's directory, and that
        // directory must exist after the call even though nothing was logged.
        QCOMPARE(m_recorder.urls, QList<QUrl>{QUrl::fromLocalFile(logger().logDirectory())});
        QVERIFY(QDir(logger().logDirectory()).exists());
    }

    void releasesFromBundleOrFallback()
    {
        TaviReleaseLogRecord fallback;
        // A timestamp with no date part is shown as it stands, "2026".
        fallback.timestamp = QStringLiteral("2026");
        fallback.app = QStringLiteral("Quillon");
        fallback.toVersion = QStringLiteral("0.9.0");
        fallback.toBuild = 9;

        // Only another application's records: the fallback list is shown.
        const QString resources = m_logDir->path() + QStringLiteral("/Resources");
        QVERIFY(QDir().mkpath(resources));
        QFile file(resources + QStringLiteral("/release-log.jsonl"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One JSON object per line. This record names another application, so it is ignored and
        // the fallback list is used.
        file.write(R"({"timestamp":"2026-01-02T10:00:00Z","app":"Other","toVersion":"3.0.0","toBuild":30})" "\n");
        file.close();
        // Turkish, so that the later summary_i18n "tr" text is picked.
        auto model = makeModel(TaviLanguage::tr, {fallback});
        // Replaces makeModel's missing resources path with the folder just written.
        model->setReleaseBundle(TaviBundle(m_logDir->path(), resources));
        model->reloadAll();
        QCOMPARE(model->releases(), QList<TaviReleaseLogRecord>{fallback});
        QCOMPARE(model->releaseRows().first().toMap().value("date").toString(), QStringLiteral("2026"));

        // The application's own records replace the fallback, newest first.
        QVERIFY(file.open(QIODevice::Append));
        // The app name matches regardless of case ("quillon"), and the explicit bumpKind and
        // section appear in meta as "minor/Added".
        file.write(R"({"timestamp":"2026-02-01T09:00:00Z","app":"quillon","toVersion":"1.3.0","toBuild":30,"bumpKind":"minor","section":"Added","summary":"","details":["a","b"]})" "\n");
        // Without bumpKind and section, meta falls back to "patch/Changed", and the Turkish
        // summary replaces "Fixes".
        file.write(R"({"timestamp":"2026-03-01T09:00:00Z","app":"Quillon","toVersion":"1.4.2","toBuild":42,"summary":"Fixes","summary_i18n":{"tr":"Düzeltmeler"}})" "\n");
        file.close();
        model->reloadAll();
        QCOMPARE(model->releases().size(), 2);
        // Rows are ordered newest timestamp first, and the date keeps only the day part,
        // 2026-03-01.
        const QVariantMap newest = model->releaseRows().at(0).toMap();
        QCOMPARE(newest.value("version").toString(), QStringLiteral("v1.4.2"));
        QCOMPARE(newest.value("meta").toString(), QStringLiteral("Build 42 · patch/Changed"));
        QCOMPARE(newest.value("date").toString(), QStringLiteral("2026-03-01"));
        QCOMPARE(newest.value("summary").toString(), QStringLiteral("Düzeltmeler"));
        const QVariantMap older = model->releaseRows().at(1).toMap();
        QCOMPARE(older.value("meta").toString(), QStringLiteral("Build 30 · minor/Added"));
        // An empty summary stays empty; no other text fills it.
        QCOMPARE(older.value("summary").toString(), QString());
        QCOMPARE(older.value("details").toStringList(), (QStringList{"a", "b"}));
    }

    void timeOfDay_data()
    {
        QTest::addColumn<QString>("timestamp");
        QTest::addColumn<QString>("time");
        // The rows expect up to eight characters after the first 'T', or the first eight
        // characters when there is no 'T'. So "2026-03-01 14:05" gives "2026-03-", "2026T14:0"
        // gives "14:0", and "14:05" stays whole.
        QTest::newRow("logger form") << "2026-03-01T14:05:09.250Z" << "14:05:09";
        QTest::newRow("no T") << "2026-03-01 14:05" << "2026-03-";
        QTest::newRow("short after T") << "2026T14:0" << "14:0";
        QTest::newRow("short without T") << "14:05" << "14:05";
    }

    void timeOfDay()
    {
        QFETCH(QString, timestamp);
        QFETCH(QString, time);
        QCOMPARE(TaviVersionLogsViewModel::timeOfDay(timestamp), time);
    }

    void cardTexts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("en") << "en"
                            << QStringList{"Quillon · Version & Logs", "Version:", "Build:", "v1.4.2", "#42",
                                           "v1.4.2 (42)", "All", "INFO+", "WARN+", "ERROR", "Copy", "Folder", "Clear",
                                           "quillon.log"};
        QTest::newRow("tr") << "tr"
                            << QStringList{"Quillon · Sürüm & Loglar", "Sürüm:", "Build:", "v1.4.2", "#42",
                                           "v1.4.2 (42)", "Tümü", "INFO+", "WARN+", "ERROR", "Kopyala", "Klasör",
                                           "Temizle", "quillon.log"};
    }

    void cardTexts()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, texts);
        auto model = makeModel(*TaviLanguage::fromRaw(language));
        // The order matters: title, chip titles, chip values and badge text, then the four level
        // segments, then the button labels and the file name. "Build:" and the segment names are
        // the same in Turkish.
        const QStringList actual = QStringList{model->title(), model->versionChipTitle(), model->buildChipTitle(),
                                               model->versionChipValue(), model->buildChipValue(), model->badgeText()}
            + model->levelSegments()
            + QStringList{model->copyLabel(), model->folderLabel(), model->clearLabel(), model->logFileName()};
        QCOMPARE(actual, texts);
    }

    void badgeLabel_data()
    {
        QTest::addColumn<QString>("shortVersion");
        QTest::addColumn<QString>("build");
        QTest::addColumn<bool>("showBuild");
        QTest::addColumn<QString>("label");
        // The label always starts with "v". The build is appended in parentheses only when
        // requested, even when it is empty, so "1.4.2" with an empty build gives "v1.4.2 ()".
        QTest::newRow("version only") << "1.4.2" << "42" << false << "v1.4.2";
        QTest::newRow("with build") << "1.4.2" << "42" << true << "v1.4.2 (42)";
        QTest::newRow("empty version") << "" << "42" << false << "v";
        QTest::newRow("empty build shown") << "1.4.2" << "" << true << "v1.4.2 ()";
    }

    void badgeLabel()
    {
        QFETCH(QString, shortVersion);
        QFETCH(QString, build);
        QFETCH(bool, showBuild);
        QFETCH(QString, label);
        QCOMPARE(TaviVersionBadgeText::label({shortVersion, build}, showBuild), label);
    }

    void badgeTooltipNamesTheBuild_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("en") << "en" << "Version v1.4.2 (42) — Click to view Release History & Logs";
        QTest::newRow("tr") << "tr" << "Sürüm v1.4.2 (42) — Sürüm Geçmişi ve Logları görmek için tıklayın";
    }

    void badgeTooltipNamesTheBuild()
    {
        QFETCH(QString, language);
        QFETCH(QString, tooltip);
        TaviVersionBadgeButtonModel button(QStringLiteral("Quillon"), {QStringLiteral("1.4.2"), QStringLiteral("42")},
                                           &logger(), QStringLiteral("deepCobalt"), *TaviLanguage::fromRaw(language),
                                           false, true);
        // The badge shows only the version, while the tooltip names the build.
        QCOMPARE(button.badgeText(), QStringLiteral("v1.4.2"));
        QCOMPARE(button.tooltip(), tooltip);
    }

    // Each presentation starts with a fresh screen state; without a logger the
    // registry's logger for the name is shown.
    void badgeButtonPresentsFreshSheet()
    {
        TaviVersionBadgeButtonModel first(QStringLiteral("Badge Test"), {QStringLiteral("1.0.0"), QStringLiteral("100")},
                                          nullptr, QStringLiteral("deepCobalt"), TaviLanguage::en, false, false);
        TaviVersionBadgeButtonModel second(QStringLiteral("Badge Test"), {QStringLiteral("1.0.0"), QStringLiteral("100")},
                                           nullptr, QStringLiteral("deepCobalt"), TaviLanguage::en, false, false);
        // With a null logger, both buttons resolve to the registry's logger for "Badge Test". An
        // entry written through one is therefore read by the other's sheet.
        QCOMPARE(&first.logger(), &second.logger());
        QCOMPARE(&first.logger(), &TaviAppLogger::shared(QStringLiteral("Badge Test")));
        first.logger().warn(QStringLiteral("shared entry"));

        QVERIFY(!first.isPresented());
        first.present();
        QVERIFY(first.isPresented());
        // The presented sheet offers a close action, and it reads the shared entry written above.
        QVERIFY(first.sheet()->hasClose());
        first.sheet()->reloadAll();
        QCOMPARE(first.sheet()->entries().first().message, QStringLiteral("shared entry"));
        first.sheet()->setSelectedLevelIndex(2);
        first.sheet()->copy();
        // Copying after choosing WARN+ (index 2) sets the label to Copied, a state the next
        // presentation must not keep.
        QCOMPARE(first.sheet()->copyLabel(), QStringLiteral("Copied"));

        // Closing from the sheet also ends the presentation.
        first.sheet()->requestClose();
        QVERIFY(!first.isPresented());
        first.present();
        // The new presentation starts at All with the plain Copy label, so no sheet state carried
        // over.
        QCOMPARE(first.sheet()->selectedLevelIndex(), 0);
        QCOMPARE(first.sheet()->copyLabel(), QStringLiteral("Copy"));
        first.dismiss();
        QVERIFY(!first.isPresented());
        // The registry logger is not the per-test one that init replaces, so its entries are
        // cleared here.
        first.logger().clear();
    }

    void feedbackOpensPage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("tooltip");
        QTest::addColumn<QString>("title");
        QTest::newRow("en") << "en" << "/en/feedback" << "Listening to you — Report a bug or share an idea"
                            << "Send Feedback & Ideas";
        QTest::newRow("tr") << "tr" << "/tr/geri-bildirim" << "Sizi dinliyoruz — Hata bildir veya fikir paylaş"
                            << "Geri Bildirim & Fikir Gönder";
    }

    void feedbackOpensPage()
    {
        QFETCH(QString, language);
        QFETCH(QString, path);
        QFETCH(QString, tooltip);
        QFETCH(QString, title);
        TaviVersionBadgeButtonModel button(QStringLiteral("Quillon"), {QStringLiteral("1.4.2"), QStringLiteral("42")},
                                           &logger(), QStringLiteral("deepCobalt"), *TaviLanguage::fromRaw(language),
                                           false, true);
        TaviFeedbackButtonModel *feedback = button.feedback();
        QCOMPARE(feedback->tooltip(), tooltip);
        QCOMPARE(feedback->labeledTitle(), title);
        // Opens exactly one URL through the recorder. Its path depends on the language, and its
        // query carries the request type, the lowercase app name, the short version without the
        // build, and the source.
        feedback->trigger();
        QCOMPARE(m_recorder.urls.size(), 1);
        const QUrl url = m_recorder.urls.first();
        QCOMPARE(url.host(), QStringLiteral("brimstead.com"));
        QCOMPARE(url.path(), path);
        const QUrlQuery query(url);
        QCOMPARE(query.queryItemValue(QStringLiteral("type")), QStringLiteral("feature"));
        QCOMPARE(query.queryItemValue(QStringLiteral("app")), QStringLiteral("quillon"));
        QCOMPARE(query.queryItemValue(QStringLiteral("version")), QStringLiteral("1.4.2"));
        QCOMPARE(query.queryItemValue(QStringLiteral("source")), QStringLiteral("desktop_app"));
    }
};

QTEST_MAIN(tst_TaviVersionLogs)
#include "tst_TaviVersionLogs.moc"
