#pragma once

#include "TaviKit/Localization/TaviError.h"

#include <QString>

enum class TaviAgentBrowserBridgeErrorKind {
    tokenNotFound,         // 401: no usable token file
    invalidEndpointPath,   // 400: the request URL cannot be formed
    notWebPage,            // 400: a page URL that is not http or https
    portHeldByAnotherUser, // 403: the API port listens for another user
    noHttpResponse,        // 502: the answer is not HTTP
    httpStatus,            // the status of an answer outside 200...299
    transport,             // the network layer's own error, as it reported it
};

struct TaviAgentBrowserBridgeErrorPayload {
    int code = 0;       // httpStatus: the status; transport: the QNetworkReply::NetworkError
    QString detail{};   // httpStatus: the answer's "error" text or "HTTP <status>"; transport: its text
    bool operator==(const TaviAgentBrowserBridgeErrorPayload &) const = default;
};

// An error of the agent browser bridge, in English only. Like the platform's error objects it
// has a domain, an integer code and a description: the bridge's own errors are of the domain
// "TaviAgentBrowserBridge" and carry an HTTP-like code (401, 400, 403, 502, or the answer's
// status); an error of the network layer is passed on with the domain "QNetworkReply", the
// QNetworkReply::NetworkError as its code and the reply's error text.
class TaviAgentBrowserBridgeError
    : public TaviErrorOf<TaviAgentBrowserBridgeError, TaviAgentBrowserBridgeErrorKind, TaviAgentBrowserBridgeErrorPayload>
{
public:
    static TaviAgentBrowserBridgeError tokenNotFound() { return {Kind::tokenNotFound, {}}; }
    static TaviAgentBrowserBridgeError invalidEndpointPath() { return {Kind::invalidEndpointPath, {}}; }
    static TaviAgentBrowserBridgeError notWebPage() { return {Kind::notWebPage, {}}; }
    static TaviAgentBrowserBridgeError portHeldByAnotherUser() { return {Kind::portHeldByAnotherUser, {}}; }
    static TaviAgentBrowserBridgeError noHttpResponse() { return {Kind::noHttpResponse, {}}; }
    static TaviAgentBrowserBridgeError httpStatus(int status, const QString &description)
    {
        return {Kind::httpStatus, {.code = status, .detail = description}};
    }
    static TaviAgentBrowserBridgeError transport(int networkError, const QString &description)
    {
        return {Kind::transport, {.code = networkError, .detail = description}};
    }

    static QString errorDomain(); // "TaviAgentBrowserBridge"

    // "TaviAgentBrowserBridge", or "QNetworkReply" for an error of the network layer.
    QString domain() const;
    int code() const;

private:
    TaviAgentBrowserBridgeError(Kind kind, Payload payload) : TaviErrorOf(kind, std::move(payload)) {}
    friend TaviErrorOf;
    static QString describe(Kind kind, const Payload &payload);
};
