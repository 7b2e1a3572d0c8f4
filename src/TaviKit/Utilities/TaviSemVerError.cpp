#include "TaviKit/Utilities/TaviSemVerError.h"

QString TaviSemVerError::describe(Kind kind, const Payload &payload)
{
    switch (kind) {
    case Kind::invalidFormat:
        return QStringLiteral("Invalid SemVer 2.0.0 string: '") + payload.input
            + QStringLiteral("' (expected MAJOR.MINOR.PATCH).");
    case Kind::downgradeNotAllowed:
        return QStringLiteral("Version downgrade blocked: ") + payload.from + QStringLiteral(" -> ") + payload.to
            + QLatin1Char('.');
    case Kind::multiStepJumpBlocked:
        return QStringLiteral("Multi-step version jump blocked by Brimstead policy: ") + payload.from
            + QStringLiteral(" -> ") + payload.to + QStringLiteral(". Only +1 increments are permitted.");
    case Kind::unexpectedBumpKind:
        return QStringLiteral("Transition ") + payload.from + QStringLiteral(" -> ") + payload.to
            + QStringLiteral(" does not match requested '") + TaviVersionBumpKinds::toRaw(payload.expected)
            + QStringLiteral("' bump.");
    case Kind::componentOverflow:
        break;
    }
    return QStringLiteral("Version ") + payload.from + QStringLiteral(" cannot take a '")
        + TaviVersionBumpKinds::toRaw(payload.expected)
        + QStringLiteral("' bump: the component is at its largest value.");
}
