#pragma once

#include "TaviKit/Localization/TaviError.h"
#include "TaviKit/Utilities/TaviVersionBumpKind.h"

#include <QString>

enum class TaviSemVerErrorKind {
    invalidFormat,         // input
    downgradeNotAllowed,   // from, to
    multiStepJumpBlocked,  // from, to
    unexpectedBumpKind,    // expected, from, to
    componentOverflow,     // from, expected: the component is at its largest value
};

struct TaviSemVerErrorPayload {
    QString input{};
    QString from{};
    QString to{};
    TaviVersionBumpKind expected = TaviVersionBumpKind::build;
    bool operator==(const TaviSemVerErrorPayload &) const = default;
};

// A version text that does not parse, or a version move the release policy
// rejects. Its description is English only.
class TaviSemVerError : public TaviErrorOf<TaviSemVerError, TaviSemVerErrorKind, TaviSemVerErrorPayload>
{
public:
    static TaviSemVerError invalidFormat(const QString &input) { return {Kind::invalidFormat, {.input = input}}; }
    static TaviSemVerError downgradeNotAllowed(const QString &from, const QString &to)
    {
        return {Kind::downgradeNotAllowed, {.from = from, .to = to}};
    }
    static TaviSemVerError multiStepJumpBlocked(const QString &from, const QString &to)
    {
        return {Kind::multiStepJumpBlocked, {.from = from, .to = to}};
    }
    static TaviSemVerError unexpectedBumpKind(TaviVersionBumpKind expected, const QString &from, const QString &to)
    {
        return {Kind::unexpectedBumpKind, {.from = from, .to = to, .expected = expected}};
    }
    static TaviSemVerError componentOverflow(TaviVersionBumpKind expected, const QString &from)
    {
        return {Kind::componentOverflow, {.from = from, .expected = expected}};
    }

    QString input() const { return payload().input; }
    QString from() const { return payload().from; }
    QString to() const { return payload().to; }
    TaviVersionBumpKind expected() const { return payload().expected; }

private:
    TaviSemVerError(Kind kind, Payload payload) : TaviErrorOf(kind, std::move(payload)) {}
    friend TaviErrorOf;
    static QString describe(Kind kind, const Payload &payload);
};
