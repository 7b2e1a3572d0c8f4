#pragma once

#include "QuillonCore/Models/TorConnectionState.h"
#include "QuillonCore/Models/TorSettings.h"

#include <optional>

// The four loopback ports tor and the HTTP bridge bind: either the saved ones or the ones a
// running connection was started with (which stay in use until the next connect).
struct LoopbackPorts
{
    qint64 socks = 9150;
    qint64 control = 9151;
    qint64 httpBridge = 8118;
    qint64 dns = 9153;

    static LoopbackPorts of(const TorSettings &settings);
    // The settings with these four ports in place of theirs; every other field unchanged.
    TorSettings appliedTo(TorSettings settings) const;

    // The ports in use: while a connection is active, the ones it was started with (when known);
    // otherwise the saved ones.
    static LoopbackPorts inEffect(const TorConnectionState &state, const TorSettings &saved,
                                  const std::optional<LoopbackPorts> &applied);

    bool operator==(const LoopbackPorts &other) const = default;
};
