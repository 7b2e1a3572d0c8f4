#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// A store of short secrets, one per (service, account) pair: what the keychain store needs
// of the Secret Service and of its file stand-in.
class TaviSecretBackend
{
public:
    virtual ~TaviSecretBackend() = default;

    // Stores `secret`, replacing the pair's item in place: when this fails (it throws
    // TaviPlatformError, which never holds the secret), the old item is untouched.
    virtual void store(const QString &service, const QString &account, const QByteArray &secret) = 0;
    // The pair's secret; none when there is no item or it cannot be read.
    virtual std::optional<QByteArray> lookup(const QString &service, const QString &account) = 0;
    // Whether the pair has an item, without unlocking anything or asking the user: a
    // locked item counts as present. False on any failure.
    virtual bool contains(const QString &service, const QString &account) = 0;
    // Removes the pair's item; failures (and a missing item) are ignored.
    virtual void remove(const QString &service, const QString &account) = 0;
};
