#pragma once

#include "QuillonCore/Models/TorBridgeMode.h"
#include "QuillonCore/Models/TorSettings.h"

#include <QString>

// What the bridges card's Save button hands to the view model's updateBridgeConfiguration:
// the chosen mode and the editor's text exactly as typed (hidden or not).
struct BridgeSaveRequest
{
    TorBridgeMode mode;
    QString rawLinesText;

    bool operator==(const BridgeSaveRequest &other) const = default;
};

// The bridges card's editor: the chosen mode and the bridge-lines text, not yet saved. A new
// editor starts at Disabled with no text until it copies the saved settings once, when its tab
// first comes on screen; from then on it keeps the user's choice and does not follow the
// settings. Disabled hides the lines editor but keeps its text.
class BridgeEditorState
{
public:
    TorBridgeMode selectedMode = TorBridgeMode::disabled;
    QString bridgeLinesText;
    bool synced = false;

    // Copies the saved mode and lines (joined by single line feeds) and marks the editor synced.
    void sync(const TorSettings &settings);
    // sync() unless the editor is synced already; true when it copied.
    bool syncIfNeeded(const TorSettings &settings);

    // The lines editor is shown for every mode but Disabled.
    bool showsLinesEditor() const { return selectedMode != TorBridgeMode::disabled; }

    BridgeSaveRequest saveRequest() const { return {selectedMode, bridgeLinesText}; }

    bool operator==(const BridgeEditorState &other) const = default;
};
