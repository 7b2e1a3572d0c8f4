/*
 * Builds control-client errors from a kind, one number and one text, and turns them into English
 * messages. Each factory fills only the field its kind reports and leaves the other at 0 or empty.
 * The constructor stores the UTF-8 form of description() in m_what, so the message is ready as
 * soon as the error exists.
 */
#include "QuillonCore/Engine/TorControlClientError.h"

TorControlClientError::TorControlClientError(Kind kind, int value, const QString &text)
    : m_kind(kind), m_value(value), m_text(text)
{
    // This must run after the three fields are set, because description() reads them.
    m_what = description().toUtf8();
}

TorControlClientError TorControlClientError::invalidPort(int port) { return {Kind::invalidPort, port, {}}; }
TorControlClientError TorControlClientError::missingCookieFile(const QString &path)
{
    return {Kind::missingCookieFile, 0, path};
}
TorControlClientError TorControlClientError::connectionFailed(const QString &detail)
{
    return {Kind::connectionFailed, 0, detail};
}
TorControlClientError TorControlClientError::authenticationFailed(const QString &detail)
{
    return {Kind::authenticationFailed, 0, detail};
}
TorControlClientError TorControlClientError::commandFailed(int code, const QString &message)
{
    return {Kind::commandFailed, code, message};
}
TorControlClientError TorControlClientError::notConnected() { return {Kind::notConnected, 0, {}}; }
TorControlClientError TorControlClientError::timeout() { return {Kind::timeout, 0, {}}; }
TorControlClientError TorControlClientError::invalidCommand(const QString &command)
{
    return {Kind::invalidCommand, 0, command};
}

// A kind outside the listed cases falls through the switch and gives an empty string.
QString TorControlClientError::description() const
{
    switch (m_kind) {
    case Kind::invalidPort:
        return QStringLiteral("Invalid Tor ControlPort: ") + QString::number(m_value);
    case Kind::missingCookieFile:
        return QStringLiteral("Tor control cookie file not found at ") + m_text;
    case Kind::connectionFailed:
        return QStringLiteral("Tor ControlPort connection failed: ") + m_text;
    case Kind::authenticationFailed:
        return QStringLiteral("Tor ControlPort authentication failed: ") + m_text;
    case Kind::commandFailed:
        // For example, commandFailed(552, "Unrecognized key") reads "Tor ControlPort error 552:
        // Unrecognized key".
        return QStringLiteral("Tor ControlPort error ") + QString::number(m_value) + QStringLiteral(": ") + m_text;
    case Kind::notConnected:
        return QStringLiteral("Not connected to Tor ControlPort.");
    case Kind::timeout:
        return QStringLiteral("Tor ControlPort request timed out.");
    case Kind::invalidCommand:
        return QStringLiteral("Refused to send a Tor ControlPort command containing a line break or NUL character.");
    }
    return QString();
}
