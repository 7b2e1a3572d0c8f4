/*
 * Converts between raw SOCKS5 reply bytes and SOCKS5ReplyCode values, and gives each code an
 * English description for messages.
 */
#include "QuillonCore/Engine/SOCKS5ReplyCode.h"

namespace SOCKS5ReplyCodes {

std::optional<SOCKS5ReplyCode> fromRaw(std::uint8_t raw)
{
    // The enumerators run without gaps from 0 to 8, so one upper-bound check is enough. For
    // example, 0x05 casts to connectionRefused, while 0x09 or 0xFF give no code.
    if (raw > static_cast<std::uint8_t>(SOCKS5ReplyCode::addressTypeNotSupported))
        return std::nullopt;
    return static_cast<SOCKS5ReplyCode>(raw);
}

QString description(SOCKS5ReplyCode code)
{
    switch (code) {
    case SOCKS5ReplyCode::succeeded: return QStringLiteral("Succeeded");
    case SOCKS5ReplyCode::generalFailure: return QStringLiteral("General SOCKS server failure");
    case SOCKS5ReplyCode::connectionNotAllowed: return QStringLiteral("Connection not allowed by ruleset");
    case SOCKS5ReplyCode::networkUnreachable: return QStringLiteral("Network unreachable");
    case SOCKS5ReplyCode::hostUnreachable: return QStringLiteral("Host unreachable");
    case SOCKS5ReplyCode::connectionRefused: return QStringLiteral("Connection refused");
    case SOCKS5ReplyCode::ttlExpired: return QStringLiteral("TTL expired");
    case SOCKS5ReplyCode::commandNotSupported: return QStringLiteral("Command not supported");
    case SOCKS5ReplyCode::addressTypeNotSupported: return QStringLiteral("Address type not supported");
    }
    // Reached only for a value outside the listed enumerators, such as one cast from an unchecked
    // byte. It reads the same as generalFailure.
    return QStringLiteral("General SOCKS server failure");
}

} // namespace SOCKS5ReplyCodes
