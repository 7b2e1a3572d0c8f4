/*
 * Forwards loading and saving to its own TorSettingsStore, and builds the unreadable-file report
 * from that store's settings URL and the backup URL of its last load.
 */
#include "QuillonApp/ViewModels/StudioSettingsStoreAdapter.h"

StudioSettingsStoreAdapter::StudioSettingsStoreAdapter(const QString &directory) : m_store(directory) {}

TorSettings StudioSettingsStoreAdapter::load() const
{
    return m_store.load();
}

std::optional<StudioSettingsStore::UnreadableFile> StudioSettingsStoreAdapter::unreadableFile() const
{
    // The backup URL alone decides: with none, no unreadable file is reported.
    const std::optional<QString> backup = m_store.lastLoadBackupURL();
    if (!backup)
        return std::nullopt;
    return UnreadableFile{m_store.settingsURL(), *backup};
}

void StudioSettingsStoreAdapter::save(const TorSettings &settings)
{
    m_store.save(settings);
}
