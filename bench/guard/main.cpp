// The kill switch, timed: a real tor (DisableNetwork 1) started through the Studio view model
// over the production services, the GNOME proxy switched to it by the real guard (dconf on a
// session bus of the benchmark's own), then tor killed with SIGKILL. Each round times
//   - until the view model shows the error (death seen by the supervisor, queued to the model),
//   - until GNOME's proxy settings read exactly as before the switch (a reader thread polls
//     them through GIO; in this process dconf may show a write before its service stored it),
//   - until the guard's restore is done: synced with the store, read back, the backup removed.
// Prints the median, the 90th percentile and the worst of the rounds.
#include "PrivateDconfSession.h"
#include "StudioViewModelProbe.h"

#include "QuillonApp/ViewModels/StudioDaemonSupervisorAdapter.h"
#include "QuillonApp/ViewModels/TorStudioServices.h"
#include "QuillonApp/ViewModels/TorStudioViewModel.h"
#include "QuillonCore/Platform/TorGnomeProxySettings.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

quint16 freePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// Runs the event loop until `done` or the time limit; false on the limit.
template <typename Done>
bool waitFor(Done done, int milliseconds = 60000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

struct Stats
{
    double median, p90, worst;
};

Stats stats(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const auto at = [&](double q) { return values[std::min(values.size() - 1, size_t(q * double(values.size() - 1) + 0.5))]; };
    return {at(0.5), at(0.9), values.back()};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int rounds = 20;
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, atoi(argv[i + 1]));
    }
    PrivateDconfSession dconf;
    if (!dconf.error().isEmpty()) {
        std::fprintf(stderr, "bench_guard: %s\n", qPrintable(dconf.error()));
        return 1;
    }
    const QString tor = QStandardPaths::findExecutable(QStringLiteral("tor"));
    if (tor.isEmpty()) {
        std::fprintf(stderr, "bench_guard: tor is not installed\n");
        return 1;
    }

    QTemporaryDir root;
    const QString bin = root.filePath(QStringLiteral("bin"));
    QDir().mkpath(bin);
    {
        QFile wrapper(bin + QStringLiteral("/tor"));
        wrapper.open(QIODevice::WriteOnly);
        wrapper.write("#!/bin/sh\nexec '" + QFile::encodeName(tor) + "' \"$@\" DisableNetwork 1 __OwningControllerProcess "
                      + QByteArray::number(QCoreApplication::applicationPid()) + "\n");
        wrapper.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // The user's own proxy, which the switch replaces and the kill switch brings back.
    TorGnomeProxyState user = TorGnomeProxySettings::read();
    user.mode = QStringLiteral("manual");
    user.http = {QStringLiteral("proxy.example.internal"), 3128};
    user.ignoreHosts = {QStringLiteral("localhost"), QStringLiteral("*.example.internal")};
    TorGnomeProxySettings::write(user);

    TorStudioServices::Options options;
    options.productDirectory = root.filePath(QStringLiteral("product"));
    options.executableSearchDirectories = {bin};
    options.telemetryDirectory = root.filePath(QStringLiteral("telemetry"));
    TorStudioServices services = TorStudioServices::makeProduction(options);
    TorSettings settings;
    settings.socksPort = freePort();
    settings.controlPort = freePort();
    settings.httpBridgePort = freePort();
    settings.dnsPort = freePort();
    settings.killSwitchAlertEnabled = false;
    services.settingsStore->save(settings);
    auto vm = std::make_unique<TorStudioViewModel>(services);
    auto &supervisor = static_cast<StudioDaemonSupervisorAdapter &>(*services.daemonSupervisor).supervisor();

    std::vector<double> toError;
    std::vector<double> toRestored;
    std::vector<double> toSynced;
    const QString marker = options.productDirectory + QStringLiteral("/tor-proxy-guard.json");
    Clock::time_point killedAt;
    Clock::time_point errorAt;
    QObject::connect(vm.get(), &TorStudioViewModel::connectionStateChanged, vm.get(), [&] {
        if (vm->connectionState().kind() == TorConnectionState::error)
            errorAt = Clock::now();
    });

    for (int round = 0; round < rounds; ++round) {
        StudioViewModelProbe::startDaemon(*vm, vm->settings());
        StudioViewModelProbe::setAppliedPorts(*vm, StudioPorts::fromSettings(vm->settings()));
        StudioViewModelProbe::setConnectionState(*vm, TorConnectionState::makeConnected());
        vm->toggleSystemSOCKSProxy(true);
        if (!waitFor([&] { return vm->isSystemSOCKSActive(); }) || TorGnomeProxySettings::read() == user) {
            std::fprintf(stderr, "bench_guard: the proxy did not switch\n");
            return 1;
        }
        const std::optional<qint64> pid = supervisor.runningPID();
        if (!pid) {
            std::fprintf(stderr, "bench_guard: tor is not running\n");
            return 1;
        }

        // What another program sees of the settings, polled from a thread of its own.
        std::atomic<bool> restored = false;
        Clock::time_point restoredAt;
        Clock::time_point syncedAt;
        std::thread reader([&] {
            while (!(TorGnomeProxySettings::read() == user))
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            restoredAt = Clock::now();
            while (QFile::exists(marker))
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            syncedAt = Clock::now();
            restored = true;
        });
        errorAt = {};
        killedAt = Clock::now();
        ::kill(pid_t(*pid), SIGKILL);
        const bool ended = waitFor([&] { return restored.load() && errorAt != Clock::time_point(); });
        if (!ended) {
            std::fprintf(stderr, "bench_guard: round %d did not end\n", round + 1);
            reader.detach();
            return 1;
        }
        reader.join();
        toError.push_back(std::chrono::duration<double, std::milli>(errorAt - killedAt).count());
        toRestored.push_back(std::chrono::duration<double, std::milli>(restoredAt - killedAt).count());
        toSynced.push_back(std::chrono::duration<double, std::milli>(std::max(syncedAt, restoredAt) - killedAt).count());
        // The kill switch's own work (the marker, the switch state) is done before the next round.
        waitFor([&] { return !vm->isSystemSOCKSActive(); });
    }
    vm->shutdownSynchronously();
    vm.reset();

    const Stats error = stats(toError);
    const Stats restore = stats(toRestored);
    const Stats synced = stats(toSynced);
    const QByteArray title = "kill switch (dconf, " + QByteArray::number(rounds) + " rounds)";
    std::printf("%-48s %10s %10s %10s\n", title.constData(), "median", "p90", "worst");
    std::printf("%-48s %8.1f ms %7.1f ms %7.1f ms\n", "tor SIGKILL -> view model shows the error", error.median, error.p90,
                error.worst);
    std::printf("%-48s %8.1f ms %7.1f ms %7.1f ms\n", "tor SIGKILL -> GNOME proxy exactly as before", restore.median,
                restore.p90, restore.worst);
    std::printf("%-48s %8.1f ms %7.1f ms %7.1f ms\n", "tor SIGKILL -> restore stored, backup removed", synced.median,
                synced.p90, synced.worst);
    std::printf("goal: <= 100 ms median quiet, <= 1 s with every core busy\n");
    return 0;
}
