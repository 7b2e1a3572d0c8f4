#include "QuillonCore/Engine/SOCKS5Error.h"

QString SOCKS5Error::describe(Kind kind, const Payload &payload)
{
    switch (kind) {
    case Kind::invalidHost:
        return QStringLiteral("Invalid SOCKS5 target host '%1'.").arg(payload.host);
    case Kind::hostTooLong:
        return QStringLiteral("SOCKS5 hostname length %1 exceeds RFC 1928 limit of 255 bytes.").arg(payload.value);
    case Kind::invalidPort:
        return QStringLiteral("Invalid SOCKS5 target port %1.").arg(payload.value);
    case Kind::unsupportedVersion:
        return QStringLiteral("Unexpected SOCKS version %1 (expected 5).").arg(payload.value);
    case Kind::unsupportedAddressType:
        return QStringLiteral("Unsupported SOCKS5 bound address type 0x%1.")
            .arg(QString::number(payload.value, 16).toUpper().rightJustified(2, QLatin1Char('0')));
    case Kind::connectRejected: {
        const auto code = SOCKS5ReplyCodes::fromRaw(static_cast<std::uint8_t>(payload.value))
                              .value_or(SOCKS5ReplyCode::generalFailure);
        return QStringLiteral("Tor SOCKS5 connection rejected: %1.").arg(SOCKS5ReplyCodes::description(code));
    }
    case Kind::truncatedResponse:
        return QStringLiteral("Truncated SOCKS5 reply from Tor proxy.");
    case Kind::noAcceptableAuthMethod:
        return QStringLiteral("SOCKS5 proxy rejected no-authentication handshake (0xFF).");
    }
    return {};
}
