#pragma once

#include <QString>

#include <optional>

// Short secrets (API keys, tokens) kept by the desktop's keychain, one item per (service,
// account) pair chosen by the caller. Keeps no state and caches nothing: each call goes to
// the store, and any thread may call.
//
// The store is the session's Secret Service (GNOME Keyring, KWallet; see
// TaviSecretServiceBackend). Without one on the session bus a secret is never written in the
// clear, unless the application has allowed the file stand-in (setFileStoreAllowed): then it
// goes to a file readable by the user alone but NOT encrypted (TaviSecretFileBackend), and the
// first call that writes there logs one warning saying so.
//
// Each pair has one place. Secrets found in that file (written by an earlier version, or while
// the file store was allowed and no service answered) count as the pair's: `load` and `exists`
// see them and `deleteItem` removes them, and `save` and `load` move them into the Secret
// Service when one answers (each leaves the file once the service holds it). Moving into a
// locked keyring makes the service ask the user to unlock it: `exists` never moves anything,
// and once the keyring stayed locked in this process (the user dismissed the prompt, here or
// for a `save`), the file's secrets move only while it is unlocked, never with a prompt of
// their own.
namespace TaviKeychainStore {

// Whether `save` may write to the unencrypted file when no Secret Service answers. Off unless
// the application turns it on (for the whole process).
void setFileStoreAllowed(bool allowed);
bool isFileStoreAllowed();

// Stores the secret's UTF-8 bytes, replacing the pair's item in place: a failed save leaves
// the earlier secret as it was. Throws TaviPlatformError, whose text never holds the secret;
// without a Secret Service (and the file store not allowed) domain "TaviKeychainStore",
// code 3.
void save(const QString &secret, const QString &service, const QString &account);

// The stored text; none when there is no item, it cannot be read, or its bytes are not
// UTF-8. Reading a locked item may make the service ask the user to unlock it, once per call:
// when the user declines, an item the file does not hold reads as none.
std::optional<QString> load(const QString &service, const QString &account);

// Whether the pair has an item, never asking the user: a locked item counts as present.
bool exists(const QString &service, const QString &account);

// Removes the pair's item from the Secret Service and from the file; a missing item and
// failures pass silently.
void deleteItem(const QString &service, const QString &account);

} // namespace TaviKeychainStore
