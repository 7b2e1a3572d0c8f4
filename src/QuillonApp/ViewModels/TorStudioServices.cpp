/*
 * makeProduction fills every service except the clipboard with its production adapter over the
 * options' folders, and points the logger at the shared "Quillon" logger. The clipboard stays null
 * for the shell to add.
 */
#include "QuillonApp/ViewModels/TorStudioServices.h"

#include "QuillonApp/ViewModels/StudioControlPortAdapter.h"
#include "QuillonApp/ViewModels/StudioDaemonSupervisorAdapter.h"
#include "QuillonApp/ViewModels/StudioExitVerifierAdapter.h"
#include "QuillonApp/ViewModels/StudioHTTPBridgeAdapter.h"
#include "QuillonApp/ViewModels/StudioProxyGuardAdapter.h"
#include "QuillonApp/ViewModels/StudioSettingsStoreAdapter.h"
#include "QuillonApp/ViewModels/StudioSystemClock.h"
#include "QuillonApp/ViewModels/StudioTelemetryBusAdapter.h"
#include "TaviKit/Utilities/TaviAppLogger.h"

TorStudioServices TorStudioServices::makeProduction(const Options &options)
{
    // Only the proxy guard turns an empty product directory into no directory; the settings store
    // and daemon supervisor receive the empty string as it is.
    const std::optional<QString> guardDirectory =
        options.productDirectory.isEmpty() ? std::nullopt : std::optional<QString>(options.productDirectory);

    TorStudioServices services;
    services.settingsStore = std::make_unique<StudioSettingsStoreAdapter>(options.productDirectory);
    services.daemonSupervisor =
        std::make_unique<StudioDaemonSupervisorAdapter>(options.productDirectory, options.executableSearchDirectories);
    services.controlPort = std::make_unique<StudioControlPortAdapter>();
    services.httpBridge = std::make_unique<StudioHTTPBridgeAdapter>();
    services.proxyGuard = std::make_unique<StudioProxyGuardAdapter>(guardDirectory, options.proxyGuard);
    services.exitVerifier = std::make_unique<StudioExitVerifierAdapter>();
    services.telemetryBus = std::make_unique<StudioTelemetryBusAdapter>(options.telemetryDirectory);
    // Made without a QObject parent, so the unique_ptr alone owns and destroys it.
    services.clock = std::make_unique<StudioSystemClock>();
    services.logger = &TaviAppLogger::shared(QStringLiteral("Quillon"));
    return services;
}
