#pragma once

#include "QuillonCore/Models/TorConnectionState.h"
#include "QuillonCore/Models/TorLeakCheckResult.h"
#include "TaviKit/Suite/TaviLiveActivityTile.h"

#include <QString>

#include <optional>

// Values the Studio view-model tests write their tables with.
namespace StudioTestValues {

// "boot:<p>" (bootstrapping at p with a summary), "connected", "reconnecting", "missing",
// "error" (tor stopped with exit code 1), anything else stopped.
TorConnectionState state(const QString &text);

// A check's verdict for `exitIP`, checked at the epoch.
TorLeakCheckResult leakResult(bool isUsingTor, const QString &exitIP);

// The live tile in the file at `path`; none when there is no (readable) tile.
std::optional<TaviLiveActivityTile> readLiveTile(const QString &path);

} // namespace StudioTestValues
