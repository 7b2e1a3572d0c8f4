#pragma once

#include "TaviKit/Localization/TaviError.h"
#include "QuillonCore/Engine/SOCKS5ReplyCode.h"

#include <QString>

#include <cstdint>

enum class SOCKS5ErrorKind {
    invalidHost,
    hostTooLong,
    invalidPort,
    unsupportedVersion,
    unsupportedAddressType,
    connectRejected,
    truncatedResponse,
    noAcceptableAuthMethod,
};

struct SOCKS5ErrorPayload {
    QString host{}; // invalidHost
    int value = 0; // length, port, version byte, address type or reply code
    bool operator==(const SOCKS5ErrorPayload &) const = default;
};

// A SOCKS5 handshake that cannot go on: bad input to the encoder or bad bytes
// from the proxy. Descriptions are English only.
class SOCKS5Error : public TaviErrorOf<SOCKS5Error, SOCKS5ErrorKind, SOCKS5ErrorPayload>
{
public:
    static SOCKS5Error invalidHost(const QString &host) { return {Kind::invalidHost, {.host = host}}; }
    static SOCKS5Error hostTooLong(int length) { return {Kind::hostTooLong, {.value = length}}; }
    static SOCKS5Error invalidPort(std::uint16_t port) { return {Kind::invalidPort, {.value = port}}; }
    static SOCKS5Error unsupportedVersion(std::uint8_t version) { return {Kind::unsupportedVersion, {.value = version}}; }
    static SOCKS5Error unsupportedAddressType(std::uint8_t addressType)
    {
        return {Kind::unsupportedAddressType, {.value = addressType}};
    }
    static SOCKS5Error connectRejected(SOCKS5ReplyCode code)
    {
        return {Kind::connectRejected, {.value = SOCKS5ReplyCodes::toRaw(code)}};
    }
    static SOCKS5Error truncatedResponse() { return {Kind::truncatedResponse, {}}; }
    static SOCKS5Error noAcceptableAuthMethod() { return {Kind::noAcceptableAuthMethod, {}}; }

    // The payload: the host text of `invalidHost`.
    QString host() const { return payload().host; }
    // The numeric payload: length, port, version byte, address type or reply code.
    int value() const { return payload().value; }

private:
    SOCKS5Error(Kind kind, Payload payload) : TaviErrorOf(kind, std::move(payload)) {}
    friend TaviErrorOf;
    static QString describe(Kind kind, const Payload &payload);
};
