/*
 * Converts between TorSettings and the four loopback ports, and decides which set is in use.
 */
#include "QuillonApp/Presenters/LoopbackPorts.h"

LoopbackPorts LoopbackPorts::of(const TorSettings &settings)
{
    return {settings.socksPort, settings.controlPort, settings.httpBridgePort, settings.dnsPort};
}

TorSettings LoopbackPorts::appliedTo(TorSettings settings) const
{
    settings.socksPort = socks;
    settings.controlPort = control;
    settings.httpBridgePort = httpBridge;
    settings.dnsPort = dns;
    return settings;
}

LoopbackPorts LoopbackPorts::inEffect(const TorConnectionState &state, const TorSettings &saved,
                                      const std::optional<LoopbackPorts> &applied)
{
    // An inactive state falls back to the saved ports even when applied ones are still present.
    if (state.isActive() && applied)
        return *applied;
    return of(saved);
}
