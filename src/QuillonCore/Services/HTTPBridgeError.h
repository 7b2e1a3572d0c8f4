#pragma once

#include "TaviKit/Localization/TaviError.h"

#include <QString>

enum class HTTPBridgeErrorKind { invalidPort, listenerFailed };

struct HTTPBridgeErrorPayload {
    int port = 0;     // invalidPort
    QString detail{}; // listenerFailed
    bool operator==(const HTTPBridgeErrorPayload &) const = default;
};

// Why the HTTP-to-SOCKS5 bridge could not start. English or Turkish, chosen when read.
class HTTPBridgeError : public TaviErrorOf<HTTPBridgeError, HTTPBridgeErrorKind, HTTPBridgeErrorPayload>
{
public:
    static HTTPBridgeError invalidPort(int port) { return {Kind::invalidPort, {.port = port}}; }
    static HTTPBridgeError listenerFailed(const QString &detail) { return {Kind::listenerFailed, {.detail = detail}}; }

    int port() const { return payload().port; }
    QString detail() const { return payload().detail; }

private:
    HTTPBridgeError(Kind kind, Payload payload) : TaviErrorOf(kind, std::move(payload)) {}
    friend TaviErrorOf;
    static QString describe(Kind kind, const Payload &payload, TaviLanguage language);
};
