/*
 * Checks the emblem renderer from its sizing rules down to single pixels. It covers how a point
 * size and scale become a pixel count and cache key, and how requests needing the same pixels
 * share one bitmap. It also checks what probed points of rendered emblems hold, how tones turn a
 * cutout strength into paint, that each identity is drawn and unlike the rest, PNG limits, and
 * concurrent requests. alphaAt and drawWith share one mapping from the 100-unit design space to
 * pixels, so a probe reads what was drawn there.
 */
#include "TaviKit/Design/TaviBrandMarkGeometry.h"
#include "TaviKit/Design/Emblems/TaviEmblemArtworkProductivity.h"
#include "TaviKit/Design/Emblems/TaviEmblemArtworkSystemNet.h"
#include "TaviKit/Design/Emblems/TaviEmblemRenderer.h"
#include "TaviKit/Design/Emblems/TaviEmblemTone.h"
#include "TaviKit/Design/TaviProductPalette.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QLinearGradient>
#include <QPainter>
#include <QSet>
#include <QTest>

#include <cmath>
#include <limits>
#include <thread>

namespace {

constexpr qreal notANumber = std::numeric_limits<qreal>::quiet_NaN();
constexpr qreal inf = std::numeric_limits<qreal>::infinity();

// A pixel of the rendered emblem, located by its design-space coordinate.
int alphaAt(const QImage &image, qreal designX, qreal designY)
{
    // Design point (50, 50) lands on the image centre and 60 design units span 88% of the width.
    // At 64 px the scale is 64 × 0.88 / 60 ≈ 0.939, so (50, 66) reads pixel (32, 47). Coordinates
    // are truncated, not rounded.
    const qreal p = image.width();
    const qreal s = p * 0.88 / 60;
    return qAlpha(image.pixel(int(p / 2 + s * (designX - 50)), int(p / 2 + s * (designY - 50))));
}

// True only when every pixel has alpha 0, so even a faint edge counts as drawn. It is used to show
// that a family which declines an identity paints nothing.
bool isBlank(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

// Applies the transform alphaAt assumes. The last translate acts first on each point, so design
// (50, 50) moves to the origin, is scaled by s, and ends on the image centre.
QImage drawWith(const std::function<void(QPainter &)> &draw, int pixels = 64)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const qreal s = pixels * 0.88 / 60;
    painter.translate(pixels / 2.0, pixels / 2.0);
    painter.scale(s, s);
    painter.translate(-50, -50);
    draw(painter);
    return image;
}

} // namespace

class TestTaviEmblemRenderer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The rows expect pixels = point size × scale, rounded half up and at least 16. Point size is
    // at least 10, with NaN taken as 10. Scale is held between 1 and 3, with NaN taken as 3. So
    // 14.25 × 2 = 28.5 gives 29, 10 × 1 gives 16, and infinity gives 4096.
    void cacheKeys_data()
    {
        QTest::addColumn<qreal>("pointSize");
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<bool>("asTemplate");
        QTest::addColumn<QString>("key");
        QTest::addColumn<qreal>("servedPoints");
        QTest::newRow("28@2") << 28.0 << 2.0 << false << "quillon_56_glass" << 28.0;
        QTest::newRow("below 10 pt") << 8.0 << 2.0 << false << "quillon_20_glass" << 10.0;
        QTest::newRow("scale below 1") << 20.0 << 0.5 << false << "quillon_20_glass" << 20.0;
        QTest::newRow("scale above 3") << 20.0 << 5.0 << false << "quillon_60_glass" << 20.0;
        QTest::newRow("at least 16 px") << 10.0 << 1.0 << false << "quillon_16_glass" << 10.0;
        QTest::newRow("half rounds up") << 14.25 << 2.0 << false << "quillon_29_glass" << 14.25;
        QTest::newRow("NaN size") << notANumber << 2.0 << false << "quillon_20_glass" << 10.0;
        QTest::newRow("NaN scale") << 20.0 << notANumber << false << "quillon_60_glass" << 20.0;
        QTest::newRow("infinite size") << inf << 2.0 << false << "quillon_4096_glass" << 4096.0;
        QTest::newRow("template") << 32.0 << 2.0 << true << "quillon_64_tpl" << 32.0;
    }
    void cacheKeys()
    {
        QFETCH(qreal, pointSize);
        QFETCH(qreal, scale);
        QFETCH(bool, asTemplate);
        QFETCH(QString, key);
        QFETCH(qreal, servedPoints);
        const TaviAppIdentity quillon = TaviAppIdentity::quillon;
        const int pixels = TaviEmblemRenderer::pixelCount(pointSize, scale);
        QCOMPARE(TaviEmblemRenderer::cacheKey(quillon, pixels, asTemplate), key);
        if (pixels > 256)
            return; // keep the big ones out of the image cache
        const TaviEmblemImage image = TaviEmblemRenderer::image(quillon, pointSize, scale, asTemplate);
        QCOMPARE(image.image.width(), pixels);
        QCOMPARE(image.image.height(), pixels);
        // The reported size is the clamped one: an 8 pt request comes back as 10 pt, at 20 px.
        QCOMPARE(image.pointSize, servedPoints);
        QCOMPARE(image.isTemplate, asTemplate);
        QCOMPARE(image.image.format(), QImage::Format_ARGB32_Premultiplied);
    }

    void sharedKeyServesEachRequestAtItsOwnSize()
    {
        const TaviAppIdentity app = TaviAppIdentity::felspar;
        const TaviEmblemImage first = TaviEmblemRenderer::image(app, 20, 2, false);
        const TaviEmblemImage second = TaviEmblemRenderer::image(app, 40, 1, false);
        // 20 pt at 2× and 40 pt at 1× both need 40 px and get the same bitmap. Only the device
        // pixel ratio differs, so it is reset before comparing pixels.
        QImage samePixels = first.image;
        samePixels.setDevicePixelRatio(1);
        QCOMPARE(samePixels, second.image);
        QCOMPARE(first.pointSize, 20.0);
        QCOMPARE(second.pointSize, 40.0);
        QCOMPARE(first.image.devicePixelRatio(), 2.0);
        QCOMPARE(second.image.devicePixelRatio(), 1.0);

        // Glass and template of one size get identical pixels; only the isTemplate flag tells them
        // apart.
        const TaviEmblemImage glass = TaviEmblemRenderer::image(app, 24, 2, false);
        const TaviEmblemImage tpl = TaviEmblemRenderer::image(app, 24, 2, true);
        QCOMPARE(glass.image, tpl.image);
        QVERIFY(tpl.isTemplate && !glass.isTemplate);
    }

    void quillonWhiteGlassPixels()
    {
        const QImage image = TaviEmblemRenderer::render(TaviAppIdentity::quillon, 64);
        // The other probes are measured against this shield alpha, so they do not depend on its
        // exact opacity.
        const int shield = alphaAt(image, 50, 66);
        QVERIFY2(shield >= 248, qPrintable(QString::number(shield)));
        // Pixel (32, 47) is design (50, 66) again, so its red must equal the alpha read there.
        QCOMPARE(qRed(image.pixel(32, 47)), shield); // premultiplied white
        QCOMPARE(alphaAt(image, 50, 48 - 8.5), 0);   // inner ring centre line: erased
        // The outer ring, 14.5 units above the centre line at y 48, shows about a fifth of the
        // shield's opacity; the central dot shows about a seventh.
        const qreal outer = alphaAt(image, 50, 48 - 14.5) / qreal(shield);
        QVERIFY2(outer > 0.17 && outer < 0.23, qPrintable(QString::number(outer)));
        const qreal dot = alphaAt(image, 50, 48) / qreal(shield);
        QVERIFY2(dot > 0.12 && dot < 0.16, qPrintable(QString::number(dot)));
        for (const QPoint corner : {QPoint(0, 0), QPoint(63, 0), QPoint(0, 63), QPoint(63, 63)})
            QCOMPARE(qAlpha(image.pixel(corner)), 0);
        // y grows downwards: wide at the top, the tip at the bottom.
        QVERIFY(alphaAt(image, 29, 34) > 200);
        QCOMPARE(alphaAt(image, 29, 70), 0);
        QVERIFY(alphaAt(image, 50, 75) > 100);
    }

    void quillonFlatToneFillsTheRings()
    {
        const QColor primary(20, 40, 80);
        const TaviEmblemTone tone = TaviEmblemTone::flatLight(primary, QColor(255, 0, 0));
        const QImage image = drawWith([&](QPainter &p) {
            QVERIFY(TaviEmblemArtworkSystemNet::draw(TaviAppIdentity::quillon, p, tone));
        });
        // At 64 px, column 32 is design x 50. Rows 22, 16 and 30 fall near design y 39.3, 33.0 and
        // 47.9: the inner ring line, the outer ring and the dot.
        const QRgb inner = image.pixel(32, 22);
        QCOMPARE(qAlpha(inner), 255);
        // 0.9 × 238 + 0.1 × 20 ≈ 216, with 20 being the primary's red; up to 2 either way is
        // accepted.
        QVERIFY(qAbs(qRed(inner) - int(0.9 * 238 + 0.1 * 20)) <= 2);
        QCOMPARE(qAlpha(image.pixel(32, 16)), 255); // outer ring painted, not erased
        QCOMPARE(image.pixel(32, 30), qRgb(255, 0, 0)); // the dot in the accent colour
    }

    // White glass multiplies the request by 1.15 and holds the result between 0.55 and 1. So 0.4
    // gives 0.46, raised to 0.55, and 0.9 gives 1.035, capped at 1.
    void tonePaints_data()
    {
        QTest::addColumn<qreal>("requested");
        QTest::addColumn<qreal>("whiteGlassStrength");
        QTest::newRow("0.4") << 0.4 << 0.55;
        QTest::newRow("0.55") << 0.55 << 0.55 * 1.15;
        QTest::newRow("0.7") << 0.7 << 0.805;
        QTest::newRow("0.9") << 0.9 << 1.0;
    }
    void tonePaints()
    {
        QFETCH(qreal, requested);
        QFETCH(qreal, whiteGlassStrength);
        const TaviFlatPaint glass = TaviEmblemTone::whiteGlass().cutout(requested);
        QCOMPARE(glass.kind(), TaviFlatPaint::Kind::cutout);
        QVERIFY(qFuzzyCompare(glass.strength(), whiteGlassStrength));
        // A flat tone yields a plain colour: flatCutoutColor's RGB, with the request as alpha.
        const TaviFlatPaint flat = TaviEmblemTone::flatLight(Qt::black, Qt::red).cutout(requested);
        QCOMPARE(flat.kind(), TaviFlatPaint::Kind::color);
        QCOMPARE(flat.colorValue().rgb(), TaviEmblemTone::flatCutoutColor().rgb());
        QVERIFY(qAbs(flat.colorValue().alphaF() - requested) < 1e-3);
    }

    void everyIdentityDrawnByExactlyOneFamily()
    {
        const TaviEmblemTone &tone = TaviEmblemTone::whiteGlass();
        QSet<QByteArray> looks;
        for (TaviAppIdentity identity : TaviAppIdentity::allCases()) {
            const int index = identity.index();
            bool productivity = false;
            bool system = false;
            const QImage p = drawWith([&](QPainter &painter) { productivity = TaviEmblemArtworkProductivity::draw(identity, painter, tone); });
            const QImage s = drawWith([&](QPainter &painter) { system = TaviEmblemArtworkSystemNet::draw(identity, painter, tone); });
            // Productivity claims indices 0 to 30 and the system family claims 49 and up, so 31 to
            // 48 are claimed by neither. drawFlatEmblem must still draw all of them.
            QCOMPARE(productivity, index <= 30);
            QCOMPARE(system, index >= 49);
            if (!productivity)
                QVERIFY(isBlank(p));
            if (!system)
                QVERIFY(isBlank(s));

            bool drawn = false;
            const QImage emblem = drawWith([&](QPainter &painter) { drawn = TaviEmblemRenderer::drawFlatEmblem(identity, painter, tone); });
            QVERIFY2(drawn && !isBlank(emblem), qPrintable(identity.rawValue()));
            // Identical images give equal hashes and collapse in the set, so a set as large as the
            // count means every emblem differs.
            looks.insert(QCryptographicHash::hash(QByteArrayView(emblem.constBits(), emblem.sizeInBytes()), QCryptographicHash::Sha1));
        }
        QCOMPARE(looks.size(), TaviAppIdentity::count); // no two emblems alike
    }

    void pngData()
    {
        const QByteArray png = TaviEmblemRenderer::pngData(TaviAppIdentity::quillon, 512);
        QImage image = QImage::fromData(png, "PNG");
        QCOMPARE(image.size(), QSize(512, 512));
        image = image.convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(511, 511)), 0);
        // After conversion to unpremultiplied ARGB32 the colour is pure white. At 512 px the scale
        // is about 7.51, so row 370 is design y ≈ 65.2, inside the shield.
        const QRgb body = image.pixel(256, 370);
        QCOMPARE(qRgb(qRed(body), qGreen(body), qBlue(body)), qRgb(255, 255, 255));
        QVERIFY(qAlpha(body) >= 248);
        QCOMPARE(qAlpha(image.pixel(256, 256 - int(512 * 0.88 / 60 * 10.5))), 0); // inner ring

        // Zero or negative sizes give empty data; an oversized request is clamped to maxPixelSize
        // instead.
        QVERIFY(TaviEmblemRenderer::pngData(TaviAppIdentity::quillon, 0).isEmpty());
        QVERIFY(TaviEmblemRenderer::pngData(TaviAppIdentity::quillon, -5).isEmpty());
        const QImage clamped = QImage::fromData(TaviEmblemRenderer::pngData(TaviAppIdentity::straken, 1 << 30), "PNG");
        QCOMPARE(clamped.size(), QSize(TaviEmblemRenderer::maxPixelSize, TaviEmblemRenderer::maxPixelSize));
    }

    // Eight threads fill the shared cache with mixed keys: 16, 24 or 32 pt by t % 3, and template
    // on odd t. Each then asks for one verrine image, which must equal a fresh render.
    void concurrentRequests()
    {
        std::vector<std::thread> threads;
        // Sized up front, so each thread writes only its own slot and the vector never reallocates
        // while threads run.
        std::vector<QImage> results(8);
        for (int t = 0; t < 8; ++t) {
            threads.emplace_back([t, &results] {
                for (TaviAppIdentity identity : TaviAppIdentity::allCases())
                    TaviEmblemRenderer::image(identity, 16 + (t % 3) * 8, 2, t % 2);
                results[t] = TaviEmblemRenderer::image(TaviAppIdentity::verrine, 30, 2, false).image;
            });
        }
        for (auto &thread : threads)
            thread.join();
        // 30 pt at 2× is 60 px at ratio 2, so the direct render is given that ratio before
        // comparing.
        QImage expected = TaviEmblemRenderer::render(TaviAppIdentity::verrine, 60);
        expected.setDevicePixelRatio(2);
        for (const QImage &image : results)
            QCOMPARE(image, expected);
    }

    void makerMarkGeometry()
    {
        QCOMPARE(TaviBrandMarkGeometry::allPieces().size(), 3);
        QCOMPARE(TaviBrandMarkGeometry::allPieces().first().first(), QPointF(31.95, 3.93));
        const QImage mark = TaviBrandMarkGeometry::makerMarkImage(64);
        QCOMPARE(qAlpha(mark.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(mark.pixel(40, 20)), 255); // inside the top-right piece
        QCOMPARE(qAlpha(mark.pixel(63, 5)), 0);    // between the pieces
    }

    void contactSheet()
    {
        // Every emblem in white glass on the product ground, then in a flat tone,
        // for a person to look at; not compared with anything.
        const int cell = 96;
        const int columns = 12;
        const int rows = (TaviAppIdentity::count + columns - 1) / columns;
        // The glass grid sits on top, then a one-cell band for the maker mark at y rows × cell,
        // then the flat grid below it.
        QImage sheet(columns * cell, 2 * rows * cell + cell, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&sheet);
        const auto stops = TaviProductPalette(TaviProductPalette::deepCobalt).groundStops();
        QLinearGradient ground(0, 0, sheet.width(), sheet.height());
        ground.setColorAt(0, stops.topLeft);
        ground.setColorAt(0.5, stops.middle);
        ground.setColorAt(1, stops.bottomRight);
        painter.fillRect(sheet.rect(), ground);
        const TaviEmblemTone flat = TaviEmblemTone::flatLight(QColor(29, 78, 137), QColor(255, 169, 92));
        for (TaviAppIdentity identity : TaviAppIdentity::allCases()) {
            const int i = identity.index();
            const QPoint at((i % columns) * cell, (i / columns) * cell);
            painter.drawImage(at, TaviEmblemRenderer::render(identity, cell));
            const QPoint flatAt = at + QPoint(0, rows * cell + cell);
            // Gives each flat emblem a light tile, inset 4 px, on the dark gradient.
            painter.fillRect(QRect(flatAt, QSize(cell, cell)).adjusted(4, 4, -4, -4), QColor(244, 246, 250));
            painter.drawImage(flatAt, drawWith([&](QPainter &p) { TaviEmblemRenderer::drawFlatEmblem(identity, p, flat); }, cell));
        }
        painter.drawImage(QPoint(0, rows * cell), TaviBrandMarkGeometry::makerMarkImage(cell));
        painter.end();
        const QString path = QCoreApplication::applicationDirPath() + "/emblem-contact-sheet.png";
        QVERIFY(sheet.save(path));
        qInfo("contact sheet: %s", qPrintable(path));
    }
};

QTEST_MAIN(TestTaviEmblemRenderer)
#include "tst_TaviEmblemRenderer.moc"
