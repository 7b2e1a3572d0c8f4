#pragma once

#include "TaviKit/Design/AI/TaviAIUnifiedSettingsCardModel.h"

#include <QString>

#include <optional>

// Where a host of the AI settings card keeps the user's own API key: one item of the desktop's
// keychain (TaviKeychainStore), under a service and account the host chooses, holding the key
// itself. Each call goes to the keychain; nothing is cached and the key is never logged.
//
// A key is bound to the origin (scheme, host and port) of the endpoint it was entered for, and a
// host sends it only there: keyFor() gives it for a request to that origin and to no other, so a
// model catalogue (a tampered cache, a catalogue address from the environment) that points the
// configuration elsewhere never takes the key along. The user moves the key to another endpoint
// by saving it again while that endpoint is configured. The binding is a second item beside the
// key, "<account>.origin", holding the origin and the SHA-256 of the key it belongs to:
//   - a key without a binding (saved before keys were bound) counts as entered for OpenAI's
//     public API, where the card's own-key provider points (a fixed address no catalogue or
//     environment changes);
//   - a key replaced without its binding (by a program that does not know it) goes nowhere until
//     it is saved again.
class TaviAIKeychainAPIKey
{
public:
    TaviAIKeychainAPIKey(QString service, QString account);

    // Saves the key for the origin of `endpointURL`; true once the keychain holds both.
    bool save(const QString &key, const QString &endpointURL) const;
    // True once no key is left.
    bool clear() const;
    bool isSaved() const;

    // The origin the saved key may go to (as TaviServerURL::origin() writes it); empty when it
    // may go nowhere until saved again; none when no key is saved. Reads the key, which may make
    // the keychain ask the user to unlock it.
    std::optional<QString> savedOrigin() const;
    // The saved key for a request to `endpointURL`: only when the endpoint has the key's origin.
    std::optional<QString> keyFor(const QString &endpointURL) const;

    // Save and Clear for the card; after each, `afterChange` runs (the host updates the card's
    // hasSavedAPIKey and savedAPIKeyOrigin there).
    TaviAIUnifiedSettingsCardModel::HostActions hostActions(std::function<void()> afterChange = {}) const;

private:
    struct BoundKey {
        QString key;
        QString origin; // empty: nowhere
    };
    std::optional<BoundKey> boundKey() const;
    QString bindingAccount() const;

    QString m_service;
    QString m_account;
};
