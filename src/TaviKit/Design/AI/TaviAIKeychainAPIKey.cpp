/*
 * Keeps the API key and its origin binding as two keychain items and reads them back together.
 * save writes both, and boundKey decides where the loaded key may go. keyFor and savedOrigin
 * answer from that, and the host actions wrap save and clear with the host's callback.
 */
#include "TaviKit/Design/AI/TaviAIKeychainAPIKey.h"

#include "TaviKit/AI/TaviAIProvider.h"
#include "TaviKit/SystemAccess/TaviKeychainStore.h"
#include "TaviKit/Utilities/TaviPlatformError.h"
#include "TaviKit/Utilities/TaviServerURL.h"

#include <QCryptographicHash>
#include <QUrl>

namespace {

// Which key a binding belongs to, without holding the key.
QString fingerprint(const QString &key)
{
    // 64 hex characters stored after the origin, so a key replaced without its binding no longer
    // matches.
    return QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString originOf(const QString &endpointURL)
{
    // Saving and checking both go through this one function, so a stored origin and a request's
    // origin are written the same way.
    return TaviServerURL::origin(QUrl(endpointURL, QUrl::StrictMode));
}

} // namespace

TaviAIKeychainAPIKey::TaviAIKeychainAPIKey(QString service, QString account)
    : m_service(std::move(service)), m_account(std::move(account))
{
}

QString TaviAIKeychainAPIKey::bindingAccount() const
{
    return m_account + QStringLiteral(".origin");
}

bool TaviAIKeychainAPIKey::save(const QString &key, const QString &endpointURL) const
{
    // The key first: when the binding then fails, the new key is bound to nothing.
    try {
        TaviKeychainStore::save(key, m_service, m_account);
        // The binding is one line: the origin, a newline, then the fingerprint; boundKey splits it
        // at the first newline.
        TaviKeychainStore::save(originOf(endpointURL) + QLatin1Char('\n') + fingerprint(key), m_service,
                                bindingAccount());
    } catch (const TaviPlatformError &) {
        return false;
    }
    // A keychain error on either write gives false; otherwise success means the key item is
    // present.
    return TaviKeychainStore::exists(m_service, m_account);
}

bool TaviAIKeychainAPIKey::clear() const
{
    TaviKeychainStore::deleteItem(m_service, m_account);
    TaviKeychainStore::deleteItem(m_service, bindingAccount());
    // Both deletions always run, but only the key item decides the result, so a lingering binding
    // does not count as failure.
    return !TaviKeychainStore::exists(m_service, m_account);
}

bool TaviAIKeychainAPIKey::isSaved() const
{
    return TaviKeychainStore::exists(m_service, m_account);
}

std::optional<TaviAIKeychainAPIKey::BoundKey> TaviAIKeychainAPIKey::boundKey() const
{
    const std::optional<QString> key = TaviKeychainStore::load(m_service, m_account);
    if (!key)
        return std::nullopt;
    const std::optional<QString> binding = TaviKeychainStore::load(m_service, bindingAccount());
    if (!binding)
        return BoundKey{*key, originOf(TaviAIProvider(TaviAIProvider::openAI).defaultEndpoint())};
    const qsizetype newline = binding->indexOf(QLatin1Char('\n'));
    // No newline, or a fingerprint of another key, gives an empty origin: the key is still
    // returned, but keyFor sends it nowhere.
    if (newline < 0 || binding->mid(newline + 1) != fingerprint(*key))
        return BoundKey{*key, QString()};
    return BoundKey{*key, binding->left(newline)};
}

std::optional<QString> TaviAIKeychainAPIKey::savedOrigin() const
{
    if (const std::optional<BoundKey> bound = boundKey())
        return bound->origin;
    return std::nullopt;
}

std::optional<QString> TaviAIKeychainAPIKey::keyFor(const QString &endpointURL) const
{
    const std::optional<BoundKey> bound = boundKey();
    // An empty origin never matches, even an endpoint whose own origin also comes out empty.
    if (!bound || bound->origin.isEmpty() || bound->origin != originOf(endpointURL))
        return std::nullopt;
    return bound->key;
}

TaviAIUnifiedSettingsCardModel::HostActions TaviAIKeychainAPIKey::hostActions(std::function<void()> afterChange) const
{
    // The lambdas capture a copy holding only service and account, so they stay usable after this
    // object is gone.
    const TaviAIKeychainAPIKey keychain = *this;
    return {
        .saveAPIKey =
            [keychain, afterChange](const QString &key, const QString &endpointURL) {
                const bool saved = keychain.save(key, endpointURL);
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
