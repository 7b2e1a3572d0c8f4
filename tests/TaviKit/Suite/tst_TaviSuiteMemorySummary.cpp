/*
 * Tests the kernel memory reader, the telemetry bus's virtual-memory summary and the summary's
 * derived texts and percentages. TaviKernelMemoryReader::read takes four paths: meminfo, swaps,
 * pressure and a block-device folder. Here they point at text files in a temporary folder, and the
 * no-argument form reads this machine. The bus gets fixed kernel figures through
 * setKernelFiguresSource and merges them with a pellucid status published into its folder,
 * depending on how old that status is. The sparse-disk test builds bundle folders under the
 * QuillonTestEnvironment root and treats /dev as a volume root, so that /dev/shm stands in for a
 * mounted volume.
 */
#include "QuillonTestEnvironment.h"
#include "TaviSuiteTestFiles.h"
#include "TaviKit/Platform/TaviKernelMemoryReader.h"
#include "TaviKit/Suite/TaviSuiteTelemetryBus.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <limits>
#include <sys/stat.h>

using namespace TaviSuiteTestFiles;

namespace {

// Builds a pellucid status stamped with this test's own pid, a process that is running.
PellucidLiveStatus pellucidStatus(const QDateTime &at)
{
    PellucidLiveStatus s;
    s.timestamp = at;
    s.senderPID = qint32(QCoreApplication::applicationPid());
    s.physicalTotalBytes = 0; // unknown to the sibling: the kernel's figure is kept
    // 5 GB used replaces the kernel's 6 GB in the summary.
    s.physicalUsedBytes = 5'000'000'000;
    // 2 GB is less than the kernel's 3 GB of swap, so the summary keeps 3 GB.
    s.swapTotalBytes = 2'000'000'000;
    s.swapUsedBytes = 1'000;
    // The file count, the encryption flag and the "warning" level all show up in a fresh summary
    // instead of the kernel's false and "normal".
    s.swapFileCount = 3;
    s.swapEncrypted = true;
    s.pressureLevel = "warning";
    s.activeDiskPoolCount = 1;
    s.diskPoolVirtualBytes = 8'000'000'000;
    s.diskPoolNames = {"pool"};
    s.frozenPIDs = {4242};
    return s;
}

TaviKernelMemoryFigures kernelFigures()
{
    // Fixed kernel-side figures: 16 GB total, 6 GB used, 3 GB of swap, not encrypted, "normal"
    // pressure. Passing this function keeps the expected merges independent of the machine.
    return {16'000'000'000, 6'000'000'000, 0, 3'000'000'000, 0, false, "normal"};
}

} // namespace

class TestTaviSuiteMemorySummary : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsTheKernelFigures()
    {
        QTemporaryDir dir;
        // Used memory is MemTotal minus MemAvailable: 16,000,000 - 4,000,000 = 12,000,000 kB.
        // MemFree plays no part, and the meminfo SwapTotal of 99 kB is overridden by the swaps
        // file.
        writeFile(dir.filePath("meminfo"), "MemTotal:       16000000 kB\nMemFree:  1000 kB\n"
                                           "MemAvailable:    4000000 kB\nZswap:  2000 kB\nSwapTotal: 99 kB\n");
        // Swap sizes come from this table in kB: 1,000,000 + 1,000,000 = 2,000,000 kB in total and
        // 250 + 0 = 250 kB used.
        writeFile(dir.filePath("swaps"), "Filename\t\t\t\tType\t\tSize\t\tUsed\t\tPriority\n"
                                         "/dev/dm-1                               partition\t1000000\t\t250\t\t-2\n"
                                         "/swapfile                               file\t\t1000000\t\t0\t\t-3\n");
        writeFile(dir.filePath("pressure"), "some avg10=12.50 avg60=3.00 avg300=1.00 total=123\n"
                                            "full avg10=0.00 avg60=0.00 avg300=0.00 total=0\n");
        // The device-mapper uuid of dm-1, looked up under the block folder by the device's base
        // name, marks that partition as encrypted.
        writeFile(dir.filePath("block/dm-1/dm/uuid"), "CRYPT-LUKS2-abc-cryptswap\n");
        TaviKernelMemoryReader::Sources sources{dir.filePath("meminfo"), dir.filePath("swaps"),
                                                dir.filePath("pressure"), dir.filePath("block")};
        // The figures are multiplied by 1024 to turn kB into bytes.
        const TaviKernelMemoryFigures f = TaviKernelMemoryReader::read(sources);
        QCOMPARE(f.physicalTotalBytes, 16000000LL * 1024);
        QCOMPARE(f.physicalUsedBytes, 12000000LL * 1024);
        QCOMPARE(f.compressedBytes, 2000LL * 1024);
        QCOMPARE(f.swapTotalBytes, 2000000LL * 1024);
        QCOMPARE(f.swapUsedBytes, 250LL * 1024);
        QCOMPARE(f.swapEncrypted, false); // the swap file was not checked encrypted
        QCOMPARE(f.pressureLevel, QStringLiteral("warning"));

        // Only encrypted areas: encrypted. Missing files: nothing claimed.
        writeFile(dir.filePath("swaps"), "Filename Type Size Used Priority\n/dev/dm-1 partition 1000 0 -2\n");
        QVERIFY(TaviKernelMemoryReader::read(sources).swapEncrypted);
        // With all four files missing the result equals default-constructed figures, whose
        // pressure level is "unknown".
        const TaviKernelMemoryFigures none =
            TaviKernelMemoryReader::read({dir.filePath("x"), dir.filePath("y"), dir.filePath("z"), dir.filePath("w")});
        QCOMPARE(none, TaviKernelMemoryFigures{});
        QCOMPARE(none.pressureLevel, QStringLiteral("unknown"));
        QVERIFY(!none.swapEncrypted);

        // This machine's own figures read without trouble.
        const TaviKernelMemoryFigures live = TaviKernelMemoryReader::read();
        QVERIFY(live.physicalTotalBytes > 0);
        QVERIFY(live.physicalUsedBytes <= live.physicalTotalBytes);
    }

    void pressureLevels_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("level");
        // The rows give sample points rather than thresholds: 0/0 is "normal", some 10 with full 2
        // is "warning", and some 60 with full 25.5 is "critical".
        QTest::newRow("calm") << "some avg10=0.00 avg60=0.00 avg300=0.00 total=0\nfull avg10=0.00 avg60=0 avg300=0 total=0"
                              << "normal";
        QTest::newRow("stalls") << "some avg10=10.00 avg60=0 avg300=0 total=1\nfull avg10=2.00 avg60=0 avg300=0 total=0"
                                << "warning";
        QTest::newRow("thrashing") << "some avg10=60.00 avg60=0 avg300=0 total=1\nfull avg10=25.5 avg60=0 avg300=0 total=9"
                                   << "critical";
        // Empty text and a value that does not parse both give "unknown", not "normal".
        QTest::newRow("unreadable") << "" << "unknown";
        QTest::newRow("garbage") << "some avg10=lots" << "unknown";
    }
    void pressureLevels()
    {
        QFETCH(QString, text);
        QFETCH(QString, level);
        QCOMPARE(TaviKernelMemoryReader::pressureLevelFromPSI(text), level);
    }

    void summaryFromASiblingStatus()
    {
        QuillonTestEnvironment env;
        QTemporaryDir dir;
        TaviSuiteTelemetryBus bus(dir.path());
        bus.setKernelFiguresSource(kernelFigures);
        bus.setVolumeRoots({dir.filePath("volumes")});
        // Truncated to whole seconds so the published timestamps stay exact.
        const QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);

        // A status 10 s old is used. false asks for no update notification.
        bus.publishPellucidStatus(pellucidStatus(now.addSecs(-10)), false);
        const TaviVirtualMemorySummary s = bus.readVirtualMemorySummary(now);
        QVERIFY(s.isPellucidRunning);
        QCOMPARE(s.physicalTotalBytes, 16'000'000'000); // the sibling's 0 keeps the kernel's figure
        QCOMPARE(s.physicalUsedBytes, 5'000'000'000);
        QCOMPARE(s.swapTotalBytes, 3'000'000'000);       // the larger of both
        QCOMPARE(s.swapUsedBytes, 1'000);
        QCOMPARE(s.swapFileCount, 3);
        QVERIFY(s.swapEncrypted);
        QCOMPARE(s.pressureLevel, QStringLiteral("warning"));
        QCOMPARE(s.diskPoolNames, QStringList{"pool"});
        QCOMPARE(s.frozenPIDs, QList<qint32>{4242});

        // 19 s old: the sibling is ignored.
        bus.publishPellucidStatus(pellucidStatus(now.addSecs(-19)), false);
        const TaviVirtualMemorySummary stale = bus.readVirtualMemorySummary(now);
        QVERIFY(!stale.isPellucidRunning);
        QCOMPARE(stale.swapFileCount, 0);
        QCOMPARE(stale.activeDiskPoolCount, 0);
        // Without the sibling every figure falls back to the kernel source, including its "normal"
        // pressure and zero counts.
        QCOMPARE(stale.pressureLevel, QStringLiteral("normal"));
        QCOMPARE(stale.mountedSparseDiskCount, 0);
    }

    void sparseDisksMustBeMounted()
    {
        QuillonTestEnvironment env;
        QTemporaryDir dir;
        TaviSuiteTelemetryBus bus(dir.path());
        bus.setKernelFiguresSource(kernelFigures);
        // Two bundles sit in the default pool folder, but only a volume named after a bundle that
        // is really mounted counts.
        const QString pools = env.root() + "/home/.cache/Pellucid/Pools";
        QDir().mkpath(pools + "/scratch.sparsebundle");
        QDir().mkpath(pools + "/shm.sparsebundle");
        // The same bundle in the configured pool folder is counted once.
        const QString custom = env.root() + "/custom";
        QDir().mkpath(custom + "/shm.sparsebundle");
        writeFile(env.dataHome() + "/Pellucid/config.json",
                  "{\"customPoolDirectory\":\"  " + custom.toUtf8() + "  \"}");

        // A folder named like the volume that is not mounted does not count.
        QDir().mkpath(dir.filePath("volumes/scratch"));
        struct stat shm, dev;
        // A mount point has a different st_dev from its parent folder, so equal values mean
        // /dev/shm is not a separate mount and the test cannot run.
        if (::stat("/dev/shm", &shm) != 0 || ::stat("/dev", &dev) != 0 || shm.st_dev == dev.st_dev)
            QSKIP("no separately mounted /dev/shm to stand in for a mounted volume");
        // The temporary "volumes" folder holds an unmounted scratch folder, while /dev holds the
        // mounted shm, so only shm can match.
        bus.setVolumeRoots({dir.filePath("volumes"), "/dev"});
        const auto scan = bus.detectMountedPellucidSparseDisks();
        QCOMPARE(scan.count, 1);
        QCOMPARE(scan.names, QStringList{"shm"});
        // Sizes come from the mounted file system, so only their range is checked.
        QVERIFY(scan.totalBytes > 0);
        QVERIFY(scan.usedBytes >= 0 && scan.usedBytes <= scan.totalBytes);
        const auto summary = bus.readVirtualMemorySummary(QDateTime::currentDateTimeUtc());
        // The summary takes its sparse-disk count and virtual bytes from the same scan.
        QCOMPARE(summary.mountedSparseDiskCount, 1);
        QCOMPARE(summary.sparseDiskVirtualBytes, scan.totalBytes);
    }

    void computedTexts_data()
    {
        QTest::addColumn<qint64>("swapTotal");
        QTest::addColumn<qint64>("swapUsed");
        QTest::addColumn<qint64>("ramDisk");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("badge");
        // Sizes use decimal units. The token shows one decimal below 10 GB (6.5G, 3.4G) and none
        // above (12G, 150G). The badge shows two decimals, as in "Swap 3.44 GB" for 3,440,000,000
        // used bytes.
        QTest::newRow("nothing") << qint64(0) << qint64(0) << qint64(0) << "0G" << "";
        QTest::newRow("6.5 GB allocated") << qint64(6'500'000'000) << qint64(0) << qint64(0) << "6.5G"
                                          << "Swap 0 B / 6.50 GB";
        QTest::newRow("12 GB allocated") << qint64(12'000'000'000) << qint64(0) << qint64(0) << "12G"
                                         << "Swap 0 B / 12.00 GB";
        QTest::newRow("250 MB used") << qint64(0) << qint64(250'000'000) << qint64(0) << "250M" << "Swap 250.0 MB";
        QTest::newRow("3.44 GB used") << qint64(0) << qint64(3'440'000'000) << qint64(0) << "3.4G" << "Swap 3.44 GB";
        QTest::newRow("150 GB used") << qint64(0) << qint64(150'000'000'000) << qint64(0) << "150G"
                                     << "Swap 150.00 GB";
        // With a 4 GB RAM disk and 2 GB of unused swap, both texts show only the RAM disk.
        QTest::newRow("RAM disk hides idle swap") << qint64(2'000'000'000) << qint64(0) << qint64(4'000'000'000)
                                                  << "4.0G" << "RAMDisk 4.00 GB";
    }
    void computedTexts()
    {
        QFETCH(qint64, swapTotal);
        QFETCH(qint64, swapUsed);
        QFETCH(qint64, ramDisk);
        QFETCH(QString, token);
        QFETCH(QString, badge);
        TaviVirtualMemorySummary s;
        s.swapTotalBytes = swapTotal;
        s.swapUsedBytes = swapUsed;
        s.ramDiskTotalBytes = ramDisk;
        // The RAM-disk count is set to 1 only when there are bytes, so the count and the size
        // agree.
        s.mountedRAMDiskCount = ramDisk > 0 ? 1 : 0;
        QCOMPARE(s.compactVirtualUsedToken(), token);
        QCOMPARE(s.compactBadgeText(), badge);
    }

    void percentagesAndFlags()
    {
        TaviVirtualMemorySummary empty;
        // An empty summary gives "0 B", zero percentages without dividing by zero, and every
        // activity flag false.
        QCOMPARE(empty.virtualSpaceUsageText(), QStringLiteral("0 B"));
        QCOMPARE(empty.physicalUsedPercent() + empty.swapUsedPercent() + empty.virtualUsedPercent(), 0.0);
        QVERIFY(!empty.isSwapActive() && !empty.isPellucidVirtualExpansionActive() && !empty.isAnyVirtualMemoryActive());

        TaviVirtualMemorySummary ram;
        ram.mountedRAMDiskCount = 1;
        ram.ramDiskTotalBytes = 4'000'000'000;
        // No used figure is set, yet the RAM disk counts as fully used: 4 GB used out of 4 GB
        // allocated gives 100%.
        QCOMPARE(ram.totalVirtualUsedBytes(), 4'000'000'000);
        QCOMPARE(ram.totalVirtualAllocatedBytes(), 4'000'000'000);
        QCOMPARE(ram.virtualUsedPercent(), 100.0);
        QCOMPARE(ram.virtualSpaceUsageText(), QStringLiteral("4.00 GB / 4.00 GB"));
        QVERIFY(ram.isAnyVirtualMemoryActive());

        // Figures from another program's file cannot overflow the sums.
        TaviVirtualMemorySummary huge;
        // Two maximum values would wrap when added; the sums stay at the qint64 maximum instead.
        huge.swapTotalBytes = std::numeric_limits<qint64>::max();
        huge.diskPoolVirtualBytes = std::numeric_limits<qint64>::max();
        // 5 used out of 1 total is capped at 100% rather than 500%.
        huge.physicalTotalBytes = 1;
        huge.physicalUsedBytes = 5;
        QCOMPARE(huge.totalVirtualAllocatedBytes(), std::numeric_limits<qint64>::max());
        QCOMPARE(huge.totalEffectiveMemoryCapacityBytes(), std::numeric_limits<qint64>::max());
        QCOMPARE(huge.physicalUsedPercent(), 100.0);
    }
};

QTEST_GUILESS_MAIN(TestTaviSuiteMemorySummary)
#include "tst_TaviSuiteMemorySummary.moc"

