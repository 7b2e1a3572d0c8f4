#pragma once

#include "QuillonCore/Engine/SOCKS5ReplyCode.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <exception>

// A SOCKS5 handshake that cannot go on: bad input to the encoder or bad bytes
// from the proxy. Descriptions are English only.
class SOCKS5Error : public std::exception
{
public:
    enum class Kind {
        invalidHost,
        hostTooLong,
        invalidPort,
        unsupportedVersion,
        unsupportedAddressType,
        connectRejected,
        truncatedResponse,
        noAcceptableAuthMethod,
    };

    static SOCKS5Error invalidHost(const QString &host);
    static SOCKS5Error hostTooLong(int length);
    static SOCKS5Error invalidPort(std::uint16_t port);
    static SOCKS5Error unsupportedVersion(std::uint8_t version);
    static SOCKS5Error unsupportedAddressType(std::uint8_t addressType);
    static SOCKS5Error connectRejected(SOCKS5ReplyCode code);
    static SOCKS5Error truncatedResponse();
    static SOCKS5Error noAcceptableAuthMethod();

    Kind kind() const { return m_kind; }
    // The payload: the host text of `invalidHost`.
    QString host() const { return m_host; }
    // The numeric payload: length, port, version byte, address type or reply code.
    int value() const { return m_value; }

    QString description() const;
    const char *what() const noexcept override { return m_what.constData(); }

    friend bool operator==(const SOCKS5Error &a, const SOCKS5Error &b)
    {
        return a.m_kind == b.m_kind && a.m_host == b.m_host && a.m_value == b.m_value;
    }

private:
    SOCKS5Error(Kind kind, QString host, int value);

    Kind m_kind;
    QString m_host;
    int m_value = 0;
    QByteArray m_what;
};
