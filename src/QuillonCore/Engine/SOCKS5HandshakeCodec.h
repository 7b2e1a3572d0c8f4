#pragma once

#include "QuillonCore/Engine/SOCKS5Error.h"
#include "QuillonCore/Engine/SOCKS5Reply.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// Bytes of the client side of a SOCKS5 handshake (RFC 1928) as we speak it to
// tor's SOCKS port: no authentication, CONNECT only, and the destination always
// sent as a domain name (address type 3), so tor resolves names, never us.
// Pure functions; failures throw SOCKS5Error.
namespace SOCKS5HandshakeCodec {

inline constexpr std::uint8_t socksVersion = 0x05;
inline constexpr std::uint8_t authMethodNone = 0x00;
inline constexpr std::uint8_t authMethodRejected = 0xFF;
inline constexpr std::uint8_t commandConnect = 0x01;
inline constexpr std::uint8_t addressTypeIPv4 = 0x01;
inline constexpr std::uint8_t addressTypeDomainName = 0x03;
inline constexpr std::uint8_t addressTypeIPv6 = 0x04;

// 05 01 00: version 5, one method offered, no authentication.
QByteArray encodeGreeting();

// The method the server selected (the second byte). Throws truncatedResponse,
// unsupportedVersion or noAcceptableAuthMethod.
std::uint8_t decodeMethodSelection(const QByteArray &bytes);

// 05 01 00 03 len host port. Throws invalidHost, invalidPort or hostTooLong.
QByteArray encodeConnectRequest(const QString &host, std::uint16_t port);

// Decodes a CONNECT reply from the first byte of `bytes`; bytes after the reply
// are not looked at. Every decodable reply is returned, whatever its code.
// Throws truncatedResponse (more bytes needed), unsupportedVersion or
// unsupportedAddressType.
SOCKS5Reply decodeConnectReply(const QByteArray &bytes);

} // namespace SOCKS5HandshakeCodec
