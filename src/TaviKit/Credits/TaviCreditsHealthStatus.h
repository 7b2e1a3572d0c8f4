#pragma once

// The account's health as the credits store sums it up, in order of concern.
enum class TaviCreditsHealthStatus {
    disconnected, // not signed in, or no profile
    healthy,
    warning,  // near a limit, low balance, or a warning from the gateway
    critical, // nothing left, a limit exceeded, or a critical warning
};
