#pragma once

#include "QuillonCore/Models/TorRelayRole.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QMetaType>
#include <QString>

#include <optional>

// One relay of a circuit's path.
struct TorRelayHop
{
    QString fingerprint; // as the daemon reported it, possibly with a leading "$"
    QString nickname;    // possibly empty
    TorRelayRole role;

    TorRelayHop() = default;
    TorRelayHop(const QString &fingerprint, const QString &nickname, TorRelayRole role)
        : fingerprint(fingerprint), nickname(nickname), role(role)
    {
    }

    // Role, "-", fingerprint: "guard-$4A0C...".
    QString id() const { return role.rawValue() + QLatin1Char('-') + fingerprint; }
    // The fingerprint without one leading "$", cut to its first 10 characters.
    QString shortFingerprint() const;

    // JSON: "fingerprint", "nickname", "role" (raw value), all required.
    QJsonObject toJson() const;
    static std::optional<TorRelayHop> fromJson(const QJsonValue &value);

    bool operator==(const TorRelayHop &other) const;
    bool operator!=(const TorRelayHop &other) const { return !(*this == other); }
};

size_t qHash(const TorRelayHop &hop, size_t seed = 0) noexcept;

Q_DECLARE_METATYPE(TorRelayHop)
