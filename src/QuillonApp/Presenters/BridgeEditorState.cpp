/*
 * Copies saved bridge settings into the editor; syncIfNeeded copies only once, so later edits are
 * kept.
 */
#include "QuillonApp/Presenters/BridgeEditorState.h"

void BridgeEditorState::sync(const TorSettings &settings)
{
    selectedMode = settings.bridgeMode;
    bridgeLinesText = settings.customBridgeLines.join(QLatin1Char('\n'));
    synced = true;
}

bool BridgeEditorState::syncIfNeeded(const TorSettings &settings)
{
    if (synced)
        return false;
    sync(settings);
    return true;
}
