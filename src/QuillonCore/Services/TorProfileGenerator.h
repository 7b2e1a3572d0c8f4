#pragma once

#include "QuillonCore/Models/TorAppProfile.h"
#include "QuillonCore/Models/TorSettings.h"

#include <QList>

// Turns the settings' ports into the seven per-application recipes. Pure.
namespace TorProfileGenerator {

QList<TorAppProfile> generateProfiles(const TorSettings &settings);

} // namespace TorProfileGenerator
