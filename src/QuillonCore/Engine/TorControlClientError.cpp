#include "QuillonCore/Engine/TorControlClientError.h"

QString TorControlClientError::describe(Kind kind, const Payload &payload)
{
    switch (kind) {
    case Kind::invalidPort:
        return QStringLiteral("Invalid Tor ControlPort: ") + QString::number(payload.value);
    case Kind::missingCookieFile:
        return QStringLiteral("Tor control cookie file not found at ") + payload.text;
    case Kind::connectionFailed:
        return QStringLiteral("Tor ControlPort connection failed: ") + payload.text;
    case Kind::authenticationFailed:
        return QStringLiteral("Tor ControlPort authentication failed: ") + payload.text;
    case Kind::commandFailed:
        return QStringLiteral("Tor ControlPort error ") + QString::number(payload.value) + QStringLiteral(": ")
            + payload.text;
    case Kind::notConnected:
        return QStringLiteral("Not connected to Tor ControlPort.");
    case Kind::timeout:
        return QStringLiteral("Tor ControlPort request timed out.");
    case Kind::invalidCommand:
        return QStringLiteral("Refused to send a Tor ControlPort command containing a line break or NUL character.");
    }
    return QString();
}
