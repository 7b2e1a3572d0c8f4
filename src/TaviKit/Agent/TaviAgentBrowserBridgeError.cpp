/*
 * Maps each bridge error kind to the domain, integer code and English description the header
 * documents. Only httpStatus and transport draw on the payload; every other kind has a fixed code
 * and text.
 */
#include "TaviKit/Agent/TaviAgentBrowserBridgeError.h"

QString TaviAgentBrowserBridgeError::errorDomain()
{
    return QStringLiteral("TaviAgentBrowserBridge");
}

QString TaviAgentBrowserBridgeError::domain() const
{
    // Only a transport error leaves the bridge's domain, so a caller can tell a network-layer code
    // from an HTTP-like one by the domain alone.
    return kind() == Kind::transport ? QStringLiteral("QNetworkReply") : errorDomain();
}

int TaviAgentBrowserBridgeError::code() const
{
    switch (kind()) {
    case Kind::tokenNotFound:
        return 401;
    case Kind::invalidEndpointPath:
    case Kind::notWebPage:
        return 400;
    case Kind::portHeldByAnotherUser:
        return 403;
    case Kind::noHttpResponse:
        return 502;
    case Kind::httpStatus:
    case Kind::transport:
        // For httpStatus this is the answer's status (for example 404); for transport it is the
        // reply's network error number as it came.
        return payload().code;
    }
    // Reached only if the kind holds a value outside the listed enumerators, since every case
    // returns.
    return 0;
}

QString TaviAgentBrowserBridgeError::describe(Kind kind, const Payload &payload)
{
    switch (kind) {
    case Kind::tokenNotFound:
        // Names the default location whatever folder the bridge reads.
        return QStringLiteral("Wendmark API token not found (~/.wendmark/token).");
    case Kind::invalidEndpointPath:
        return QStringLiteral("Invalid Wendmark endpoint path.");
    case Kind::notWebPage:
        return QStringLiteral("Only http and https pages can be opened in Wendmark.");
    case Kind::portHeldByAnotherUser:
        return QStringLiteral("Wendmark API port is held by another user.");
    case Kind::noHttpResponse:
        return QStringLiteral("No HTTP response from Wendmark.");
    case Kind::httpStatus:
    case Kind::transport:
        return payload.detail;
    }
    return {};
}
