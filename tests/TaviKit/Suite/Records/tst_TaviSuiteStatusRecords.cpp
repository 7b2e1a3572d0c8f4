/*
 * Tests the live status records as JSON and as built objects. Constructors clamp values, fromJson
 * decodes strictly or leniently depending on the record, toJson leaves out absent optionals, and
 * helpers compute freshness, progress and totals. The shared fixtures build full Pellucid and
 * Verrine records stamped with kNow and this process's pid, and j() lets the JSON tables use
 * single quotes. Several tests encode a record, edit the bytes and decode again, to see which
 * edits a decoder accepts and whether clamping from construction is repeated on decode. The
 * freshness rows pair a timestamp offset with a sender that is this process, zero, negative or a
 * process that has ended.
 */
#include "TaviKit/Suite/Records/CassivelLiveStatus.h"
#include "TaviKit/Suite/Records/GallivorLiveStatus.h"
#include "TaviKit/Suite/Records/HarrowinLiveStatus.h"
#include "TaviKit/Suite/Records/OndrelLiveStatus.h"
#include "TaviKit/Suite/Records/PellucidLiveStatus.h"
#include "TaviKit/Suite/Records/StrakenLiveStatus.h"
#include "TaviKit/Utilities/TaviJsonObjectReader.h"
#include "TaviKit/Suite/Records/VerrineLiveStatus.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <cmath>
#include <limits>

namespace {

// JSON text written with single quotes, to keep the tables readable.
QByteArray j(const char *text)
{
    // Every single quote becomes a double quote, so a table text cannot hold a literal apostrophe.
    return QByteArray(text).replace('\'', '"');
}

// Fixed clock value shared by the fixtures and the freshness checks. The timestamp strings in the
// JSON tables must name this same instant, or the equality checks after decoding would fail.
const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1777627800, Qt::UTC);

qint32 ownPid()
{
    // The test's own pid, used where a record must appear to come from a live sender.
    return qint32(QCoreApplication::applicationPid());
}

PellucidOffloadLiveProgress progress(qint64 totalSteps = 4, double fraction = 0.5)
{
    // totalSteps and fraction are the values the clamping test varies. The other arguments are
    // fixed.
    return PellucidOffloadLiveProgress(kNow, true, false, 2, totalSteps, fraction, "Offload", "Boşalt", "Step",
                                       "Adım", 1000, 4000, {"Mail"}, "normal");
}

PellucidLiveStatus pellucid()
{
    // A full record with progress set, so an encode-decode round trip covers the nested object and
    // the lists.
    return PellucidLiveStatus{kNow, ownPid(), 16000000000, 8000000000, 100, 50.0, 2000000000, 1000, 1, false,
                              "normal", 90, 1, 8, 4, {"pool"}, 0, 0, 0, {}, 0, 0, {}, 2, {301, 302}, 77,
                              progress()};
}

VerrineLiveStatus verrine()
{
    return VerrineLiveStatus{kNow, ownPid(), 12.5, 3, 40, 0, std::nullopt, 55, 48.5, std::nullopt, 7.5, 88, "nominal",
                             std::nullopt};
}

} // namespace

class TestTaviSuiteStatusRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The constructor raises totalSteps below 1 to 1 and clamps fractionCompleted into 0..1, with
    // NaN becoming 0. Decoding the same fields from JSON keeps 0 and 1.4 as stored.
    void offloadProgressClampsOnlyWhenBuilt()
    {
        QCOMPARE(progress(0).totalSteps, 1);
        QCOMPARE(progress(-3).totalSteps, 1);
        QCOMPARE(progress(4).totalSteps, 4);
        QCOMPARE(progress(4, 1.4).fractionCompleted, 1.0);
        QCOMPARE(progress(4, -0.5).fractionCompleted, 0.0);
        QCOMPARE(progress(4, std::nan("")).fractionCompleted, 0.0);

        // The replacements take only if the encoder writes these fields exactly as "totalSteps":4
        // and "fractionCompleted":0.5.
        QByteArray stored = *progress().toJson();
        stored.replace("\"totalSteps\":4", "\"totalSteps\":0").replace("\"fractionCompleted\":0.5",
                                                                        "\"fractionCompleted\":1.4");
        const auto decoded = PellucidOffloadLiveProgress::fromJson(*TaviJsonObjectReader::parseObject(stored));
        QVERIFY(decoded);
        QCOMPARE(decoded->totalSteps, 0);
        QCOMPARE(decoded->fractionCompleted, 1.4);
    }

    void pellucidCoding_data()
    {
        // Each row swaps the first occurrence of from for to in the encoded status, and an empty
        // from leaves it untouched. Unknown keys are ignored and a null progress decodes as
        // absent. A missing key, a fraction or a string where an integer belongs, or fractional
        // seconds in the date all make decoding fail.
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to"); // replacement in the encoded status
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<bool>("hasProgress");
        QTest::newRow("as written") << QByteArray() << QByteArray() << true << true;
        QTest::newRow("extra key") << QByteArray("{") << QByteArray("{\"later\":[1],") << true << true;
        // The old progress object is kept under the key x and the key itself is set to null, so
        // the text stays valid JSON while progress reads as absent.
        QTest::newRow("progress null") << QByteArray(",\"offloadProgress\":{") << QByteArray(",\"offloadProgress\":null,\"x\":{")
                                       << true << false;
        QTest::newRow("nested key missing") << QByteArray(",\"livePressure\":\"normal\"") << QByteArray() << false << false;
        QTest::newRow("no swapEncrypted") << QByteArray(",\"swapEncrypted\":false") << QByteArray() << false << false;
        QTest::newRow("fraction for integer") << QByteArray("\"healthScore\":90") << QByteArray("\"healthScore\":90.5")
                                              << false << false;
        QTest::newRow("text for number") << QByteArray("\"healthScore\":90") << QByteArray("\"healthScore\":\"90\"")
                                         << false << false;
        QTest::newRow("fractional date") << QByteArray("30:00Z\",\"senderPID\"") << QByteArray("30:00.5Z\",\"senderPID\"")
                                         << false << false;
    }
    void pellucidCoding()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(bool, decodes);
        QFETCH(bool, hasProgress);
        QByteArray json = *pellucid().toJson();
        if (!from.isEmpty()) {
            QVERIFY2(json.contains(from), json.constData());
            // Only the first match is replaced, because the same text may appear more than once in
            // the encoding.
            json.replace(json.indexOf(from), from.size(), to);
        }
        const auto decoded = PellucidLiveStatus::fromJson(json);
        QCOMPARE(decoded.has_value(), decodes);
        if (decoded) {
            QCOMPARE(decoded->offloadProgress.has_value(), hasProgress);
            // Full equality is checked only with progress present, since the null row gives a
            // record that differs from the fixture.
            if (hasProgress)
                QCOMPARE(*decoded, pellucid());
        }
    }

    void pellucidWritesNoNullsAndComputes()
    {
        PellucidLiveStatus s = pellucid();
        s.offloadProgress.reset();
        // Absent optionals are left out of the encoding, not written as null.
        QVERIFY(!s.toJson()->contains("offloadProgress"));
        QVERIFY(!s.toJson()->contains("null"));

        // With no pool and no sparse disk, one mounted RAM disk is enough for expansion. Pool
        // bytes alone, with a pool count of zero, are not enough.
        s.activeDiskPoolCount = s.mountedSparseDiskCount = 0;
        s.mountedRAMDiskCount = 1;
        QVERIFY(s.hasVirtualDiskExpansion());
        s.mountedRAMDiskCount = 0;
        s.diskPoolVirtualBytes = 8;
        QVERIFY(!s.hasVirtualDiskExpansion());

        const qint64 gib = 1024LL * 1024 * 1024;
        s.diskPoolVirtualBytes = 8 * gib;
        s.sparseDiskVirtualBytes = 4 * gib;
        s.ramDiskTotalBytes = 2 * gib;
        // The capacity sums pool and sparse-disk bytes and leaves the RAM-disk bytes out: 8 + 4 =
        // 12 GiB, while 2 GiB sit in the RAM disk.
        QCOMPARE(s.totalVirtualPoolCapacityBytes(), 12 * gib);
        s.diskPoolVirtualBytes = std::numeric_limits<qint64>::max();
        // At the top of the qint64 range the sum stops at the maximum instead of wrapping.
        QCOMPARE(s.totalVirtualPoolCapacityBytes(), std::numeric_limits<qint64>::max());

        PellucidLiveStatus reordered = pellucid();
        reordered.frozenPIDs = {302, 301};
        // frozenPIDs compare as ordered lists, so the same pids reversed make the records unequal.
        QVERIFY(reordered != pellucid());
    }

    void verrine()
    {
        // The leading :: picks the namespace's fixture, because this slot has the same name.
        const VerrineLiveStatus v = ::verrine();
        QCOMPARE(v.headlineTempCelsius(), std::optional(48.5)); // system-on-chip before graphics
        VerrineLiveStatus hot = v;
        hot.cpuTempCelsius = 61;
        // Once a CPU temperature is set, the headline reports it ahead of the system-on-chip
        // reading.
        QCOMPARE(hot.headlineTempCelsius(), std::optional(61.0));
        VerrineLiveStatus cold = v;
        cold.socTempCelsius = cold.gpuTempCelsius = std::nullopt;
        // With no system-on-chip or graphics reading, the headline is empty. This also shows that
        // the fixture carries no CPU reading.
        QCOMPARE(cold.headlineTempCelsius(), std::nullopt);

        // The smallest payload that decodes. Removing thermalState makes decoding fail, so that
        // key is required, while the optional temperatures may be left out.
        const QByteArray minimal = j("{'timestamp':'2026-05-01T09:30:00Z','senderPID':5,'cpuTotalPercent':1,"
                                     "'gpuTotalPercent':2,'memoryUsedPercent':3,'swapUsedBytes':0,'healthScore':9,"
                                     "'thermalState':'nominal'}");
        QVERIFY(VerrineLiveStatus::fromJson(minimal));
        QByteArray noThermal = minimal;
        noThermal.replace(",\"thermalState\":\"nominal\"", "");
        QVERIFY(!VerrineLiveStatus::fromJson(noThermal));
        // An encode-decode round trip must give back an equal record.
        QCOMPARE(VerrineLiveStatus::fromJson(*v.toJson()), std::optional(v));
    }

    void freshness_data()
    {
        // Offsets are seconds relative to kNow. The 18-second limit is inclusive, and a timestamp
        // ahead of now still counts as fresh. A pid of 0 or below, or a pid whose process has
        // ended, is never fresh.
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("pid"); // 1: own pid, -2: a process that has ended
        QTest::addColumn<bool>("fresh");
        QTest::newRow("17 s old") << -17 << 1 << true;
        QTest::newRow("exactly 18 s old") << -18 << 1 << true;
        QTest::newRow("19 s old") << -19 << 1 << false;
        QTest::newRow("5 s ahead") << 5 << 1 << true;
        QTest::newRow("pid 0") << 0 << 0 << false;
        QTest::newRow("pid -1") << 0 << -1 << false;
        QTest::newRow("sender gone") << 0 << -2 << false;
    }
    void freshness()
    {
        QFETCH(int, offset);
        QFETCH(int, pid);
        QFETCH(bool, fresh);
        qint32 sender = pid;
        if (pid == 1)
            sender = ownPid();
        // Starts a sleep and kills it, so its pid belongs to a process that has ended.
        // waitForFinished collects it before the check.
        if (pid == -2) {
            QProcess p;
            p.start("/bin/sleep", {"30"});
            QVERIFY(p.waitForStarted());
            sender = qint32(p.processId());
            p.kill();
            p.waitForFinished();
        }
        const QDateTime at = kNow.addSecs(offset);
        // All three record kinds must give the same answer on every row, with 18 seconds as the
        // limit.
        StrakenLiveStatus straken{at, sender, 300, 1, 2, {"Hung"}, 0, {}, std::nullopt, 0, 12};
        QCOMPARE(straken.isFresh(kNow, 18), fresh);
        const OndrelLiveStatus ondrel(at, sender, "t", "a", "b", "FLAC", true, 30, 120, 0.5);
        QCOMPARE(ondrel.isFresh(kNow, 18), fresh);
        const HarrowinLiveStatus harrowin(at, sender);
        QCOMPARE(harrowin.isFresh(kNow, 18), fresh);
    }

    void cassivel()
    {
        // The item constructor clamps volume into 0..2 and raises a negative RMS level to 0, but
        // leaves an RMS level of 3 as it is.
        const CassivelAudioAppItem loud("a", "com.x", "X", true, false, 2.5, -0.1f);
        QCOMPARE(loud.volume, 2.0);
        QCOMPARE(loud.rmsLevel, 0.0f);
        QCOMPARE(CassivelAudioAppItem("b", "", "", false, true, -1, 3.0f).volume, 0.0);
        QCOMPARE(CassivelAudioAppItem("b", "", "", false, true, 1, 3.0f).rmsLevel, 3.0f);

        const CassivelLiveStatus s(kNow, ownPid(), 1.5, "Speakers",
                                   {CassivelAudioAppItem("1", "a", "A", true, false, 1, 0.2f),
                                    CassivelAudioAppItem("2", "b", "B", true, true, 1, 0.2f),
                                    CassivelAudioAppItem("3", "c", "C", false, true, 1, 0)});
        // The status constructor clamps masterVolume 1.5 down to 1. The counts take items whose
        // first flag is set and second is clear (one), and items whose second flag is set (two).
        QCOMPARE(s.masterVolume, 1.0);
        QCOMPARE(s.activePlayingCount(), 1);
        QCOMPARE(s.mutedCount(), 2);
        QCOMPARE(CassivelLiveStatus(kNow, 1, 0.5, "", {}).activePlayingCount(), 0);

        QByteArray json = *s.toJson();
        QCOMPARE(CassivelLiveStatus::fromJson(json), std::optional(s));
        // Decoding keeps the edited 1.5, so clamping happens only in the constructor.
        json.replace("\"masterVolume\":1", "\"masterVolume\":1.5");
        QCOMPARE(CassivelLiveStatus::fromJson(json)->masterVolume, 1.5); // taken as stored
        json.replace("\"appName\":\"B\",", "");
        QVERIFY(!CassivelLiveStatus::fromJson(json)); // a broken channel breaks the status
    }

    void ondrelProgress_data()
    {
        // progress is elapsed over duration, capped at 1, and 0 when duration is 0. For example,
        // 30/120 gives 0.25, and 200/120 is capped at 1.0.
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("progress");
        QTest::newRow("quarter") << 30.0 << 120.0 << 0.25;
        QTest::newRow("past the end") << 200.0 << 120.0 << 1.0;
        QTest::newRow("no duration") << 30.0 << 0.0 << 0.0;
    }
    void ondrelProgress()
    {
        QFETCH(double, elapsed);
        QFETCH(double, duration);
        QFETCH(double, progress);
        QCOMPARE(OndrelLiveStatus(kNow, 1, "", "", "", "", true, elapsed, duration, 0.5).progress(), progress);
    }

    void harrowinDecodesLeniently_data()
    {
        // Only timestamp and senderPID are required. Missing or null fields take defaults of 1500
        // seconds and a score of 0, present values are clamped, and a string where a number
        // belongs fails the decode.
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<qint64>("remaining");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("score");
        QTest::newRow("only required") << QByteArray() << true << qint64(1500) << qint64(1500) << qint64(0);
        // focusScorePercent 140 becomes 100, totalSeconds 0 becomes 1 and remainingSeconds -10
        // becomes 0.
        QTest::newRow("clamped") << j(",'focusScorePercent':140,'totalSeconds':0,'remainingSeconds':-10") << true
                                 << qint64(0) << qint64(1) << qint64(100);
        QTest::newRow("negative score") << j(",'focusScorePercent':-5") << true << qint64(1500) << qint64(1500)
                                        << qint64(0);
        QTest::newRow("null is missing") << j(",'remainingSeconds':null") << true << qint64(1500) << qint64(1500)
                                         << qint64(0);
        QTest::newRow("wrong type") << j(",'remainingSeconds':'abc'") << false << qint64(0) << qint64(0) << qint64(0);
    }
    void harrowinDecodesLeniently()
    {
        QFETCH(QByteArray, extra);
        QFETCH(bool, decodes);
        QFETCH(qint64, remaining);
        QFETCH(qint64, total);
        QFETCH(qint64, score);
        const auto s = HarrowinLiveStatus::fromJson(j("{'timestamp':'2026-05-01T09:30:00Z','senderPID':7") + extra
                                                    + "}");
        QCOMPARE(s.has_value(), decodes);
        if (!s)
            return;
        QCOMPARE(s->remainingSeconds, remaining);
        QCOMPARE(s->totalSeconds, total);
        QCOMPARE(s->focusScorePercent, score);
        // Only the bare payload is compared to a record built with defaults: mode pomodoro25, and
        // progress 0 with 1500 of 1500 seconds remaining.
        if (extra.isEmpty()) {
            QCOMPARE(*s, HarrowinLiveStatus(kNow, 7));
            QCOMPARE(s->sessionModeRaw, QStringLiteral("pomodoro25"));
            QCOMPARE(s->progress(), 0.0);
        }
    }

    void harrowinNeedsItsSender()
    {
        // Without senderPID the decode fails, even though every other field is optional.
        QVERIFY(!HarrowinLiveStatus::fromJson(j("{'timestamp':'2026-05-01T09:30:00Z'}")));
        // progress is 1 minus remaining over total, so 1 - 300/1500 = 0.8. Remaining above the
        // total gives 0, and nothing remaining gives 1.
        QCOMPARE(HarrowinLiveStatus(kNow, 1, true, false, "x", 300, 1500).progress(), 0.8);
        QCOMPARE(HarrowinLiveStatus(kNow, 1, true, false, "x", 2000, 1500).progress(), 0.0);
        QCOMPARE(HarrowinLiveStatus(kNow, 1, true, false, "x", 0, 1500).progress(), 1.0);
    }

    void gallivor()
    {
        // A payload with only timestamp and senderPID equals the record built with defaults: a
        // capacity of 360 and a next task of 25 minutes.
        const auto minimal = GallivorLiveStatus::fromJson(j("{'timestamp':'2026-05-01T09:30:00Z','senderPID':7}"));
        QVERIFY(minimal);
        QCOMPARE(*minimal, GallivorLiveStatus(kNow, 7));
        QCOMPARE(minimal->dailyCapacityMinutes, 360);
        QCOMPARE(minimal->nextBestTaskMinutes, 25);

        const auto clamped = GallivorLiveStatus::fromJson(
            j("{'timestamp':'2026-05-01T09:30:00Z','senderPID':7,'dailyCapacityMinutes':10,"
              "'nextBestTaskMinutes':0,'overdueCount':-2,'miniPanelFrame':{'x':-20,'y':0,'width':-20,'height':5}}"));
        QVERIFY(clamped);
        // Decoded counts are clamped: capacity 10 rises to 30, next task 0 rises to 5 and overdue
        // -2 rises to 0. A frame keeps its negative width, which only the TaviScreenRect
        // constructor raises to 0.
        QCOMPARE(clamped->dailyCapacityMinutes, 30);
        QCOMPARE(clamped->nextBestTaskMinutes, 5);
        QCOMPARE(clamped->overdueCount, 0);
        QCOMPARE(clamped->miniPanelFrame->width, -20.0); // frames as stored
        const TaviScreenRect built(-20, 0, -20, 5);
        QCOMPARE(built.width, 0.0);
        QCOMPARE(built.x, -20.0);

        // A frame without height fails the whole status.
        QVERIFY(!GallivorLiveStatus::fromJson(
            j("{'timestamp':'2026-05-01T09:30:00Z','senderPID':7,'miniPanelFrame':{'x':0,'y':0,'width':1}}")));

        const QByteArray written = *GallivorLiveStatus(kNow, 7).toJson();
        for (const char *absent : {"nextBestTaskID", "nextBestTaskTitle", "miniPanelFrame", "studioWindowFrame"})
            QVERIFY(!written.contains(absent));
        // With the four optionals absent, a record built with defaults writes exactly 10 keys.
        QCOMPARE(TaviJsonObjectReader::parseObject(written)->size(), 10);
    }
};

QTEST_GUILESS_MAIN(TestTaviSuiteStatusRecords)
#include "tst_TaviSuiteStatusRecords.moc"
