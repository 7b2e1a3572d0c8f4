#pragma once

#include "TaviKit/Utilities/TaviVersionBumpKind.h"

#include <QJsonObject>
#include <QString>

#include <compare>
#include <optional>

// A strict MAJOR.MINOR.PATCH version with the release policy: a version may
// only move forward by exactly one step of a named kind.
struct TaviSemVer
{
    qint64 major = 0;
    qint64 minor = 0;
    qint64 patch = 0;

    TaviSemVer() = default;
    // Negative components become 0.
    TaviSemVer(qint64 majorValue, qint64 minorValue, qint64 patchValue);

    // "1.4.2".
    QString description() const;

    // Trims, drops one leading "v" or "V", then exactly three non-negative
    // decimal integers joined by "."; no pre-release or build suffix.
    static std::optional<TaviSemVer> fromString(const QString &text);
    // The same; throws TaviSemVerError::invalidFormat with the input as passed.
    static TaviSemVer parse(const QString &text);

    // One step further. Throws TaviSemVerError::componentOverflow when the
    // component to raise already holds the largest 64-bit value.
    TaviSemVer bumped(TaviVersionBumpKind kind) const;

    // Succeeds only when `to` is `from` bumped by `kind`; throws TaviSemVerError.
    static void validateTransition(const TaviSemVer &from, const TaviSemVer &to, TaviVersionBumpKind kind);

    // {"major", "minor", "patch"}: all three required integers, taken as they
    // stand (not clamped).
    QJsonObject toJson() const;
    static std::optional<TaviSemVer> fromJson(const QJsonObject &object);

    bool operator==(const TaviSemVer &other) const = default;
    std::strong_ordering operator<=>(const TaviSemVer &other) const = default;
};

size_t qHash(const TaviSemVer &version, size_t seed = 0) noexcept;
