#pragma once

#include "TaviKit/Localization/TaviError.h"

#include <QString>

#include <optional>

enum class TaviCreditsErrorKind {
    insufficientCredits, // availableMicros (raised by nothing in the kit; its text ignores the payload)
    serverError,         // status (0: no HTTP answer), message
    signInFailed,        // message, already a complete text
    invalidGatewayURL,
    notSignedIn,
    unauthorized,
    signInTimedOut,
    signInCancelled,
};

struct TaviCreditsErrorPayload {
    std::optional<qint64> availableMicros{};
    int status = 0;
    QString message{};
    bool operator==(const TaviCreditsErrorPayload &) const = default;
};

// The error of the credits account: gateway calls, the loopback sign-in listener and the
// browser sign-in raise it; the credits store shows its text. Texts name the maker's account
// portal by its host (TaviCreditsAccountManager::defaultPortalHost()). A server error reads
// "HTTP <status>: <message>" in every language; a sign-in failure is its message exactly.
class TaviCreditsError : public TaviErrorOf<TaviCreditsError, TaviCreditsErrorKind, TaviCreditsErrorPayload>
{
public:
    static TaviCreditsError insufficientCredits(std::optional<qint64> availableMicros = std::nullopt)
    {
        return {Kind::insufficientCredits, {.availableMicros = availableMicros}};
    }
    static TaviCreditsError serverError(int status, const QString &message)
    {
        return {Kind::serverError, {.status = status, .message = message}};
    }
    static TaviCreditsError signInFailed(const QString &message) { return {Kind::signInFailed, {.message = message}}; }
    static TaviCreditsError invalidGatewayURL() { return {Kind::invalidGatewayURL, {}}; }
    static TaviCreditsError notSignedIn() { return {Kind::notSignedIn, {}}; }
    static TaviCreditsError unauthorized() { return {Kind::unauthorized, {}}; }
    static TaviCreditsError signInTimedOut() { return {Kind::signInTimedOut, {}}; }
    static TaviCreditsError signInCancelled() { return {Kind::signInCancelled, {}}; }

    std::optional<qint64> availableMicros() const { return payload().availableMicros; }
    int status() const { return payload().status; }
    const QString &message() const { return payload().message; }

private:
    TaviCreditsError(Kind kind, Payload payload) : TaviErrorOf(kind, std::move(payload)) {}
    friend TaviErrorOf;
    static QString describe(Kind kind, const Payload &payload, TaviLanguage language);
};
