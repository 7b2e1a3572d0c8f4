/*
 * Checks computeSparkline, which turns a list of traffic snapshots and a canvas width and height
 * into plot sizes, three horizontal grid lines, a download and an upload curve, and a filled area
 * under each curve. Each test builds its snapshots with the local samples helper and reads the
 * curves back through ys or the points' x fields. Most rows use a 400 by 148 canvas. There the
 * plot runs from x 10 to 390, and from y 134 for a zero rate up to y 14 for the peak.
 */
#include "StudioPresenterFixtures.h"

#include "QuillonApp/Presenters/BandwidthSparkline.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace StudioPresenterFixtures;

using Point = BandwidthSparkline::Point;
using Rates = QList<QPair<double, double>>; // download, upload per sample

namespace {

// Only the rates matter here. Each pair becomes a snapshot through the fixtures' rates builder,
// with zero byte totals and the epoch as its time.
QList<TorTrafficSnapshot> samples(const Rates &downUp)
{
    QList<TorTrafficSnapshot> list;
    for (const auto &[down, up] : downUp)
        list << rates(down, up);
    return list;
}

// Drops x so that the tables can list heights alone; x is checked separately against the plot
// edges.
QList<double> ys(const QList<Point> &points)
{
    QList<double> out;
    for (const Point &p : points)
        out << p.y;
    return out;
}

} // namespace

// The bandwidth graph's geometry: grid, curves and areas for a series of rates.
class tst_BandwidthSparkline : public QObject
{
    Q_OBJECT

private slots:
    // Zero or one sample gives no line to draw, but the frame and grid are still laid out.
    void sparklineGridOnly_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("no sample") << 0;
        QTest::newRow("one sample") << 1;
    }

    void sparklineGridOnly()
    {
        QFETCH(int, count);
        const BandwidthSparkline g = computeSparkline(samples(Rates(count, {5000, 5000})), 400, 148);
        // 148 minus 14 above and 14 below leaves 120; 400 minus 10 on each side leaves 380.
        QCOMPARE(g.plotHeight, 120.0);
        QCOMPARE(g.plotWidth, 380.0);
        // The grid lines sit at each quarter of the plot below its top: 14 + 30, 14 + 60 and 14 +
        // 90, each spanning the plot width.
        QCOMPARE(g.gridLines,
                 (QList<BandwidthSparkline::Line>{{{10, 44}, {390, 44}}, {{10, 74}, {390, 74}}, {{10, 104}, {390, 104}}}));
        QVERIFY(g.downloadCurve.isEmpty());
        QVERIFY(g.downloadArea.isEmpty());
        QVERIFY(g.uploadCurve.isEmpty());
    }

    void sparklineGeometry_data()
    {
        QTest::addColumn<Rates>("series");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("peak");
        QTest::addColumn<QList<double>>("downY");
        QTest::addColumn<QList<double>>("upY");
        // Height is 134 − 120 × rate / peak. While every rate is under 1024 the peak stays at
        // 1024, so all-zero rates stay on the bottom line at 134.
        QTest::newRow("two samples, all zero: bottom line")
            << Rates{{0, 0}, {0, 0}} << 400.0 << 1024.0 << QList<double>{134, 134} << QList<double>{134, 134};
        // 512 / 1024 × 120 = 60, and 134 − 60 = 74.
        QTest::newRow("512 is half height") << Rates{{512, 512}, {512, 512}} << 400.0 << 1024.0 << QList<double>{74, 74}
                                            << QList<double>{74, 74};
        // One peak scales both curves. The 1e6 upload sets it, so that upload reaches the top at
        // 14, and a download of 1000 sits at 134 − 0.12 = 133.88.
        QTest::newRow("upload spike scales both")
            << Rates{{1000, 0}, {2000, 1e6}, {500000, 0}} << 400.0 << 1e6 << QList<double>{133.88, 133.76, 74}
            << QList<double>{134, 14, 134};
        // A download of 4096 becomes the peak and tops out at 14; the upload of 1024 is a quarter
        // of it, so it sits at 134 − 30 = 104.
        QTest::newRow("peak at the largest rate")
            << Rates{{4096, 1024}, {0, 0}} << 400.0 << 4096.0 << QList<double>{14, 134} << QList<double>{104, 134};
        // NaN and infinity count as zero, so the peak stays at 1024 and the 512 download lands at
        // 74.
        QTest::newRow("infinite and not-a-number rates count as 0")
            << Rates{{std::nan(""), std::numeric_limits<double>::infinity()}, {512, 0}} << 400.0 << 1024.0
            << QList<double>{134, 74} << QList<double>{134, 134};
    }

    void sparklineGeometry()
    {
        QFETCH(Rates, series);
        QFETCH(double, width);
        QFETCH(QList<double>, downY);
        QFETCH(QList<double>, upY);
        const BandwidthSparkline g = computeSparkline(samples(series), width, 148);
        QTEST(g.peak, "peak");
        const QList<double> down = ys(g.downloadCurve);
        const QList<double> up = ys(g.uploadCurve);
        QCOMPARE(down.size(), downY.size());
        for (int i = 0; i < down.size(); ++i) {
            // Heights are compared with a tolerance because 120 × rate / peak is not exact in
            // binary; the message prints the height actually found.
            QVERIFY2(qAbs(down[i] - downY[i]) < 1e-9, qPrintable(QString::number(down[i])));
            QVERIFY2(qAbs(up[i] - upY[i]) < 1e-9, qPrintable(QString::number(up[i])));
            // Both curves put each sample at the same x.
            QCOMPARE(g.downloadCurve[i].x, g.uploadCurve[i].x);
        }
        QCOMPARE(g.downloadCurve.first().x, 10.0);
        // The first sample sits on the left plot edge and the last on the right, whatever the
        // width.
        QCOMPARE(g.downloadCurve.last().x, width - 10);
        // The area is the curve closed along the bottom of the plot, right corner first.
        QCOMPARE(g.downloadArea.size(), g.downloadCurve.size() + 2);
        // The area starts with the curve's own points, then adds two points along the bottom.
        QCOMPARE(g.downloadArea.mid(0, g.downloadCurve.size()), g.downloadCurve);
        QCOMPARE(g.downloadArea.at(g.downloadArea.size() - 2), (Point{width - 10, 134}));
        QCOMPARE(g.downloadArea.last(), (Point{10, 134}));
    }

    void sparklineSixtySamples()
    {
        // Sixty equal samples make a flat line, so only the spacing of x is tested here.
        const BandwidthSparkline g = computeSparkline(samples(Rates(60, {100, 50})), 400, 148);
        QCOMPARE(g.downloadCurve.size(), 60);
        for (int i = 0; i < 60; ++i)
            QCOMPARE(g.downloadCurve[i].x, 380.0 * i / 59 + 10);
        QCOMPARE(g.downloadCurve.last().x, 390.0);
    }

    void sparklineNarrowCanvas()
    {
        // Narrower than 21 points: the plot keeps 1 point (x 10 to 11), the grid runs 10 to W − 10.
        const BandwidthSparkline g = computeSparkline(samples({{0, 0}, {0, 0}}), 15, 20);
        // Height 20 less the 28 taken by margins is also negative, so the plot is 1 high. Zero
        // therefore sits at y 14 + 1 = 15, and the first grid line sits a quarter down, at 14.25.
        // The grid line starts at x 10 and goes back to 15 − 10 = 5.
        QCOMPARE(g.plotWidth, 1.0);
        QCOMPARE(g.plotHeight, 1.0);
        QCOMPARE(g.downloadCurve, (QList<Point>{{10, 15}, {11, 15}}));
        QCOMPARE(g.gridLines.first(), (BandwidthSparkline::Line{{10, 14.25}, {5, 14.25}}));
    }
};

// Runs without a GUI application, since only geometry is computed.
QTEST_GUILESS_MAIN(tst_BandwidthSparkline)
#include "tst_BandwidthSparkline.moc"
