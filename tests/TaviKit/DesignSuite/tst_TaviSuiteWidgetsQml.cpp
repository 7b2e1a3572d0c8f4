#include "DesignViewsUrlRecorder.h"
#include "QuillonQmlScene.h"
#include "QuillonTestEnvironment.h"
#include "TaviKit/Design/Suite/TaviFeedbackSheetState.h"
#include "TaviKit/Design/Suite/TaviOffloadProgressBannerBackend.h"
#include "TaviKit/Design/Suite/TaviSuiteQuickActionsBackend.h"
#include "TaviKit/Design/Suite/TaviVirtualMemoryGaugeCardBackend.h"
#include "TaviKit/Design/Suite/TaviVirtualMemoryPillBackend.h"

#include <QBuffer>
#include <QCoroSignal>
#include <QDesktopServices>
#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QTest>

#include <memory>

// A widget of the kit on the palette's ground, loaded from QML text over its real backend.
#define SCENE(var, body, backend, size)                                                                                \
    QuillonQmlScene var(QuillonQmlScene::kitDocument(body), {{"backend", QVariant::fromValue(backend)}}, size);        \
    QVERIFY2(var.ready(), qPrintable(var.error()))

namespace {

QByteArray onGround(const char *type, const char *item)
{
    return QByteArray("Item {\n"
                      "    required property ") + type + " backend\n"
        "    TaviGroundBackground { anchors.fill: parent; productPalette: \"deepCobalt\" }\n"
        "    " + item + " { objectName: \"widget\"; backend: parent.backend; x: 20; y: 20; width: parent.width - 40 }\n"
        "}\n";
}

QByteArray pngOf(const QColor &color, QSize size = {320, 200})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TaviVirtualMemorySummary busySummary()
{
    TaviVirtualMemorySummary s;
    s.physicalTotalBytes = 16'000'000'000;
    s.physicalUsedBytes = 12'400'000'000;
    s.swapTotalBytes = 4'000'000'000;
    s.swapUsedBytes = 1'200'000'000;
    s.swapFileCount = 2;
    s.swapEncrypted = true;
    s.pressureLevel = QStringLiteral("warning");
    s.isPellucidRunning = true;
    s.activeDiskPoolCount = 1;
    s.diskPoolVirtualBytes = 8'000'000'000;
    s.diskPoolActualDiskBytes = 900'000'000;
    s.diskPoolNames = {QStringLiteral("pool-a")};
    s.frozenAppCount = 2;
    s.reclaimedFromFrozenBytes = 640'000'000;
    return s;
}

PellucidOffloadLiveProgress runningProgress()
{
    return PellucidOffloadLiveProgress(QDateTime::currentDateTimeUtc(), true, false, 3, 4, 0.62,
                                       QStringLiteral("Swap wave"), QStringLiteral("Swap dalgası"),
                                       QStringLiteral("Paging out idle tabs of 3 browsers"),
                                       QStringLiteral("3 tarayıcının boştaki sekmeleri aktarılıyor"), 2'480'000'000,
                                       4'000'000'000, {}, QStringLiteral("warning"));
}

// Holds an upload until the test lets it answer.
class UploadGate : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void released();
};

} // namespace

class tst_TaviSuiteWidgetsQml : public QObject
{
    Q_OBJECT

    QuillonTestEnvironment m_env;
    DesignViewsUrlRecorder m_recorder;

    std::unique_ptr<TaviFeedbackSheetState> sheet(TaviLanguage language, bool withClose, int *closes,
                                                  UploadGate *gate = nullptr)
    {
        TaviFeedbackSheetState::Services services;
        services.readClipboard = [] {
            return std::optional(TaviFeedbackScreenshot{QUuid::createUuid(), QStringLiteral("clipboard-1.png"),
                                                        QStringLiteral("image/png"), pngOf(QColor(70, 120, 200))});
        };
        services.submit = [gate](TaviFeedbackService::Form form) -> QCoro::Task<TaviFeedbackReceipt> {
            if (gate)
                co_await qCoro(gate, &UploadGate::released);
            co_return TaviFeedbackReceipt{QStringLiteral("FB-2291"), form.screenshots.size(),
                                          QStringLiteral("Thank you! Your feedback has been received.")};
        };
        return std::make_unique<TaviFeedbackSheetState>(
            TaviFeedbackSheetState::Inputs{.appName = QStringLiteral("Quillon"),
                                           .version = {QStringLiteral("1.4.2"), QStringLiteral("42")},
                                           .language = language},
            withClose ? std::function<void()>([closes] { ++*closes; }) : std::function<void()>(), services);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_recorder, "open");
        // The memory-offload sibling is installed; the others are not.
        QVERIFY(QDir().mkpath(m_env.home() + QStringLiteral("/Applications/Pellucid.app")));
        QVERIFY(QDir().mkpath(m_env.home() + QStringLiteral("/Applications/Straken.app")));
        QVERIFY(QDir().mkpath(m_env.home() + QStringLiteral("/Applications/Verrine.app")));
    }

    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }

    void feedbackSheetComposesSendsAndShowsItsReceipt_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("English") << int(TaviLanguage::en) << "en";
        QTest::newRow("Turkish") << int(TaviLanguage::tr) << "tr";
    }
    void feedbackSheetComposesSendsAndShowsItsReceipt()
    {
        QFETCH(int, language);
        QFETCH(QString, suffix);
        int closes = 0;
        UploadGate gate;
        auto state = sheet(TaviLanguage::Value(language), true, &closes, &gate);
        QuillonQmlScene scene(QUrl(QStringLiteral("qrc:/TaviKit/TaviFeedbackSheet.qml")),
                              {{"sheetState", QVariant::fromValue(state.get())}}, QSize(640, 860));
        QVERIFY2(scene.ready(), qPrintable(scene.error()));
        QVERIFY(!scene.find("feedbackScreenshotStrip")->isVisible());
        QVERIFY(!scene.find("feedbackHint")->isVisible());
        QVERIFY(scene.find("feedbackCloseButton")->isVisible());

        QVERIFY(scene.click("feedbackKind_bug"));
        QCOMPARE(state->kindRaw(), QStringLiteral("bug"));
        state->setEmail(QStringLiteral("ada@example.com"));
        state->setSubject(QStringLiteral("Circuit map freezes"));
        state->setMessage(QStringLiteral("After a new identity the map stops updating until I reopen it."));
        QVERIFY(scene.click("feedbackPaste"));
        QVERIFY(scene.click("feedbackPaste"));
        QTRY_VERIFY(scene.find("feedbackScreenshotStrip")->isVisible());
        QVERIFY(scene.find("feedbackThumbnail0")->isVisible());
        QVERIFY(scene.find("feedbackHint")->isVisible());
        QVERIFY(scene.settle());
        scene.saveScreenshot(QStringLiteral("feedback-sheet-") + suffix);

        QVERIFY(scene.click("feedbackSend"));
        QVERIFY(state->isSubmitting());
        QTRY_VERIFY(!scene.find("feedbackSend")->isEnabled());
        QVERIFY(scene.find("feedbackSendProgress")->isVisible());
        QVERIFY(scene.settle());
        scene.saveScreenshot(QStringLiteral("feedback-sending-") + suffix);
        Q_EMIT gate.released();
        QTRY_VERIFY(scene.find("feedbackReceipt")->isVisible());
        QVERIFY(!scene.find("feedbackComposer")->isVisible());
        QVERIFY(scene.find("feedbackAttachmentCount")->isVisible());
        QVERIFY(scene.settle());
        scene.saveScreenshot(QStringLiteral("feedback-receipt-") + suffix);

        QVERIFY(scene.click("feedbackDone"));
        QCOMPARE(closes, 1);
        QVERIFY(scene.click("feedbackSendAnother"));
        QTRY_VERIFY(scene.find("feedbackComposer")->isVisible());
        QVERIFY(!scene.find("feedbackScreenshotStrip")->isVisible());
    }

    void feedbackSheetWithoutCloseHasNoCloseOrDone()
    {
        auto state = sheet(TaviLanguage::en, false, nullptr);
        QuillonQmlScene scene(QUrl(QStringLiteral("qrc:/TaviKit/TaviFeedbackSheet.qml")),
                              {{"sheetState", QVariant::fromValue(state.get())}}, QSize(640, 760));
        QVERIFY2(scene.ready(), qPrintable(scene.error()));
        QVERIFY(!scene.find("feedbackCloseButton")->isVisible());
        QTest::keyClick(&scene.window(), Qt::Key_Escape); // nothing to run
        state->setEmail(QStringLiteral("ada@example.com"));
        QVERIFY(scene.click("feedbackSend"));
        QTRY_VERIFY(scene.find("feedbackReceipt")->isVisible());
        QVERIFY(!scene.find("feedbackDone")->isVisible());
        QVERIFY(!scene.find("feedbackAttachmentCount")->isVisible());
    }

    void feedbackSheetMirrorsForArabic()
    {
        auto state = sheet(TaviLanguage::ar, false, nullptr);
        QuillonQmlScene scene(QUrl(QStringLiteral("qrc:/TaviKit/TaviFeedbackSheet.qml")),
                              {{"sheetState", QVariant::fromValue(state.get())}}, QSize(640, 760));
        QVERIFY2(scene.ready(), qPrintable(scene.error()));
        QQuickItem *send = scene.find("feedbackSend");
        QQuickItem *browser = scene.find("feedbackOpenInBrowser");
        // Right to left: Send stands at the left, the browser button at the right.
        QVERIFY(send->mapToScene({0, 0}).x() < browser->mapToScene({0, 0}).x());
        QVERIFY(scene.settle());
        scene.saveScreenshot(QStringLiteral("feedback-sheet-ar"));
    }

    void pillShowsAndTaps_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("English") << int(TaviLanguage::en) << "en";
        QTest::newRow("Turkish") << int(TaviLanguage::tr) << "tr";
    }
    void pillShowsAndTaps()
    {
        QFETCH(int, language);
        QFETCH(QString, suffix);
        int taps = 0;
        TaviVirtualMemoryPillBackend backend({busySummary(), TaviLanguage::Value(language)}, [&taps] { ++taps; });
        SCENE(scene,
              "Item {\n"
              "    required property TaviVirtualMemoryPillBackend backend\n"
              "    TaviGroundBackground { anchors.fill: parent; productPalette: \"deepCobalt\" }\n"
              "    TaviVirtualMemoryHeaderPill { objectName: \"widget\"; backend: parent.backend; x: 20; y: 20 }\n"
              "}\n",
              &backend, QSize(420, 64));
        QVERIFY(scene.click("widget"));
        QCOMPARE(taps, 1);
        QVERIFY(scene.settle());
        scene.saveScreenshot(QStringLiteral("vm-pill-") + suffix);
    }

    void gaugeCardShowsFiguresAndButtons_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("oneRow");
        QTest::addColumn<QString>("shot");
        QTest::newRow("English, wide") << int(TaviLanguage::en) << 1100 << true << "vm-gauge-card-en";
        QTest::newRow("Turkish, wide") << int(TaviLanguage::tr) << 1100 << true << "vm-gauge-card-tr";
        QTest::newRow("English, narrow") << int(TaviLanguage::en) << 520 << false << "vm-gauge-card-narrow-en";
    }
    void gaugeCardShowsFiguresAndButtons()
    {
        QFETCH(int, language);
        QFETCH(int, width);
        QFETCH(bool, oneRow);
        QFETCH(QString, shot);
        TaviVirtualMemoryGaugeCardBackend backend(
            {busySummary(), TaviLanguage::Value(language), TaviProductPalette(TaviProductPalette::deepCobalt).accentColor(),
             TaviSuiteApp::quillon});
        SCENE(scene, onGround("TaviVirtualMemoryGaugeCardBackend", "TaviVirtualMemoryGaugeCard"), &backend,
              QSize(width, 300));
        QVERIFY(scene.find("gaugeCardAction_pellucidSmartOffload")->isVisible());
        QVERIFY(scene.find("gaugeCardAction_pellucidThawAll")->isVisible());
        QVERIFY(scene.find("gaugeCardAction_pellucidOpenDiskLab")->isVisible());
        QVERIFY(scene.find("gaugeCardLiveBadge")->isVisible());
        QCOMPARE(scene.find("gaugeCardHeader")->property("oneRow").toBool(), oneRow);
        QVERIFY(scene.settle());
        scene.saveScreenshot(shot);
    }

    void stripFullAndCompact_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<QString>("shot");
        QTest::newRow("English") << int(TaviLanguage::en) << false << "quick-actions-en";
        QTest::newRow("Turkish") << int(TaviLanguage::tr) << false << "quick-actions-tr";
        QTest::newRow("English, compact") << int(TaviLanguage::en) << true << "quick-actions-compact-en";
        QTest::newRow("Turkish, compact") << int(TaviLanguage::tr) << true << "quick-actions-compact-tr";
    }
    void stripFullAndCompact()
    {
        QFETCH(int, language);
        QFETCH(bool, compact);
        QFETCH(QString, shot);
        StrakenLiveStatus kills;
        kills.problematicCount = 2;
        TaviSuiteQuickActionsBackend backend(
            {.currentApp = TaviSuiteApp::quillon, .vmSummary = busySummary(), .killStatus = kills,
             .language = TaviLanguage::Value(language), .compact = compact});
        SCENE(scene, onGround("TaviSuiteQuickActionsBackend", "TaviSuiteQuickActionsStrip"), &backend,
              QSize(compact ? 760 : 1180, 72));
        QCOMPARE(scene.find("quickActionsLabel")->isVisible(), !compact);
        QCOMPARE(scene.find("quickActionsBackground")->isVisible(), !compact);
        QCOMPARE(scene.find("quickAction_pellucidOpenDiskLab") != nullptr, !compact);
        QVERIFY(scene.find("quickAction_strakenAllFrozen")->isVisible());
        QVERIFY(scene.settle());
        scene.saveScreenshot(shot);
    }

    void stripWithoutSiblingsDrawsNothing()
    {
        TaviSuiteQuickActionsBackend backend({.currentApp = TaviSuiteApp::pellucid});
        QDir(m_env.home() + QStringLiteral("/Applications/Straken.app")).removeRecursively();
        QDir(m_env.home() + QStringLiteral("/Applications/Verrine.app")).removeRecursively();
        backend.refresh();
        SCENE(scene, onGround("TaviSuiteQuickActionsBackend", "TaviSuiteQuickActionsStrip"), &backend, QSize(400, 60));
        QVERIFY(!scene.find("widget")->isVisible());
        QVERIFY(QDir().mkpath(m_env.home() + QStringLiteral("/Applications/Straken.app")));
        QVERIFY(QDir().mkpath(m_env.home() + QStringLiteral("/Applications/Verrine.app")));
    }

    void bannerRunsAndCompletes_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("English") << int(TaviLanguage::en) << "en";
        QTest::newRow("Turkish") << int(TaviLanguage::tr) << "tr";
    }
    void bannerRunsAndCompletes()
    {
        QFETCH(int, language);
        QFETCH(QString, suffix);
        int cancels = 0;
        int dismissals = 0;
        const TaviLanguage lang = TaviLanguage::Value(language);
        TaviOffloadProgressBannerBackend backend({runningProgress(), lang}, [&cancels] { ++cancels; },
                                                 [&dismissals] { ++dismissals; });
        SCENE(scene, onGround("TaviOffloadProgressBannerBackend", "TaviOffloadProgressBanner"), &backend,
              QSize(680, 160));
        QVERIFY(!scene.find("offloadDismiss")->isVisible());
        QVERIFY(scene.click("offloadCancel"));
        QCOMPARE(cancels, 1);
        QVERIFY(scene.settle());
        scene.saveScreenshot(QStringLiteral("offload-banner-running-") + suffix);

        PellucidOffloadLiveProgress done = runningProgress();
        done.isRunning = false;
        done.isCompletedSummary = true;
        done.stepIndex = 4;
        done.fractionCompleted = 1;
        done.phaseTitleEN = QStringLiteral("Offload complete");
        done.phaseTitleTR = QStringLiteral("Aktarım tamamlandı");
        backend.setInputs({done, lang, true});
        QTRY_VERIFY(scene.find("offloadDismiss")->isVisible());
        QVERIFY(!scene.find("offloadCancel")->isVisible());
        QVERIFY(!scene.find("offloadSteps")->isVisible());
        QVERIFY(scene.click("offloadDismiss"));
        QCOMPARE(dismissals, 1);
        QVERIFY(scene.settle());
        scene.saveScreenshot(QStringLiteral("offload-banner-done-compact-") + suffix);
    }
};

QTEST_MAIN(tst_TaviSuiteWidgetsQml)
#include "tst_TaviSuiteWidgetsQml.moc"
