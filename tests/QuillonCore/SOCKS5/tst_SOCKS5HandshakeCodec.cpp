/*
 * Checks the SOCKS5 client handshake codec against byte strings written as hex: the greeting, the
 * server's method choice, the CONNECT request by domain name and the CONNECT reply. Each failure
 * is a thrown SOCKS5Error, which errorOf turns into an optional so a data row can state either no
 * error or the exact error expected. Replies are fed one prefix at a time to show the decoder asks
 * for more on every short input instead of misreading it, and the error descriptions are checked
 * word for word.
 */
#include "QuillonCore/Engine/SOCKS5HandshakeCodec.h"

#include <QtTest>

#include <optional>

// Registers the optional error type so it can serve as a QTest column and be fetched.
Q_DECLARE_METATYPE(std::optional<SOCKS5Error>)

namespace {

// Turns hex text into raw bytes so expected frames read like the wire format.
QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

// Runs f and returns the SOCKS5Error it throws, or nullopt when it returns normally; exceptions of
// other types pass straight through.
template <typename F>
std::optional<SOCKS5Error> errorOf(F &&f)
{
    try {
        f();
    } catch (const SOCKS5Error &error) {
        return error;
    }
    return std::nullopt;
}

} // namespace

class tst_SOCKS5HandshakeCodec : public QObject
{
    Q_OBJECT

private slots:
    void greeting()
    {
        // Version 5, one method offered, and method 00, no authentication.
        QCOMPARE(SOCKS5HandshakeCodec::encodeGreeting(), hex("050100"));
    }

    void methodSelection_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("method");
        QTest::addColumn<std::optional<SOCKS5Error>>("error");
        // The second byte is returned as the chosen method. FF means no method was accepted, a
        // first byte other than 5 is a version error, and fewer than two bytes count as truncated.
        QTest::newRow("none") << hex("0500") << 0x00 << std::optional<SOCKS5Error>();
        QTest::newRow("user/password") << hex("0502") << 0x02 << std::optional<SOCKS5Error>();
        QTest::newRow("rejected") << hex("05FF") << -1 << std::optional(SOCKS5Error::noAcceptableAuthMethod());
        QTest::newRow("socks4") << hex("0400") << -1 << std::optional(SOCKS5Error::unsupportedVersion(4));
        QTest::newRow("one byte") << hex("05") << -1 << std::optional(SOCKS5Error::truncatedResponse());
        QTest::newRow("empty") << QByteArray() << -1 << std::optional(SOCKS5Error::truncatedResponse());
    }

    void methodSelection()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, method);
        QFETCH(std::optional<SOCKS5Error>, error);
        // got stays -1 when the decode throws, matching the -1 in failing rows.
        int got = -1;
        QCOMPARE(errorOf([&] { got = SOCKS5HandshakeCodec::decodeMethodSelection(bytes); }), error);
        QCOMPARE(got, method);
    }

    void connectRequest_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<std::optional<SOCKS5Error>>("error");
        const std::optional<SOCKS5Error> ok;

        QTest::newRow("ip as name, trimmed") << " 10.1.2.3 " << 443
            << hex("0501000308") + "10.1.2.3" + hex("01BB") << ok;
        QTest::newRow("onion name") << "abc.onion" << 80
            << hex("0501000309") + "abc.onion" + hex("0050") << ok;
        // 255 bytes is the largest name that fits the one-byte length, written as FF.
        QTest::newRow("255 bytes") << QString(255, u'a') << 1
            << hex("05010003FF") + QByteArray(255, 'a') + hex("0001") << ok;
        // The length counts UTF-8 bytes, not characters: 100 two-byte characters give 200, written
        // as C8; port 65535 is FFFF.
        QTest::newRow("100 two-byte chars") << QString(100, QChar(0x00E9)) << 65535
            << hex("05010003C8") + QString(100, QChar(0x00E9)).toUtf8() + hex("FFFF") << ok;
        // One byte over the limit; the error carries the byte count, 256.
        QTest::newRow("256 bytes") << QString(256, u'a') << 80 << QByteArray()
            << std::optional(SOCKS5Error::hostTooLong(256));
        // A host that is blank once trimmed is invalid, and the error keeps the untrimmed text.
        QTest::newRow("blank host") << "   " << 80 << QByteArray()
            << std::optional(SOCKS5Error::invalidHost("   "));
        // A line feed, a carriage return or a NUL anywhere in the name is refused.
        QTest::newRow("line feed inside") << "a\nb" << 80 << QByteArray()
            << std::optional(SOCKS5Error::invalidHost("a\nb"));
        QTest::newRow("carriage return inside") << "a\rb" << 80 << QByteArray()
            << std::optional(SOCKS5Error::invalidHost("a\rb"));
        QTest::newRow("NUL inside") << QString::fromUtf8("a\0b", 3) << 80 << QByteArray()
            << std::optional(SOCKS5Error::invalidHost(QString::fromUtf8("a\0b", 3)));
        // A 300-byte host with port 0 reports the port, so the port is checked before the host
        // length.
        QTest::newRow("port 0 before length") << QString(300, u'a') << 0 << QByteArray()
            << std::optional(SOCKS5Error::invalidPort(0));
    }

    void connectRequest()
    {
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QByteArray, expected);
        QFETCH(std::optional<SOCKS5Error>, error);
        // got stays empty when encoding throws, matching the empty expected bytes of failing rows.
        QByteArray got;
        QCOMPARE(errorOf([&] { got = SOCKS5HandshakeCodec::encodeConnectRequest(host, std::uint16_t(port)); }),
                 error);
        QCOMPARE(got, expected);
    }

    // Each reply is fed one byte longer at a time, as it would arrive split
    // across reads: every short prefix asks for more, the whole reply decodes,
    // and bytes after it are left alone.
    void connectReplySplit_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("addressType");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("port");

        QTest::newRow("ipv4") << hex("050000017F0000011F90") << 0 << 1 << "127.0.0.1" << 8080;
        // A domain reply carries a length byte, the name, then the port.
        QTest::newRow("domain") << hex("0500000304") + "tor1" + hex("0050") << 0 << 3 << "tor1" << 80;
        // A name that is not valid UTF-8 is decoded lossily: C3 28 becomes the replacement
        // character followed by "(".
        QTest::newRow("domain, bad utf-8") << hex("0500000302C328") + hex("0050") << 0 << 3
                                            << QString(QChar(0xFFFD)) + "(" << 80;
        // IPv6 addresses are printed as eight groups without leading zeros and without "::"
        // shortening.
        QTest::newRow("ipv6") << hex("0500000420010DB8000000000000000000000001") + hex("01BB") << 0 << 4
                              << "2001:db8:0:0:0:0:0:1" << 443;
        QTest::newRow("ipv6 zero") << hex("05000004") + QByteArray(16, '\0') + hex("0000") << 0 << 4
                                   << "0:0:0:0:0:0:0:0" << 0;
        // A failure code such as 5 is returned inside the reply rather than thrown.
        QTest::newRow("refused is returned") << hex("05050001000000000000") << 5 << 1 << "0.0.0.0" << 0;
        // A raw code outside the known set, here 2A, is reported as code 1.
        QTest::newRow("unknown code") << hex("052A0001000000000000") << 1 << 1 << "0.0.0.0" << 0;
    }

    void connectReplySplit()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, code);
        QFETCH(int, addressType);
        QFETCH(QString, address);
        QFETCH(int, port);

        // Every prefix shorter than the whole reply, including the empty one, must throw
        // truncatedResponse; the failing length is printed.
        for (qsizetype n = 0; n < bytes.size(); ++n) {
            const auto error = errorOf([&] { SOCKS5HandshakeCodec::decodeConnectReply(bytes.left(n)); });
            QVERIFY2(error == SOCKS5Error::truncatedResponse(), qPrintable(QString::number(n)));
        }
        // The last field is the number of bytes the reply took, here the full length of the test
        // bytes.
        const SOCKS5Reply expected{SOCKS5ReplyCode(code), std::uint8_t(addressType), address,
                                   std::uint16_t(port), int(bytes.size())};
        QCOMPARE(SOCKS5HandshakeCodec::decodeConnectReply(bytes), expected);
        // Bytes after the reply are neither read nor counted.
        QCOMPARE(SOCKS5HandshakeCodec::decodeConnectReply(bytes + hex("DEAD")), expected);
    }

    void connectReplyErrors_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<std::optional<SOCKS5Error>>("error");
        QTest::newRow("version 4") << hex("04000001000000000000") << std::optional(SOCKS5Error::unsupportedVersion(4));
        QTest::newRow("type 2") << hex("05000002000000000000") << std::optional(SOCKS5Error::unsupportedAddressType(2));
        // A four-byte name needs 5 header bytes including the length, 4 name bytes and 2 port
        // bytes, 11 in all; only 10 are given.
        QTest::newRow("domain needs 11") << hex("0500000304") + "abcd" + hex("00")
                                         << std::optional(SOCKS5Error::truncatedResponse());
    }

    void connectReplyErrors()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(std::optional<SOCKS5Error>, error);
        QCOMPARE(errorOf([&] { SOCKS5HandshakeCodec::decodeConnectReply(bytes); }), error);
    }

    void descriptions_data()
    {
        QTest::addColumn<std::optional<SOCKS5Error>>("error");
        QTest::addColumn<QString>("text");
        QTest::newRow("host") << std::optional(SOCKS5Error::invalidHost(" x ")) << "Invalid SOCKS5 target host ' x '.";
        QTest::newRow("long") << std::optional(SOCKS5Error::hostTooLong(256))
                              << "SOCKS5 hostname length 256 exceeds RFC 1928 limit of 255 bytes.";
        QTest::newRow("port") << std::optional(SOCKS5Error::invalidPort(0)) << "Invalid SOCKS5 target port 0.";
        QTest::newRow("version") << std::optional(SOCKS5Error::unsupportedVersion(4))
                                 << "Unexpected SOCKS version 4 (expected 5).";
        QTest::newRow("atyp") << std::optional(SOCKS5Error::unsupportedAddressType(2))
                              << "Unsupported SOCKS5 bound address type 0x02.";
        // The address type is printed as two upper-case hex digits.
        QTest::newRow("atyp hex") << std::optional(SOCKS5Error::unsupportedAddressType(0xAB))
                                  << "Unsupported SOCKS5 bound address type 0xAB.";
        QTest::newRow("rejected") << std::optional(SOCKS5Error::connectRejected(SOCKS5ReplyCode::hostUnreachable))
                                  << "Tor SOCKS5 connection rejected: Host unreachable.";
        QTest::newRow("truncated") << std::optional(SOCKS5Error::truncatedResponse())
                                   << "Truncated SOCKS5 reply from Tor proxy.";
        QTest::newRow("no auth") << std::optional(SOCKS5Error::noAcceptableAuthMethod())
                                 << "SOCKS5 proxy rejected no-authentication handshake (0xFF).";
    }

    void descriptions()
    {
        QFETCH(std::optional<SOCKS5Error>, error);
        QFETCH(QString, text);
        QCOMPARE(error->description(), text);
        // what() gives the same text as description(), encoded as UTF-8.
        QCOMPARE(QString::fromUtf8(error->what()), text);
    }

    void replyCodes()
    {
        // Raw 8 is the last code fromRaw knows; 9 gives nullopt.
        QCOMPARE(SOCKS5ReplyCodes::fromRaw(8), SOCKS5ReplyCode::addressTypeNotSupported);
        QCOMPARE(SOCKS5ReplyCodes::fromRaw(9), std::nullopt);
        QCOMPARE(SOCKS5ReplyCodes::description(SOCKS5ReplyCode::ttlExpired), QStringLiteral("TTL expired"));
    }
};

QTEST_GUILESS_MAIN(tst_SOCKS5HandshakeCodec)
#include "tst_SOCKS5HandshakeCodec.moc"
