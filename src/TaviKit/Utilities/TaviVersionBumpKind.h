#pragma once

#include <QList>
#include <QString>

#include <optional>

// One step of the release policy.
enum class TaviVersionBumpKind {
    build, // no change of the version
    patch, // next patch
    minor, // next minor, patch reset
    major, // next major, minor and patch reset
};

namespace TaviVersionBumpKinds {
QString toRaw(TaviVersionBumpKind kind);
// Exact, case-sensitive match of "build", "patch", "minor" or "major".
std::optional<TaviVersionBumpKind> fromRaw(const QString &raw);
QList<TaviVersionBumpKind> allCases();
} // namespace TaviVersionBumpKinds
