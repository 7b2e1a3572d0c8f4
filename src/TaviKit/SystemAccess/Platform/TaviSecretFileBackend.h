#pragma once

#include "TaviKit/SystemAccess/Platform/TaviSecretBackend.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The stand-in for a session without a Secret Service, written to only where the application
// allows it (TaviKeychainStore::setFileStoreAllowed): every secret in one file,
// Application Support/Brimstead/Keychain/secrets.json, mode 0600 in a folder of mode 0700,
// replaced whole and atomically (written aside, then renamed) under a lock that other
// processes honour too. The file is NOT encrypted: it is as safe as the user's account.
// Earlier versions wrote it whenever no Secret Service answered; the keychain store moves
// what it finds there into the Secret Service once one answers.
//
// Form: {"items":[{"service":..., "account":..., "secret": <base64 of the bytes>}, ...]}.
// A file that cannot be read as that form is never overwritten: `store` fails instead, and
// the other operations see no items. `store` throws TaviPlatformError, domain
// "TaviKeychainStore": code 1 when another program holds the file's lock, 2 for a file it
// cannot read, 4 when the folder is not this user's own folder (TaviOwnFile's private folder
// rule: a symbolic link of the user's own to a folder of theirs is followed; any other link, one
// to another user's folder, or one that leads nowhere is refused); "posix" when the folder
// cannot be created or the file written.
class TaviSecretFileBackend final : public TaviSecretBackend
{
public:
    // `filePath` empty: the default file above, resolved at every call.
    explicit TaviSecretFileBackend(QString filePath = {});

    QString filePath() const;

    void store(const QString &service, const QString &account, const QByteArray &secret) override;
    std::optional<QByteArray> lookup(const QString &service, const QString &account) override;
    bool contains(const QString &service, const QString &account) override;
    void remove(const QString &service, const QString &account) override;

    struct Item {
        QString service;
        QString account;
        QByteArray secret;
    };
    // Every item in the file (none when there is no file or it is not in our form).
    QList<Item> items() const;
    // Removes the pair's item only while it still holds `secret` (another program may have
    // stored a newer one since it was read); failures are ignored.
    void removeIfUnchanged(const QString &service, const QString &account, const QByteArray &secret);

private:
    void removeWhere(const QString &service, const QString &account, const std::optional<QByteArray> &secret);

    QString m_filePath;
};
