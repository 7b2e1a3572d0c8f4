/*
 * An exception value of one of five kinds. Each named factory fills only the fields its kind uses
 * and passes build as the bump kind where none applies, which description and operator== then
 * ignore. The message is built once in the constructor and stored as UTF-8 in m_what.
 */
#include "TaviKit/Utilities/TaviSemVerError.h"

// description() runs in the initializer list, so it relies on m_kind, m_input, m_from, m_to and
// m_expected being initialized before m_what.
TaviSemVerError::TaviSemVerError(Kind kind, const QString &input, const QString &from, const QString &to,
                                 TaviVersionBumpKind expected)
    : m_kind(kind)
    , m_input(input)
    , m_from(from)
    , m_to(to)
    , m_expected(expected)
    , m_what(description().toUtf8())
{
}

TaviSemVerError TaviSemVerError::invalidFormat(const QString &input)
{
    return TaviSemVerError(Kind::invalidFormat, input, {}, {}, TaviVersionBumpKind::build);
}

TaviSemVerError TaviSemVerError::downgradeNotAllowed(const QString &from, const QString &to)
{
    return TaviSemVerError(Kind::downgradeNotAllowed, {}, from, to, TaviVersionBumpKind::build);
}

TaviSemVerError TaviSemVerError::multiStepJumpBlocked(const QString &from, const QString &to)
{
    return TaviSemVerError(Kind::multiStepJumpBlocked, {}, from, to, TaviVersionBumpKind::build);
}

TaviSemVerError TaviSemVerError::unexpectedBumpKind(TaviVersionBumpKind expected, const QString &from,
                                                    const QString &to)
{
    return TaviSemVerError(Kind::unexpectedBumpKind, {}, from, to, expected);
}

TaviSemVerError TaviSemVerError::componentOverflow(TaviVersionBumpKind expected, const QString &from)
{
    return TaviSemVerError(Kind::componentOverflow, {}, from, {}, expected);
}

// componentOverflow breaks out of the switch and uses the final return, as does any value outside
// the listed kinds.
QString TaviSemVerError::description() const
{
    switch (m_kind) {
    case Kind::invalidFormat:
        return QStringLiteral("Invalid SemVer 2.0.0 string: '") + m_input
            + QStringLiteral("' (expected MAJOR.MINOR.PATCH).");
    case Kind::downgradeNotAllowed:
        return QStringLiteral("Version downgrade blocked: ") + m_from + QStringLiteral(" -> ") + m_to
            + QLatin1Char('.');
    case Kind::multiStepJumpBlocked:
        return QStringLiteral("Multi-step version jump blocked by Brimstead policy: ") + m_from
            + QStringLiteral(" -> ") + m_to + QStringLiteral(". Only +1 increments are permitted.");
    case Kind::unexpectedBumpKind:
        return QStringLiteral("Transition ") + m_from + QStringLiteral(" -> ") + m_to
            + QStringLiteral(" does not match requested '") + TaviVersionBumpKinds::toRaw(m_expected)
            + QStringLiteral("' bump.");
    case Kind::componentOverflow:
        break;
    }
    return QStringLiteral("Version ") + m_from + QStringLiteral(" cannot take a '")
        + TaviVersionBumpKinds::toRaw(m_expected) + QStringLiteral("' bump: the component is at its largest value.");
}

// Fields a kind leaves unset are not compared, so two invalidFormat errors are equal exactly when
// their inputs are.
bool TaviSemVerError::operator==(const TaviSemVerError &other) const
{
    if (m_kind != other.m_kind)
        return false;
    switch (m_kind) {
    case Kind::invalidFormat:
        return m_input == other.m_input;
    case Kind::downgradeNotAllowed:
    case Kind::multiStepJumpBlocked:
        return m_from == other.m_from && m_to == other.m_to;
    case Kind::unexpectedBumpKind:
        return m_expected == other.m_expected && m_from == other.m_from && m_to == other.m_to;
    case Kind::componentOverflow:
        break;
    }
    return m_expected == other.m_expected && m_from == other.m_from;
}
