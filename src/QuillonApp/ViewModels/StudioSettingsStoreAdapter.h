#pragma once

#include "QuillonApp/ViewModels/StudioSettingsStore.h"
#include "QuillonCore/Services/TorSettingsStore.h"

// StudioSettingsStore over a TorSettingsStore of its own.
class StudioSettingsStoreAdapter final : public StudioSettingsStore
{
public:
    // An empty directory: the product's folder.
    explicit StudioSettingsStoreAdapter(const QString &directory);

    TorSettingsStore &store() { return m_store; }

    TorSettings load() const override;
    std::optional<UnreadableFile> unreadableFile() const override;
    void save(const TorSettings &settings) override;

private:
    TorSettingsStore m_store;
};
