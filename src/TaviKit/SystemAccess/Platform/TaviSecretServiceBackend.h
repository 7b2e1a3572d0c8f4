#pragma once

#include "TaviKit/SystemAccess/Platform/TaviSecretBackend.h"

#include <QString>

#include <memory>

struct _SecretService;

// The Secret Service (org.freedesktop.secrets, e.g. GNOME Keyring or KWallet) through
// libsecret. Items carry the schema "com.brimstead.TaviKeychain" with the attributes
// "service" and "account", a label that names both (itemLabel, so that the desktop's password
// manager tells two accounts of one service apart), and the secret as "text/plain"; they are
// stored in the default collection. Reading a locked item may make the service ask the
// user to unlock it; `contains` never does.
class TaviSecretServiceBackend final : public TaviSecretBackend
{
public:
    // The session's Secret Service when one answers (the bus is there and the service,
    // running or started by the bus, opens a session); none otherwise.
    static std::unique_ptr<TaviSecretServiceBackend> connect();
    // "service (account)", or the service alone for an empty account.
    static QString itemLabel(const QString &service, const QString &account);
    ~TaviSecretServiceBackend() override;

    void store(const QString &service, const QString &account, const QByteArray &secret) override;
    std::optional<QByteArray> lookup(const QString &service, const QString &account) override;
    bool contains(const QString &service, const QString &account) override;
    void remove(const QString &service, const QString &account) override;

    // Whether the default collection is there and unlocked, so that storing into it asks the
    // user nothing. Asks nothing itself: false when the collection is locked, when there is none
    // (the service would ask for one to be created) or when the question fails.
    bool defaultCollectionUnlocked();

private:
    explicit TaviSecretServiceBackend(_SecretService *service) : m_service(service) {}
    _SecretService *m_service;
};
