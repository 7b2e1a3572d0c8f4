#pragma once

#include "QuillonCore/Models/TorSettings.h"

// The settings file, shaped like TorSettingsStore (see there). Production:
// StudioSettingsStoreAdapter.
class StudioSettingsStore
{
public:
    virtual ~StudioSettingsStore() = default;

    // Never throws: the default settings when the file is missing or unreadable.
    virtual TorSettings load() const = 0;
    // Throws std::runtime_error with the reason.
    virtual void save(const TorSettings &settings) = 0;
};
