#pragma once

#include "TorAppProfile.h"
#include "TorSettings.h"

#include <QList>

// Turns the settings' ports into the seven per-application recipes. Pure.
namespace TorProfileGenerator {

QList<TorAppProfile> generateProfiles(const TorSettings &settings);

} // namespace TorProfileGenerator
