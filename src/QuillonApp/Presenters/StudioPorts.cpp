/*
 * Chooses whether the views name the saved ports or the connect-time ports, and writes a set of
 * ports back into settings.
 */
#include "QuillonApp/Presenters/StudioPorts.h"

StudioPorts StudioPorts::fromSettings(const TorSettings &settings)
{
    return {.socksPort = settings.socksPort,
            .controlPort = settings.controlPort,
            .httpBridgePort = settings.httpBridgePort,
            .dnsPort = settings.dnsPort};
}

StudioPorts StudioPorts::shown(const TorConnectionState &state, const TorSettings &settings,
                               const std::optional<StudioPorts> &applied)
{
    if (state.isActive() && applied)
        return *applied;
    return fromSettings(settings);
}

// The settings are taken by value, so the caller's object is left untouched and a modified copy is
// returned.
TorSettings StudioPorts::appliedTo(TorSettings settings) const
{
    settings.socksPort = socksPort;
    settings.controlPort = controlPort;
    settings.httpBridgePort = httpBridgePort;
    settings.dnsPort = dnsPort;
    return settings;
}

QString StudioPorts::colonPort(qint64 port)
{
    return QLatin1Char(':') + QString::number(port);
}
