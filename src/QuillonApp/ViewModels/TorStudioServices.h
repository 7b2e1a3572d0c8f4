#pragma once

#include "QuillonApp/ViewModels/StudioClipboard.h"
#include "QuillonApp/ViewModels/StudioClock.h"
#include "QuillonApp/ViewModels/StudioControlPort.h"
#include "QuillonApp/ViewModels/StudioDaemonSupervisor.h"
#include "QuillonApp/ViewModels/StudioExitVerifier.h"
#include "QuillonApp/ViewModels/StudioHTTPBridge.h"
#include "QuillonApp/ViewModels/StudioProxyGuard.h"
#include "QuillonApp/ViewModels/StudioSettingsStore.h"
#include "QuillonApp/ViewModels/StudioTelemetryBus.h"
#include "QuillonCore/Services/SystemSOCKSProxyGuard.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class TaviAppLogger;

// Everything the Studio view model works with. The application builds the production set with
// makeProduction(); tests put recording fakes in its place. The view model keeps references, so
// the services outlive it: destroy the view model first.
struct TorStudioServices
{
    struct Options
    {
        // settings.json, tor's runtime folder and the proxy guard's marker. Empty: the product's
        // folder ($XDG_DATA_HOME/Brimstead/Quillon).
        QString productDirectory;
        // Searched first for tor, the pluggable transports and brew (a private tor build, a test
        // wrapper). The usual folders follow.
        QStringList executableSearchDirectories;
        // The suite's telemetry root; none: the default.
        std::optional<QString> telemetryDirectory;
        // The kill-switch notification (its desktop entry) and the quit-time restore's deadline.
        SystemSOCKSProxyGuard::Options proxyGuard;
    };

    std::unique_ptr<StudioSettingsStore> settingsStore;
    std::unique_ptr<StudioDaemonSupervisor> daemonSupervisor;
    std::unique_ptr<StudioControlPort> controlPort;
    std::unique_ptr<StudioHTTPBridge> httpBridge;
    std::unique_ptr<StudioProxyGuard> proxyGuard;
    std::unique_ptr<StudioExitVerifier> exitVerifier;
    std::unique_ptr<StudioTelemetryBus> telemetryBus;
    std::unique_ptr<StudioClock> clock;
    // Not made by makeProduction(): the shell adds its own (it needs QGuiApplication). Without
    // one, a copy shows its toast and copies nothing.
    std::unique_ptr<StudioClipboard> clipboard;
    // Not owned. None: TaviAppLogger::shared("Quillon").
    TaviAppLogger *logger = nullptr;

    // The real services over the given folders. Touches no file.
    static TorStudioServices makeProduction(const Options &options);
};
