#pragma once

#include <QString>

// The outcome of one device-token poll. Only `approved` carries a value: the account token.
class TaviDevicePollResult
{
public:
    enum class Kind { approved, pending, slowDown, denied, expired };

    static TaviDevicePollResult approved(const QString &token) { return {Kind::approved, token}; }
    static TaviDevicePollResult pending() { return {Kind::pending, {}}; }
    static TaviDevicePollResult slowDown() { return {Kind::slowDown, {}}; }
    static TaviDevicePollResult denied() { return {Kind::denied, {}}; }
    static TaviDevicePollResult expired() { return {Kind::expired, {}}; }

    Kind kind() const { return m_kind; }
    // The token of an approval; empty for every other outcome.
    const QString &token() const { return m_token; }

    bool operator==(const TaviDevicePollResult &) const = default;

private:
    TaviDevicePollResult(Kind kind, const QString &token) : m_kind(kind), m_token(token) {}

    Kind m_kind;
    QString m_token;
};
