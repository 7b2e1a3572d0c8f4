#pragma once

#include "TaviKit/Design/AI/TaviAIUnifiedSettingsCardModel.h"

#include <QString>

// Where a host of the AI settings card keeps the user's own API key: one item of the desktop's
// keychain (TaviKeychainStore), under a service and account the host chooses. Each call goes to
// the keychain; nothing is cached and the key is never logged.
class TaviAIKeychainAPIKey
{
public:
    TaviAIKeychainAPIKey(QString service, QString account);

    // True once the keychain holds the key.
    bool save(const QString &key) const;
    // True once no key is left.
    bool clear() const;
    bool isSaved() const;

    // Save and Clear for the card; after each, `afterChange` runs (the host updates the card's
    // hasSavedAPIKey there).
    TaviAIUnifiedSettingsCardModel::HostActions hostActions(std::function<void()> afterChange = {}) const;

private:
    QString m_service;
    QString m_account;
};
