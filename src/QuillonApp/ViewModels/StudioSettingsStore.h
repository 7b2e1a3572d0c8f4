#pragma once

#include "QuillonCore/Models/TorSettings.h"

#include <QString>

#include <optional>

// The settings file, shaped like TorSettingsStore (see there). Production:
// StudioSettingsStoreAdapter.
class StudioSettingsStore
{
public:
    virtual ~StudioSettingsStore() = default;

    // Never throws: the default settings when the file is missing or unreadable.
    virtual TorSettings load() const = 0;
    // The file that the last load() found but could not read (the defaults came instead); none
    // when it read fine or there was no file.
    virtual std::optional<QString> unreadableFile() const = 0;
    // Throws std::runtime_error with the reason.
    virtual void save(const TorSettings &settings) = 0;
};
