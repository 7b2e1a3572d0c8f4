/*
 * Unit tests for the colour tokens and product palettes. They check that palettes parse only from
 * exact case names and round-trip through JSON, that the ground stops and token colours have their
 * fixed values, and that the shared tokens resolve to one object across threads. They also check
 * the contrast-ratio helper against known pairs and use it to require a visible focus ring on
 * every ground and readable labels on every accent. No window is needed, so the test runs without
 * a GUI application.
 */
#include "TaviKit/Design/TaviColor.h"
#include "TaviKit/Design/TaviGlassTokens.h"
#include "TaviKit/Design/TaviProductPalette.h"

#include <QJsonValue>
#include <QTest>

#include <algorithm>
#include <thread>

class TestTaviDesignTokens : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Indices follow the order of allCases(). Matching is exact, so case, padding or an empty
    // string all give no palette.
    void rawValuesAreExactCaseNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        QTest::newRow("exact") << "deepCobalt" << 4;
        QTest::newRow("first") << "deepViolet" << 0;
        QTest::newRow("last") << "deepCyan" << 8;
        QTest::newRow("lower-case c") << "deepcobalt" << -1;
        QTest::newRow("padded") << " deepCobalt" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void rawValuesAreExactCaseNames()
    {
        QFETCH(QString, name);
        QFETCH(int, index);
        const auto palette = TaviProductPalette::fromRaw(name);
        // -1 stands for "no palette", so one compare covers both found and rejected names.
        QCOMPARE(palette ? int(palette->value()) : -1, index);
        if (palette) {
            // Parsing and printing a raw value give back the same string.
            QCOMPARE(palette->rawValue(), name);
            QCOMPARE(TaviProductPalette::allCases().indexOf(*palette), index);
        }
    }

    // Each of the nine palettes survives toJson and fromJson. JSON is a plain string with exact
    // case, so a capitalised name or the number 4 (deepCobalt's index) is rejected.
    void paletteJsonRoundTrip()
    {
        const auto cases = TaviProductPalette::allCases();
        QCOMPARE(cases.size(), 9);
        for (TaviProductPalette palette : cases)
            QCOMPARE(TaviProductPalette::fromJson(palette.toJson()), palette);
        QCOMPARE(TaviProductPalette(TaviProductPalette::deepCobalt).toJson(), QJsonValue("deepCobalt"));
        QVERIFY(!TaviProductPalette::fromJson(QJsonValue("DeepCobalt")));
        QVERIFY(!TaviProductPalette::fromJson(QJsonValue(4)));
    }

    void deepCobaltColours()
    {
        const TaviProductPalette cobalt = TaviProductPalette::deepCobalt;
        const auto stops = cobalt.groundStops();
        QCOMPARE(stops.topLeft.rgba(), qRgba(0x1D, 0x4E, 0x89, 255));
        QCOMPARE(stops.middle.rgba(), qRgba(0x16, 0x33, 0x5E, 255));
        QCOMPARE(stops.bottomRight.rgba(), qRgba(0x0D, 0x1C, 0x38, 255));
        QCOMPARE(cobalt.accentColor().rgba(), qRgba(0x5C, 0xC4, 0xFF, 255));
        const auto rgb = cobalt.rgbStops();
        // The floating stops are the hex components over 255 to three places, e.g. 0x1D is 29, and
        // 29/255 ≈ 0.114.
        QCOMPARE(rgb[0], (TaviProductPalette::Rgb{0.114, 0.306, 0.537}));
        QCOMPARE(rgb[1], (TaviProductPalette::Rgb{0.086, 0.2, 0.369}));
        QCOMPARE(rgb[2], (TaviProductPalette::Rgb{0.051, 0.11, 0.22}));
    }

    // Each palette's gradient must get strictly darker from top-left through middle to
    // bottom-right. A failure prints the palette's name.
    void everyGroundDarkensTowardsBottomRight()
    {
        for (TaviProductPalette palette : TaviProductPalette::allCases()) {
            const auto stops = palette.groundStops();
            QVERIFY2(stops.topLeft.lightnessF() > stops.middle.lightnessF()
                         && stops.middle.lightnessF() > stops.bottomRight.lightnessF(),
                     qPrintable(palette.rawValue()));
        }
    }

    // Each token's RGB must match exactly and its opacity within 1e-4. The glass surfaces, borders
    // and text colours are white at rising opacity, and the status colours are opaque.
    void tokens_data()
    {
        QTest::addColumn<QColor>("token");
        QTest::addColumn<QRgb>("rgb");
        QTest::addColumn<double>("opacity");
        QTest::newRow("surface1") << TaviGlassTokens::surface1() << qRgb(255, 255, 255) << 0.06;
        QTest::newRow("surface2") << TaviGlassTokens::surface2() << qRgb(255, 255, 255) << 0.10;
        QTest::newRow("surface3") << TaviGlassTokens::surface3() << qRgb(255, 255, 255) << 0.16;
        QTest::newRow("borderSubtle") << TaviGlassTokens::borderSubtle() << qRgb(255, 255, 255) << 0.14;
        QTest::newRow("borderStrong") << TaviGlassTokens::borderStrong() << qRgb(255, 255, 255) << 0.28;
        QTest::newRow("textPrimary") << TaviGlassTokens::textPrimary() << qRgb(255, 255, 255) << 0.96;
        QTest::newRow("textSecondary") << TaviGlassTokens::textSecondary() << qRgb(255, 255, 255) << 0.72;
        QTest::newRow("textMuted") << TaviGlassTokens::textMuted() << qRgb(255, 255, 255) << 0.50;
        QTest::newRow("success") << TaviGlassTokens::success() << qRgb(0x3E, 0xE6, 0xA8) << 1.0;
        QTest::newRow("warning") << TaviGlassTokens::warning() << qRgb(0xFF, 0xB8, 0x4D) << 1.0;
        QTest::newRow("danger") << TaviGlassTokens::danger() << qRgb(0xFF, 0x64, 0x7C) << 1.0;
        // Two accent tokens must equal the accents of the violet and cyan palettes.
        QTest::newRow("accentViolet") << TaviGlassTokens::accentViolet() << TaviProductPalette(TaviProductPalette::deepViolet).accentColor().rgb() << 1.0;
        QTest::newRow("accentCyan") << TaviGlassTokens::accentCyan() << TaviProductPalette(TaviProductPalette::deepCyan).accentColor().rgb() << 1.0;
        QTest::newRow("focusRing") << TaviGlassTokens::focusRing() << qRgb(0x38, 0xE8, 0xFF) << 1.0;
        QTest::newRow("focusHalo") << TaviGlassTokens::focusHalo() << qRgb(0x07, 0x09, 0x14) << 1.0;
    }
    void tokens()
    {
        QFETCH(QColor, token);
        QFETCH(QRgb, rgb);
        QFETCH(double, opacity);
        QCOMPARE(token.rgb(), rgb);
        QVERIFY2(qAbs(token.alphaF() - opacity) < 1e-4, qPrintable(QString::number(token.alphaF())));
    }

    // Both threads take the address of the returned reference. Equal addresses mean they share one
    // instance rather than each getting its own.
    void tokenCreatedOnceAcrossThreads()
    {
        const QColor *seen[2] = {};
        std::thread a([&] { seen[0] = &TaviGlassTokens::danger(); });
        std::thread b([&] { seen[1] = &TaviGlassTokens::danger(); });
        a.join();
        b.join();
        QCOMPARE(seen[0], seen[1]);
        QCOMPARE(*seen[0], TaviGlassTokens::danger());
    }

    // The ring's band and its hairlines stand out from each other, and one of them from any ground
    // a kit view sits on: the palettes' dark grounds, the wallet's, glass, light buttons, a light
    // host window (non-text contrast of at least 3:1).
    void focusRingShowsOnDarkAndLightGrounds_data()
    {
        // Two rows per palette, its top-left ground stop and its accent, plus six fixed grounds,
        // for 24 rows in all.
        QTest::addColumn<QColor>("ground");
        for (TaviProductPalette palette : TaviProductPalette::allCases()) {
            const auto stops = palette.groundStops();
            QTest::newRow(qPrintable(palette.rawValue() + " ground")) << stops.topLeft;
            QTest::newRow(qPrintable(palette.rawValue() + " accent")) << palette.accentColor();
        }
        QTest::newRow("wallet") << TaviColor::srgb(18, 21, 40);
        QTest::newRow("glass on cobalt")
            << TaviColor::composited(TaviGlassTokens::surface3(), TaviProductPalette().groundStops().middle);
        // The primary button's translucent white fill is flattened onto black before measuring.
        QTest::newRow("primary button") << TaviColor::composited(TaviColor::white(0.96), QColor(Qt::black));
        QTest::newRow("light window") << QColor(0xF6, 0xF6, 0xF6);
        QTest::newRow("white") << QColor(Qt::white);
        QTest::newRow("black") << QColor(Qt::black);
    }
    void focusRingShowsOnDarkAndLightGrounds()
    {
        QFETCH(QColor, ground);
        const QColor ring = TaviGlassTokens::focusRing();
        const QColor halo = TaviGlassTokens::focusHalo();
        QVERIFY(TaviColor::contrastRatio(ring, halo) >= 3);
        // Only the better of the ring and the halo needs 3:1 against the ground, so either one can
        // carry the edge on a given ground.
        QVERIFY(std::max(TaviColor::contrastRatio(ring, ground), TaviColor::contrastRatio(halo, ground)) >= 3);
    }

    // Ratios run from 1 for identical colours up to 21 for black against white, and these two rows
    // pin both ends.
    void contrastRatio_data()
    {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("ratio");
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("same") << QColor(0x5C, 0xC4, 0xFF) << QColor(0x5C, 0xC4, 0xFF) << 1.0;
        QTest::newRow("white on cobalt accent") << QColor(Qt::white) << QColor(0x5C, 0xC4, 0xFF) << 1.95;
        QTest::newRow("grey on white") << QColor(0x76, 0x76, 0x76) << QColor(Qt::white) << 4.54;
    }
    void contrastRatio()
    {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, ratio);
        QVERIFY2(qAbs(TaviColor::contrastRatio(a, b) - ratio) < 0.01, qPrintable(QString::number(TaviColor::contrastRatio(a, b))));
        // The ratio is the same whichever colour comes first.
        QCOMPARE(TaviColor::contrastRatio(b, a), TaviColor::contrastRatio(a, b));
    }

    // A label on any palette's accent, or on that accent darkened as a busy button draws it, reads
    // at 4.5:1 or better.
    void labelReadsOnEveryAccent_data()
    {
        // Two rows per palette plus a dark fill, for 19 rows. darker(160) divides the colour's
        // value by 1.6.
        QTest::addColumn<QColor>("fill");
        for (TaviProductPalette palette : TaviProductPalette::allCases()) {
            QTest::newRow(qPrintable(palette.rawValue())) << palette.accentColor();
            QTest::newRow(qPrintable(palette.rawValue() + " busy")) << palette.accentColor().darker(160);
        }
        QTest::newRow("dark fill") << TaviColor::srgb(18, 21, 40);
    }
    void labelReadsOnEveryAccent()
    {
        QFETCH(QColor, fill);
        const QColor label = TaviColor::readableOn(fill);
        // The label may be translucent, so it is flattened onto the fill before its contrast is
        // measured.
        const double ratio = TaviColor::contrastRatio(TaviColor::composited(label, fill), fill);
        QVERIFY2(ratio >= 4.5, qPrintable(QString::number(ratio)));
    }

    void colourFromHex_data()
    {
        // Only the low 24 bits set the colour. The opacity argument sets alpha, so a top byte in
        // the hex has no effect.
        QTest::addColumn<quint32>("hex");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("black half") << quint32(0) << 0.5 << QColor::fromRgbF(0, 0, 0, 0.5f);
        QTest::newRow("all bits") << quint32(0xFFFFFFFF) << 1.0 << QColor(Qt::white);
        QTest::newRow("top byte ignored") << quint32(0xAB3EE6A8) << 1.0 << TaviGlassTokens::success();
        QTest::newRow("success") << quint32(0x3EE6A8) << 1.0 << TaviGlassTokens::success();
    }
    void colourFromHex()
    {
        QFETCH(quint32, hex);
        QFETCH(double, opacity);
        QFETCH(QColor, expected);
        QCOMPARE(TaviColor::fromHex(hex, opacity), expected);
    }
};

// Needs no GUI application, since only colour values are checked.
QTEST_GUILESS_MAIN(TestTaviDesignTokens)
#include "tst_TaviDesignTokens.moc"
