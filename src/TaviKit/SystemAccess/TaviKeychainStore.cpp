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

// Moves every secret of the file into the Secret Service; one the service refuses stays in the
// file (and is tried again at the next call).
void moveFileItems(TaviSecretServiceBackend &service, TaviSecretFileBackend &file)
{
    int moved = 0;
    for (TaviSecretFileBackend::Item &item : file.items()) {
        const WipedBytes secret{std::move(item.secret)};
        try {
            service.store(item.service, item.account, secret.bytes);
        } catch (const TaviPlatformError &error) {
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
}

// The Secret Service when one answers, with the file's secrets moved into it first.
std::unique_ptr<TaviSecretServiceBackend> secretService(TaviSecretFileBackend &file)
{
    std::unique_ptr<TaviSecretServiceBackend> service = TaviSecretServiceBackend::connect();
    if (service)
        moveFileItems(*service, file);
    return service;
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
    if (std::unique_ptr<TaviSecretServiceBackend> secrets = secretService(file)) {
        secrets->store(service, account, utf8.bytes);
        // An older copy the service refused before must not outlive the new secret.
        file.remove(service, account);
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
    const std::unique_ptr<TaviSecretServiceBackend> secrets = secretService(file);
    // A secret still in the file is newer than the service's: every save that reaches the
    // service clears the file's copy.
    if (std::optional<QByteArray> bytes = file.lookup(service, account))
        return decoded(std::move(bytes));
    return secrets ? decoded(secrets->lookup(service, account)) : std::nullopt;
}

bool exists(const QString &service, const QString &account)
{
    TaviSecretFileBackend file;
    const std::unique_ptr<TaviSecretServiceBackend> secrets = secretService(file);
    return file.contains(service, account) || (secrets && secrets->contains(service, account));
}

void deleteItem(const QString &service, const QString &account)
{
    TaviSecretFileBackend file;
    if (const std::unique_ptr<TaviSecretServiceBackend> secrets = TaviSecretServiceBackend::connect())
        secrets->remove(service, account);
    file.remove(service, account);
}

} // namespace TaviKeychainStore
