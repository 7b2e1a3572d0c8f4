// The Studio view model's Homebrew installation: the output pane (lines from chunks, the
// 120-line cap), success and failure, cancel, one installation at a time, and a cancelled
// installation that ends after a newer one began; over the recording supervisor, and over the
// production supervisor running a `brew` script from its search folder.
#include "StudioConnectionSteps.h"
#include "StudioViewModelFixture.h"
#include "StudioViewModelProbe.h"
#include "TaviSuiteTestFiles.h"

#include "QuillonApp/ViewModels/StudioDaemonSupervisorAdapter.h"
#include "QuillonCore/Services/TorDaemonError.h"
#include "TaviKit/Localization/TaviLanguage.h"
#include "TaviKit/Utilities/TaviProcessError.h"

#include <QFile>
#include <QTest>

#include <thread>

namespace {

const QString kHeader = QStringLiteral("$ brew install tor");
const QString kCancelled = QStringLiteral("Operation cancelled.");

QStringList numbered(int from, int to)
{
    QStringList lines;
    for (int i = from; i <= to; ++i)
        lines << QStringLiteral("line %1").arg(i);
    return lines;
}

// Hands chunks to an output handler from another thread, as the process runner does.
void writeOutput(const std::function<void(const QString &)> &output, const QStringList &chunks)
{
    std::thread thread([&output, &chunks] {
        for (const QString &chunk : chunks)
            output(chunk);
    });
    thread.join();
}

// The production supervisor, counting the installations that came to an end (the view model
// has taken each one's outcome by the time the count moves).
class CountingSupervisor final : public StudioDaemonSupervisor
{
public:
    CountingSupervisor(const QString &baseDirectory, const QStringList &searchDirectories)
        : m_inner(baseDirectory, searchDirectories)
    {
    }

    int finished = 0;

    RuntimePaths start(const TorSettings &settings) override { return m_inner.start(settings); }
    quint64 currentLaunch() const override { return m_inner.currentLaunch(); }
    void stop() override { m_inner.stop(); }
    bool isRunning() const override { return m_inner.isRunning(); }
    std::optional<QString> locateExecutable(Executable executable) const override
    {
        return m_inner.locateExecutable(executable);
    }
    QCoro::Task<QString> installTorViaHomebrew(std::shared_ptr<TaviProcessCancellation> cancellation,
                                               std::function<void(const QString &)> onOutput) override
    {
        return counted(m_inner.installTorViaHomebrew(std::move(cancellation), std::move(onOutput)));
    }

private:
    QCoro::Task<QString> counted(QCoro::Task<QString> install)
    {
        struct Count
        {
            int &count;
            ~Count() { ++count; }
        } count{finished};
        co_return co_await std::move(install);
    }

    StudioDaemonSupervisorAdapter m_inner;
};

// A `brew` that numbers its runs, says which one it is, waits for "release-<run>" in its folder
// (also once asked to end), then installs a `tor` beside itself.
const QByteArray kBrewScript = R"SH(dir=$(dirname "$0")
run=$(( $(cat "$dir/runs" 2>/dev/null || echo 0) + 1 ))
echo "$run" > "$dir/runs"
echo "run $run: $1 $2 (HOMEBREW_NO_AUTO_UPDATE=$HOMEBREW_NO_AUTO_UPDATE)"
trap 'echo "run $run ending"; while [ ! -e "$dir/release-$run" ]; do sleep 0.05; done; exit 143' TERM
if [ -n "$LINES_BEFORE" ]; then i=1; while [ $i -le "$LINES_BEFORE" ]; do echo "line $i"; i=$((i + 1)); done; fi
while [ ! -e "$dir/release-$run" ]; do sleep 0.05; done
printf '#!/bin/sh\nexit 0\n' > "$dir/tor"
chmod +x "$dir/tor"
echo "run $run: installed"
)SH";

} // namespace

class TestStudioInstaller : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { TaviLanguage::setCurrent(TaviLanguage::en); }

    // MARK: Recording supervisor

    // Lines from chunks: CR LF is a line break, blank pieces are dropped, the others kept as
    // they came (spaces and all).
    void outputLines()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = f.make();
        f.supervisor.installs.pushHeld("/home/linuxbrew/.linuxbrew/bin/tor");
        vm.installTorViaHomebrew();
        QVERIFY(vm.isInstallingTor());
        QCOMPARE(vm.installerLogLines(), QStringList{kHeader});
        f.supervisor.emitInstallOutputFromThread(
            {"==> Downloading tor\r\n\r\n   \r\n==> Pouring tor\r\n", " \t \n\n", "  spaced line  "});
        QCOMPARE(vm.installerLogLines(), QStringList{kHeader});
        f.processEvents();
        QCOMPARE(vm.installerLogLines(),
                 (QStringList{kHeader, "==> Downloading tor", "==> Pouring tor", "  spaced line  "}));
    }

    // 119 lines and a batch of 5: the oldest 4 go. A failure then adds its line beyond the cap.
    void paneCap()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = f.make();
        const std::shared_ptr<StudioFakeGate> gate = f.supervisor.installs.pushHeldError(TorDaemonError::binaryNotFound());
        vm.installTorViaHomebrew();
        f.supervisor.emitInstallOutputFromThread({numbered(1, 118).join("\n")});
        f.processEvents();
        QCOMPARE(vm.installerLogLines().size(), 119);
        f.supervisor.emitInstallOutputFromThread({numbered(119, 123).join("\r\n") + "\r\n"});
        f.processEvents();
        QCOMPARE(vm.installerLogLines(), numbered(4, 123));
        gate->open();
        const QString error = TorDaemonError::binaryNotFound().description(TaviLanguage::en);
        QCOMPARE(vm.installerLogLines(), numbered(4, 123) + QStringList{"ERROR: " + error});
        QCOMPARE(vm.toastMessage(), std::optional<QString>(error));
        QVERIFY(vm.toastIsError());
        QVERIFY(!vm.isInstallingTor());
    }

    void secondInstallIgnored()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = f.make();
        f.supervisor.installs.pushHeld("/home/linuxbrew/.linuxbrew/bin/tor");
        vm.installTorViaHomebrew();
        f.supervisor.emitInstallOutputFromThread({"==> Downloading tor"});
        f.processEvents();
        vm.installTorViaHomebrew();
        QCOMPARE(f.supervisor.installs.calls(), 1);
        QCOMPARE(vm.installerLogLines(), (QStringList{kHeader, "==> Downloading tor"}));
    }

    // Success makes the new tor current and ends the missing state; a connection made meanwhile
    // (with a tor found elsewhere) goes on.
    void success_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("tor missing") << "missing" << "stopped";
        QTest::newRow("stopped") << "stopped" << "stopped";
        QTest::newRow("error") << "error" << "stopped";
        QTest::newRow("bootstrapping") << "boot:30" << "boot:30";
        QTest::newRow("connected") << "connected" << "connected";
    }
    void success()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        StudioViewModelFixture f;
        TorStudioViewModel &vm = f.make();
        const QString path = "/home/linuxbrew/.linuxbrew/bin/tor";
        const std::shared_ptr<StudioFakeGate> gate = f.supervisor.installs.pushHeld(path);
        vm.installTorViaHomebrew();
        QVERIFY(f.supervisor.installCancellation);
        StudioViewModelProbe::setConnectionState(vm, StudioConnectionSteps::state(before));
        gate->open();
        QVERIFY(!vm.isInstallingTor());
        QCOMPARE(vm.torBinaryPath(), std::optional<QString>(path));
        QCOMPARE(vm.connectionState(), StudioConnectionSteps::state(after));
        QCOMPARE(vm.toastMessage(), std::optional<QString>("Tor installed at " + path + ". Ready to connect!"));
        QVERIFY(!vm.toastIsError());
    }

    void successInTurkish()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = f.make();
        vm.setLanguage(TaviLanguage::tr);
        f.supervisor.installs.push("/opt/tor");
        vm.installTorViaHomebrew();
        QCOMPARE(vm.toastMessage(), std::optional<QString>(QStringLiteral("Tor /opt/tor konumuna kuruldu. Bağlanmaya hazır!")));
        vm.setLanguage(TaviLanguage::en);
    }

    void homebrewMissing()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = f.make();
        vm.installTorViaHomebrew();
        const QString error = TorDaemonError::homebrewNotFound().description(TaviLanguage::en);
        QCOMPARE(vm.installerLogLines(), (QStringList{kHeader, "ERROR: " + error}));
        QCOMPARE(vm.toastMessage(), std::optional<QString>(error));
        QVERIFY(vm.toastIsError());
        QVERIFY(!vm.isInstallingTor());
        QVERIFY(!vm.torBinaryPath());
    }

    // Cancel: not installing at once; the cancelled run then ends with its error line.
    void cancel()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = f.make();
        const std::shared_ptr<StudioFakeGate> gate = f.supervisor.installs.pushHeldError(TaviProcessError::cancelled());
        vm.installTorViaHomebrew();
        vm.cancelTorInstall();
        QVERIFY(f.supervisor.installCancellation->isCancelled());
        QVERIFY(!vm.isInstallingTor());
        gate->open();
        QCOMPARE(vm.installerLogLines(), (QStringList{kHeader, "ERROR: " + kCancelled}));
        QCOMPARE(vm.toastMessage(), std::optional<QString>(kCancelled));
        QVERIFY(vm.toastIsError());
    }

    void cancelWithNothingRunning()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = f.make();
        StudioViewModelProbe::setIsInstallingTor(vm, true);
        vm.cancelTorInstall();
        QVERIFY(!vm.isInstallingTor());
        QVERIFY(vm.installerLogLines().isEmpty());
        QVERIFY(!vm.toastMessage());
    }

    // A cancelled installation that ends after a newer one began writes nothing: not its output,
    // not its error, not the flags of the newer one.
    void lateEndOfACancelledInstall()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = f.make();
        const std::shared_ptr<StudioFakeGate> first = f.supervisor.installs.pushHeldError(TaviProcessError::cancelled());
        const std::shared_ptr<StudioFakeGate> second = f.supervisor.installs.pushHeld("/opt/tor");
        vm.installTorViaHomebrew();
        const std::function<void(const QString &)> firstOutput = f.supervisor.installOutput;
        vm.cancelTorInstall();
        vm.installTorViaHomebrew();
        QVERIFY(vm.isInstallingTor());
        writeOutput(firstOutput, {"==> run 1 still talking"});
        f.supervisor.emitInstallOutputFromThread({"==> run 2"});
        first->open();
        f.processEvents();
        QVERIFY(vm.isInstallingTor());
        QCOMPARE(vm.installerLogLines(), (QStringList{kHeader, "==> run 2"}));
        QVERIFY(!vm.toastMessage());
        QVERIFY(!f.supervisor.installCancellation->isCancelled());

        // The newer one can still be cancelled, and ends as its own.
        second->open();
        QVERIFY(!vm.isInstallingTor());
        QCOMPARE(vm.torBinaryPath(), std::optional<QString>("/opt/tor"));
    }

    // MARK: Production supervisor with a `brew` script

    // The output reaches the pane (the newest 120 lines), and the tor brew put beside itself is
    // the one found afterwards.
    void brewScriptInstalls()
    {
        StudioViewModelFixture f;
        const QString bin = f.environment.root() + "/bin";
        TaviSuiteTestFiles::writeExecutable(bin + "/brew", kBrewScript);
        qputenv("LINES_BEFORE", "130");
        auto supervisor = std::make_unique<CountingSupervisor>(f.productDirectory(), QStringList{bin});
        CountingSupervisor &counting = *supervisor;
        f.services.daemonSupervisor = std::move(supervisor); // f.supervisor is not used below
        TorStudioViewModel &vm = f.make();
        vm.installTorViaHomebrew();
        TaviSuiteTestFiles::writeFile(bin + "/release-1", "");
        QTRY_COMPARE_WITH_TIMEOUT(counting.finished, 1, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(vm.installerLogLines().value(vm.installerLogLines().size() - 1), "run 1: installed", 60000);
        qunsetenv("LINES_BEFORE");
        QCOMPARE(vm.installerLogLines().size(), 120);
        QCOMPARE(vm.installerLogLines().first(), "line 12");
        QVERIFY(!vm.isInstallingTor());
        QCOMPARE(vm.torBinaryPath(), std::optional<QString>(bin + "/tor"));
        QCOMPARE(vm.toastMessage(), std::optional<QString>("Tor installed at " + bin + "/tor. Ready to connect!"));
        QCOMPARE(vm.connectionState(), TorConnectionState::makeStopped());
    }

    // Cancel asks brew to end; a newer installation started meanwhile is untouched by the
    // cancelled one's end, and then finishes as its own.
    void brewScriptCancelledWhileANewerOneRuns()
    {
        StudioViewModelFixture f;
        const QString bin = f.environment.root() + "/bin";
        TaviSuiteTestFiles::writeExecutable(bin + "/brew", kBrewScript);
        auto supervisor = std::make_unique<CountingSupervisor>(f.productDirectory(), QStringList{bin});
        CountingSupervisor &counting = *supervisor;
        f.services.daemonSupervisor = std::move(supervisor); // f.supervisor is not used below
        TorStudioViewModel &vm = f.make();

        vm.installTorViaHomebrew();
        QTRY_COMPARE_WITH_TIMEOUT(vm.installerLogLines().size(), 2, 30000);
        QCOMPARE(vm.installerLogLines().last(), "run 1: install tor (HOMEBREW_NO_AUTO_UPDATE=1)");
        vm.cancelTorInstall();
        QVERIFY(!vm.isInstallingTor());
        vm.installTorViaHomebrew();
        QTRY_COMPARE_WITH_TIMEOUT(vm.installerLogLines(),
                                  (QStringList{kHeader, "run 2: install tor (HOMEBREW_NO_AUTO_UPDATE=1)"}), 30000);

        // The first run ends (asked to, and let go): nothing of it lands.
        TaviSuiteTestFiles::writeFile(bin + "/release-1", "");
        QTRY_COMPARE_WITH_TIMEOUT(counting.finished, 1, 30000);
        f.processEvents();
        QVERIFY(vm.isInstallingTor());
        QCOMPARE(vm.installerLogLines(), (QStringList{kHeader, "run 2: install tor (HOMEBREW_NO_AUTO_UPDATE=1)"}));
        QVERIFY(!vm.toastMessage());

        // The second is cancelled in turn and ends with the runner's cancellation.
        vm.cancelTorInstall();
        TaviSuiteTestFiles::writeFile(bin + "/release-2", "");
        QTRY_COMPARE_WITH_TIMEOUT(counting.finished, 2, 30000);
        QCOMPARE(vm.installerLogLines().last(), "ERROR: " + kCancelled);
        QCOMPARE(vm.toastMessage(), std::optional<QString>(kCancelled));
        QVERIFY(!QFile::exists(bin + "/tor"));
    }

    // Quit while brew runs: the shutdown cancels it and returns once the installation's task
    // has ended.
    void shutdownEndsTheInstallation()
    {
        StudioViewModelFixture f;
        const QString bin = f.environment.root() + "/bin";
        TaviSuiteTestFiles::writeExecutable(bin + "/brew", "echo started\nexec sleep 600\n");
        auto supervisor = std::make_unique<CountingSupervisor>(f.productDirectory(), QStringList{bin});
        CountingSupervisor &counting = *supervisor;
        f.services.daemonSupervisor = std::move(supervisor); // f.supervisor is not used below
        TorStudioViewModel &vm = f.make();
        vm.installTorViaHomebrew();
        QTRY_COMPARE_WITH_TIMEOUT(vm.installerLogLines().value(1), QString("started"), 30000);
        QVERIFY(vm.runningTasks() > 0);

        vm.shutdownSynchronously(std::chrono::minutes(1));
        QCOMPARE(counting.finished, 1);
        QCOMPARE(vm.runningTasks(), 0);
    }
};

QTEST_GUILESS_MAIN(TestStudioInstaller)
#include "tst_StudioInstaller.moc"
