/*
 * Runs the streams and traffic tab presenter and the bandwidth sparkline on fixture states,
 * streams and traffic snapshots, then compares the texts, rows and points they return. Each
 * data-driven slot reads the columns its _data table defines. The helpers in the anonymous
 * namespace turn download/upload pairs into snapshots and reduce curves to their heights. The
 * sparkline cases use a 400 by 148 canvas. On it the plot runs from x 10 to 390, and from y 134
 * for a rate of zero up to y 14 for the peak.
 */
#include "StudioPresenterFixtures.h"

#include "QuillonApp/Presenters/BandwidthSparkline.h"
#include "QuillonApp/Presenters/StreamsTrafficTab.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace StudioPresenterFixtures;

using Point = BandwidthSparkline::Point;
using Rates = QList<QPair<double, double>>; // download, upload per sample

namespace {

// Builds one snapshot per pair through the fixture's rates() and keeps their order, so the i-th
// pair becomes the i-th sample of the graph.
QList<TorTrafficSnapshot> samples(const Rates &downUp)
{
    QList<TorTrafficSnapshot> list;
    for (const auto &[down, up] : downUp)
        list << rates(down, up);
    return list;
}

// Keeps only the y of each point, so heights can be compared within a tolerance while x is checked
// on its own.
QList<double> ys(const QList<Point> &points)
{
    QList<double> out;
    for (const Point &p : points)
        out << p.y;
    return out;
}

} // namespace

// The streams and traffic tab and its bandwidth graph.
class tst_StreamsTrafficPresenters : public QObject
{
    Q_OBJECT

private slots:
    // Every state other than connected expects the same prompt to connect. Only connected expects
    // the "no active streams" text. The Turkish rows check that both texts follow the language.
    void emptyStreamText_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("turkish");
        QTest::addColumn<QString>("text");
        const QString connectEN = QStringLiteral("Connect to Tor to inspect live streams and throughput.");
        QTest::newRow("stopped") << "stopped" << false << connectEN;
        QTest::newRow("bootstrapping") << "boot:30:Loading" << false << connectEN;
        QTest::newRow("reconnecting") << "reconnecting" << false << connectEN;
        QTest::newRow("error") << "error:gone" << false << connectEN;
        QTest::newRow("stopped tr") << "stopped" << true << "Canlı akışları ve hızı izlemek için Tor'a bağlanın.";
        QTest::newRow("connected") << "connected" << false
                                   << "No active TCP streams right now. Route curl, browser, or System SOCKS traffic to "
                                      "see live streams here.";
        QTest::newRow("connected tr") << "connected" << true
                                      << "Şu anda aktif TCP akışı yok. Canlı akışları görmek için curl, tarayıcı veya "
                                         "Sistem SOCKS trafiği gönderin.";
    }

    // No streams are set, so the tab must show the empty text and no rows. The count of 0 must
    // appear both in countText and in the third speed card's rateText.
    void emptyStreamText()
    {
        QFETCH(QString, state);
        QFETCH(bool, turkish);
        StreamsTrafficTab::Inputs in;
        in.state = StudioPresenterFixtures::state(state);
        in.language = language(turkish);
        const StreamsTrafficTab tab = StreamsTrafficTab::build(in);
        QVERIFY(tab.showsEmptyText);
        QVERIFY(tab.rows.isEmpty());
        QCOMPARE(tab.countText, QStringLiteral("0"));
        QCOMPARE(tab.speedCards.at(2).rateText, QStringLiteral("0"));
        QTEST(tab.emptyText, "text");
    }

    // Rows keep the order of the input streams. The tone is success only for the exact upper-case
    // SUCCEEDED, and both "succeeded" and SENTCONNECT get warning.
    void streamRows()
    {
        StreamsTrafficTab::Inputs in;
        in.state = state(QStringLiteral("stopped")); // listed whatever the state
        in.streams = {TorStream(QStringLiteral("12"), QStringLiteral("SUCCEEDED"), QStringLiteral("7"),
                                QStringLiteral("example.onion:443")),
                      TorStream(QStringLiteral("13"), QStringLiteral("succeeded"), QStringLiteral("7"),
                                QStringLiteral("10.0.0.1:80")),
                      TorStream(QStringLiteral("14"), QStringLiteral("SENTCONNECT"), QStringLiteral("9"),
                                QStringLiteral("a.example:22"))};
        const StreamsTrafficTab tab = StreamsTrafficTab::build(in);
        QVERIFY(!tab.showsEmptyText);
        QCOMPARE(tab.countText, QStringLiteral("3"));
        QCOMPARE(tab.speedCards.at(2).rateText, QStringLiteral("3"));
        QCOMPARE(tab.rows.size(), 3);
        const StreamsTrafficTab::StreamRow &first = tab.rows.at(0);
        // The shown id gets a "#" prefix, while id itself, checked on the third row, keeps the raw
        // value.
        QCOMPARE(first.idText, QStringLiteral("#12"));
        QCOMPARE(first.status, QStringLiteral("SUCCEEDED"));
        QCOMPARE(first.statusTone, StudioTone::success);
        QCOMPARE(first.circuitText, QStringLiteral("Circuit 7"));
        QCOMPARE(first.target, QStringLiteral("example.onion:443"));
        QCOMPARE(tab.rows.at(1).statusTone, StudioTone::warning); // case-sensitive
        QCOMPARE(tab.rows.at(2).statusTone, StudioTone::warning);
        QCOMPARE(tab.rows.at(2).id, QStringLiteral("14"));
    }

    // Units step by 1000: 1500 becomes 1.5 KB/s and 4096 becomes 4.1 KB. A rate of 999.6 stays in
    // bytes and shows as 1000 B/s, so the unit is chosen from the unrounded value. The largest
    // signed value divided by 1e12 is 9223372.036…, which rounds to 9223372.04 TB. Any counter
    // above it shows that same text. Reconnecting keeps its rates, while error shows "—".
    void speedCards_data()
    {
        QTest::addColumn<double>("down");
        QTest::addColumn<double>("up");
        QTest::addColumn<quint64>("read");
        QTest::addColumn<quint64>("written");
        QTest::addColumn<bool>("turkish");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("texts"); // down rate, down total, up rate, up total, bridge line

        const quint64 maxU = std::numeric_limits<quint64>::max();
        const quint64 maxS = quint64(std::numeric_limits<qint64>::max());
        const QString largest = QStringLiteral("9223372.04 TB");
        QTest::newRow("unit chosen before rounding")
            << 999.6 << 1500.0 << quint64(999) << quint64(1500) << false << "connected"
            << QStringList{"1000 B/s", "999 B", "1.5 KB/s", "1.5 KB", "HTTP Bridge: 2 active / 40 total"};
        QTest::newRow("counters beyond the signed range")
            << 0.0 << 0.0 << maxU << maxS + 1 << false << "connected"
            << QStringList{"0 B/s", largest, "0 B/s", largest, "HTTP Bridge: 2 active / 40 total"};
        QTest::newRow("largest signed counter, tr")
            << 2.5e6 << 0.0 << maxS << quint64(0) << true << "reconnecting"
            << QStringList{"2.5 MB/s", largest, "0 B/s", "0 B", "HTTP Köprüsü: 2 aktif / 40 toplam"};
        // The last rates of a connection that ended are no rates; its totals stay.
        QTest::newRow("no rates after tor stopped")
            << 1500.0 << 320.0 << quint64(4096) << quint64(512) << false << "error"
            << QStringList{"—", "4.1 KB", "—", "512 B", "HTTP Bridge: 2 active / 40 total"};
    }

    // The bridge counts are fixed at 2 and 40, so the fifth text, the third card's totalText,
    // tests only formatting and language. The titles, the stream list title and the legend are
    // checked against the language too.
    void speedCards()
    {
        QFETCH(double, down);
        QFETCH(double, up);
        QFETCH(quint64, read);
        QFETCH(quint64, written);
        QFETCH(bool, turkish);
        QFETCH(QString, state);
        StreamsTrafficTab::Inputs in;
        in.state = StudioPresenterFixtures::state(state);
        in.traffic = rates(down, up, read, written);
        in.httpBridgeActiveConnections = 2;
        in.httpBridgeTotalConnections = 40;
        in.language = language(turkish);
        const StreamsTrafficTab tab = StreamsTrafficTab::build(in);
        QCOMPARE(tab.speedCards.size(), 3);
        const QStringList texts{tab.speedCards[0].rateText, tab.speedCards[0].totalText, tab.speedCards[1].rateText,
                                tab.speedCards[1].totalText, tab.speedCards[2].totalText};
        QTEST(texts, "texts");
        QCOMPARE(tab.speedCards[0].title, turkish ? QStringLiteral("İndirme Hızı") : QStringLiteral("Download Speed"));
        QCOMPARE(tab.speedCards[1].title, turkish ? QStringLiteral("Yükleme Hızı") : QStringLiteral("Upload Speed"));
        QCOMPARE(tab.speedCards[2].title, turkish ? QStringLiteral("Aktif Akışlar") : QStringLiteral("Active Streams"));
        QCOMPARE(tab.streamsTitle, turkish ? QStringLiteral("Canlı Tor Akışları (`GETINFO stream-status`)")
                                           : QStringLiteral("Live Tor Streams (`GETINFO stream-status`)"));
        QCOMPARE(tab.downloadLegend, turkish ? QStringLiteral("İndirme") : QStringLiteral("Download"));
    }

    // Zero and one sample are the two counts that cannot form a line.
    void sparklineGridOnly_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("no sample") << 0;
        QTest::newRow("one sample") << 1;
    }

    // Only the grid is drawn. The plot is 380 by 120, and its lines sit at a quarter, a half and
    // three quarters of the height (14 + 30 = 44, then 74 and 104), each spanning x 10 to 390.
    void sparklineGridOnly()
    {
        QFETCH(int, count);
        const BandwidthSparkline g = computeSparkline(samples(Rates(count, {5000, 5000})), 400, 148);
        QCOMPARE(g.plotHeight, 120.0);
        QCOMPARE(g.plotWidth, 380.0);
        QCOMPARE(g.gridLines,
                 (QList<BandwidthSparkline::Line>{{{10, 44}, {390, 44}}, {{10, 74}, {390, 74}}, {{10, 104}, {390, 104}}}));
        QVERIFY(g.downloadCurve.isEmpty());
        QVERIFY(g.downloadArea.isEmpty());
        QVERIFY(g.uploadCurve.isEmpty());
    }

    // Expected heights follow y = 134 − 120 × rate / peak, with a peak of at least 1024. So 512 of
    // 1024 gives 74, and 1000 of 1e6 gives 133.88. An upload of 1e6 sets the peak, so a download
    // of 500000 lands at 74. With a peak of 4096, an upload of 1024 gives 104. NaN and infinity
    // read as 0, so 512 remains the largest rate and the peak stays 1024.
    void sparklineGeometry_data()
    {
        QTest::addColumn<Rates>("series");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("peak");
        QTest::addColumn<QList<double>>("downY");
        QTest::addColumn<QList<double>>("upY");
        QTest::newRow("two samples, all zero: bottom line")
            << Rates{{0, 0}, {0, 0}} << 400.0 << 1024.0 << QList<double>{134, 134} << QList<double>{134, 134};
        QTest::newRow("512 is half height") << Rates{{512, 512}, {512, 512}} << 400.0 << 1024.0 << QList<double>{74, 74}
                                            << QList<double>{74, 74};
        QTest::newRow("upload spike scales both")
            << Rates{{1000, 0}, {2000, 1e6}, {500000, 0}} << 400.0 << 1e6 << QList<double>{133.88, 133.76, 74}
            << QList<double>{134, 14, 134};
        QTest::newRow("peak at the largest rate")
            << Rates{{4096, 1024}, {0, 0}} << 400.0 << 4096.0 << QList<double>{14, 134} << QList<double>{104, 134};
        QTest::newRow("infinite and not-a-number rates count as 0")
            << Rates{{std::nan(""), std::numeric_limits<double>::infinity()}, {512, 0}} << 400.0 << 1024.0
            << QList<double>{134, 74} << QList<double>{134, 134};
    }

    // Heights are compared within 1e-9 because they are computed in floating point. The two curves
    // must share each x, and their ends must sit on the plot edges, 10 and width − 10.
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
            QVERIFY2(qAbs(down[i] - downY[i]) < 1e-9, qPrintable(QString::number(down[i])));
            QVERIFY2(qAbs(up[i] - upY[i]) < 1e-9, qPrintable(QString::number(up[i])));
            QCOMPARE(g.downloadCurve[i].x, g.uploadCurve[i].x);
        }
        QCOMPARE(g.downloadCurve.first().x, 10.0);
        QCOMPARE(g.downloadCurve.last().x, width - 10);
        // The area is the curve closed along the bottom of the plot, right corner first.
        QCOMPARE(g.downloadArea.size(), g.downloadCurve.size() + 2);
        QCOMPARE(g.downloadArea.mid(0, g.downloadCurve.size()), g.downloadCurve);
        // The two points added after the curve are the bottom right corner (width − 10, 134) and
        // then the bottom left (10, 134).
        QCOMPARE(g.downloadArea.at(g.downloadArea.size() - 2), (Point{width - 10, 134}));
        QCOMPARE(g.downloadArea.last(), (Point{10, 134}));
    }

    // The points are spaced 380 / 59 apart, so point 59 lands exactly on 390.
    void sparklineSixtySamples()
    {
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
        // Width 15 less the 20 of side margins and height 20 less the 28 of top and bottom margins
        // both fall below 1, so both clamp to 1. The bottom is then 14 + 1 = 15, and the first
        // grid line sits at 14 + 0.25, running from x 10 to 15 − 10 = 5.
        QCOMPARE(g.plotWidth, 1.0);
        QCOMPARE(g.plotHeight, 1.0);
        QCOMPARE(g.downloadCurve, (QList<Point>{{10, 15}, {11, 15}}));
        QCOMPARE(g.gridLines.first(), (BandwidthSparkline::Line{{10, 14.25}, {5, 14.25}}));
    }
};

// QTEST_GUILESS_MAIN builds a main that runs these slots under a QCoreApplication. The moc include
// supplies the meta-object code for a Q_OBJECT class defined in a .cpp.
QTEST_GUILESS_MAIN(tst_StreamsTrafficPresenters)
#include "tst_StreamsTrafficPresenters.moc"
