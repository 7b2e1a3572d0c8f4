#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// The reply field of a SOCKS5 CONNECT reply (RFC 1928, section 6).
enum class SOCKS5ReplyCode : std::uint8_t {
    succeeded = 0,
    generalFailure = 1,
    connectionNotAllowed = 2,
    networkUnreachable = 3,
    hostUnreachable = 4,
    connectionRefused = 5,
    ttlExpired = 6,
    commandNotSupported = 7,
    addressTypeNotSupported = 8,
};

namespace SOCKS5ReplyCodes {

// The code for a reply byte; none for bytes outside 0...8.
std::optional<SOCKS5ReplyCode> fromRaw(std::uint8_t raw);
inline std::uint8_t toRaw(SOCKS5ReplyCode code) { return static_cast<std::uint8_t>(code); }
// English text, e.g. "Connection refused".
QString description(SOCKS5ReplyCode code);

} // namespace SOCKS5ReplyCodes
