/*
 * Builds SOCKS5Error values through named factories. Each one stores a kind plus either a host
 * text or one integer payload. The English message is rendered once in the constructor and kept as
 * UTF-8, so what() returns a pointer that lives as long as the error.
 */
#include "QuillonCore/Engine/SOCKS5Error.h"

SOCKS5Error::SOCKS5Error(Kind kind, QString host, int value)
    : m_kind(kind), m_host(std::move(host)), m_value(value)
{
    // This runs in the body, after all three fields are set, because description() reads them.
    m_what = description().toUtf8();
}

SOCKS5Error SOCKS5Error::invalidHost(const QString &host) { return {Kind::invalidHost, host, 0}; }
SOCKS5Error SOCKS5Error::hostTooLong(int length) { return {Kind::hostTooLong, {}, length}; }
SOCKS5Error SOCKS5Error::invalidPort(std::uint16_t port) { return {Kind::invalidPort, {}, port}; }
SOCKS5Error SOCKS5Error::unsupportedVersion(std::uint8_t version) { return {Kind::unsupportedVersion, {}, version}; }
SOCKS5Error SOCKS5Error::unsupportedAddressType(std::uint8_t type) { return {Kind::unsupportedAddressType, {}, type}; }
SOCKS5Error SOCKS5Error::connectRejected(SOCKS5ReplyCode code)
{
    // The reply code is stored as its raw byte so that value() and == work on a plain int.
    return {Kind::connectRejected, {}, SOCKS5ReplyCodes::toRaw(code)};
}
SOCKS5Error SOCKS5Error::truncatedResponse() { return {Kind::truncatedResponse, {}, 0}; }
SOCKS5Error SOCKS5Error::noAcceptableAuthMethod() { return {Kind::noAcceptableAuthMethod, {}, 0}; }

QString SOCKS5Error::description() const
{
    switch (m_kind) {
    case Kind::invalidHost:
        return QStringLiteral("Invalid SOCKS5 target host '%1'.").arg(m_host);
    case Kind::hostTooLong:
        return QStringLiteral("SOCKS5 hostname length %1 exceeds RFC 1928 limit of 255 bytes.").arg(m_value);
    case Kind::invalidPort:
        return QStringLiteral("Invalid SOCKS5 target port %1.").arg(m_value);
    case Kind::unsupportedVersion:
        return QStringLiteral("Unexpected SOCKS version %1 (expected 5).").arg(m_value);
    case Kind::unsupportedAddressType:
        // Address type 3, for example, renders as "0x03": hexadecimal, upper case, padded to two
        // digits.
        return QStringLiteral("Unsupported SOCKS5 bound address type 0x%1.")
            .arg(QString::number(m_value, 16).toUpper().rightJustified(2, QLatin1Char('0')));
    case Kind::connectRejected: {
        // A raw byte that names no known reply code is described as a general failure.
        const auto code = SOCKS5ReplyCodes::fromRaw(static_cast<std::uint8_t>(m_value))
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
