#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The error answer of every `quillon` command in JSON mode.
struct Err
{
    bool ok = false;
    QString error;
    QString summary;

    QJsonObject toJson() const;
    static std::optional<Err> fromJson(const QJsonObject &object);
    bool operator==(const Err &) const = default;
};
