/*
 * Unit tests that load each design-kit component from a line of QML into a window of its own, then
 * check what it shows by reading its properties, pressing it with the mouse or Tab key, and
 * grabbing the rendered window. Nearly every test builds its scene through the SCENE macro, finds
 * named child items with scene.find, and waits with QTRY_ or scene.settle() before reading values
 * that animations or image loading set later. The text-fitting helper and the code-span label get
 * their own checks, and two tests save screenshots as a visual record.
 */
#include "DesignViewsChecks.h"
#include "QuillonQmlScene.h"
#include "TaviKit/Design/TaviColor.h"
#include "TaviKit/Design/TaviGlassTokens.h"
#include "TaviKit/Design/TaviGroundBackground.h"
#include "TaviKit/Design/TaviProductPalette.h"
#include "TaviKit/Design/TaviTextFit.h"

#include <QFontMetricsF>

#include <QGuiApplication>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>

namespace {

// One component of the kit in a window of its own, loaded from QML text, at its own size.
QByteArray kit(const QByteArray &body) { return QuillonQmlScene::kitDocument(body); }
// Passed to every scene built here, so the root item is measured at the size its QML gives it
// rather than stretched to the window.
constexpr auto keepSize = QuillonQmlScene::Fit::keepItemSize;

// Declares a scene named var in the current scope at a 320x160 window and fails the test at once
// if the QML did not load. QVERIFY2 returns from the enclosing function, so the macro only works
// inside test slots that return void.
#define SCENE(var, qml)                                                                           \
    QuillonQmlScene var(kit(qml), {}, QSize(320, 160), keepSize);                                 \
    QVERIFY2(var.ready(), qPrintable(var.error()))

// Reads a colour-typed QML property by name. The default covers Rectangle fills, and other names
// such as "tint" can be passed.
QColor colorOf(const QQuickItem *item, const char *property = "color")
{
    return item->property(property).value<QColor>();
}

// rgb() drops the alpha channel, so colour and opacity are compared separately. The 0.005 slack
// absorbs rounding of alpha between a token and the value read back from QML.
bool sameColor(const QColor &a, const QColor &b)
{
    return a.rgb() == b.rgb() && qAbs(a.alphaF() - b.alphaF()) < 0.005;
}

} // namespace

class TestTaviDesignComponents : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // One row per public component, each with the least setup it needs to load, including both
    // toast variants and several brand-mark styles.
    void everyComponentLoads_data()
    {
        QTest::addColumn<QByteArray>("qml");
        QTest::newRow("ground") << QByteArray("TaviGroundBackground { width: 200; height: 100; productPalette: \"deepViolet\" }");
        QTest::newRow("card") << QByteArray("TaviGlassCard { padding: 12; cornerRadius: 14; Text { text: \"Card\" } }");
        QTest::newRow("primary button") << QByteArray("TaviPrimaryButton { text: \"New identity\" }");
        QTest::newRow("glass button") << QByteArray("TaviGlassButton { text: \"Bridges\"; isActive: true }");
        QTest::newRow("toast") << QByteArray("TaviToastBanner { message: \"Saved\" }");
        QTest::newRow("error toast") << QByteArray("TaviToastBanner { message: \"Failed\"; isError: true }");
        QTest::newRow("input") << QByteArray("TaviGlassInputField { placeholderText: \"Token\"; echoMode: TextInput.Password }");
        QTest::newRow("flow") << QByteArray("TaviFlowLayout { width: 100; Rectangle { implicitWidth: 30; implicitHeight: 10 } }");
        QTest::newRow("brand app") << QByteArray("TaviBrandMark { size: 32; style: \"app\"; app: \"quillon\" }");
        QTest::newRow("brand current") << QByteArray("TaviBrandMark { size: 32; style: \"currentApp\" }");
        QTest::newRow("emblem") << QByteArray("TaviAppEmblem { size: 24; app: \"verrine\" }");
        QTest::newRow("brand maker") << QByteArray("TaviBrandMark { size: 48; style: \"lumbrelSuite\" }");
        QTest::newRow("busy indicator") << QByteArray("TaviBusyIndicator { size: 14 }");
        QTest::newRow("scroll area") << QByteArray("TaviScrollArea { width: 100; height: 50; contentHeight: 200; Rectangle { width: 100; height: 200 } }");
        QTest::newRow("scroll row") << QByteArray("TaviScrollRow { width: 100; height: 30; contentWidth: 300; Rectangle { width: 300; height: 30 } }");
    }
    // Each row must load, have a non-zero size and render to a non-null image.
    void everyComponentLoads()
    {
        QFETCH(QByteArray, qml);
        SCENE(scene, qml);
        QVERIFY(scene.root()->width() > 0 && scene.root()->height() > 0);
        const QImage shot = scene.grab();
        QVERIFY(!shot.isNull());
        // Only roots that expose a "status" property are waited on. Other components have no
        // status, so the check is skipped for them.
        if (auto *image = qobject_cast<QQuickItem *>(scene.root()); image && image->property("status").isValid())
            QTRY_COMPARE(image->property("status").toInt(), 1); // Image.Ready
    }

    // Pressing the primary button scales it to 0.98 and dims its fill from 0.96 to 0.82 white
    // opacity. Releasing restores both. QTRY_ is used because the changes may be animated.
    void primaryButtonPressState()
    {
        SCENE(scene, "TaviPrimaryButton { text: \"Connect\" }");
        QQuickItem *button = scene.root();
        QQuickItem *background = scene.find("primaryButtonBackground");
        QVERIFY(sameColor(colorOf(background), TaviColor::white(0.96)));
        // Presses at the button's centre in scene coordinates, so the press lands on the button
        // whatever its position in the window.
        const QPoint centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
        QTest::mousePress(&scene.window(), Qt::LeftButton, {}, centre);
        QTRY_COMPARE(button->scale(), 0.98);
        QTRY_VERIFY(sameColor(colorOf(background), TaviColor::white(0.82)));
        QTest::mouseRelease(&scene.window(), Qt::LeftButton, {}, centre);
        QTRY_COMPARE(button->scale(), 1.0);
        QTRY_VERIFY(sameColor(colorOf(background), TaviColor::white(0.96)));
        // The background's corner radius is fixed at 9.
        QCOMPARE(background->property("radius").toReal(), 9.0);
    }

    // The resting button uses the weaker surface and border tokens, and the active one the
    // stronger pair. The label colour is the same in both states.
    void glassButtonStates_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("border");
        QTest::newRow("resting") << false << TaviGlassTokens::surface2() << TaviGlassTokens::borderSubtle();
        QTest::newRow("active") << true << TaviGlassTokens::surface3() << TaviGlassTokens::borderStrong();
    }
    void glassButtonStates()
    {
        QFETCH(bool, active);
        QFETCH(QColor, fill);
        QFETCH(QColor, border);
        // The state is fixed in the QML text, so the colours come from loading and not from a
        // later property change.
        SCENE(scene, QByteArray("TaviGlassButton { text: \"Exit country\"; isActive: ") + (active ? "true" : "false") + " }");
        QQuickItem *background = scene.find("glassButtonBackground");
        QVERIFY(sameColor(colorOf(background), fill));
        // A Rectangle's border is a grouped QObject, so its colour is read from that object rather
        // than from the item.
        QVERIFY(sameColor(background->property("border").value<QObject *>()->property("color").value<QColor>(), border));
        QVERIFY(sameColor(colorOf(scene.find("glassButtonLabel")), TaviGlassTokens::textPrimary()));
        QQuickItem *button = scene.root();
        const QPoint centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
        QTest::mousePress(&scene.window(), Qt::LeftButton, {}, centre);
        // A glass button shows a press by lowering its opacity to 0.78, unlike the primary button,
        // which scales.
        QTRY_COMPARE(button->opacity(), 0.78);
        QTest::mouseRelease(&scene.window(), Qt::LeftButton, {}, centre);
        QTRY_COMPARE(button->opacity(), 1.0);
    }

    // The success and error toasts differ in the icon's symbol name and its tint token.
    void toastIcon_data()
    {
        QTest::addColumn<bool>("isError");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QColor>("tint");
        QTest::newRow("success") << false << "checkmark.circle.fill" << TaviGlassTokens::success();
        QTest::newRow("error") << true << "exclamationmark.triangle.fill" << TaviGlassTokens::warning();
    }
    // The icon's properties are checked first. The test then waits for it to load before grabbing,
    // since the tint can only appear in pixels once the image is ready.
    void toastIcon()
    {
        QFETCH(bool, isError);
        QFETCH(QString, symbol);
        QFETCH(QColor, tint);
        SCENE(scene, QByteArray("TaviToastBanner { message: \"Identity renewed\"; isError: ") + (isError ? "true" : "false") + " }");
        QQuickItem *icon = scene.find("toastIcon");
        QCOMPARE(icon->property("symbol").toString(), symbol);
        QCOMPARE(icon->property("tint").value<QColor>(), tint);
        QTRY_COMPARE(icon->property("status").toInt(), 1);
        // The icon shows the tint somewhere on screen.
        const QImage shot = scene.grab();
        // Scans only the icon's rectangle in the grab, stopping at the first pixel whose RGB
        // exactly equals the tint.
        const QRectF box = icon->mapRectToScene(QRectF(0, 0, icon->width(), icon->height()));
        bool tinted = false;
        for (int y = int(box.top()); y < int(box.bottom()) && !tinted; ++y)
            for (int x = int(box.left()); x < int(box.right()) && !tinted; ++x)
                tinted = QColor(shot.pixel(x, y)).rgb() == tint.rgb();
        QVERIFY(tinted);
        // The capsule behind the toast is 84% opaque.
        QCOMPARE(colorOf(scene.find("toastCapsule")).alphaF(), 0.84f);
    }

    // With no desktop file name set, the mark's source ends in the generic "/mark/32". With one
    // set, the mark switches to that application's image.
    void brandMarkFollowsTheApplication()
    {
        {
            // The inner block destroys this first scene before the second one is built.
            SCENE(scene, "TaviBrandMark { size: 32 }");
            QVERIFY(scene.root()->property("source").toUrl().toString().endsWith("/mark/32"));
        }
        QGuiApplication::setDesktopFileName("com.brimstead.quillon");
        SCENE(scene, "TaviBrandMark { size: 32 }");
        // The name is cleared straight after the scene is built, so later tests do not see it. The
        // compare below shows that the built mark keeps the source it chose at load.
        QGuiApplication::setDesktopFileName(QString());
        QCOMPARE(scene.root()->property("source").toUrl().toString(), QString("image://tavikit/app/quillon/32"));
        QTRY_COMPARE(scene.root()->property("status").toInt(), 1);
        QCOMPARE(scene.root()->width(), 32.0);
        QCOMPARE(scene.root()->property("sourceSize").toSize(), QSize(64, 64)); // two pixels per point
        const QImage shot = scene.grab();
        // OR-ing in the alpha byte compares only RGB, because the grab may carry transparency.
        QCOMPARE(shot.pixel(16, 27) | 0xFF000000, qRgb(255, 255, 255)); // shield body below the rings
    }

    // Checks that the ground is held in a small texture that grows with the item, and that the
    // texture, scaled up on screen, still matches a full-size paint within 2 levels per channel.
    void groundBackgroundPaintsThePalette()
    {
        QuillonQmlScene scene(kit("TaviGroundBackground { width: 800; height: 600; productPalette: \"deepCobalt\" }"), {},
                              QSize(800, 600), keepSize);
        QVERIFY(scene.ready());
        // This grab is taken before the resizes below and is used later for the corner checks.
        const QImage shot = scene.grab().convertToFormat(QImage::Format_RGB32);
        // Held in a small texture (an empty texture size would mean one of the item's size),
        // whatever the window's size...
        auto *ground = qobject_cast<TaviGroundBackground *>(scene.root());
        QVERIFY(ground);
        // For example, the 800x600 ground must use at most 100x75, an eighth of each side, and
        // 1600x1000 must use at most 200x125.
        const auto small = [ground](QSize most) {
            const QSize texture = ground->textureSize();
            return !texture.isEmpty() && texture.width() <= most.width() && texture.height() <= most.height();
        };
        QVERIFY2(small(QSize(100, 75)),
                 qPrintable(QStringLiteral("%1x%2").arg(ground->textureSize().width()).arg(ground->textureSize().height())));
        ground->setSize(QSizeF(1600, 1000));
        QVERIFY(small(QSize(200, 125)));
        // Restores the original size and lets the scene re-render before the pixel comparison.
        ground->setSize(QSizeF(800, 600));
        QVERIFY(scene.settle());
        // ...and on screen as the ground painted at full size, to a level of each colour.
        QImage whole(800, 600, QImage::Format_RGB32);
        {
            QPainter painter(&whole);
            // Paints the ground directly at full window size as the reference image.
            ground->paint(&painter);
        }
        int worst = 0;
        const QImage again = scene.grab().convertToFormat(QImage::Format_RGB32);
        // Samples every seventh pixel in each direction: 115 columns by 86 rows, or 9890 points.
        for (int y = 0; y < whole.height(); y += 7) {
            for (int x = 0; x < whole.width(); x += 7) {
                const QRgb a = whole.pixel(x, y), b = again.pixel(x, y);
                worst = std::max({worst, qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))});
            }
        }
        QVERIFY2(worst <= 2, qPrintable(QStringLiteral("a colour differs by %1 levels").arg(worst)));
        const auto stops = TaviProductPalette(TaviProductPalette::deepCobalt).groundStops();
        const QColor corner = shot.pixelColor(shot.width() - 1, shot.height() - 1);
        // Only red and blue are checked against the bottom-right stop.
        QVERIFY(qAbs(corner.red() - stops.bottomRight.red()) <= 2 && qAbs(corner.blue() - stops.bottomRight.blue()) <= 2);
        // The glow lifts the top-left corner above the plain first stop.
        const QColor lit = shot.pixelColor(2, 2);
        QVERIFY(lit.red() > stops.topLeft.red() && lit.blue() > stops.topLeft.blue());
    }

    // Each control shows the focus ring when Tab brings the focus to it, and is named.
    void controlsShowTheirFocusRing()
    {
        // Three focusable controls in one row, so Tab order and accessible names can be checked
        // together.
        QuillonQmlScene scene(kit(R"(
            TaviGroundBackground {
                width: 420; height: 120
                Row {
                    x: 16; y: 16; spacing: 16
                    TaviPrimaryButton { objectName: "primary"; text: "Top Up" }
                    TaviGlassButton { objectName: "glass"; text: "Refresh" }
                    TaviGlassInputField { objectName: "field"; width: 160; placeholderText: "Token"; label: "Connection code" }
                }
            })"), {}, QSize(420, 120), keepSize);
        QVERIFY2(scene.ready(), qPrintable(scene.error()));
        // Every control must carry a name, and joining the list of unnamed ones must give an empty
        // string.
        QCOMPARE(scene.unnamedControls().join(u'\n'), QString());
        const DesignViewsChecks::TabRound round = DesignViewsChecks::tabRound(scene);
        // The field is named by its label, not its placeholder, and the buttons by their text.
        QCOMPARE(round.names, (QStringList{"Top Up", "Refresh", "Connection code"}));
        QCOMPARE(round.withoutRing.join(u'\n'), QString());
        // A click does not show it on a button.
        QVERIFY(scene.click("glass"));
        // A non-empty problem report means the ring is not showing after a mouse click.
        QVERIFY(!DesignViewsChecks::focusRingProblem(scene.find("glass")).isEmpty());
        // One Tab from the clicked button reaches the field, so the click did give the button
        // focus even though no ring was drawn.
        QVERIFY(DesignViewsChecks::tab(scene) == scene.find("field"));
        QVERIFY(!scene.saveScreenshot("components-focus-ring").isEmpty());
    }

    // The placeholder of a field shrinks a little rather than being cut.
    void placeholderFits()
    {
        // The placeholder text is longer than fits at full size in a 230-pixel field.
        QuillonQmlScene scene(kit(R"(
            TaviGlassInputField { width: 230; placeholderText: "Paste the account.brimstead.com code" })"),
                              {}, QSize(240, 60), keepSize);
        QVERIFY2(scene.ready(), qPrintable(scene.error()));
        QQuickItem *placeholder = scene.find("fieldPlaceholder");
        QVERIFY(placeholder->isVisible());
        QVERIFY(!placeholder->property("truncated").toBool());
        // The laid-out text must fit inside the item, with no clipping at the edge.
        QVERIFY(placeholder->property("contentWidth").toReal() <= placeholder->width());
    }

    // The width is the advance of the "fitting" text at 12 pixels. The expected result drops whole
    // words until the text plus the ellipsis fits.
    void elideAtWord_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fitting"); // the width is this text's
        QTest::addColumn<QString>("shown");
        const QString name = QStringLiteral("Brimstead Auto (Smart Cost Router)");
        QTest::newRow("fits") << name << name << name;
        // The width reaches into "Cost", so the partial word is dropped and the ellipsis follows
        // "Smart".
        QTest::newRow("cut after a word") << name << QStringLiteral("Brimstead Auto (Smart Co") << QStringLiteral("Brimstead Auto (Smart…");
        // Only "(Sm" fits, so the whole bracketed word, including its opening bracket, is dropped.
        QTest::newRow("cut before the bracket") << name << QStringLiteral("Brimstead Auto (Sm") << QStringLiteral("Brimstead Auto…");
        // Dotless i and o-umlaut must be handled like any other letter.
        QTest::newRow("Turkish") << QStringLiteral("Aktif: Brimstead Auto (Akıllı Maliyet Yönlendirici)")
                                 << QStringLiteral("Aktif: Brimstead Auto (Akıllı Maliyet Yö")
                                 << QStringLiteral("Aktif: Brimstead Auto (Akıllı Maliyet…");
    }
    void elideAtWord()
    {
        QFETCH(QString, text);
        QFETCH(QString, fitting);
        QFETCH(QString, shown);
        QFont font;
        font.setPixelSize(12);
        const qreal width = QFontMetricsF(font).horizontalAdvance(fitting);
        // The result must equal the expected text, and its advance must not exceed the width.
        QCOMPARE(TaviTextFit::elideAtWord(text, font, width), shown);
        QVERIFY(QFontMetricsF(font).horizontalAdvance(shown) <= width);
    }

    // When even the first word does not fit, the text is cut inside that word, keeping at least
    // "Super", rather than showing only an ellipsis.
    void elideAtWordCutsALongFirstWord()
    {
        QFont font;
        font.setPixelSize(12);
        const QString shown = TaviTextFit::elideAtWord(QStringLiteral("Supercalifragilistic model"), font,
                                                       QFontMetricsF(font).horizontalAdvance(QStringLiteral("Supercal")));
        QVERIFY(shown.startsWith(QStringLiteral("Super")) && shown.endsWith(QChar(0x2026)));
    }

    // Lays out every component on one ground and saves the screenshot. Only loading and saving are
    // asserted.
    void contactSheet()
    {
        QuillonQmlScene scene(kit(R"(
            TaviGroundBackground {
                width: 720; height: 420
                Column {
                    x: 24; y: 24; spacing: 16
                    Row {
                        spacing: 16
                        TaviBrandMark { size: 48; style: "lumbrelSuite" }
                        TaviBrandMark { size: 48; style: "app"; app: "quillon" }
                        TaviBrandMark { size: 32; style: "app"; app: "felspar" }
                    }
                    TaviGlassCard {
                        width: 420
                        TaviFlowLayout {
                            width: 380; spacing: 8; lineSpacing: 8
                            TaviPrimaryButton { text: "New identity" }
                            TaviGlassButton { text: "Bridges" }
                            TaviGlassButton { text: "Exit: any"; isActive: true }
                            TaviGlassButton { text: "Kill switch" }
                            TaviGlassButton { text: "Check exit IP" }
                        }
                    }
                    TaviGlassInputField { width: 300; placeholderText: "Paste a bridge line" }
                    Row {
                        spacing: 16
                        TaviToastBanner { message: "Identity renewed" }
                        TaviToastBanner { message: "Tor is not running"; isError: true }
                    }
                }
            })"), {}, QSize(720, 420), keepSize);
        QVERIFY2(scene.ready(), qPrintable(scene.error()));
        QVERIFY(!scene.saveScreenshot("components-contact-sheet").isEmpty());
    }

    // A text with code spans: each span drawn in the monospaced font without its backticks,
    // everything else exactly as written (nothing read as markup); a text without any stays
    // plain text.
    void codeSpanText_data()
    {
        // The rich flag is the expected textFormat. The drawn column lists substrings that the
        // final text must contain.
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("rich");
        QTest::addColumn<QStringList>("drawn"); // what the drawn text holds
        // Text without backticks stays plain, with its angle brackets and double space kept as
        // written.
        QTest::newRow("no span") << "Exit <b>Country</b>  Selector" << false
                                 << QStringList{"Exit <b>Country</b>  Selector"};
        QTest::newRow("span") << "Strict Exit Nodes (`StrictNodes 1`)" << true
                              << QStringList{"Strict Exit Nodes (", "font-family:'monospace'\">StrictNodes 1</span>)"};
        // Inside rich text, & and < are escaped and pre-wrap keeps the double space after the
        // comma.
        QTest::newRow("markup and spaces kept")
            << "Run `a && b`,  <i>then</i>" << true
            << QStringList{"white-space:pre-wrap", ">a &amp;&amp; b</span>,  &lt;i&gt;then&lt;/i&gt;"};
    }
    void codeSpanText()
    {
        QFETCH(QString, source);
        QFETCH(bool, rich);
        QFETCH(QStringList, drawn);
        // The label is created empty, and the source is set afterwards so the conversion runs on a
        // property change.
        SCENE(scene, "TaviCodeSpanText { objectName: \"label\" }");
        QQuickItem *label = scene.find("label");
        label->setProperty("source", source);
        QVERIFY(scene.settle());
        const QString text = label->property("text").toString();
        // 1 and 0 are the values of the two text formats named in the trailing comment.
        QCOMPARE(label->property("textFormat").toInt(), rich ? 1 : 0); // Text.RichText : Text.PlainText
        // Rich output must not keep any backtick, since the delimiters are removed.
        QVERIFY(!rich || !text.contains(QLatin1Char('`')));
        for (const QString &piece : drawn)
            QVERIFY2(text.contains(piece), qPrintable(text));
        // Short texts must not be marked as elided.
        QVERIFY(!label->property("elided").toBool());
    }

    // Rich text is not elided by the text item: the kit cuts it to the lines it may take and
    // ends it with an ellipsis, as plain text is cut.
    void codeSpanTextElides_data()
    {
        // Two long messages at 160 pixels and 13 pixels must both be cut to two lines, one plain
        // and one with code spans.
        QTest::addColumn<QString>("source");
        QTest::newRow("plain") << "Tor stopped unexpectedly (exit code 1): Could not bind to 127.0.0.1:9150: Address "
                                  "already in use. Is Tor already running?";
        QTest::newRow("code spans") << "Tor executable was not found. Install it with `sudo apt-get install tor` or with "
                                       "Homebrew (`brew install tor`), then press Connect again.";
    }
    void codeSpanTextElides()
    {
        QFETCH(QString, source);
        // The Column wrapper lets the label take its own height from the wrapped text.
        SCENE(scene, "Column { TaviCodeSpanText { objectName: \"label\"; width: 160; wrapMode: Text.Wrap;"
                     " maximumLineCount: 2; elide: Text.ElideRight; font.pixelSize: 13 } }");
        QQuickItem *label = scene.find("label");
        label->setProperty("source", source);
        QVERIFY(scene.settle());
        QVERIFY(label->property("elided").toBool());
        // Two lines of 13-pixel text, however the text is drawn.
        QVERIFY2(label->height() < 13 * 3, qPrintable(QString::number(label->height())));
        const QString text = label->property("text").toString();
        if (label->property("hasCodeSpans").toBool()) {
            // With code spans, the ellipsis sits just inside a closing span, as the last thing
            // drawn before the markup ends.
            QVERIFY2(text.endsWith(QStringLiteral("\u2026</span>")), qPrintable(text));
            QVERIFY(!text.contains(QLatin1Char('`')));
        }
    }
};

// Creates the GUI application that the test windows need.
QTEST_MAIN(TestTaviDesignComponents)
#include "tst_TaviDesignComponents.moc"
