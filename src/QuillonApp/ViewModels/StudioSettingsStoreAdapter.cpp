#include "QuillonApp/ViewModels/StudioSettingsStoreAdapter.h"

StudioSettingsStoreAdapter::StudioSettingsStoreAdapter(const QString &directory) : m_store(directory) {}

TorSettings StudioSettingsStoreAdapter::load() const
{
    return m_store.load();
}

void StudioSettingsStoreAdapter::save(const TorSettings &settings)
{
    m_store.save(settings);
}
