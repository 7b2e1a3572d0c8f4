#include "TaviKit/Design/AI/TaviAIKeychainAPIKey.h"

#include "TaviKit/SystemAccess/TaviKeychainStore.h"
#include "TaviKit/Utilities/TaviPlatformError.h"

TaviAIKeychainAPIKey::TaviAIKeychainAPIKey(QString service, QString account)
    : m_service(std::move(service)), m_account(std::move(account))
{
}

bool TaviAIKeychainAPIKey::save(const QString &key) const
{
    try {
        TaviKeychainStore::save(key, m_service, m_account);
    } catch (const TaviPlatformError &) {
        return false;
    }
    return TaviKeychainStore::exists(m_service, m_account);
}

bool TaviAIKeychainAPIKey::clear() const
{
    TaviKeychainStore::deleteItem(m_service, m_account);
    return !TaviKeychainStore::exists(m_service, m_account);
}

bool TaviAIKeychainAPIKey::isSaved() const
{
    return TaviKeychainStore::exists(m_service, m_account);
}

TaviAIUnifiedSettingsCardModel::HostActions TaviAIKeychainAPIKey::hostActions(std::function<void()> afterChange) const
{
    const TaviAIKeychainAPIKey keychain = *this;
    return {
        .saveAPIKey =
            [keychain, afterChange](const QString &key) {
                const bool saved = keychain.save(key);
                if (afterChange)
                    afterChange();
                return saved;
            },
        .clearAPIKey =
            [keychain, afterChange] {
                const bool cleared = keychain.clear();
                if (afterChange)
                    afterChange();
                return cleared;
            },
    };
}
