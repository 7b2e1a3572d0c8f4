#include "QuillonApp/ViewModels/StudioSettingsStoreAdapter.h"

StudioSettingsStoreAdapter::StudioSettingsStoreAdapter(const QString &directory) : m_store(directory) {}

TorSettings StudioSettingsStoreAdapter::load() const
{
    return m_store.load();
}

std::optional<QString> StudioSettingsStoreAdapter::unreadableFile() const
{
    if (!m_store.lastLoadFoundUnreadableFile())
        return std::nullopt;
    return m_store.settingsURL();
}

void StudioSettingsStoreAdapter::save(const TorSettings &settings)
{
    m_store.save(settings);
}
