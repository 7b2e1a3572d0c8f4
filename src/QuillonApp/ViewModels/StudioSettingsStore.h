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

    // A settings file that could not be read, and where the next save keeps it.
    struct UnreadableFile
    {
        QString path;
        QString backupPath;
        friend bool operator==(const UnreadableFile &, const UnreadableFile &) = default;
    };

    // Never throws: the default settings when the file is missing or unreadable.
    virtual TorSettings load() const = 0;
    // The file that the last load() found but could not read (the defaults came instead); none
    // when it read fine or there was no file.
    virtual std::optional<UnreadableFile> unreadableFile() const = 0;
    // Throws std::runtime_error with the reason. A file that could not be read is kept first,
    // where unreadableFile() said.
    virtual void save(const TorSettings &settings) = 0;
};
