#pragma once

#include <QString>

#include <optional>

// Short secrets (API keys, tokens) kept by the desktop's keychain, one item per (service,
// account) pair chosen by the caller. Keeps no state and caches nothing: each call goes to
// the store, and any thread may call.
//
// The store is the session's Secret Service (GNOME Keyring, KWallet; see
// TaviSecretServiceBackend). Only when no Secret Service answers on the session bus do the
// secrets go to an unencrypted file readable by the user alone (TaviSecretFileBackend); the
// first call that uses it logs one warning saying so.
namespace TaviKeychainStore {

// Stores the secret's UTF-8 bytes, replacing the pair's item in place: a failed save leaves
// the earlier secret as it was. Throws TaviPlatformError, whose text never holds the secret.
void save(const QString &secret, const QString &service, const QString &account);

// The stored text; none when there is no item, it cannot be read, or its bytes are not
// UTF-8. Reading a locked item may make the service ask the user to unlock it.
std::optional<QString> load(const QString &service, const QString &account);

// Whether the pair has an item, never asking the user: a locked item counts as present.
bool exists(const QString &service, const QString &account);

// Removes the pair's item; a missing item and failures pass silently.
void deleteItem(const QString &service, const QString &account);

} // namespace TaviKeychainStore
