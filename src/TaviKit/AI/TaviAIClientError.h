#pragma once

#include "TaviKit/Localization/TaviError.h"

#include <QString>

#include <optional>

enum class TaviAIClientErrorKind {
    appBudgetExceeded,   // app, detail: the gateway answered 402 because this app's own limit is reached
    insufficientCredits, // detail: the gateway answered 402 for any other reason
    httpError,           // statusCode, message: any other answer outside 2xx
    providerError,       // message: a streamed answer that began and then carried an error instead
    invalidEndpoint,     // the endpoint is not an http(s) URL with a host
    missingAPIKey,       // no key, or no account token that may go to this endpoint
    emptyResponse,       // the answer was not HTTP, or a successful one held no text
};

struct TaviAIClientErrorPayload {
    std::optional<QString> app{};
    std::optional<QString> detail{};
    int statusCode = 0;
    QString message{};
    bool operator==(const TaviAIClientErrorPayload &) const = default;
};

// What went wrong with a chat completion. Texts name the maker's account portal by its host
// (TaviCreditsEndpoints::defaultPortalHost()) and its top-up and usage pages. An HTTP error
// reads "HTTP <status>: <message>" in every language; the two 402 cases add " (<detail>)" when
// the detail is not blank; an error inside a streamed answer reads "The provider reported an
// error: <message>".
class TaviAIClientError : public TaviErrorOf<TaviAIClientError, TaviAIClientErrorKind, TaviAIClientErrorPayload>
{
public:
    static TaviAIClientError appBudgetExceeded(const std::optional<QString> &app = std::nullopt,
                                               const std::optional<QString> &detail = std::nullopt)
    {
        return {Kind::appBudgetExceeded, {.app = app, .detail = detail}};
    }
    static TaviAIClientError insufficientCredits(const std::optional<QString> &detail = std::nullopt)
    {
        return {Kind::insufficientCredits, {.detail = detail}};
    }
    static TaviAIClientError httpError(int statusCode, const QString &message)
    {
        return {Kind::httpError, {.statusCode = statusCode, .message = message}};
    }
    static TaviAIClientError providerError(const QString &message)
    {
        return {Kind::providerError, {.message = message}};
    }
    static TaviAIClientError invalidEndpoint() { return {Kind::invalidEndpoint, {}}; }
    static TaviAIClientError missingAPIKey() { return {Kind::missingAPIKey, {}}; }
    static TaviAIClientError emptyResponse() { return {Kind::emptyResponse, {}}; }

    const std::optional<QString> &app() const { return payload().app; }
    const std::optional<QString> &detail() const { return payload().detail; }
    int statusCode() const { return payload().statusCode; }
    const QString &message() const { return payload().message; }

private:
    TaviAIClientError(Kind kind, Payload payload) : TaviErrorOf(kind, std::move(payload)) {}
    friend TaviErrorOf;
    static QString describe(Kind kind, const Payload &payload, TaviLanguage language);
};
