#pragma once

#include "QuillonTestEnvironment.h"
#include "StudioFakeControlPort.h"
#include "StudioFakeDaemonSupervisor.h"
#include "StudioFakeExitVerifier.h"
#include "StudioFakeHTTPBridge.h"
#include "StudioFakeProxyGuard.h"
#include "StudioRecordingClipboard.h"
#include "StudioVirtualClock.h"

#include "QuillonApp/ViewModels/StudioControlPortAdapter.h"
#include "QuillonApp/ViewModels/StudioSettingsStoreAdapter.h"
#include "QuillonApp/ViewModels/StudioTelemetryBusAdapter.h"
#include "QuillonApp/ViewModels/TorStudioServices.h"
#include "QuillonApp/ViewModels/TorStudioViewModel.h"
#include "TaviKit/Utilities/TaviAppLogger.h"

#include <QString>

#include <memory>

// A Studio view model over recording fakes on virtual time, in a private HOME/XDG tree, with
// the real settings store (<root>/product/settings.json), the real telemetry bus
// (<root>/telemetry) and a logger of its own (<root>/logs). Arrange the fakes and the settings
// file, then make() the view model. The view model is destroyed before the services.
class StudioViewModelFixture
{
public:
    StudioViewModelFixture();
    ~StudioViewModelFixture();
    StudioViewModelFixture(const StudioViewModelFixture &) = delete;
    StudioViewModelFixture &operator=(const StudioViewModelFixture &) = delete;

    QuillonTestEnvironment environment;
    TorStudioServices services;

    StudioVirtualClock &clock;
    StudioFakeDaemonSupervisor &supervisor;
    StudioFakeControlPort &controlPort;
    StudioFakeHTTPBridge &httpBridge;
    StudioFakeProxyGuard &proxyGuard;
    StudioFakeExitVerifier &exitVerifier;
    StudioRecordingClipboard &clipboard;
    StudioSettingsStoreAdapter &settingsStore;
    StudioTelemetryBusAdapter &telemetryBus;
    TaviAppLogger logger;

    std::unique_ptr<TorStudioViewModel> viewModel;

    // Makes the view model (once).
    TorStudioViewModel &make();
    TorStudioViewModel &vm() { return *viewModel; }

    QString productDirectory() const;
    QString telemetryDirectory() const;
    // The product's live tile file.
    QString liveTilePath() const;
    // A tor the supervisor finds (only its path: the fake runs nothing).
    void installTor(const QString &path = QStringLiteral("/opt/quillon-test/bin/tor"));
    void saveSettings(const TorSettings &settings);

    // Delivers queued calls (engine signals, cancelled sleeps) and finished guard calls.
    static void processEvents();
    // processEvents(), then moves virtual time on (resuming what falls due), then processEvents().
    void advance(double seconds);
    // Log lines of the view model's logger ("<category>: <message>"), oldest first.
    QStringList logLines() const;

    // The fake control port is attached for the view model's current connection, as after the
    // lifecycle's attach (StudioViewModelProbe::markControlAttached); `vm` is the one over these
    // services (made by make() or by the shell).
    void attachControl(TorStudioViewModel &vm);

    // Before make(): the view model talks through the production control port (the real
    // TorControlClient) instead of the fake, which stays unused.
    StudioControlPortAdapter &useProductionControlPort();

private:
    std::unique_ptr<StudioControlPort> m_unusedControlPort;
};
