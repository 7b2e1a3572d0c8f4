// The streams and traffic tab offscreen over a view model on fakes: it loads in every state
// without a warning; the stream list keeps the rows that stay; the graph paints the history; the
// targets tor reports are shown as written; screenshots in English and Turkish
// (build/test/screenshots/tst_StreamsAndTrafficView).
#include "../CircuitViewsTestData.h"
#include "DesignViewsOutsideText.h"

#include "QuillonApp/Views/Streams/BandwidthSparklineItem.h"
#include "QuillonApp/Views/Streams/StreamsListModel.h"

#include <QAbstractItemModelTester>
#include <QPointer>
#include <QSignalSpy>

#include <QtQml/qqmlextensionplugin.h>

// Registers the statically linked views plugin, so the QML types the scenes open can be resolved.
Q_IMPORT_QML_PLUGIN(QuillonViewsPlugin)

class tst_StreamsAndTrafficView : public CircuitViewsTest
{
    Q_OBJECT

    DesignViewsOutsideText m_outside;

private Q_SLOTS:
    void everyStateLoads() { loadsInEveryState(kStreams); }

    // Rows of streams that stay keep their delegate; the count follows.
    void streamListChangesInPlace()
    {
        // Before any stream is put, the fresh view model gives the empty text that asks to
        // connect; after the streams are cleared at the end, a different empty text is expected.
        auto scene = open(kStreams);
        QVERIFY(scene->ready());
        QVERIFY(scene->shown("streamsEmptyText"));
        QCOMPARE(textOf(*scene, "streamsEmptyText"), QStringLiteral("Connect to Tor to inspect live streams and throughput."));
        putStreamsWithTraffic();
        QVERIFY(scene->settle());
        QVERIFY(!scene->shown("streamsEmptyText"));
        // putStreamsWithTraffic puts four streams, so the list and the badge both count 4.
        QCOMPARE(scene->find("streamsList")->property("count").toInt(), 4);
        QCOMPARE(textOf(*scene, "streamCountBadge"), QStringLiteral("4"));
        // The third delegate, index 2, belongs to stream 33, which starts with a status that gives
        // the warning tone.
        QQuickItem *third = scene->find("streamRow_2");
        QVERIFY(third);
        QCOMPARE(third->property("idText").toString(), QStringLiteral("#33"));
        QCOMPARE(StudioTone(third->property("statusTone").toInt()), StudioTone::warning);
        // A QPointer becomes null if its item is destroyed, so the later QVERIFY(kept) proves the
        // row's delegate was kept rather than built again.
        QPointer<QQuickItem> kept = third;

        // Streams 32 and 33 stay, 35 is new and the rest go: 33 moves from index 2 to index 1, and
        // its status SUCCEEDED should turn its tone from warning to success.
        StudioViewModelProbe::setStreams(vm(), {TorStream("32", "SUCCEEDED", "14", "duckduckgo.com:443"),
                                                TorStream("33", "SUCCEEDED", "15", "a-rather-long-host-name.example.onion:8080"),
                                                TorStream("35", "NEW", "16", "example.com:80")});
        QVERIFY(scene->settle());
        QCOMPARE(scene->find("streamsList")->property("count").toInt(), 3);
        QVERIFY(kept);
        QCOMPARE(kept->property("index").toInt(), 1);
        QCOMPARE(StudioTone(kept->property("statusTone").toInt()), StudioTone::success);
        QCOMPARE(textOf(*scene, "streamCountBadge"), QStringLiteral("3"));

        // An empty list while the state is unchanged brings back the empty text, this time the one
        // that says no TCP streams are active.
        StudioViewModelProbe::setStreams(vm(), {});
        QVERIFY(scene->settle());
        QCOMPARE(textOf(*scene, "streamsEmptyText"),
                 QStringLiteral("No active TCP streams right now. Route curl, browser, or System SOCKS traffic to see live "
                                "streams here."));
    }

    // The list model reaches any new list by removals, insertions, moves and updates that keep
    // it consistent at every step (the tester checks each signal).
    void streamsModelReachesEveryList_data()
    {
        QTest::addColumn<QStringList>("before"); // "<id>" or "<id>:<status>"
        QTest::addColumn<QStringList>("after");
        QTest::newRow("from empty") << QStringList{} << QStringList{"1", "2", "3"};
        QTest::newRow("to empty") << QStringList{"1", "2"} << QStringList{};
        QTest::newRow("reversed") << QStringList{"1", "2", "3"} << QStringList{"3", "2", "1"};
        QTest::newRow("gone, new, moved") << QStringList{"1", "2", "3", "4"} << QStringList{"4", "5", "2"};
        QTest::newRow("status changes") << QStringList{"1", "2"} << QStringList{"1:SUCCEEDED", "2:CLOSED"};
        // Duplicate ids appear both before and after, so the model's matching has to cope with the
        // same id more than once.
        QTest::newRow("an id reported twice") << QStringList{"7", "7", "8"} << QStringList{"8", "7"};
        QTest::newRow("twice afterwards") << QStringList{"7"} << QStringList{"7", "7"};
    }
    void streamsModelReachesEveryList()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        // Builds rows from the table's strings: the id is the part before the first colon, the
        // status is the part after it or NEW when there is no colon. For example "1:SUCCEEDED"
        // gives id 1, status SUCCEEDED, target "1.example:443".
        const auto rows = [](const QStringList &list) {
            QList<StreamsTrafficTab::StreamRow> out;
            for (const QString &entry : list) {
                const QString id = entry.section(QLatin1Char(':'), 0, 0);
                const QString status = entry.contains(QLatin1Char(':')) ? entry.section(QLatin1Char(':'), 1) : "NEW";
                out << StreamsTrafficTab::StreamRow::from(TorStream(id, status, "9", id + ".example:443"));
            }
            return out;
        };
        StreamsListModel model;
        // The tester is attached before the first setRows, so every signal from both calls is
        // checked, and in QtTest mode a signal that leaves the model inconsistent fails the test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRows(rows(before));
        QCOMPARE(model.rows(), rows(before));
        // The spy is created after the first setRows, so it counts only what the second call
        // emits.
        QSignalSpy counts(&model, &StreamsListModel::countChanged);
        model.setRows(rows(after));
        QCOMPARE(model.rows(), rows(after));
        QCOMPARE(model.count(), after.size());
        // countChanged is expected once only when the size changes: "reversed" goes from 3 to 3
        // and expects none, "gone, new, moved" goes from 4 to 3 and expects one.
        QCOMPARE(counts.size(), before.size() == after.size() ? 0 : 1);
        // Reading through data() with the role checks the rows the views see, not just the model's
        // own list.
        for (int i = 0; i < after.size(); ++i)
            QCOMPARE(model.data(model.index(i), StreamsListModel::IdTextRole).toString(), rows(after).at(i).idText);
    }

    // The graph paints the download curve where computeSparkline puts it: 512 B/s at half height.
    void sparklinePaintsTheHistory()
    {
        auto scene = open(kStreams);
        QVERIFY(scene->ready());
        // Three equal samples of 512 B/s download and no upload, so the download curve is flat.
        StudioViewModelProbe::setTrafficHistory(vm(), {traffic(512, 0), traffic(512, 0), traffic(512, 0)});
        QVERIFY(scene->settle());
        auto *graph = scene->find<BandwidthSparklineItem>("bandwidthSparkline");
        QVERIFY(graph);
        QCOMPARE(graph->sampleCount(), 3);
        // With a height of 148, half height is y = 74, where the flat curve must lie.
        QCOMPARE(graph->height(), 148.0);
        const BandwidthSparkline geometry = graph->geometry();
        QCOMPARE(geometry.downloadCurve.first().y, 74.0);
        const QImage image = scene->grab();
        // The graph's local points are mapped to scene coordinates and scaled by the image's
        // device pixel ratio, because grab() returns device pixels. The points sampled are the
        // curve at y = 74 and the plot above it at y = 30.
        const QPointF middle = graph->mapToScene(QPointF(graph->width() / 2, 74));
        const QColor onLine = image.pixelColor(middle.toPoint() * image.devicePixelRatio());
        const QPointF above = graph->mapToScene(QPointF(graph->width() / 2, 30));
        const QColor offLine = image.pixelColor(above.toPoint() * image.devicePixelRatio());
        // The accent line (92, 196, 255) against the dark plot.
        QVERIFY2(onLine.blue() > 180 && onLine.green() > 130, qPrintable(onLine.name()));
        // Above the curve only the dark plot should show, so blue stays low there.
        QVERIFY2(offLine.blue() < 120, qPrintable(offLine.name()));
    }


    // What tor reports of a stream is shown as written, also when it looks like markup: nothing of
    // it is drawn as markup, and no image it names is fetched.
    void outsideTextShownAsWritten_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("target") << "target";
        QTest::newRow("status") << "status";
    }
    void outsideTextShownAsWritten()
    {
        QFETCH(QString, field);
        QVERIFY(m_outside.listening());
        const QString written = m_outside.markup(QStringLiteral("stream-") + field);
        // In the connected state the rows are drawn instead of the empty text.
        StudioViewModelProbe::setConnectionState(vm(), TorConnectionState::makeConnected());
        // The marked-up text goes into one field only; the other field keeps a plain value, so any
        // problem found points to that field.
        StudioViewModelProbe::setStreams(
            vm(), {TorStream("31", field == QLatin1String("status") ? written : QStringLiteral("SUCCEEDED"), "14",
                             field == QLatin1String("target") ? written : QStringLiteral("check.torproject.org:443"))});
        auto scene = open(kStreams, QSize(1140, 760));
        QVERIFY(scene->ready());
        // QTRY_VERIFY polls until the check passes or times out, and the search is limited to the
        // first row's delegate.
        QTRY_VERIFY(DesignViewsOutsideText::shows(*scene, written, QStringLiteral("streamRow_0")));
        QCOMPARE(m_outside.fetched(*scene).join(u' '), QString());
        QCOMPARE(DesignViewsOutsideText::problem(*scene, written, QStringLiteral("streamRow_0")), QString());
        QVERIFY(scene->saveScreenshot(QStringLiteral("streams-outside-text-") + field).size());
    }

    void screenshots_data() { StudioViewHarness::addLanguageRows(); }
    void screenshots()
    {
        QFETCH(QString, language);
        // The language is set before the data is put and the scene opens, so the screenshot shows
        // the row's language from the first frame.
        vm().setLanguage(*TaviLanguage::fromRaw(language));
        {
            // The inner block destroys the scene at the end of each language row.
            putStreamsWithTraffic();
            auto scene = open(kStreams, QSize(1140, 760));
            QVERIFY(scene->ready());
            QVERIFY(scene->saveScreenshot("streams-traffic-" + language).size());
        }
    }
};

// Unlike the table tests, this main creates a GUI application, which the offscreen scenes need.
QTEST_MAIN(tst_StreamsAndTrafficView)

#include "tst_StreamsAndTrafficView.moc"
