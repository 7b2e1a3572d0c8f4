#pragma once

#include "QuillonCore/Models/TorRelayHop.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

// One circuit as reported by the daemon.
struct TorCircuit
{
    QString id;
    QString status; // BUILT, EXTENDED, ...
    QList<TorRelayHop> hops; // first hop first
    QString purpose;
    std::optional<QString> timeCreated;

    TorCircuit() = default;
    TorCircuit(const QString &id, const QString &status, const QList<TorRelayHop> &hops, const QString &purpose,
               const std::optional<QString> &timeCreated)
        : id(id), status(status), hops(hops), purpose(purpose), timeCreated(timeCreated)
    {
    }

    bool isBuilt() const;
    // The first guard hop, else the first hop; none for an empty path.
    std::optional<TorRelayHop> guardHop() const;
    // The first middle hop.
    std::optional<TorRelayHop> middleHop() const;
    // The last exit hop.
    std::optional<TorRelayHop> exitHop() const;

    // JSON: "id", "status", "hops", "purpose" required; "timeCreated" left out
    // when absent, may be missing or null on reading.
    QJsonObject toJson() const;
    static std::optional<TorCircuit> fromJson(const QJsonValue &value);

    bool operator==(const TorCircuit &other) const;
    bool operator!=(const TorCircuit &other) const { return !(*this == other); }
};

size_t qHash(const TorCircuit &circuit, size_t seed = 0) noexcept;

Q_DECLARE_METATYPE(TorCircuit)
