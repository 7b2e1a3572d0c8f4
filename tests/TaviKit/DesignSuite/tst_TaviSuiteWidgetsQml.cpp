/*
 * Loads the suite widgets as QML scenes over their C++ backends and works them as a user would. It
 * clicks, types, tabs and turns the wheel, then checks visibility, placement, Tab stops with focus
 * rings and label contrast, saving screenshots per language. initTestCase sends https openings to
 * a recorder and creates Pellucid, Straken and Verrine bundles under the test home.
 * stripWithoutSiblingsDrawsNothing removes two bundles and recreates them at its end. Feedback
 * cases get their state from sheet(), whose upload an UploadGate can hold. Outside-text rows push
 * a markup probe through a widget and require it shown literally, with nothing fetched.
 */
#include "DesignViewsChecks.h"
#include "DesignViewsOutsideText.h"
#include "DesignViewsUrlRecorder.h"
#include "QuillonQmlScene.h"
#include "QuillonTestEnvironment.h"
#include "TaviKit/Design/Suite/TaviFeedbackSheetState.h"
#include "TaviKit/Design/Suite/TaviOffloadProgressBannerBackend.h"
#include "TaviKit/Design/Suite/TaviSuiteQuickActionsBackend.h"
#include "TaviKit/Design/Suite/TaviVirtualMemoryGaugeCardBackend.h"
#include "TaviKit/Design/Suite/TaviVirtualMemoryPillBackend.h"
#include "TaviKit/Design/TaviColor.h"

#include <QBuffer>
#include <QCoroSignal>
#include <QDesktopServices>
#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QTest>
#include <QWheelEvent>

#include <memory>

using namespace DesignViewsChecks;

// A widget of the kit on the palette's ground, loaded from QML text over its real backend.
#define SCENE(var, body, backend, size)                                                                                \
    QuillonQmlScene var(QuillonQmlScene::kitDocument(body), {{"backend", QVariant::fromValue(backend)}}, size);        \
    QVERIFY2(var.ready(), qPrintable(var.error()))

namespace {

// Wraps `item` in QML text. A root Item has a required `backend` property of QML type `type`,
// drawn over a deepCobalt ground. It hands that backend to the widget, which is named "widget",
// placed 20 px in and made 40 px narrower than the window. `type` must name the backend's QML type
// or the document will not load.
QByteArray onGround(const char *type, const char *item)
{
    return QByteArray("Item {\n"
                      "    required property ") + type + " backend\n"
        "    TaviGroundBackground { anchors.fill: parent; productPalette: \"deepCobalt\" }\n"
        "    " + item + " { objectName: \"widget\"; backend: parent.backend; x: 20; y: 20; width: parent.width - 40 }\n"
        "}\n";
}

// Encodes a solid-colour RGB32 image as PNG bytes in memory, 320 × 200 unless another size is
// given; the buffer writes straight into `bytes`.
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

// Puts something in every area the card and strip read. It has 12.4 of 16 GB used, 1.2 of 4 GB
// swap in two encrypted files and warning pressure. It also has a running Pellucid, one pool of
// 0.9 GB actual over 8 GB virtual, and two frozen apps with 640 MB reclaimed.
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

// A running record on step 3 of 4, 62% done, with 2.48 of 4 GB moved under warning pressure and
// texts in both languages. bannerRunsAndCompletes edits a copy of it into the finished state.
PellucidOffloadLiveProgress runningProgress()
{
    return PellucidOffloadLiveProgress(QDateTime::currentDateTimeUtc(), true, false, 3, 4, 0.62,
                                       QStringLiteral("Swap wave"), QStringLiteral("Swap dalgası"),
                                       QStringLiteral("Paging out idle tabs of 3 browsers"),
                                       QStringLiteral("3 tarayıcının boştaki sekmeleri aktarılıyor"), 2'480'000'000,
                                       4'000'000'000, {}, QStringLiteral("warning"));
}

// The colour an item's "color" property holds.
QColor colorOf(const QQuickItem *item)
{
    // An item without a color property gives an invalid QVariant, and so an invalid QColor, rather
    // than failing.
    return item->property("color").value<QColor>();
}

// The rows of a test that looks at a widget in English, Turkish and Arabic.
void addLanguageRows()
{
    // Adds the columns as well as the rows, so a `_data` slot needs only this call; `suffix` ends
    // each screenshot name.
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("English") << int(TaviLanguage::en) << "en";
    QTest::newRow("Turkish") << int(TaviLanguage::tr) << "tr";
    QTest::newRow("Arabic") << int(TaviLanguage::ar) << "ar";
}

// Turns the mouse wheel one notch down over the middle of `item`.
void turnWheelDown(QuillonQmlScene &scene, QQuickItem *item)
{
    // The centre is mapped to scene coordinates because the event goes to the window, not to the
    // item.
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    // The angle delta is in eighths of a degree, so -120 on y is one notch downward. No pixel
    // delta is given.
    QWheelEvent wheel(centre, scene.window().mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // Sent synchronously to the window, and settle() then lets any motion the wheel starts finish
    // before the caller reads positions.
    QCoreApplication::sendEvent(&scene.window(), &wheel);
    scene.settle();
}

// A widget over a text from outside: what the offload sibling publishes, the names of its disks,
// the feedback site's answers. The scene goes before its backend.
struct SuiteOutsideTextScene
{
    // Held as a QObject so that one holder fits the banner backend, the gauge-card backend and the
    // feedback sheet state.
    std::unique_ptr<QObject> backend;
    std::unique_ptr<QuillonQmlScene> scene;
    // The scene is reset first, so the QML bound to the backend is torn down while the backend
    // still exists.
    ~SuiteOutsideTextScene() { scene.reset(); }
};
using SuiteOutsideTextShow = void (*)(SuiteOutsideTextScene &widget, const QString &text);

// An English backend with no-op cancel and dismiss. The holder takes the backend before the 680 ×
// 160 scene that uses it is built.
void showOffloadBanner(SuiteOutsideTextScene &widget, const PellucidOffloadLiveProgress &progress)
{
    auto *backend = new TaviOffloadProgressBannerBackend({progress, TaviLanguage::en}, [] {}, [] {});
    widget.backend.reset(backend);
    widget.scene = std::make_unique<QuillonQmlScene>(
        QuillonQmlScene::kitDocument(onGround("TaviOffloadProgressBannerBackend", "TaviOffloadProgressBanner")),
        QVariantMap{{"backend", QVariant::fromValue(backend)}}, QSize(680, 160));
}

// The accent is the deepCobalt palette's, the same palette onGround draws behind the card.
void showGaugeCard(SuiteOutsideTextScene &widget, const TaviVirtualMemorySummary &summary)
{
    auto *backend = new TaviVirtualMemoryGaugeCardBackend(
        {summary, TaviLanguage::en, TaviProductPalette(TaviProductPalette::deepCobalt).accentColor(), TaviSuiteApp::quillon});
    widget.backend.reset(backend);
    widget.scene = std::make_unique<QuillonQmlScene>(
        QuillonQmlScene::kitDocument(onGround("TaviVirtualMemoryGaugeCardBackend", "TaviVirtualMemoryGaugeCard")),
        QVariantMap{{"backend", QVariant::fromValue(backend)}}, QSize(1100, 300));
}

// The feedback sheet, sent at once to a site that answers as `submit` does.
void showSentFeedback(SuiteOutsideTextScene &widget, TaviFeedbackSheetState::SubmitCall submit)
{
    TaviFeedbackSheetState::Services services;
    // The clipboard always comes back empty, so no screenshot can be pasted into this sheet.
    services.readClipboard = [] { return std::optional<TaviFeedbackScreenshot>(); };
    services.submit = std::move(submit);
    auto *state = new TaviFeedbackSheetState(
        TaviFeedbackSheetState::Inputs{.appName = QStringLiteral("Quillon"),
                                       .version = {QStringLiteral("1.4.2"), QStringLiteral("42")},
                                       .language = TaviLanguage::en},
        {}, services);
    widget.backend.reset(state);
    widget.scene = std::make_unique<QuillonQmlScene>(QUrl(QStringLiteral("qrc:/TaviKit/TaviFeedbackSheet.qml")),
                                                     QVariantMap{{"sheetState", QVariant::fromValue(state)}},
                                                     QSize(640, 760));
    // The subject and message are filled in, then the form is sent at once. Whatever `submit`
    // answers, a receipt or an exception, is what the row then looks for on screen.
    state->setSubject(QStringLiteral("Circuit map freezes"));
    state->setMessage(QStringLiteral("After a new identity the map stops updating."));
    state->submitFeedback();
}

// Holds an upload until the test lets it answer.
class UploadGate : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    // sheet()'s submit coroutine awaits this signal through qCoro, so an upload stays pending
    // until the test emits it.
    void released();
};

} // namespace

// Lets the function-pointer column hold SuiteOutsideTextShow values.
Q_DECLARE_METATYPE(SuiteOutsideTextShow)

class tst_TaviSuiteWidgetsQml : public QObject
{
    Q_OBJECT

    QuillonTestEnvironment m_env;
    // Receives the https URLs the widgets try to open, once initTestCase has routed them here.
    DesignViewsUrlRecorder m_recorder;
    DesignViewsOutsideText m_outside;

    // Builds a sheet state whose clipboard always yields a fresh 320 × 200 PNG under a new UUID,
    // so each paste adds another screenshot. With withClose, closing increments *closes, and the
    // pointer is read only when that callback runs. Each test declares the state before its scene,
    // so the state outlives the scene.
    std::unique_ptr<TaviFeedbackSheetState> sheet(TaviLanguage language, bool withClose, int *closes,
                                                  UploadGate *gate = nullptr)
    {
        TaviFeedbackSheetState::Services services;
        services.readClipboard = [] {
            return std::optional(TaviFeedbackScreenshot{QUuid::createUuid(), QStringLiteral("clipboard-1.png"),
                                                        QStringLiteral("image/png"), pngOf(QColor(70, 120, 200))});
        };
        // The form is taken by value and only `gate` is captured. With a gate, the coroutine
        // suspends until released() fires. The receipt counts the form's screenshots.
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
    // QDesktopServices routes every https opening to m_recorder's open slot, so link buttons open
    // no browser during the run.
    void initTestCase()
    {
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_recorder, "open");
        // The memory-offload sibling is installed; the others are not.
        QVERIFY(QDir().mkpath(m_env.home() + QStringLiteral("/Applications/Pellucid.app")));
        QVERIFY(QDir().mkpath(m_env.home() + QStringLiteral("/Applications/Straken.app")));
        QVERIFY(QDir().mkpath(m_env.home() + QStringLiteral("/Applications/Verrine.app")));
    }

    // Removes the handler so the recorder is no longer called once the cases are done.
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }

    void feedbackSheetComposesSendsAndShowsItsReceipt_data() { addLanguageRows(); }
    void feedbackSheetComposesSendsAndShowsItsReceipt()
    {
        QFETCH(int, language);
        QFETCH(QString, suffix);
        int closes = 0;
        UploadGate gate;
        // The gate lets the test stop the upload midway and look at the sending state.
        auto state = sheet(TaviLanguage::Value(language), true, &closes, &gate);
        QuillonQmlScene scene(QUrl(QStringLiteral("qrc:/TaviKit/TaviFeedbackSheet.qml")),
                              {{"sheetState", QVariant::fromValue(state.get())}}, QSize(640, 860));
        QVERIFY2(scene.ready(), qPrintable(scene.error()));
        // A new sheet has no screenshots, so the strip and hint are hidden; withClose makes the
        // close button appear.
        QVERIFY(!scene.find("feedbackScreenshotStrip")->isVisible());
        QVERIFY(!scene.find("feedbackHint")->isVisible());
        QVERIFY(scene.find("feedbackCloseButton")->isVisible());

        QVERIFY(scene.click("feedbackKind_bug"));
        QCOMPARE(state->kindRaw(), QStringLiteral("bug"));
        state->setEmail(QStringLiteral("ada@example.com"));
        state->setSubject(QStringLiteral("Circuit map freezes"));
        state->setMessage(QStringLiteral("After a new identity the map stops updating until I reopen it."));
        // Two pastes add two clipboard screenshots. The strip may show only after the state
        // updates, hence QTRY_VERIFY.
        QVERIFY(scene.click("feedbackPaste"));
        QVERIFY(scene.click("feedbackPaste"));
        QTRY_VERIFY(scene.find("feedbackScreenshotStrip")->isVisible());
        QVERIFY(scene.find("feedbackThumbnail0")->isVisible());
        QVERIFY(scene.find("feedbackHint")->isVisible());
        // unnamedControls() must list nothing, which means each control carries a name.
        QCOMPARE(scene.unnamedControls().join(u'\n'), QString());
        QVERIFY(scene.settle());
        scene.saveScreenshot(QStringLiteral("feedback-sheet-") + suffix);

        // Send, found as a screen reader finds it; its label reads on the accent fill.
        const TaviFeedbackSheetTexts texts = state->texts();
        // Finding Send by its accessible role and label, then requiring the object named
        // feedbackSend, shows that the accessible lookup reaches the right button.
        QQuickItem *send = scene.findAccessible(QAccessible::Button, texts.sendLabel);
        QCOMPARE(send, scene.find("feedbackSend"));
        // Composites the label colour over the fill, which accounts for a translucent label, then
        // measures the contrast against the fill itself.
        const auto labelContrast = [&scene](const char *button, const char *label) {
            const QQuickItem *fill = scene.find(button)->findChild<QQuickItem *>("accentButtonBackground");
            return TaviColor::contrastRatio(TaviColor::composited(colorOf(scene.find(label)), colorOf(fill)),
                                            colorOf(fill));
        };
        QVERIFY(labelContrast("feedbackSend", "feedbackSendLabel") >= 4.5);
        QVERIFY(scene.click(send, texts.sendLabel));
        // The gate holds the upload, so the state is submitting at once and stays so until
        // released.
        QVERIFY(state->isSubmitting());
        QTRY_VERIFY(!send->isEnabled());
        // Sending: the progress shows beside "Sending…", in the label's colour on the fill.
        QQuickItem *progress = scene.find("feedbackSendProgress");
        QVERIFY(progress->isVisible());
        QVERIFY(progress->width() >= 12);
        // While sending, the same button answers to the sending label.
        QCOMPARE(scene.findAccessible(QAccessible::Button, texts.sendingLabel), send);
        QVERIFY(labelContrast("feedbackSend", "feedbackSendLabel") >= 4.5);
        QVERIFY(scene.settle());
        // The progress indicator must be distinguishable from the accent fill behind it in the
        // grabbed image.
        QVERIFY(standsOut(scene.grab(), progress,
                          colorOf(send->findChild<QQuickItem *>("accentButtonBackground"))));
        scene.saveScreenshot(QStringLiteral("feedback-sending-") + suffix);
        // Releasing the gate lets the submit coroutine return its receipt, which swaps the
        // composer for the receipt view.
        Q_EMIT gate.released();
        QTRY_VERIFY(scene.find("feedbackReceipt")->isVisible());
        QVERIFY(!scene.find("feedbackComposer")->isVisible());
        QVERIFY(scene.find("feedbackAttachmentCount")->isVisible());
        QCOMPARE(scene.unnamedControls().join(u'\n'), QString());
        QVERIFY(scene.settle());
        scene.saveScreenshot(QStringLiteral("feedback-receipt-") + suffix);

        // Done's label must meet the same contrast on its fill.
        QVERIFY(labelContrast("feedbackDone", "feedbackDoneLabel") >= 4.5);
        QVERIFY(scene.click("feedbackDone"));
        // Done runs the close callback exactly once.
        QCOMPARE(closes, 1);
        // Send Another returns to the composer with no screenshots showing.
        QVERIFY(scene.click("feedbackSendAnother"));
        QTRY_VERIFY(scene.find("feedbackComposer")->isVisible());
        QVERIFY(!scene.find("feedbackScreenshotStrip")->isVisible());
    }

    // The e-mail and name fields side by side are one height on one line, empty (each showing
    // its placeholder) and filled in; their labels stand on one baseline.
    void feedbackContactFieldsLineUp_data() { addLanguageRows(); }
    void feedbackContactFieldsLineUp()
    {
        QFETCH(int, language);
        QFETCH(QString, suffix);
        auto state = sheet(TaviLanguage::Value(language), true, nullptr);
        QuillonQmlScene scene(QUrl(QStringLiteral("qrc:/TaviKit/TaviFeedbackSheet.qml")),
                              {{"sheetState", QVariant::fromValue(state.get())}}, QSize(640, 860));
        QVERIFY2(scene.ready(), qPrintable(scene.error()));
        QQuickItem *email = scene.find("feedbackEmail");
        QQuickItem *name = scene.find("feedbackName");
        // A QCOMPARE inside a lambda returns only from the lambda, hence the currentTestFailed
        // check after the first call.
        const auto checkLinedUp = [&] {
            QVERIFY(scene.settle());
            QCOMPARE(email->height(), name->height());
            QCOMPARE(email->height(), scene.find("feedbackSubject")->height());
            QCOMPARE(email->mapToScene({0, 0}).y(), name->mapToScene({0, 0}).y());
            QCOMPARE(baselineY(scene.find("feedbackEmailLabel")), baselineY(scene.find("feedbackNameLabel")));
        };
        checkLinedUp();
        if (QTest::currentTestFailed())
            return;
        // No placeholder may be cut off in the empty fields.
        QCOMPARE(cutPlaceholders(scene).join(u'\n'), QString());
        scene.saveScreenshot(QStringLiteral("feedback-contact-empty-") + suffix);
        // Filling both fields must not change their heights or line.
        QVERIFY(scene.type("feedbackEmail", "ada@example.com"));
        QVERIFY(scene.type("feedbackName", "Ada"));
        checkLinedUp();
        scene.saveScreenshot(QStringLiteral("feedback-contact-filled-") + suffix);
    }

    void feedbackSheetWithoutCloseHasNoCloseOrDone()
    {
        // Without a close callback the close button is hidden, and Escape has nothing to run.
        auto state = sheet(TaviLanguage::en, false, nullptr);
        QuillonQmlScene scene(QUrl(QStringLiteral("qrc:/TaviKit/TaviFeedbackSheet.qml")),
                              {{"sheetState", QVariant::fromValue(state.get())}}, QSize(640, 760));
        QVERIFY2(scene.ready(), qPrintable(scene.error()));
        QVERIFY(!scene.find("feedbackCloseButton")->isVisible());
        QTest::keyClick(&scene.window(), Qt::Key_Escape); // nothing to run
        state->setEmail(QStringLiteral("ada@example.com"));
        // With only an e-mail set, Send goes through. The receipt then offers no Done and, with no
        // screenshot, no attachment count.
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

    // Every control is a Tab stop that shows its focus ring; Tab leaves the details field, where
    // Ctrl+Tab writes a tab.
    void feedbackSheetByKeyboard()
    {
        auto state = sheet(TaviLanguage::en, true, nullptr);
        QuillonQmlScene scene(QUrl(QStringLiteral("qrc:/TaviKit/TaviFeedbackSheet.qml")),
                              {{"sheetState", QVariant::fromValue(state.get())}}, QSize(640, 860));
        QVERIFY2(scene.ready(), qPrintable(scene.error()));
        // One paste creates a Remove button, so it takes part in the Tab round.
        QVERIFY(scene.click("feedbackPaste"));
        QTRY_VERIFY(scene.find("feedbackRemove0"));
        const TaviFeedbackSheetTexts texts = state->texts();

        // tabRound walks the whole Tab order. withoutRing lists stops that showed no focus ring
        // and must be empty. Each listed accessible name must be among the stops reached.
        const TabRound round = tabRound(scene);
        QCOMPARE(round.withoutRing.join(u'\n'), QString());
        for (const QString &name : {texts.closeLabel, QStringLiteral("Bug Report"), texts.emailLabel,
                                    texts.detailsLabel, texts.removeScreenshotLabel + QStringLiteral(" 1"),
                                    texts.openInBrowserLabel, texts.sendLabel})
            QVERIFY2(round.names.contains(name), qPrintable(name));

        // From the details field, Tab goes on to the next control and writes nothing.
        QQuickItem *details = scene.find("feedbackDetails");
        // Types into details; Tab must then move focus elsewhere and leave the message as typed.
        QVERIFY(scene.type("feedbackDetails", "Steps"));
        QQuickItem *next = tab(scene);
        QVERIFY(next && next != details);
        QCOMPARE(state->message(), QStringLiteral("Steps"));
        // tab(scene, true) must bring focus back to details.
        QCOMPARE(tab(scene, true), details);
        QTest::keyClick(&scene.window(), Qt::Key_End);
        // With the cursor at the end, Ctrl+Tab inserts a tab character and focus stays on details.
        QTest::keyClick(&scene.window(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(state->message(), QStringLiteral("Steps\t"));
        QCOMPARE(scene.window().activeFocusItem(), details);

        // The focus on Send, as the keyboard leaves it.
        while (scene.window().activeFocusItem() != scene.find("feedbackSend"))
            QVERIFY(tab(scene));
        QVERIFY(scene.settle());
        scene.saveScreenshot(QStringLiteral("feedback-focus-send-en"));
    }

    // A window smaller than the sheet's minimum: the sheet keeps its size and scrolls, with a bar
    // on each side, and the keyboard brings Send into view.
    void feedbackSheetKeepsItsMinimumSize_data() { addLanguageRows(); }
    void feedbackSheetKeepsItsMinimumSize()
    {
        QFETCH(int, language);
        QFETCH(QString, suffix);
        auto state = sheet(TaviLanguage::Value(language), true, nullptr);
        // A 440 × 420 window is below the 560 × 540 minimum that the root declares.
        QuillonQmlScene scene(QUrl(QStringLiteral("qrc:/TaviKit/TaviFeedbackSheet.qml")),
                              {{"sheetState", QVariant::fromValue(state.get())}}, QSize(440, 420));
        QVERIFY2(scene.ready(), qPrintable(scene.error()));
        QCOMPARE(scene.root()->property("minimumWidth").toInt(), 560);
        QCOMPARE(scene.root()->property("minimumHeight").toInt(), 540);
        // The composer keeps at least 520 px, the minimum less 40, instead of shrinking with the
        // window.
        QVERIFY(scene.find("feedbackComposer")->width() >= 560 - 40);
        QQuickItem *scroll = scene.find("feedbackScroll");
        QVERIFY(scroll->property("contentHeight").toReal() >= 540);
        // Both scroll bars show because the content is larger than the window both ways.
        QVERIFY(scene.find("horizontalScrollBar")->isVisible());
        QVERIFY(scene.find("verticalScrollBar")->isVisible());
        QCOMPARE(cutPlaceholders(scene).join(u'\n'), QString());
        QVERIFY(scene.settle());
        scene.saveScreenshot(QStringLiteral("feedback-sheet-small-") + suffix);

        QQuickItem *send = scene.find("feedbackSend");
        // Send starts outside the visible part of the scroll view, and reaching it by Tab must
        // scroll it into view.
        QVERIFY(!within(send, scroll));
        while (scene.window().activeFocusItem() != send)
            QVERIFY(tab(scene));
        QVERIFY(within(send, scroll));
        QVERIFY(scene.settle());
        scene.saveScreenshot(QStringLiteral("feedback-sheet-small-send-") + suffix);
    }

    void pillShowsAndTaps_data() { addLanguageRows(); }
    void pillShowsAndTaps()
    {
        QFETCH(int, language);
        QFETCH(QString, suffix);
        int taps = 0;
        // The lambda counts taps, and a click on the pill must run it once.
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
        QCOMPARE(scene.unnamedControls().join(u'\n'), QString());
        // Every Tab stop must show its focus ring.
        QCOMPARE(tabRound(scene).withoutRing.join(u'\n'), QString());
        focusStart(scene);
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
        QTest::newRow("Turkish, narrow") << int(TaviLanguage::tr) << 520 << false << "vm-gauge-card-narrow-tr";
        QTest::newRow("Arabic, wide") << int(TaviLanguage::ar) << 1100 << true << "vm-gauge-card-ar";
    }
    void gaugeCardShowsFiguresAndButtons()
    {
        QFETCH(int, language);
        QFETCH(int, width);
        QFETCH(bool, oneRow);
        QFETCH(QString, shot);
        // The busy summary under a quillon backend, for which all three actions and the live badge
        // are expected.
        TaviVirtualMemoryGaugeCardBackend backend(
            {busySummary(), TaviLanguage::Value(language), TaviProductPalette(TaviProductPalette::deepCobalt).accentColor(),
             TaviSuiteApp::quillon});
        SCENE(scene, onGround("TaviVirtualMemoryGaugeCardBackend", "TaviVirtualMemoryGaugeCard"), &backend,
              QSize(width, 300));
        QVERIFY(scene.find("gaugeCardAction_pellucidSmartOffload")->isVisible());
        QVERIFY(scene.find("gaugeCardAction_pellucidThawAll")->isVisible());
        QVERIFY(scene.find("gaugeCardAction_pellucidOpenDiskLab")->isVisible());
        QVERIFY(scene.find("gaugeCardLiveBadge")->isVisible());
        // The header lays out in one row at 1100 px and wraps at 520 px, as each row's oneRow
        // says.
        QCOMPARE(scene.find("gaugeCardHeader")->property("oneRow").toBool(), oneRow);
        QCOMPARE(scene.unnamedControls().join(u'\n'), QString());
        const TabRound round = tabRound(scene);
        QCOMPARE(round.withoutRing.join(u'\n'), QString());
        QStringList stops;
        for (const QQuickItem *stop : round.stops)
            stops << stop->objectName();
        // The three action buttons are the card's only Tab stops, in this order.
        QCOMPARE(stops, (QStringList{"gaugeCardAction_pellucidSmartOffload", "gaugeCardAction_pellucidThawAll",
                                     "gaugeCardAction_pellucidOpenDiskLab"}));
        focusStart(scene);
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
        QTest::newRow("Arabic") << int(TaviLanguage::ar) << false << "quick-actions-ar";
    }
    void stripFullAndCompact()
    {
        QFETCH(int, language);
        QFETCH(bool, compact);
        QFETCH(QString, shot);
        // Two problematic apps give the kill chip a count.
        StrakenLiveStatus kills;
        kills.problematicCount = 2;
        TaviSuiteQuickActionsBackend backend(
            {.currentApp = TaviSuiteApp::quillon, .vmSummary = busySummary(), .killStatus = kills,
             .language = TaviLanguage::Value(language), .compact = compact});
        // The compact strip gets 760 px and the full one 1400 px.
        SCENE(scene, onGround("TaviSuiteQuickActionsBackend", "TaviSuiteQuickActionsStrip"), &backend,
              QSize(compact ? 760 : 1400, 72));
        // Compact drops the label and background. The Disk Lab chip is not created at all, hence
        // the nullptr comparison.
        QCOMPARE(scene.find("quickActionsLabel")->isVisible(), !compact);
        QCOMPARE(scene.find("quickActionsBackground")->isVisible(), !compact);
        QCOMPARE(scene.find("quickAction_pellucidOpenDiskLab") != nullptr, !compact);
        // The kill chip stays in both modes.
        QVERIFY(scene.find("quickAction_strakenAllFrozen")->isVisible());
        QCOMPARE(scene.unnamedControls().join(u'\n'), QString());
        QCOMPARE(tabRound(scene).withoutRing.join(u'\n'), QString());
        focusStart(scene);
        QVERIFY(scene.settle());
        scene.saveScreenshot(shot);
    }

    // A strip narrower than its chips: the hidden end is marked, the wheel scrolls it, and a chip
    // reached by Tab comes into view.
    void narrowStripScrolls_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<QString>("shot");
        QTest::newRow("English") << int(TaviLanguage::en) << false << "quick-actions-narrow-en";
        QTest::newRow("Turkish") << int(TaviLanguage::tr) << false << "quick-actions-narrow-tr";
        QTest::newRow("Arabic, compact") << int(TaviLanguage::ar) << true << "quick-actions-narrow-compact-ar";
    }
    void narrowStripScrolls()
    {
        QFETCH(int, language);
        QFETCH(bool, compact);
        QFETCH(QString, shot);
        // No kill status here, and a 420 px width that all the chips overflow.
        TaviSuiteQuickActionsBackend backend(
            {.currentApp = TaviSuiteApp::quillon, .vmSummary = busySummary(),
             .language = TaviLanguage::Value(language), .compact = compact});
        SCENE(scene, onGround("TaviSuiteQuickActionsBackend", "TaviSuiteQuickActionsStrip"), &backend,
              QSize(420, 72));
        QQuickItem *scroller = scene.find("quickActionsScroller");
        // Reads the scroller's flickable property each time it is needed.
        const auto flickable = [scroller] { return scroller->property("flickable").value<QQuickItem *>(); };
        // At the start only the far end is hidden, so only the after-marker shows.
        QVERIFY(scene.find("moreAfter")->isVisible());
        QVERIFY(!scene.find("moreBefore")->isVisible());
        QVERIFY(scene.settle());
        scene.saveScreenshot(shot);

        // A downward wheel notch must scroll the strip sideways and reveal the before-marker.
        turnWheelDown(scene, scroller);
        QVERIFY(flickable()->property("contentX").toReal() > 0);
        QVERIFY(scene.find("moreBefore")->isVisible());

        // The last chip, reached by Tab, is in view.
        QQuickItem *last = scene.find("quickAction_" + backend.strip().chips.last().action);
        // Tabs to the last chip, whose object name is quickAction_ plus its action.
        while (scene.window().activeFocusItem() != last)
            QVERIFY(tab(scene));
        // Focus scrolls that chip inside the scroller, and with the end reached the after-marker
        // goes.
        QVERIFY(within(last, scroller));
        QVERIFY(!scene.find("moreAfter")->isVisible());
        QVERIFY(scene.settle());
        scene.saveScreenshot(shot + QStringLiteral("-end"));
    }

    void stripWithoutSiblingsDrawsNothing()
    {
        // Built as the offload tool, before the Straken and Verrine bundles are removed.
        TaviSuiteQuickActionsBackend backend({.currentApp = TaviSuiteApp::pellucid});
        QDir(m_env.home() + QStringLiteral("/Applications/Straken.app")).removeRecursively();
        QDir(m_env.home() + QStringLiteral("/Applications/Verrine.app")).removeRecursively();
        // refresh() runs after the removal, so the backend reads the missing siblings before the
        // scene loads.
        backend.refresh();
        SCENE(scene, onGround("TaviSuiteQuickActionsBackend", "TaviSuiteQuickActionsStrip"), &backend, QSize(400, 60));
        // With no sibling but itself, the strip is hidden, as in strip_data's last row.
        QVERIFY(!scene.find("widget")->isVisible());
        // Restores the two bundles for the cases that follow.
        QVERIFY(QDir().mkpath(m_env.home() + QStringLiteral("/Applications/Straken.app")));
        QVERIFY(QDir().mkpath(m_env.home() + QStringLiteral("/Applications/Verrine.app")));
    }

    // What the offload sibling publishes and the feedback site answers is shown as written, also
    // when it looks like markup: nothing of it is drawn as markup, and no image it names is fetched.
    void outsideTextShownAsWritten_data()
    {
        // Captureless lambdas convert to SuiteOutsideTextShow. Each gets the probe text and builds
        // its widget into the holder. shownBy is the objectName of the item that must show the
        // text, and for disk names that is the whole card.
        QTest::addColumn<SuiteOutsideTextShow>("show");
        QTest::addColumn<QString>("shownBy");
        QTest::newRow("offload-phase") << SuiteOutsideTextShow([](SuiteOutsideTextScene &widget, const QString &text) {
            PellucidOffloadLiveProgress progress = runningProgress();
            progress.phaseTitleEN = text;
            showOffloadBanner(widget, progress);
        }) << "offloadPhaseTitle";
        QTest::newRow("offload-detail") << SuiteOutsideTextShow([](SuiteOutsideTextScene &widget, const QString &text) {
            PellucidOffloadLiveProgress progress = runningProgress();
            progress.detailEN = text;
            showOffloadBanner(widget, progress);
        }) << "offloadDetail";
        QTest::newRow("disk-pool-name") << SuiteOutsideTextShow([](SuiteOutsideTextScene &widget, const QString &text) {
            TaviVirtualMemorySummary summary = busySummary();
            summary.diskPoolNames = {text};
            showGaugeCard(widget, summary);
        }) << "widget";
        QTest::newRow("sparse-disk-name") << SuiteOutsideTextShow([](SuiteOutsideTextScene &widget, const QString &text) {
            TaviVirtualMemorySummary summary = busySummary();
            summary.mountedSparseDiskCount = 1;
            summary.sparseDiskNames = {text};
            showGaugeCard(widget, summary);
        }) << "widget";
        // The submit throws with the probe as its message, which is what reaches the sheet's error
        // text.
        QTest::newRow("feedback-error") << SuiteOutsideTextShow([](SuiteOutsideTextScene &widget, const QString &text) {
            showSentFeedback(widget, [text](TaviFeedbackService::Form) -> QCoro::Task<TaviFeedbackReceipt> {
                throw std::runtime_error(text.toStdString());
                // This co_return, never reached, makes the lambda a coroutine. The throw therefore
                // travels through the returned task instead of out of the call.
                co_return TaviFeedbackReceipt{};
            });
        }) << "feedbackErrorText";
        QTest::newRow("feedback-receipt") << SuiteOutsideTextShow([](SuiteOutsideTextScene &widget, const QString &text) {
            showSentFeedback(widget, [text](TaviFeedbackService::Form) -> QCoro::Task<TaviFeedbackReceipt> {
                // The probe becomes the receipt message, with zero attachments.
                co_return TaviFeedbackReceipt{QStringLiteral("FB-2291"), 0, text};
            });
        }) << "feedbackReceiptMessage";
        QTest::newRow("feedback-reference") << SuiteOutsideTextShow([](SuiteOutsideTextScene &widget, const QString &text) {
            showSentFeedback(widget, [text](TaviFeedbackService::Form) -> QCoro::Task<TaviFeedbackReceipt> {
                // The probe becomes the receipt's reference.
                co_return TaviFeedbackReceipt{text, 0, QStringLiteral("Thank you!")};
            });
        }) << "feedbackReference";
    }
    void outsideTextShownAsWritten()
    {
        QFETCH(SuiteOutsideTextShow, show);
        QFETCH(QString, shownBy);
        QVERIFY(m_outside.listening());
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        // The markup is keyed by the row's data tag, and the same tag names the screenshot.
        const QString written = m_outside.markup(tag);
        // The holder is declared after the probe is fetched, and at the end of the case it tears
        // down the scene before the backend.
        SuiteOutsideTextScene widget;
        show(widget, written);
        QuillonQmlScene &scene = *widget.scene;
        QVERIFY2(scene.ready(), qPrintable(scene.error()));
        // QTRY, because the feedback rows show their text only after the submit task finishes.
        QTRY_VERIFY(DesignViewsOutsideText::shows(scene, written, shownBy));
        // The scene must have fetched nothing, not even an image the markup names.
        QCOMPARE(m_outside.fetched(scene).join(u' '), QString());
        // problem() must report nothing for the text as drawn.
        QCOMPARE(DesignViewsOutsideText::problem(scene, written, shownBy), QString());
        QVERIFY(scene.settle());
        scene.saveScreenshot(QStringLiteral("outside-text-") + tag);
    }

    void bannerRunsAndCompletes_data() { addLanguageRows(); }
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
        // Dismiss is hidden while the run is going.
        QVERIFY(!scene.find("offloadDismiss")->isVisible());
        // The spinner shows in the banner's colour.
        QQuickItem *spinner = scene.find("offloadSpinner");
        // The spinner shows at least 14 px wide, in the banner's accent. It must stand out from
        // the ground's top-left colour.
        QVERIFY(spinner->isVisible() && spinner->width() >= 14);
        QCOMPARE(spinner->property("color").value<QColor>(), backend.banner().accentColor);
        QVERIFY(scene.settle());
        QVERIFY(standsOut(scene.grab(), spinner, TaviProductPalette(TaviProductPalette::deepCobalt).groundStops().topLeft));
        QCOMPARE(scene.unnamedControls().join(u'\n'), QString());
        QCOMPARE(tabRound(scene).withoutRing.join(u'\n'), QString());
        focusStart(scene);
        // Clicking Cancel runs the cancel callback once.
        QVERIFY(scene.click("offloadCancel"));
        QCOMPARE(cancels, 1);
        QVERIFY(scene.settle());
        scene.saveScreenshot(QStringLiteral("offload-banner-running-") + suffix);

        // The same record, turned finished: step 4, fraction 1 and new titles in both languages.
        PellucidOffloadLiveProgress done = runningProgress();
        done.isRunning = false;
        done.isCompletedSummary = true;
        done.stepIndex = 4;
        done.fractionCompleted = 1;
        done.phaseTitleEN = QStringLiteral("Offload complete");
        done.phaseTitleTR = QStringLiteral("Aktarım tamamlandı");
        // setInputs swaps the finished record into the live scene, and QTRY waits for the bindings
        // to follow.
        backend.setInputs({done, lang, true});
        QTRY_VERIFY(scene.find("offloadDismiss")->isVisible());
        // Once finished, cancel and the step row are gone and dismiss has appeared.
        QVERIFY(!scene.find("offloadCancel")->isVisible());
        QVERIFY(!scene.find("offloadSteps")->isVisible());
        QCOMPARE(scene.unnamedControls().join(u'\n'), QString());
        QVERIFY(scene.click("offloadDismiss"));
        QCOMPARE(dismissals, 1);
        QVERIFY(scene.settle());
        scene.saveScreenshot(QStringLiteral("offload-banner-done-compact-") + suffix);
    }
};

// QTEST_MAIN makes a full GUI application, which QML windows and QDesktopServices need. The moc
// include compiles the Q_OBJECT classes declared in this file.
QTEST_MAIN(tst_TaviSuiteWidgetsQml)
#include "tst_TaviSuiteWidgetsQml.moc"
