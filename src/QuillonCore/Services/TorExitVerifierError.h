#pragma once

#include "TaviKit/Localization/TaviError.h"

#include <QString>

enum class TorExitVerifierErrorKind { networkFailure, invalidResponse };

struct TorExitVerifierErrorPayload {
    QString detail{}; // networkFailure
    bool operator==(const TorExitVerifierErrorPayload &) const = default;
};

// Errors of the exit check; the description follows the interface language at
// the moment it is asked for.
class TorExitVerifierError
    : public TaviErrorOf<TorExitVerifierError, TorExitVerifierErrorKind, TorExitVerifierErrorPayload>
{
public:
    static TorExitVerifierError networkFailure(const QString &detail) { return {Kind::networkFailure, {detail}}; }
    static TorExitVerifierError invalidResponse() { return {Kind::invalidResponse, {}}; }

    QString detail() const { return payload().detail; }

private:
    TorExitVerifierError(Kind kind, Payload payload) : TaviErrorOf(kind, std::move(payload)) {}
    friend TaviErrorOf;
    static QString describe(Kind kind, const Payload &payload, TaviLanguage language);
};
