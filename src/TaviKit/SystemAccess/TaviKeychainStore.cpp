#include "TaviKit/SystemAccess/TaviKeychainStore.h"

#include "TaviKit/SystemAccess/Platform/TaviSecretFileBackend.h"
#include "TaviKit/SystemAccess/Platform/TaviSecretServiceBackend.h"
#include "TaviKit/Utilities/TaviAppLogger.h"

#include <QCoreApplication>
#include <QStringDecoder>

#include <cstring>
#include <memory>
#include <mutex>
#include <utility>

namespace TaviKeychainStore {

namespace {

void warnOnceAboutFile(const TaviSecretFileBackend &file)
{
    static std::once_flag once;
    std::call_once(once, [&] {
        const QString app = QCoreApplication::applicationName();
        TaviAppLogger::shared(app.isEmpty() ? QStringLiteral("TaviKit") : app)
            .warn(QStringLiteral("No Secret Service answers on the session bus: secrets are kept UNENCRYPTED in %1 "
                                 "(readable by this user only).")
                      .arg(file.filePath()),
                  QStringLiteral("keychain"));
    });
}

// The Secret Service when one answers, else the file.
std::unique_ptr<TaviSecretBackend> backend()
{
    if (std::unique_ptr<TaviSecretServiceBackend> service = TaviSecretServiceBackend::connect())
        return service;
    auto file = std::make_unique<TaviSecretFileBackend>();
    warnOnceAboutFile(*file);
    return file;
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

} // namespace

void save(const QString &secret, const QString &service, const QString &account)
{
    const WipedBytes utf8{secret.toUtf8()};
    backend()->store(service, account, utf8.bytes);
}

std::optional<QString> load(const QString &service, const QString &account)
{
    std::optional<QByteArray> bytes = backend()->lookup(service, account);
    if (!bytes)
        return std::nullopt;
    const WipedBytes stored{std::move(*bytes)};
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(stored.bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

bool exists(const QString &service, const QString &account)
{
    return backend()->contains(service, account);
}

void deleteItem(const QString &service, const QString &account)
{
    backend()->remove(service, account);
}

} // namespace TaviKeychainStore
