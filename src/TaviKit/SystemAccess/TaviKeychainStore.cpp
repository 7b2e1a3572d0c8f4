#include "TaviKit/SystemAccess/TaviKeychainStore.h"

#include "TaviKit/SystemAccess/Platform/TaviSecretFileBackend.h"
#include "TaviKit/SystemAccess/Platform/TaviSecretServiceBackend.h"
#include "TaviKit/Utilities/TaviAppLogger.h"
#include "TaviKit/Utilities/TaviPlatformError.h"

#include <QCoreApplication>
#include <QStringDecoder>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>

namespace TaviKeychainStore {

namespace {

std::atomic<bool> fileStoreAllowed = false;

TaviAppLogger &logger()
{
    const QString app = QCoreApplication::applicationName();
    return TaviAppLogger::shared(app.isEmpty() ? QStringLiteral("TaviKit") : app);
}

void warnOnceAboutFile(const TaviSecretFileBackend &file)
{
    static std::once_flag once;
    std::call_once(once, [&] {
        logger().warn(QStringLiteral("No Secret Service answers on the session bus: secrets are kept UNENCRYPTED in %1 "
                                     "(readable by this user only), as this application allows.")
                          .arg(file.filePath()),
                      QStringLiteral("keychain"));
    });
}

// Overwrites the secret's bytes before the buffer is freed.
struct WipedBytes {
    QByteArray bytes;
    ~WipedBytes()
    {
        if (!bytes.isEmpty())
            ::explicit_bzero(bytes.data(), size_t(bytes.size()));
    }
};

// Overwrites the secrets of items not taken over by a WipedBytes before the list is freed.
struct WipedItems {
    QList<TaviSecretFileBackend::Item> items;
    ~WipedItems()
    {
        for (TaviSecretFileBackend::Item &item : items) {
            if (!item.secret.isEmpty())
                ::explicit_bzero(item.secret.data(), size_t(item.secret.size()));
        }
    }
};

// Set once a store into the Secret Service met a keyring that stayed locked (the user dismissed
// its unlock prompt, or it could not be shown): from then on this process moves the file's
// secrets only into an unlocked keyring, and never asks the user again just for them.
std::atomic<bool> unlockDeclined = false;

// Whether the keyring is left locked after `store` failed; remembered for the moves.
bool keyringStayedLocked(TaviSecretServiceBackend &service)
{
    if (service.defaultCollectionUnlocked())
        return false;
    unlockDeclined = true;
    return true;
}

enum class FileMove {
    done,          // nothing left to move, or every secret the service took
    waiting,       // not tried: the keyring is locked and the user declined to unlock it before
    keyringLocked, // tried, and the keyring stayed locked: the user was asked and declined
};

// Moves every secret of the file into the Secret Service; one the service refuses stays in the
// file (and is tried again at the next save or load). Storing into a locked keyring makes the
// service ask the user to unlock it: at most once here, and not at all once declined.
FileMove moveFileItems(TaviSecretServiceBackend &service, TaviSecretFileBackend &file)
{
    WipedItems pending{file.items()};
    if (pending.items.isEmpty())
        return FileMove::done;
    if (unlockDeclined && !service.defaultCollectionUnlocked())
        return FileMove::waiting;
    int moved = 0;
    FileMove outcome = FileMove::done;
    for (TaviSecretFileBackend::Item &item : pending.items) {
        const WipedBytes secret{std::move(item.secret)};
        try {
            service.store(item.service, item.account, secret.bytes);
        } catch (const TaviPlatformError &error) {
            if (keyringStayedLocked(service)) {
                logger().warn(QStringLiteral("The secrets in %1 stay there: the keyring was not unlocked (%2). They move "
                                             "into it once it is.")
                                  .arg(file.filePath(), error.description()),
                              QStringLiteral("keychain"));
                outcome = FileMove::keyringLocked;
                break;
            }
            logger().warn(QStringLiteral("A secret of %1 stays in %2: the Secret Service refused it (%3).")
                              .arg(TaviSecretServiceBackend::itemLabel(item.service, item.account), file.filePath(),
                                   error.description()),
                          QStringLiteral("keychain"));
            continue;
        }
        file.removeIfUnchanged(item.service, item.account, secret.bytes);
        ++moved;
    }
    if (moved > 0)
        logger().info(QStringLiteral("Moved %1 secret(s) from %2 into the Secret Service.").arg(moved).arg(file.filePath()),
                      QStringLiteral("keychain"));
    return outcome;
}

std::optional<QString> decoded(std::optional<QByteArray> bytes)
{
    if (!bytes)
        return std::nullopt;
    const WipedBytes stored{std::move(*bytes)};
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(stored.bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

void setFileStoreAllowed(bool allowed)
{
    fileStoreAllowed = allowed;
}

bool isFileStoreAllowed()
{
    return fileStoreAllowed;
}

void save(const QString &secret, const QString &service, const QString &account)
{
    const WipedBytes utf8{secret.toUtf8()};
    TaviSecretFileBackend file;
    if (std::unique_ptr<TaviSecretServiceBackend> secrets = TaviSecretServiceBackend::connect()) {
        // The user's own secret first: the one prompt a locked keyring may need is for it.
        try {
            secrets->store(service, account, utf8.bytes);
        } catch (const TaviPlatformError &) {
            keyringStayedLocked(*secrets);
            throw;
        }
        // An older copy the service refused before must not outlive the new secret.
        file.remove(service, account);
        // The keyring is open now: the file's other secrets follow without a prompt.
        moveFileItems(*secrets, file);
        return;
    }
    if (!isFileStoreAllowed())
        throw TaviPlatformError(QStringLiteral("TaviKeychainStore"), 3,
                                QStringLiteral("No Secret Service (such as GNOME Keyring or KWallet) answers on the session "
                                               "bus, so the secret was not saved: it is never kept unencrypted."));
    warnOnceAboutFile(file);
    file.store(service, account, utf8.bytes);
}

std::optional<QString> load(const QString &service, const QString &account)
{
    TaviSecretFileBackend file;
    const std::unique_ptr<TaviSecretServiceBackend> secrets = TaviSecretServiceBackend::connect();
    const FileMove move = secrets ? moveFileItems(*secrets, file) : FileMove::done;
    // A secret still in the file is newer than the service's: every save that reaches the
    // service clears the file's copy.
    if (std::optional<QByteArray> bytes = file.lookup(service, account))
        return decoded(std::move(bytes));
    // The user has just declined to unlock the keyring: not asked a second time in one call.
    if (!secrets || move == FileMove::keyringLocked)
        return std::nullopt;
    return decoded(secrets->lookup(service, account));
}

bool exists(const QString &service, const QString &account)
{
    // Nothing moves here: storing into a locked keyring would ask the user to unlock it. The
    // service is only searched, which counts a locked item without unlocking it.
    if (TaviSecretFileBackend().contains(service, account))
        return true;
    const std::unique_ptr<TaviSecretServiceBackend> secrets = TaviSecretServiceBackend::connect();
    return secrets && secrets->contains(service, account);
}

void deleteItem(const QString &service, const QString &account)
{
    TaviSecretFileBackend file;
    if (const std::unique_ptr<TaviSecretServiceBackend> secrets = TaviSecretServiceBackend::connect())
        secrets->remove(service, account);
    file.remove(service, account);
}

} // namespace TaviKeychainStore
