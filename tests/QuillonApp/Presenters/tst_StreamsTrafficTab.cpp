/*
 * Builds StreamsTrafficTab from fixture connection states, Tor streams, traffic counters and a
 * language, then checks the tab's texts. The three data-driven slots each fetch their own table's
 * columns. Each sets only the Inputs fields its case needs and leaves the rest at their defaults.
 */
#include "StudioPresenterFixtures.h"

#include "QuillonApp/Presenters/StreamsTrafficTab.h"

#include <QTest>

#include <limits>

using namespace StudioPresenterFixtures;

// The streams and traffic tab: the stream rows or the empty text, and the speed cards.
class tst_StreamsTrafficTab : public QObject
{
    Q_OBJECT

private slots:
    // Any state that is not connected expects one shared prompt to connect. Connected expects the
    // text saying no streams are active. The Turkish rows check both texts in the other language.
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

    // With no streams, the empty text must show, no rows may be built, and the count reads 0 in
    // both countText and the third card's rateText.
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

    // Three streams give three rows in the given order, with a count of 3. Only the exact
    // upper-case SUCCEEDED gets the success tone.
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
        // The shown id carries a "#" prefix and the circuit a "Circuit " prefix. The raw id,
        // checked on the last row, stays unprefixed.
        QCOMPARE(first.idText, QStringLiteral("#12"));
        QCOMPARE(first.status, QStringLiteral("SUCCEEDED"));
        QCOMPARE(first.statusTone, StudioTone::success);
        QCOMPARE(first.circuitText, QStringLiteral("Circuit 7"));
        QCOMPARE(first.target, QStringLiteral("example.onion:443"));
        QCOMPARE(tab.rows.at(1).statusTone, StudioTone::warning); // case-sensitive
        QCOMPARE(tab.rows.at(2).statusTone, StudioTone::warning);
        QCOMPARE(tab.rows.at(2).id, QStringLiteral("14"));
    }

    // Units step by 1000, so 1500 becomes 1.5 KB/s and 4096 becomes 4.1 KB. A rate of 999.6 stays
    // in bytes as 1000 B/s, which shows the unit is picked before rounding.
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
        // The largest signed 64-bit count divided by 1e12 is 9223372.036…, which rounds to this
        // text. The unsigned maximum and anything else above the signed maximum show the same
        // text.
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

    // The bridge counts are fixed at 2 and 40, so the fifth text checks only the bridge line's
    // wording. The card titles, stream list title and legend are compared for the chosen language.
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
};

// The moc include supplies the meta-object code for the Q_OBJECT class defined in this file, and
// the macro above builds a GUI-less main that runs its slots.
QTEST_GUILESS_MAIN(tst_StreamsTrafficTab)
#include "tst_StreamsTrafficTab.moc"
