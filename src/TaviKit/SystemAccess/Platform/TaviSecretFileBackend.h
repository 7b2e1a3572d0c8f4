#pragma once

#include "TaviKit/SystemAccess/Platform/TaviSecretBackend.h"

#include <QString>

// The stand-in for a session without a Secret Service: every secret in one file,
// Application Support/Brimstead/Keychain/secrets.json, mode 0600 in a folder of mode 0700,
// replaced whole and atomically (written aside, then renamed) under a lock that other
// processes honour too. The file is NOT encrypted: it is as safe as the user's account.
//
// Form: {"items":[{"service":..., "account":..., "secret": <base64 of the bytes>}, ...]}.
// A file that cannot be read as that form is never overwritten: `store` fails instead, and
// the other operations see no items.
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

private:
    QString m_filePath;
};
