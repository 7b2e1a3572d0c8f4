/*
 * Tests the kit's QML views against real view models: each test builds a scene from QML text,
 * clicks controls found by object name, and checks the model's state, the clipboard, recorded
 * links and where items lie. The test object holds one temporary directory for the whole run, and
 * `init` makes a new logger in it before every test. `initTestCase` hands https links to a
 * recorder so feedback buttons are counted, not opened, and `cleanupTestCase` takes that handler
 * back. The scenes' models come from `logsModel` or are built in the test, over the current
 * logger.
 */
#include "DesignViewsChecks.h"
#include "DesignViewsOutsideText.h"
#include "DesignViewsUrlRecorder.h"
#include "QuillonQmlScene.h"
#include "QuillonTestEnvironment.h"
#include "TaviKit/Utilities/TaviAppLogger.h"
#include "TaviKit/Design/Badge/TaviVersionBadgeButtonModel.h"
#include "TaviKit/Design/Badge/TaviVersionLogsViewModel.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// A line of the release log for Quillon 1.4.2 with `field` set to `value`.
QByteArray releaseLogLine(const QString &field, const QJsonValue &value)
{
    // Every key the release log line needs is already filled; `insert` then replaces that key's
    // value (for "summary", "Fixes" gives way to `value`) or adds a new one (such as "details").
    QJsonObject record{{"timestamp", "2026-03-01T09:00:00Z"}, {"app", "Quillon"}, {"toVersion", "1.4.2"},
                       {"toBuild", 42}, {"bumpKind", "patch"}, {"section", "Fixed"}, {"summary", "Fixes"}};
    record.insert(field, value);
    // Compact JSON plus one newline makes a single JSON Lines record, which is exactly what the
    // test writes to release-log.jsonl.
    return QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace

// A component of the kit loaded from QML text over real view models, in a window of its own.
#define SCENE(var, qml, props)                                                                     \
    QuillonQmlScene var(QuillonQmlScene::kitDocument(qml), props, QSize(760, 600));                \
    QVERIFY2(var.ready(), qPrintable(var.error()))

// Puts a text from outside into the application's log or its release log (a JSON line for it).
using LogsOutsideTextPut = void (*)(TaviAppLogger &logger, QByteArray &releaseLine, const QString &text);
// Declared as a metatype so that `QTest::addColumn` and `QFETCH` can carry this function pointer
// type through the data rows.
Q_DECLARE_METATYPE(LogsOutsideTextPut)

class tst_TaviDesignViewsQml : public QObject
{
    Q_OBJECT

    QuillonTestEnvironment m_env;
    // Shared by all tests: the logger's "logs" folder and each data row's "Resources-<tag>" folder
    // live here until the test object is destroyed.
    QTemporaryDir m_dir;
    // Held by pointer so that `init` can put a fresh logger in place for each test.
    std::unique_ptr<TaviAppLogger> m_logger;
    DesignViewsUrlRecorder m_recorder;
    DesignViewsOutsideText m_outside;

    // The release record list starts empty and `hasClose` is passed through: with false the
    // embedded view hides "logsHeader", and with true the sheet shows it.
    std::unique_ptr<TaviVersionLogsViewModel> logsModel(bool hasClose, TaviLanguage language = TaviLanguage::en)
    {
        auto model = std::make_unique<TaviVersionLogsViewModel>(
            QStringLiteral("Quillon"), TaviAppVersion{QStringLiteral("1.4.2"), QStringLiteral("42")}, *m_logger,
            QStringLiteral("deepCobalt"), language, QList<TaviReleaseLogRecord>{}, hasClose);
        // Points the release bundle at a "none" folder that no test creates, which is why the
        // embedded view shows "releasesEmptyText".
        model->setReleaseBundle(TaviBundle(m_dir.path(), m_dir.path() + QStringLiteral("/none")));
        return model;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // `QDesktopServices::openUrl` on any https link now calls the recorder's `open` method
        // instead of a browser, so tests can count `m_recorder.urls`.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_recorder, "open");
    }

    void cleanupTestCase()
    {
        // Removed before the test object, and the recorder with it, is destroyed.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }

    void init()
    {
        m_logger = std::make_unique<TaviAppLogger>(QStringLiteral("Quillon"), m_dir.path() + QStringLiteral("/logs"),
                                                   2 * 1024 * 1024, 5, TaviAppLogger::VersionProvider{});
        // Cleared because the logs folder outlives each test; the exact entry counts asserted
        // later depend on the log holding only this test's lines.
        m_logger->clear();
        // Reset so that each test's count of recorded links starts at zero.
        m_recorder.urls.clear();
    }

    void embeddedLogsViewFiltersCopiesAndClears()
    {
        m_logger->info(QStringLiteral("started"), QStringLiteral("lifecycle"));
        m_logger->warn(QStringLiteral("slow bootstrap"), QStringLiteral("bootstrap"));
        auto model = logsModel(false);
        SCENE(scene, "TaviVersionAndLogsView {}", (QVariantMap{{"model", QVariant::fromValue(model.get())}}));
        QCOMPARE(model->entries().size(), 2);
        QVERIFY(!scene.find("logsHeader")->isVisible());
        QVERIFY(scene.find("releasesEmptyText")->isVisible());
        QVERIFY(!scene.find("logsEmptyText")->isVisible());
        QCOMPARE(scene.unnamedControls().join(u'\n'), QString());

        // With the two lines written above, level segment 2 keeps only the warning: 2 entries
        // become 1.
        scene.click("levelSegment2");
        QCOMPARE(model->selectedLevelIndex(), 2);
        QCOMPARE(model->entries().size(), 1);

        scene.click("copyButton");
        // The copy takes the filtered entries, so the clipboard ends with the warning's
        // "[bootstrap] slow bootstrap".
        QVERIFY(QGuiApplication::clipboard()->text().endsWith(QStringLiteral("[bootstrap] slow bootstrap")));
        QCOMPARE(model->copyLabel(), QStringLiteral("Copied"));

        scene.click("clearButton");
        QVERIFY(model->entries().isEmpty());
        // Polled because the empty text's visibility follows the model's change only after QML
        // updates its bindings.
        QTRY_VERIFY(scene.find("logsEmptyText")->isVisible());

        scene.click("logsFeedbackButton");
        // The feedback button's link reaches the recorder, so exactly one link is recorded.
        QCOMPARE(m_recorder.urls.size(), 1);
    }

    // What the log holds (tor's lines, servers' errors) and what the release log says is shown as
    // written, also when it looks like markup: nothing of it is drawn as markup, and no image it
    // names is fetched.
    void logsViewShowsOutsideTextAsWritten_data()
    {
        // Each row puts the same text in a different place: the application log, or one field of
        // the release log line.
        QTest::addColumn<LogsOutsideTextPut>("put");
        QTest::newRow("log-message") << LogsOutsideTextPut([](TaviAppLogger &logger, QByteArray &, const QString &text) {
            logger.warn(text, QStringLiteral("daemon"));
        });
        QTest::newRow("release-summary") << LogsOutsideTextPut([](TaviAppLogger &, QByteArray &line, const QString &text) {
            line = releaseLogLine(QStringLiteral("summary"), text);
        });
        QTest::newRow("release-detail") << LogsOutsideTextPut([](TaviAppLogger &, QByteArray &line, const QString &text) {
            line = releaseLogLine(QStringLiteral("details"), QJsonArray{text});
        });
        QTest::newRow("release-version") << LogsOutsideTextPut([](TaviAppLogger &, QByteArray &line, const QString &text) {
            line = releaseLogLine(QStringLiteral("toVersion"), text);
        });
        QTest::newRow("release-section") << LogsOutsideTextPut([](TaviAppLogger &, QByteArray &line, const QString &text) {
            line = releaseLogLine(QStringLiteral("section"), text);
        });
    }
    void logsViewShowsOutsideTextAsWritten()
    {
        QFETCH(LogsOutsideTextPut, put);
        QVERIFY(m_outside.listening());
        // The row's tag names both the resources folder and the screenshot, so rows never share
        // files.
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        const QString written = m_outside.markup(tag);
        QByteArray releaseLine;
        // In the "log-message" row `releaseLine` stays empty, so the release log written below is
        // an empty file.
        put(*m_logger, releaseLine, written);
        const QString resources = m_dir.path() + QStringLiteral("/Resources-") + tag;
        QVERIFY(QDir().mkpath(resources));
        QFile releaseLog(resources + QStringLiteral("/release-log.jsonl"));
        QVERIFY(releaseLog.open(QIODevice::WriteOnly));
        releaseLog.write(releaseLine);
        releaseLog.close();
        auto model = logsModel(false);
        // Replaces the bundle set in `logsModel` with this row's folder, and `reloadAll` then
        // reads the new release log along with the application log.
        model->setReleaseBundle(TaviBundle(m_dir.path(), resources));
        model->reloadAll();
        // On the dark ground of the window that shows it, for the screenshot.
        SCENE(scene,
              "Rectangle {\n"
              "    color: \"#0b0e1c\"\n"
              "    property alias model: logs.model\n"
              "    TaviVersionAndLogsView { id: logs; anchors.fill: parent }\n"
              "}\n",
              (QVariantMap{{"model", QVariant::fromValue(model.get())}}));
        // Polled, since the text appears only after the view has loaded and drawn the entries.
        QTRY_VERIFY(DesignViewsOutsideText::shows(scene, written));
        QCOMPARE(m_outside.fetched(scene).join(u' '), QString());
        QCOMPARE(DesignViewsOutsideText::problem(scene, written), QString());
        // Waits for the scene to settle so the screenshot shows the final layout.
        QVERIFY(scene.settle());
        scene.saveScreenshot(QStringLiteral("outside-text-") + tag);
    }

    void sheetHeaderClosesOnEscape()
    {
        auto model = logsModel(true);
        SCENE(scene, "TaviVersionAndLogsView {}", (QVariantMap{{"model", QVariant::fromValue(model.get())}}));
        QVERIFY(scene.find("logsHeader")->isVisible());
        QCOMPARE(scene.unnamedControls().join(u'\n'), QString());
        // The spy must exist before the key press, or the first emission would go uncounted.
        QSignalSpy closed(model.get(), &TaviVersionLogsViewModel::closeRequested);
        scene.window().requestActivate();
        // Key events go to the active window, so the test waits for activation before pressing
        // Escape.
        QVERIFY(QTest::qWaitForWindowActive(&scene.window()));
        QTest::keyClick(&scene.window(), Qt::Key_Escape);
        QCOMPARE(closed.count(), 1);
        scene.click("logsCloseButton");
        // Escape and the close button both emit `closeRequested`, so the count goes from 1 to 2.
        QCOMPARE(closed.count(), 2);
    }

    // The sheet at the least size it is given (720 by 560): the log card's title, level filter
    // and buttons stay inside the card (under the title when they do not fit beside it), and so
    // does every log row, its message wrapping: long words and long lines alike.
    void sheetAtItsMinimumSize_data()
    {
        QTest::addColumn<TaviLanguage>("language");
        QTest::newRow("en") << TaviLanguage(TaviLanguage::en);
        QTest::newRow("tr") << TaviLanguage(TaviLanguage::tr);
    }
    void sheetAtItsMinimumSize()
    {
        QFETCH(TaviLanguage, language);
        m_logger->info(QStringLiteral("started"), QStringLiteral("lifecycle"));
        m_logger->warn(QStringLiteral("Bootstrapped 45% (loading_descriptors): Loading relay descriptors took longer "
                                      "than expected; the guard may be overloaded, retrying with the next one in "
                                      "the list of sampled guards before giving up on this circuit"),
                       QStringLiteral("bootstrap"));
        // Two unbroken tokens, 24 and 140 characters long, test wrapping where no space gives a
        // break.
        m_logger->error(QStringLiteral("Bridge line rejected: obfs4 192.0.2.7:443 ") + QString(24, QLatin1Char('F'))
                            + QStringLiteral(" cert=") + QString(140, QLatin1Char('x')),
                        QStringLiteral("daemon-supervisor"));
        auto model = logsModel(true, language);
        // Built without `SCENE` because this test needs 720 by 560, not the macro's 760 by 600.
        QuillonQmlScene scene(QuillonQmlScene::kitDocument("TaviVersionAndLogsView {}"),
                              QVariantMap{{"model", QVariant::fromValue(model.get())}}, QSize(720, 560));
        QVERIFY2(scene.ready(), qPrintable(scene.error()));
        // Three entries: the info, the warning and the error written above.
        QCOMPARE(model->entries().size(), 3);
        QVERIFY(scene.settle());

        QQuickItem *card = scene.find("runtimeLogsCard");
        QVERIFY(DesignViewsChecks::within(card, scene.root()));
        for (const char *name : {"logsCardTitle", "levelPicker", "refreshButton", "copyButton", "folderButton",
                                 "clearButton"})
            QVERIFY2(DesignViewsChecks::within(scene.find(QString::fromLatin1(name)), card), name);
        // Walks the card's visual tree breadth-first (`level` is the queue) and keeps only visible
        // "logRow" items.
        QList<QQuickItem *> rows;
        QList<QQuickItem *> level{card};
        while (!level.isEmpty()) {
            QQuickItem *item = level.takeFirst();
            if (item->objectName() == QLatin1String("logRow") && item->isVisible())
                rows << item;
            level << item->childItems();
        }
        QCOMPARE(rows.size(), 3);
        for (QQuickItem *row : std::as_const(rows)) {
            QVERIFY(DesignViewsChecks::within(row, card));
            auto *message = row->findChild<QQuickItem *>("logMessage");
            QVERIFY(message);
            QVERIFY(DesignViewsChecks::within(message, row));
            // A content width at most the item's width, with 0.5 allowed for rounding, means the
            // message wrapped instead of running past its row.
            QVERIFY(message->property("contentWidth").toReal() <= message->width() + 0.5);
        }

        // The screenshots: the sheet's top, then scrolled to its end, where the log card is.
        const QString suffix = QStringLiteral("-") + language.rawValue();
        QVERIFY(!scene.saveScreenshot(QStringLiteral("version-sheet-minimum") + suffix).isEmpty());
        QQuickItem *flickable = scene.find("versionLogsScroll")->property("contentItem").value<QQuickItem *>();
        QVERIFY(flickable);
        // Scrolls to the end: contentY is contentHeight minus the view's height, so content 900
        // high in a 560 view gives 340.
        flickable->setProperty("contentY", flickable->property("contentHeight").toReal() - flickable->height());
        QVERIFY(scene.settle());
        QVERIFY(!scene.saveScreenshot(QStringLiteral("version-sheet-minimum-logs") + suffix).isEmpty());
    }

    void badgeButtonOpensSheetAndFeedback()
    {
        // Built in Turkish, so the feedback link asserted below has a Turkish path.
        TaviVersionBadgeButtonModel model(QStringLiteral("Quillon"), {QStringLiteral("1.4.2"), QStringLiteral("42")},
                                          m_logger.get(), QStringLiteral("deepCobalt"), TaviLanguage::tr, false, true);
        SCENE(scene, "TaviVersionBadgeButton {}", (QVariantMap{{"model", QVariant::fromValue(&model)}}));
        QCOMPARE(scene.find("versionBadgeLabel")->property("text").toString(), QStringLiteral("v1.4.2"));
        QCOMPARE(scene.unnamedControls().join(u'\n'), QString());

        scene.click("badgeFeedbackButton");
        QCOMPARE(m_recorder.urls.size(), 1);
        QCOMPARE(m_recorder.urls.first().path(), QStringLiteral("/tr/geri-bildirim"));

        scene.click("versionBadge");
        // Clicking the badge marks the model presented and creates the sheet window, found by its
        // object name.
        QVERIFY(model.isPresented());
        auto *sheet = scene.root()->findChild<QQuickWindow *>("versionSheet");
        QVERIFY(sheet);
        QVERIFY(sheet->width() >= 720 && sheet->height() >= 560);
        sheet->close();
        // Polled: closing the window clears `isPresented` only after the close is handled.
        QTRY_VERIFY(!model.isPresented());
    }

    // The window the sheet stands over, handed to QML as its transient parent, stays with its
    // owner: once the sheet has come and gone and the collector has run, with its deletions done,
    // the window is still there.
    void sheetLeavesItsHostWindowToItsOwner()
    {
        TaviVersionBadgeButtonModel model(QStringLiteral("Quillon"), {QStringLiteral("1.4.2"), QStringLiteral("42")},
                                          m_logger.get(), QStringLiteral("deepCobalt"), TaviLanguage::en, false, true);
        SCENE(scene, "TaviVersionBadgeButton {}", (QVariantMap{{"model", QVariant::fromValue(&model)}}));
        // Guarded pointers turn null when their window is deleted, which lets the checks below see
        // a deletion.
        const QPointer<QQuickWindow> host(&scene.window());
        scene.click("versionBadge");
        const QPointer<QQuickWindow> sheet = scene.root()->findChild<QQuickWindow *>("versionSheet");
        QVERIFY(sheet);
        QCOMPARE(sheet->transientParent(), host.data());
        model.dismiss();
        // Waits until the dismissed sheet window has actually been deleted.
        QTRY_VERIFY(!sheet);
        scene.engine().collectGarbage();
        // The collector runs and the deferred deletions are then flushed, so any deletion of the
        // host queued by either would already have happened here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(host);
        QVERIFY(host->isVisible());
    }

    void languageControls()
    {
        SCENE(picker, "TaviLanguagePicker { language: \"tr\"; showTitle: false }", QVariantMap{});
        QQuickItem *box = picker.find("languagePickerBox");
        // Asserted as given: language "tr" selects index 0, and the box's width lies between 190
        // and 260.
        QCOMPARE(box->property("currentIndex").toInt(), 0);
        QVERIFY(box->width() >= 190 && box->width() <= 260);
        QVERIFY(!picker.find("languagePickerTitle")->isVisible());
        QCOMPARE(picker.unnamedControls().join(u'\n'), QString());

        SCENE(button, "TaviLanguageMenuButton { language: \"pt-PT\" }", QVariantMap{});
        // The chip shows the language code in upper case: "pt-PT" becomes "PT-PT".
        QCOMPARE(button.find("languageChipCode")->property("text").toString(), QStringLiteral("PT-PT"));
        QCOMPARE(button.unnamedControls().join(u'\n'), QString());
    }

    void headerBarKeepsLeadingClearance()
    {
        // The metrics store is bound to the scene's window and given to the bar, whose title child
        // is then measured in scene coordinates.
        SCENE(scene,
              "Item { TaviTitlebarMetricsStore { id: store; window: Window.window }\n"
              "  TaviUnifiedHeaderBar { objectName: \"bar\"; width: 400; metrics: store\n"
              "    Text { objectName: \"headerTitle\"; text: \"Quillon\" } } }",
              QVariantMap{});
        QQuickItem *title = scene.find("headerTitle");
        // Pins the title's scene x at 93 and the bar's height at 52.
        QCOMPARE(title->mapToScene(QPointF()).x(), 93.0);
        QCOMPARE(scene.find("bar")->height(), 52.0);
    }
};

// `QTEST_MAIN` makes the application and runs each slot; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_TaviDesignViewsQml)
#include "tst_TaviDesignViewsQml.moc"
