/*
 * Tests `HTTPProxyRequestParser`. `parseHostAndPort` splits "host[:port]" or "[v6]:port", falling
 * back to a default port and accepting ports only from 1 to 65535. `parse` takes a request head
 * plus the bytes after it and returns either a CONNECT target or an HTTP forward. For a forward it
 * gives the host and port, the head rewritten for the origin, and the trailing body unchanged.
 * Heads with a bare CR or LF, or with a request line other than three space-separated pieces, are
 * refused.
 */
#include "QuillonCore/Engine/HTTPProxyRequestParser.h"

#include <QtTest>

using HostPort = std::optional<std::pair<QString, std::uint16_t>>;
// The optional pair must be a declared meta-type before it can be a QTest column.
Q_DECLARE_METATYPE(HostPort)

namespace {

// Ports in the rows are all within 0–65535, so the cast to `uint16_t` keeps them exactly.
HostPort hp(const QString &host, int port) { return std::pair{host, std::uint16_t(port)}; }

// Each line gets CR LF. A final "" entry adds the blank line that ends a head.
QByteArray head(std::initializer_list<const char *> lines)
{
    QByteArray out;
    for (const char *line : lines)
        out += QByteArray(line) + "\r\n";
    return out;
}

} // namespace

class tst_HTTPProxyRequestParser : public QObject
{
    Q_OBJECT

private slots:
    // The text is trimmed, a "+" before the port is accepted, and only ports 1–65535 pass.
    // Brackets around an IPv6 literal are removed.
    void hostAndPort_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<HostPort>("expected");
        QTest::newRow("plain") << "example.org" << hp("example.org", 80);
        QTest::newRow("plain with port") << " example.org:8080 " << hp("example.org", 8080);
        QTest::newRow("plus port") << "h:+81" << hp("h", 81);
        QTest::newRow("port 65535") << "h:65535" << hp("h", 65535);
        QTest::newRow("port 0") << "h:0" << HostPort();
        QTest::newRow("port 65536") << "h:65536" << HostPort();
        QTest::newRow("empty port") << "h:" << HostPort();
        QTest::newRow("letters") << "h:abc" << HostPort();
        QTest::newRow("no host") << ":80" << HostPort();
        QTest::newRow("blank") << "  " << HostPort();
        QTest::newRow("bracketed") << "[2001:db8::1]" << hp("2001:db8::1", 80);
        QTest::newRow("bracketed port") << "[2001:db8::1]:443" << hp("2001:db8::1", 443);
        QTest::newRow("bracketed bad port") << "[2001:db8::1]:abc" << HostPort();
        QTest::newRow("bracketed port 70000") << "[2001:db8::1]:70000" << HostPort();
        QTest::newRow("bracketed port 99999") << "[2001:db8::1]:99999" << HostPort();
        QTest::newRow("bracketed port 0") << "[::1]:0" << HostPort();
        QTest::newRow("bracketed empty port") << "[::1]:" << HostPort();
        QTest::newRow("bracketed port 65535") << "[::1]:65535" << hp("::1", 65535);
        // Text after "]" that is not ":port" is ignored, and the default port is used.
        QTest::newRow("bracketed trailing text") << "[::1]x" << hp("::1", 80);
        // Empty brackets with a port give an empty host, but without a port they are refused.
        QTest::newRow("empty brackets with port") << "[]:81" << hp("", 81);
        QTest::newRow("empty brackets") << "[]" << HostPort();
        QTest::newRow("unclosed bracket") << "[::1" << HostPort();
        // Unbracketed text splits at its last colon, so "2001:db8::1" gives host "2001:db8:" and
        // port 1.
        QTest::newRow("bare v6 takes last colon") << "2001:db8::1" << HostPort(hp("2001:db8:", 1));
    }

    void hostAndPort()
    {
        QFETCH(QString, text);
        QFETCH(HostPort, expected);
        QCOMPARE(HTTPProxyRequestParser::parseHostAndPort(text, 80), expected);
    }

    // The method is matched without case and the default port is 443. The request line must have
    // three pieces separated by runs of spaces, with anything after the third ignored.
    void connect_data()
    {
        QTest::addColumn<QByteArray>("headData");
        QTest::addColumn<HostPort>("expected");
        QTest::newRow("host:port") << head({"CONNECT 192.0.2.10:8443 HTTP/1.1", "Host: x"}) << hp("192.0.2.10", 8443);
        QTest::newRow("default 443") << head({"CONNECT 192.0.2.10 HTTP/1.1"}) << hp("192.0.2.10", 443);
        QTest::newRow("lower-case v6") << head({"connect [2001:db8::1]:443 HTTP/1.1"}) << hp("2001:db8::1", 443);
        QTest::newRow("v6 bad port") << head({"CONNECT [2001:db8::1]:abc HTTP/1.1"}) << HostPort();
        QTest::newRow("v6 port 70000") << head({"CONNECT [2001:db8::1]:70000 HTTP/1.1"}) << HostPort();
        QTest::newRow("v6 port 0") << head({"CONNECT [::1]:0 HTTP/1.1"}) << HostPort();
        QTest::newRow("v6 without port") << head({"CONNECT [::1] HTTP/1.1"}) << hp("::1", 443);
        QTest::newRow("port 0") << head({"CONNECT 192.0.2.10:0 HTTP/1.1"}) << HostPort();
        QTest::newRow("empty port") << head({"CONNECT 192.0.2.10: HTTP/1.1"}) << HostPort();
        QTest::newRow("port 70000") << head({"CONNECT 192.0.2.10:70000 HTTP/1.1"}) << HostPort();
        QTest::newRow("extra spaces") << QByteArray("CONNECT   h:1   HTTP/1.1  extra") << hp("h", 1);
        QTest::newRow("two pieces") << QByteArray("CONNECT h:1") << HostPort();
        // A bare LF in a later header line refuses the CONNECT too.
        QTest::newRow("bare LF in a header") << QByteArray("CONNECT h:1 HTTP/1.1\r\nA: b\nX: y\r\n") << HostPort();
    }

    void connect()
    {
        QFETCH(QByteArray, headData);
        QFETCH(HostPort, expected);
        // For CONNECT the expected result is built from host and port alone.
        const auto parsed = HTTPProxyRequestParser::parse(headData, "early bytes");
        QCOMPARE(parsed.has_value(), expected.has_value());
        if (parsed)
            QCOMPARE(*parsed, ParsedHTTPProxyRequest::connect(expected->first, expected->second));
    }

    // Forward requests: where they go and the exact head the origin receives.
    void forward_data()
    {
        QTest::addColumn<QByteArray>("headData");
        QTest::addColumn<HostPort>("expected");
        QTest::addColumn<QByteArray>("rewritten");

        // Proxy-Connection and Proxy-Authorization are removed, the URI is cut to path and query,
        // and Connection is rewritten in place to "close". The other headers keep their order.
        QTest::newRow("absolute-form, proxy headers")
            << head({"GET http://192.0.2.10/a/b?x=1 HTTP/1.1", "Host: 192.0.2.10", "Proxy-Connection: keep-alive",
                     "Proxy-Authorization: Basic Zm9vOmJhcg==", "Connection: keep-alive", "Accept: */*"})
            << hp("192.0.2.10", 80)
            << head({"GET /a/b?x=1 HTTP/1.1", "Host: 192.0.2.10", "Connection: close", "Accept: */*", ""});
        // The https scheme defaults to port 443, an empty path becomes "/", and the method is
        // upper-cased. A head without Connection gets "Connection: close" appended.
        QTest::newRow("https scheme, empty path, lower-case method")
            << head({"get https://192.0.2.10 HTTP/1.0"}) << hp("192.0.2.10", 443)
            << head({"GET / HTTP/1.0", "Connection: close", ""});
        // Percent escapes in the path and query are kept as they are.
        QTest::newRow("explicit port, escapes kept")
            << head({"POST http://example.org:8080/a%20b?q=%2F HTTP/1.1", "Host: example.org:8080"})
            << hp("example.org", 8080)
            << head({"POST /a%20b?q=%2F HTTP/1.1", "Host: example.org:8080", "Connection: close", ""});
        QTest::newRow("v6 literal")
            << head({"GET http://[2001:db8::1]:81/ HTTP/1.1"}) << hp("2001:db8::1", 81)
            << head({"GET / HTTP/1.1", "Connection: close", ""});
        // The first Host header, matched without case and trimmed, gives the target. Both Host
        // lines stay in the rewritten head verbatim.
        QTest::newRow("origin-form uses Host")
            << head({"GET /index HTTP/1.1", "host:  192.0.2.10:81 ", "Host: other:99"}) << hp("192.0.2.10", 81)
            << head({"GET /index HTTP/1.1", "host:  192.0.2.10:81 ", "Host: other:99", "Connection: close", ""});
        QTest::newRow("origin-form, v6 Host with port")
            << head({"GET / HTTP/1.1", "Host: [2001:db8::1]:8080"}) << hp("2001:db8::1", 8080)
            << head({"GET / HTTP/1.1", "Host: [2001:db8::1]:8080", "Connection: close", ""});
        // Each Connection line, whatever its case, becomes its own "Connection: close".
        QTest::newRow("two Connection lines")
            << head({"GET http://h/ HTTP/1.1", "Connection: a", "CONNECTION: b"}) << hp("h", 80)
            << head({"GET / HTTP/1.1", "Connection: close", "Connection: close", ""});
        // A head without its final CR LF is still parsed, and the rewritten head always ends with
        // the blank line.
        QTest::newRow("no final blank line")
            << QByteArray("GET http://h/x HTTP/1.1\r\nA: 1") << hp("h", 80)
            << head({"GET /x HTTP/1.1", "A: 1", "Connection: close", ""});

        const HostPort none;
        QTest::newRow("origin-form without Host") << head({"GET /index HTTP/1.1", "Accept: */*"}) << none << QByteArray();
        QTest::newRow("Host with bad port") << head({"GET /index HTTP/1.1", "Host: 192.0.2.10:abc"}) << none << QByteArray();
        QTest::newRow("Host v6 with port 99999")
            << head({"GET /index HTTP/1.1", "Host: [2001:db8::1]:99999"}) << none << QByteArray();
        QTest::newRow("URI v6 port 99999")
            << head({"GET http://[2001:db8::1]:99999/ HTTP/1.1"}) << none << QByteArray();
        QTest::newRow("URI port 0") << head({"GET http://h:0/ HTTP/1.1", "Host: h"}) << none << QByteArray();
        QTest::newRow("URI port 70000") << head({"GET http://h:70000/ HTTP/1.1", "Host: h"}) << none << QByteArray();
        QTest::newRow("URI port letters") << head({"GET http://h:8o/ HTTP/1.1", "Host: h"}) << none << QByteArray();
        // A bare LF would hide "Host: evil" inside another header line, so the whole request is
        // refused.
        QTest::newRow("bare LF hides a header")
            << QByteArray("GET http://h/ HTTP/1.1\r\nX: a\nHost: evil\r\n") << none << QByteArray();
        QTest::newRow("bare CR") << QByteArray("GET http://h/ HTTP/1.1\r\nX: a\rb\r\n") << none << QByteArray();
        QTest::newRow("request line of two pieces") << head({"GET /", "Host: h"}) << none << QByteArray();
        QTest::newRow("empty head") << QByteArray() << none << QByteArray();
        QTest::newRow("empty request line") << head({"", "Host: h"}) << none << QByteArray();
    }

    void forward()
    {
        QFETCH(QByteArray, headData);
        QFETCH(HostPort, expected);
        QFETCH(QByteArray, rewritten);
        // The literal is split so that "\xff" does not absorb "b" as a hex digit. The length 6
        // keeps the leading NUL, which would otherwise end the array.
        const QByteArray body("\x00\xff" "body", 6);
        const auto parsed = HTTPProxyRequestParser::parse(headData, body);
        QCOMPARE(parsed.has_value(), expected.has_value());
        if (!parsed)
            return;
        QCOMPARE(parsed->kind(), ParsedHTTPProxyRequest::Kind::httpForward);
        QCOMPARE(parsed->host(), expected->first);
        QCOMPARE(parsed->port(), expected->second);
        QCOMPARE(parsed->rewrittenRequestHead(), rewritten);
        // The body is handed back byte for byte, NUL and 0xFF included.
        QCOMPARE(parsed->trailingBody(), body);
    }
};

// `QTEST_GUILESS_MAIN` runs the tests on a `QCoreApplication`, with no GUI.
QTEST_GUILESS_MAIN(tst_HTTPProxyRequestParser)
#include "tst_HTTPProxyRequestParser.moc"
