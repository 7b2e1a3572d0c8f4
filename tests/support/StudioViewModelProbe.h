#pragma once

#include "QuillonApp/ViewModels/TorStudioViewModel.h"

// Test access to the view model's private state: puts it into a state directly (the setters
// emit their signals as in use) and reaches its task helpers. For tests that need a state the
// fakes cannot easily lead to, and for screenshots.
class StudioViewModelProbe
{
public:
    static void setSettings(TorStudioViewModel &vm, const TorSettings &settings) { vm.setSettings(settings); }
    static void setConnectionState(TorStudioViewModel &vm, const TorConnectionState &state)
    {
        vm.setConnectionState(state);
    }
    // Whether tor ran for the latest connect (an error's sub-line points at its console then).
    static void setTorStartedForConnection(TorStudioViewModel &vm, bool started)
    {
        vm.m_torStartedForConnection = started;
    }
    static void setConnectedSince(TorStudioViewModel &vm, const std::optional<QDateTime> &since)
    {
        vm.setConnectedSince(since);
    }
    static void setCircuits(TorStudioViewModel &vm, const QList<TorCircuit> &circuits) { vm.setCircuits(circuits); }
    static void setStreams(TorStudioViewModel &vm, const QList<TorStream> &streams) { vm.setStreams(streams); }
    static void setTrafficSnapshot(TorStudioViewModel &vm, const TorTrafficSnapshot &snapshot)
    {
        vm.setTrafficSnapshot(snapshot);
    }
    static void setTrafficHistory(TorStudioViewModel &vm, const QList<TorTrafficSnapshot> &history)
    {
        vm.setTrafficHistory(history);
    }
    static void setLeakCheckResult(TorStudioViewModel &vm, const std::optional<TorLeakCheckResult> &result)
    {
        vm.setLeakCheckResult(result);
    }
    static void setIsCheckingLeak(TorStudioViewModel &vm, bool checking) { vm.setIsCheckingLeak(checking); }
    static void setHTTPBridgeStats(TorStudioViewModel &vm, bool running, int active, int total)
    {
        vm.setIsHTTPBridgeRunning(running);
        vm.setHTTPBridgeActiveConnections(active);
        vm.setHTTPBridgeTotalConnections(total);
    }
    static void setIsSystemSOCKSActive(TorStudioViewModel &vm, bool active) { vm.setIsSystemSOCKSActive(active); }
    static void setActiveNetworkServiceName(TorStudioViewModel &vm, const std::optional<QString> &name)
    {
        vm.setActiveNetworkServiceName(name);
    }
    static void setIsInstallingTor(TorStudioViewModel &vm, bool installing) { vm.setIsInstallingTor(installing); }
    static void setInstallerLogLines(TorStudioViewModel &vm, const QStringList &lines) { vm.setInstallerLogLines(lines); }
    static void setLiveDaemonLogs(TorStudioViewModel &vm, const QStringList &lines) { vm.setLiveDaemonLogs(lines); }
    static void setAppliedPorts(TorStudioViewModel &vm, const std::optional<StudioPorts> &ports)
    {
        vm.setAppliedPorts(ports);
    }
    static void setHopCountries(TorStudioViewModel &vm, const StudioHopCountry::Map &countries)
    {
        vm.setHopCountries(countries);
    }

    static StudioTask connectionTask(TorStudioViewModel &vm, StudioCancellation cancellation = {})
    {
        return vm.connectionTask(std::move(cancellation));
    }
    static StudioTask detachedTask(TorStudioViewModel &vm, StudioCancellation cancellation = {})
    {
        return vm.detachedTask(std::move(cancellation));
    }
    static void advanceConnectionGeneration(TorStudioViewModel &vm) { vm.advanceConnectionGeneration(); }
    static StudioDaemonSupervisor::RuntimePaths startDaemon(TorStudioViewModel &vm, const TorSettings &settings)
    {
        return vm.startDaemon(settings);
    }
    static bool isShutDown(const TorStudioViewModel &vm) { return vm.m_isShutDown; }

    // Telemetry and the live tile.
    static void publishLiveTile(TorStudioViewModel &vm) { vm.publishLiveTile(); }
    static void resetSessionCounters(TorStudioViewModel &vm) { vm.resetSessionCounters(); }
    static void startTelemetryPolling(TorStudioViewModel &vm) { vm.startTelemetryPolling(); }
    // The control connection counts as attached for the current connection, as after the
    // lifecycle's attach, with tor applying the settings' exit choice (the control port itself
    // must be ready as well).
    static void markControlAttached(TorStudioViewModel &vm)
    {
        vm.m_controlAttachedGeneration = vm.m_connectionGeneration;
        vm.m_daemonExitChoice = vm.wantedExitChoice();
    }
    // One poll of the current connection.
    static QCoro::Task<> pollOnce(TorStudioViewModel &vm) { return vm.pollControlTelemetryOnce(vm.connectionTask()); }
};
