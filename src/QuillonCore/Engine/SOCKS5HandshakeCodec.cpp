/*
 * Encodes the client side of a SOCKS5 CONNECT by domain name with no authentication, and decodes
 * the proxy's two replies. Callers use them in protocol order: greeting, method selection, connect
 * request, connect reply. Each decoder checks the length and the version byte, and throws
 * SOCKS5Error on bad or short input rather than returning part of a result.
 */
#include "QuillonCore/Engine/SOCKS5HandshakeCodec.h"

#include <QStringList>

namespace SOCKS5HandshakeCodec {

namespace {

std::uint8_t byteAt(const QByteArray &bytes, int index)
{
    return static_cast<std::uint8_t>(bytes.at(index));
}

std::uint16_t portAt(const QByteArray &bytes, int index)
{
    // Ports are in network byte order, high byte first, so 0x1F 0x90 gives 8080.
    return static_cast<std::uint16_t>((byteAt(bytes, index) << 8) | byteAt(bytes, index + 1));
}

} // namespace

QByteArray encodeGreeting()
{
    // The version, a count of one method, and then that method.
    const char greeting[] = {char(socksVersion), 0x01, char(authMethodNone)};
    return QByteArray(greeting, sizeof greeting);
}

std::uint8_t decodeMethodSelection(const QByteArray &bytes)
{
    if (bytes.size() < 2)
        throw SOCKS5Error::truncatedResponse();
    if (byteAt(bytes, 0) != socksVersion)
        throw SOCKS5Error::unsupportedVersion(byteAt(bytes, 0));
    if (byteAt(bytes, 1) == authMethodRejected)
        throw SOCKS5Error::noAcceptableAuthMethod();
    // Any method byte other than the rejection value is returned unchecked.
    return byteAt(bytes, 1);
}

QByteArray encodeConnectRequest(const QString &host, std::uint16_t port)
{
    const QString trimmed = host.trimmed();
    // The checks apply to the trimmed host, but the error reports the host exactly as given.
    if (trimmed.isEmpty() || trimmed.contains(QChar(u'\r')) || trimmed.contains(QChar(u'\n'))
        || trimmed.contains(QChar(u'\0')))
        throw SOCKS5Error::invalidHost(host);
    if (port == 0)
        throw SOCKS5Error::invalidPort(0);
    const QByteArray name = trimmed.toUtf8();
    // The length is counted in UTF-8 bytes because the address length field is a single byte.
    if (name.size() > 255)
        throw SOCKS5Error::hostTooLong(int(name.size()));

    QByteArray request;
    // Four header bytes (the third is the reserved zero), a length byte, the name, and two port
    // bytes.
    request.reserve(7 + name.size());
    request.append(char(socksVersion));
    request.append(char(commandConnect));
    request.append(char(0x00));
    request.append(char(addressTypeDomainName));
    request.append(char(name.size()));
    request.append(name);
    request.append(char(port >> 8));
    request.append(char(port & 0xFF));
    return request;
}

SOCKS5Reply decodeConnectReply(const QByteArray &bytes)
{
    if (bytes.size() < 4)
        throw SOCKS5Error::truncatedResponse();
    if (byteAt(bytes, 0) != socksVersion)
        throw SOCKS5Error::unsupportedVersion(byteAt(bytes, 0));

    SOCKS5Reply reply;
    // An unknown reply byte becomes generalFailure. The code is returned in the reply rather than
    // thrown.
    reply.replyCode = SOCKS5ReplyCodes::fromRaw(byteAt(bytes, 1)).value_or(SOCKS5ReplyCode::generalFailure);
    reply.addressType = byteAt(bytes, 3);

    int portIndex = 0;
    switch (reply.addressType) {
    case addressTypeIPv4: {
        if (bytes.size() < 10)
            throw SOCKS5Error::truncatedResponse();
        reply.boundAddress = QStringLiteral("%1.%2.%3.%4")
                                 .arg(byteAt(bytes, 4)).arg(byteAt(bytes, 5))
                                 .arg(byteAt(bytes, 6)).arg(byteAt(bytes, 7));
        portIndex = 8;
        break;
    }
    case addressTypeDomainName: {
        if (bytes.size() < 5)
            throw SOCKS5Error::truncatedResponse();
        const int length = byteAt(bytes, 4);
        // A 9-byte name, for example, needs 5 + 9 + 2 = 16 bytes, hence length + 7.
        if (bytes.size() < length + 7)
            throw SOCKS5Error::truncatedResponse();
        reply.boundAddress = QString::fromUtf8(bytes.constData() + 5, length);
        portIndex = 5 + length;
        break;
    }
    case addressTypeIPv6: {
        if (bytes.size() < 22)
            throw SOCKS5Error::truncatedResponse();
        QStringList groups;
        for (int i = 0; i < 8; ++i)
            groups << QString::number(portAt(bytes, 4 + 2 * i), 16);
        reply.boundAddress = groups.join(QLatin1Char(':'));
        portIndex = 20;
        break;
    }
    default:
        throw SOCKS5Error::unsupportedAddressType(reply.addressType);
    }

    reply.boundPort = portAt(bytes, portIndex);
    // The count of bytes the reply used; any bytes beyond it are left for the caller.
    reply.consumedBytes = portIndex + 2;
    return reply;
}

} // namespace SOCKS5HandshakeCodec
