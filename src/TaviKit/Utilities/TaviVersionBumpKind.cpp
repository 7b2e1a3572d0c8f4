/*
 * Converts bump kinds to and from their lower-case names; fromRaw searches allCases through toRaw,
 * so the names are written in one switch only.
 */
#include "TaviKit/Utilities/TaviVersionBumpKind.h"

namespace TaviVersionBumpKinds {

QString toRaw(TaviVersionBumpKind kind)
{
    switch (kind) {
    case TaviVersionBumpKind::build:
        return QStringLiteral("build");
    case TaviVersionBumpKind::patch:
        return QStringLiteral("patch");
    case TaviVersionBumpKind::minor:
        return QStringLiteral("minor");
    case TaviVersionBumpKind::major:
        // major returns after the switch, so every path returns a value, even one outside the
        // enumerators.
        break;
    }
    return QStringLiteral("major");
}

std::optional<TaviVersionBumpKind> fromRaw(const QString &raw)
{
    // Compares against each of the four names in turn; "Major" or " major" gives nullopt.
    for (TaviVersionBumpKind kind : allCases()) {
        if (toRaw(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

QList<TaviVersionBumpKind> allCases()
{
    return {TaviVersionBumpKind::build, TaviVersionBumpKind::patch, TaviVersionBumpKind::minor,
            TaviVersionBumpKind::major};
}

} // namespace TaviVersionBumpKinds
