#pragma once

#include <QString>

// What the credits sign-in block holds between renders: its three disclosures, the pasted
// connection code, and whether the device code was copied (once true, it stays true for as long
// as this state lives).
struct TaviCreditsAuthUIState
{
    bool showOtherOptions = false;
    bool showManualToken = false; // shown only while showOtherOptions is too
    QString manualTokenInput{};
    bool showReconnectOptions = false;
    bool copiedCode = false;

    bool operator==(const TaviCreditsAuthUIState &) const = default;
};
