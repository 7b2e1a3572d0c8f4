#pragma once

#include "TaviKit/Utilities/TaviLogLevel.h"

#include <QByteArray>
#include <QString>

#include <optional>

// One line of an application log.
struct TaviLogEntry
{
    QString id;        // upper-case UUID
    QString timestamp; // UTC, milliseconds: 2026-03-01T14:05:09.250Z
    TaviLogLevel level;
    QString category;
    QString message;   // already redacted
    QString version;
    QString build;

    // A compact JSON object with the keys in sorted order, no line feed.
    QByteArray toJsonLine() const;
    // Strict: all seven keys, every one a string, a known level.
    static std::optional<TaviLogEntry> fromJsonLine(const QByteArray &line);

    bool operator==(const TaviLogEntry &other) const = default;
};
