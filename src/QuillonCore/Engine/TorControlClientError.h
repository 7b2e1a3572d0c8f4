#pragma once

#include "TaviKit/Localization/TaviError.h"

#include <QString>

enum class TorControlClientErrorKind {
    invalidPort,          // value(): the port
    missingCookieFile,    // text(): the path
    connectionFailed,     // text(): the detail
    authenticationFailed, // text(): the daemon's trimmed reply, or why the daemon was not trusted
    commandFailed,        // value(): status code, text(): the raw reply
    notConnected,
    timeout,
    invalidCommand,       // text(): the refused command text
};

struct TorControlClientErrorPayload {
    int value = 0;
    QString text{};
    bool operator==(const TorControlClientErrorPayload &) const = default;
};

// A failure of the control-port client. Descriptions are English only.
class TorControlClientError
    : public TaviErrorOf<TorControlClientError, TorControlClientErrorKind, TorControlClientErrorPayload>
{
public:
    static TorControlClientError invalidPort(int port) { return {Kind::invalidPort, {.value = port}}; }
    static TorControlClientError missingCookieFile(const QString &path) { return {Kind::missingCookieFile, {.text = path}}; }
    static TorControlClientError connectionFailed(const QString &detail) { return {Kind::connectionFailed, {.text = detail}}; }
    static TorControlClientError authenticationFailed(const QString &detail)
    {
        return {Kind::authenticationFailed, {.text = detail}};
    }
    static TorControlClientError commandFailed(int code, const QString &message)
    {
        return {Kind::commandFailed, {.value = code, .text = message}};
    }
    static TorControlClientError notConnected() { return {Kind::notConnected, {}}; }
    static TorControlClientError timeout() { return {Kind::timeout, {}}; }
    // A command that holds CR, LF or NUL inside it: sent as it is, it would
    // become several commands and shift every later reply.
    static TorControlClientError invalidCommand(const QString &command) { return {Kind::invalidCommand, {.text = command}}; }

    int value() const { return payload().value; }
    QString text() const { return payload().text; }
    int code() const { return payload().value; }
    QString message() const { return payload().text; }

private:
    TorControlClientError(Kind kind, Payload payload) : TaviErrorOf(kind, std::move(payload)) {}
    friend TaviErrorOf;
    static QString describe(Kind kind, const Payload &payload);
};
