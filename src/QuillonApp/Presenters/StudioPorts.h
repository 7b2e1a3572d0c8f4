#pragma once

#include "QuillonCore/Models/TorConnectionState.h"
#include "QuillonCore/Models/TorSettings.h"

#include <QString>

#include <optional>

// The four loopback ports tor and the HTTP bridge bind. While a connection is active they
// listen on the ports captured at connect (the applied ports), which a settings change made
// meanwhile does not move; at every other time the views name the saved settings.
struct StudioPorts
{
    qint64 socksPort = 9150;
    qint64 controlPort = 9151;
    qint64 httpBridgePort = 8118;
    qint64 dnsPort = 9153;

    static StudioPorts fromSettings(const TorSettings &settings);
    // The applied ports while `state` is active and they are known, else the settings' ports.
    static StudioPorts shown(const TorConnectionState &state, const TorSettings &settings,
                             const std::optional<StudioPorts> &applied);
    // The settings with these four ports in place of theirs; every other field unchanged.
    TorSettings appliedTo(TorSettings settings) const;

    // ":" and the port in decimal (":9150").
    static QString colonPort(qint64 port);

    bool operator==(const StudioPorts &other) const = default;
};
