#pragma once

#include "TaviKit/Localization/TaviError.h"

#include <QString>

enum class TaviProcessErrorKind { binaryNotFound, nonZeroExit, cancelled };

struct TaviProcessErrorPayload {
    QString name{};       // binaryNotFound
    int code = 0;         // nonZeroExit
    QString stderrText{}; // nonZeroExit
    bool operator==(const TaviProcessErrorPayload &) const = default;
};

// The vocabulary in which the kit reports trouble with external programs.
// The runner itself raises only `cancelled`; callers use the other two kinds to
// report a missing executable or a failed exit in the same words.
class TaviProcessError : public TaviErrorOf<TaviProcessError, TaviProcessErrorKind, TaviProcessErrorPayload>
{
public:
    static TaviProcessError binaryNotFound(const QString &name) { return {Kind::binaryNotFound, {.name = name}}; }
    static TaviProcessError nonZeroExit(int code, const QString &stderrText)
    {
        return {Kind::nonZeroExit, {.code = code, .stderrText = stderrText}};
    }
    static TaviProcessError cancelled() { return {Kind::cancelled, {}}; }

    const QString &name() const { return payload().name; }
    int code() const { return payload().code; }
    const QString &stderrText() const { return payload().stderrText; }

private:
    TaviProcessError(Kind kind, Payload payload) : TaviErrorOf(kind, std::move(payload)) {}
    friend TaviErrorOf;
    static QString describe(Kind kind, const Payload &payload, TaviLanguage language);
};
