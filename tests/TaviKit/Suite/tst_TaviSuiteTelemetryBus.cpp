/*
 * Tests the telemetry bus that suite apps use to share live tiles and per-app status files through
 * a folder, together with its notification and dock helpers. Tiles go into a LiveTile subfolder
 * with one JSON file per app, and status files sit as <app>-live.json in the root. Readers keep
 * only files that are fresh by timestamp and whose sender pid is alive. Publish calls post a
 * telemetry update only when asked, and observers added with observeTelemetryUpdates or
 * observeFocusDockHover are removed with removeObserver at the end of each test. The pid check,
 * tile freshness and the dock drop-target geometry are also checked as plain functions.
 */
#include "QuillonTestEnvironment.h"
#include "TaviSuiteTestFiles.h"
#include "TaviKit/Utilities/TaviISO8601.h"
#include "TaviKit/Utilities/TaviJsonObjectReader.h"
#include "TaviKit/Suite/TaviSuiteTelemetryBus.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace TaviSuiteTestFiles;

using Tone = TaviLiveActivityTile::Tone;

namespace {

// Builds a success tile. A pid of 0 means this test's own pid, so the sender counts as alive.
TaviLiveActivityTile tile(TaviSuiteApp app, const QDateTime &at, qint64 priority, qint32 pid = 0)
{
    return TaviLiveActivityTile(app, at, pid ? pid : qint32(QCoreApplication::applicationPid()), "Tor", "Tor",
                                "Connected", std::nullopt, std::nullopt, std::nullopt, Tone::success, priority);
}

// Returns the pid of a child that has already finished, or 999999 when processId() reports 0.
qint32 deadPid()
{
    QProcess p;
    p.start("/bin/true");
    p.waitForFinished();
    return qint32(p.processId() ? p.processId() : 999999);
}

} // namespace

class TestTaviSuiteTelemetryBus : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pidLiveness()
    {
        // Zero and negative pids are never alive.
        QVERIFY(!TaviSuiteTelemetryBus::isPIDAlive(0));
        QVERIFY(!TaviSuiteTelemetryBus::isPIDAlive(-5));
        QVERIFY(TaviSuiteTelemetryBus::isPIDAlive(qint32(QCoreApplication::applicationPid())));
        QVERIFY(TaviSuiteTelemetryBus::isPIDAlive(1)); // exists, whoever owns it

        QProcess finished;
        finished.start("/bin/true");
        QVERIFY(finished.waitForFinished());
        const qint32 gone = qint32(finished.processId());
        // QProcess forgets the pid once reaped; take one from a fresh child.
        QProcess sleeper;
        sleeper.start("/bin/sleep", {"30"});
        QVERIFY(sleeper.waitForStarted());
        // The pid is read while the child is still running.
        const qint32 pid = qint32(sleeper.processId());
        QVERIFY(TaviSuiteTelemetryBus::isPIDAlive(pid));
        sleeper.kill();
        // waitForFinished lets the killed child be reaped; an unreaped child would still exist and
        // read as alive.
        sleeper.waitForFinished();
        QVERIFY(!TaviSuiteTelemetryBus::isPIDAlive(pid));
        Q_UNUSED(gone);
    }

    void defaultRootIsPrivateAndUnderApplicationSupport()
    {
        QuillonTestEnvironment env;
        TaviSuiteTelemetryBus bus;
        const QString root = env.dataHome() + "/Brimstead/SuiteTelemetry";
        // The root lies under the environment's dataHome, and constructing the bus creates
        // nothing.
        QCOMPARE(bus.baseDirectory(), root);
        QVERIFY(!QFileInfo::exists(root)); // nothing until the first write
        // The first publish creates the root, the LiveTile folder and a file named after the app
        // in lower case.
        bus.publishLiveTile(tile(TaviSuiteApp::quillon, QDateTime::currentDateTimeUtc(), 1), false);
        QVERIFY(QFile::exists(root + "/LiveTile/quillon.json"));
        // 0x7777 keeps the owner, user, group and other permission bits, so both folders must
        // grant read, write and execute to the owner alone, with no group or other access.
        for (const QString &dir : {root, root + "/LiveTile"})
            QCOMPARE(QFileInfo(dir).permissions() & 0x7777,
                     QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser
                         | QFile::ExeUser);
    }

    void progressIsClamped_data()
    {
        QTest::addColumn<double>("given");
        QTest::addColumn<double>("stored");
        // Progress is clamped to the range 0 to 1, and NaN becomes 0.
        QTest::newRow("above") << 1.7 << 1.0;
        QTest::newRow("below") << -0.2 << 0.0;
        QTest::newRow("nan") << std::nan("") << 0.0;
        QTest::newRow("inside") << 0.4 << 0.4;
    }
    void progressIsClamped()
    {
        QFETCH(double, given);
        QFETCH(double, stored);
        const TaviLiveActivityTile t(TaviSuiteApp::quillon, QDateTime::currentDateTimeUtc(), 10, "a", "b", "c",
                                     std::nullopt, given, std::nullopt, Tone::neutral, 0);
        QCOMPARE(t.progress, std::optional<double>(stored));
        // The symbol is not taken from the text arguments: with these arguments it is
        // shield.lefthalf.filled.
        QCOMPARE(t.symbolName, QStringLiteral("shield.lefthalf.filled"));
    }

    void tileFileLeavesOutAbsentKeysAndRoundTrips()
    {
        QTemporaryDir dir;
        TaviSuiteTelemetryBus bus(dir.path());
        // Whole seconds, because tile files with fractional-second timestamps are skipped when
        // read.
        const QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
        const TaviLiveActivityTile t = tile(TaviSuiteApp::quillon, now, 7);
        bus.publishLiveTile(t, false);
        QFile f(dir.path() + "/LiveTile/quillon.json");
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // Unset optionals are left out of the file, and the JSON is written on a single line.
        QVERIFY(!bytes.contains("progress"));
        QVERIFY(!bytes.contains("secondaryMetric"));
        QVERIFY(!bytes.contains('\n'));
        QVERIFY(bytes.contains("\"timestamp\":\"" + TaviISO8601::format(now).toUtf8() + "\""));
        // Reading back within a 30 s window gives a tile equal to the one published.
        QCOMPARE(bus.readLiveTiles(now, 30), QList<TaviLiveActivityTile>{t});

        bus.clearLiveTile(TaviSuiteApp::quillon);
        QVERIFY(!f.exists());
        // Clearing a tile that is already gone must not fail.
        bus.clearLiveTile(TaviSuiteApp::quillon); // nothing to clear: nothing happens
    }

    void freshnessWindow_data()
    {
        QTest::addColumn<int>("offsetSeconds"); // timestamp relative to now
        QTest::addColumn<bool>("ownPid");
        QTest::addColumn<bool>("fresh");
        // Timestamps ahead of now count as fresh, and an age of exactly 30 s is still inside the
        // window.
        QTest::newRow("10 s ahead") << 10 << true << true;
        QTest::newRow("exactly 30 s old") << -30 << true << true;
        QTest::newRow("31 s old") << -31 << true << false;
        QTest::newRow("sender gone") << 0 << false << false;
    }
    void freshnessWindow()
    {
        QFETCH(int, offsetSeconds);
        QFETCH(bool, ownPid);
        QFETCH(bool, fresh);
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1777627800, Qt::UTC);
        const TaviLiveActivityTile t = tile(TaviSuiteApp::quillon, now.addSecs(offsetSeconds), 0,
                                            ownPid ? qint32(QCoreApplication::applicationPid()) : deadPid());
        QCOMPARE(t.isFresh(now, 30), fresh);
        // A tile with pid 0 is never fresh, because pid 0 never counts as alive.
        const TaviLiveActivityTile noSender(TaviSuiteApp::quillon, now, 0, "", "", "", {}, {}, {}, Tone::neutral, 0);
        QVERIFY(!noSender.isFresh(now, 30));
    }

    void readerOrdersAndSkipsWhatItCannotUse()
    {
        QTemporaryDir dir;
        TaviSuiteTelemetryBus bus(dir.path());
        const QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
        // An empty list comes back, and the LiveTile folder is not created just by reading.
        QCOMPARE(bus.readLiveTiles(now, 30), {});
        QVERIFY(!QFileInfo::exists(dir.path() + "/LiveTile")); // reading creates nothing

        const auto olderTwo = tile(TaviSuiteApp::verrine, now.addSecs(-5), 2);
        const auto three = tile(TaviSuiteApp::straken, now.addSecs(-3), 3);
        const auto newerTwo = tile(TaviSuiteApp::pellucid, now.addSecs(-1), 2);
        for (const auto &t : {olderTwo, three, newerTwo})
            bus.publishLiveTile(t, false);
        // Upper-case name and extension are read as well.
        QFile::rename(dir.path() + "/LiveTile/pellucid.json", dir.path() + "/LiveTile/PELLUCID.JSON");

        // A fresh tile with priority 9 would sort first if any of the copies below were read, so
        // the expected list shows that every one was skipped.
        const QByteArray good = *tile(TaviSuiteApp::felspar, now, 9).toJson();
        writeFile(dir.path() + "/LiveTile/notes.txt", good);
        writeFile(dir.path() + "/LiveTile/.hidden.json", good);
        writeFile(dir.path() + "/LiveTile/broken.json", "{not json");
        QByteArray noPriority = good;
        // Removes the priority key from the single-line JSON, so a tile without a priority is
        // skipped.
        noPriority.replace(",\"priority\":9", "");
        writeFile(dir.path() + "/LiveTile/nopriority.json", noPriority);
        QByteArray badTone = good;
        // Tone names are matched case-sensitively.
        badTone.replace("\"success\"", "\"Success\"");
        writeFile(dir.path() + "/LiveTile/badtone.json", badTone);
        QByteArray fraction = good;
        fraction.replace("Z\"", ".250Z\"");
        writeFile(dir.path() + "/LiveTile/fraction.json", fraction);
        // Root bypasses file permissions, so the unreadable case is set up only for other users.
        if (::geteuid() != 0) { // root reads every file
            writeFile(dir.path() + "/LiveTile/unreadable.json", good);
            QFile::setPermissions(dir.path() + "/LiveTile/unreadable.json", {});
        }

        // Higher priority comes first, and equal priorities are ordered newest first: priority 3,
        // then the 2 from 1 s ago, then the 2 from 5 s ago.
        QCOMPARE(bus.readLiveTiles(now, 30), (QList<TaviLiveActivityTile>{three, newerTwo, olderTwo}));
        QVERIFY(QFile::exists(dir.path() + "/LiveTile/broken.json")); // reading deletes nothing
    }

    void publishingNotifiesOnlyWhenAsked()
    {
        QTemporaryDir dir;
        TaviSuiteTelemetryBus bus(dir.path());
        int updates = 0;
        // The lambda captures the local updates by reference, so the observer is removed before
        // the test returns.
        const auto token = TaviSuiteTelemetryBus::observeTelemetryUpdates([&] { ++updates; });
        bus.publishLiveTile(tile(TaviSuiteApp::quillon, QDateTime::currentDateTimeUtc(), 1), false);
        bus.clearLiveTile(TaviSuiteApp::quillon);
        bus.publishLiveTile(tile(TaviSuiteApp::quillon, QDateTime::currentDateTimeUtc(), 1), true);
        // Of these three calls, only the publish made with true is expected to notify.
        QTRY_COMPARE(updates, 1);
        // A directory that cannot be written still notifies.
        TaviSuiteTelemetryBus blocked(dir.path() + "/file-not-dir");
        writeFile(dir.path() + "/file-not-dir", "x");
        blocked.publishLiveTile(tile(TaviSuiteApp::quillon, QDateTime::currentDateTimeUtc(), 1), true);
        QTRY_COMPARE(updates, 2);
        TaviDistributedNotificationCenter::removeObserver(token);
    }

    void statusFilesLiveInTheRoot()
    {
        QuillonTestEnvironment env;
        const QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
        const qint32 pid = qint32(QCoreApplication::applicationPid());
        // Status files lie directly in the root. The default bus writes them under dataHome, and a
        // bus given a path writes them there.
        const VerrineLiveStatus verrine{now, pid, 1, 2, 3, 4, {}, {}, {}, {}, {}, 5, "nominal", {}};
        TaviSuiteTelemetryBus().publishVerrineStatus(verrine);
        QVERIFY(QFile::exists(env.dataHome() + "/Brimstead/SuiteTelemetry/verrine-live.json"));

        QTemporaryDir dir;
        TaviSuiteTelemetryBus bus(dir.path());
        bus.publishVerrineStatus(verrine);
        QVERIFY(QFile::exists(dir.path() + "/verrine-live.json"));
        QCOMPARE(bus.readVerrineStatus(now, 10), std::optional(verrine));
        // 11 s is past the 10 s window, so nothing is returned, and the stale file is left in
        // place.
        QCOMPARE(bus.readVerrineStatus(now.addSecs(11), 10), std::nullopt);
        QVERIFY(QFile::exists(dir.path() + "/verrine-live.json")); // a stale file stays

        // A status 5 s ahead of now is still read.
        const HarrowinLiveStatus focus(now.addSecs(5), pid, true);
        bus.publishHarrowinStatus(focus, false);
        QCOMPARE(bus.readHarrowinStatus(now, 10), std::optional(focus));
        // An app that never published gives nullopt.
        QCOMPARE(bus.readGallivorStatus(now, 10), std::nullopt);

        // Clearing the status of an app without a status file does nothing, while clearing verrine
        // deletes its file.
        bus.clearStatus(TaviSuiteApp::quillon); // has no status file
        bus.clearStatus(TaviSuiteApp::verrine);
        QVERIFY(!QFile::exists(dir.path() + "/verrine-live.json"));
    }

    void statusPublishersNotifyAsSpecified()
    {
        QTemporaryDir dir;
        int updates = 0;
        const auto token = TaviSuiteTelemetryBus::observeTelemetryUpdates([&] { ++updates; });
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const qint32 pid = qint32(QCoreApplication::applicationPid());
        TaviSuiteTelemetryBus bus(dir.path());
        // The verrine and straken publishers take no notify flag, and ondrel is given false, so
        // none of these three is expected to post.
        bus.publishVerrineStatus(VerrineLiveStatus{now, pid, 1, 2, 3, 4, {}, {}, {}, {}, {}, 5, "nominal", {}});
        bus.publishStrakenStatus(StrakenLiveStatus{now, pid, 1, 0, 0, {}, 0, {}, {}, 0, 0});
        bus.publishOndrelStatus(OndrelLiveStatus(now, pid, "t", "a", "b", "q", true, 1, 2, 0.5), false);
        // Even a root that cannot be written posts when asked.
        writeFile(dir.path() + "/not-a-dir", "x");
        TaviSuiteTelemetryBus blocked(dir.path() + "/not-a-dir");
        // Asked to notify, the publish posts even though the write fails.
        blocked.publishGallivorStatus(GallivorLiveStatus(now, pid), true);
        QTRY_COMPARE(updates, 1);
        bus.publishCassivelStatus(CassivelLiveStatus(now, pid, 0.5, "out", {}), true);
        QTRY_COMPARE(updates, 2);
        TaviDistributedNotificationCenter::removeObserver(token);
    }

    void dockHover()
    {
        QList<std::optional<QString>> seen;
        const auto token = TaviSuiteTelemetryBus::observeFocusDockHover(
            [&](const std::optional<QString> &target) { seen.append(target); });
        TaviSuiteTelemetryBus::postFocusDockHoverTarget(QStringLiteral("mini"));
        TaviSuiteTelemetryBus::postFocusDockHoverTarget(std::nullopt);
        TaviSuiteTelemetryBus::postFocusDockHoverTarget(QStringLiteral("elsewhere"));
        TaviSuiteTelemetryBus::postFocusDockHoverTarget(QStringLiteral("studio"));
        QTRY_COMPARE(seen.size(), 4);
        // Only "mini" and "studio" arrive as given; any other target, such as "elsewhere", arrives
        // as nullopt, in posting order.
        QCOMPARE(seen, (QList<std::optional<QString>>{QStringLiteral("mini"), std::nullopt, std::nullopt,
                                                      QStringLiteral("studio")}));
        TaviDistributedNotificationCenter::removeObserver(token);
    }

    void dockDropTarget_data()
    {
        QTest::addColumn<QRectF>("dragged");
        QTest::addColumn<bool>("hasMini");
        QTest::addColumn<QRectF>("studio");
        QTest::addColumn<QString>("expected");
        const QRectF dragged(0, 0, 100, 100);
        // Centre (50, 50) inside both: the mini target wins.
        QTest::newRow("centre in both") << dragged << true << QRectF(0, 0, 200, 200) << "mini";
        // Studio overlapping 21% of the dragged frame, centre outside.
        QTest::newRow("21 percent") << dragged << false << QRectF(79, 0, 100, 100) << "";
        QTest::newRow("22 percent") << dragged << false << QRectF(78, 0, 100, 100) << "studio";
        // The overlap is 1 × 50 = 50 square points, 0.5% of the frame, and no target is chosen.
        QTest::newRow("1 point wide") << dragged << false << QRectF(50, 50, 1, 100) << "";
    }
    void dockDropTarget()
    {
        QFETCH(QRectF, dragged);
        QFETCH(bool, hasMini);
        QFETCH(QRectF, studio);
        QFETCH(QString, expected);
        const auto mini = hasMini ? std::optional<QRectF>(QRectF(40, 40, 20, 20)) : std::nullopt;
        const auto result = TaviSuiteTelemetryBus::detectDockDropTarget(dragged, mini, studio);
        // No target reads as an empty string, so it matches the rows that expect "".
        QCOMPARE(result.value_or(QString()), expected);
    }
};

QTEST_GUILESS_MAIN(TestTaviSuiteTelemetryBus)
#include "tst_TaviSuiteTelemetryBus.moc"

