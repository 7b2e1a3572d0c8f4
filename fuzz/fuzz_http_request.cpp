// A request sent to the HTTP proxy, cut into head and body at the first blank
// line as the bridge does, then parsed; a result goes on to the SOCKS5 CONNECT
// request as in the bridge. A forwarded head must reach the origin as clean
// CR LF lines, free of proxy credentials, ending with "Connection: close".
#include "FuzzSupport.h"

#include "QuillonCore/Engine/HTTPProxyRequestParser.h"
#include "QuillonCore/Engine/SOCKS5Error.h"
#include "QuillonCore/Engine/SOCKS5HandshakeCodec.h"

namespace {

const QByteArray kDelimiter = QByteArrayLiteral("\r\n\r\n");

bool hasBareLineBreak(const QByteArray &bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes.at(i) == '\r' && (i + 1 == bytes.size() || bytes.at(i + 1) != '\n'))
            return true;
        if (bytes.at(i) == '\n' && (i == 0 || bytes.at(i - 1) != '\r'))
            return true;
    }
    return false;
}

void checkForwardedHead(const QByteArray &head)
{
    FUZZ_CHECK(head.endsWith(kDelimiter));
    FUZZ_CHECK(head.indexOf(kDelimiter) == head.size() - kDelimiter.size());
    FUZZ_CHECK(!hasBareLineBreak(head));
    // Header names are ASCII; QByteArray::toLower changes ASCII letters only.
    // Every line ends with CR LF, so each piece ends with CR and the last piece is empty.
    QList<QByteArray> lines = head.chopped(2).split('\n');
    FUZZ_CHECK(lines.takeLast().isEmpty());
    int connectionLines = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).chopped(1).toLower();
        FUZZ_CHECK(!line.startsWith("proxy-authorization:") && !line.startsWith("proxy-connection:"));
        if (line.startsWith("connection:")) {
            ++connectionLines;
            FUZZ_CHECK(line == "connection: close");
        }
    }
    FUZZ_CHECK(connectionLines >= 1);
}

// What the bridge sends to tor for a parsed request, unless the encoder refuses it
// (the bridge then answers 400). Nothing without a host reaches tor: "CONNECT []:443"
// parses to an empty host, which only the encoder refuses.
void checkSocksRequest(const QString &host, std::uint16_t port)
{
    try {
        const QByteArray request = SOCKS5HandshakeCodec::encodeConnectRequest(host, port);
        const QByteArray name = host.trimmed().toUtf8();
        FUZZ_CHECK(!name.isEmpty());
        FUZZ_CHECK(request.size() == 7 + name.size());
        FUZZ_CHECK(quint8(request.at(4)) == name.size());
        FUZZ_CHECK(request.mid(5, name.size()) == name);
    } catch (const SOCKS5Error &) {
    }
}

// An explicit port after a bracketed host is the port used, or there is no result.
void checkHostAndPort(const QString &text)
{
    const auto parsed = HTTPProxyRequestParser::parseHostAndPort(text, 80);
    if (!parsed)
        return;
    FUZZ_CHECK(parsed->second != 0);
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(u'['))
        return;
    const QString rest = trimmed.mid(trimmed.indexOf(u']') + 1);
    if (rest.startsWith(u':')) {
        bool ok = false;
        const int port = rest.mid(1).toInt(&ok);
        FUZZ_CHECK_MSG(ok && port == parsed->second,
                       QStringLiteral("'%1' gave port %2").arg(text).arg(parsed->second));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray request = QuillonFuzz::bytes(data, size);
    const qsizetype at = request.indexOf(kDelimiter);
    const QByteArray head = at < 0 ? request : request.left(at);
    const QByteArray body = at < 0 ? QByteArray() : request.mid(at + kDelimiter.size());

    if (const auto parsed = HTTPProxyRequestParser::parse(head, body)) {
        FUZZ_CHECK(parsed->port() != 0);
        if (parsed->kind() == ParsedHTTPProxyRequest::Kind::httpForward) {
            checkForwardedHead(parsed->rewrittenRequestHead());
            FUZZ_CHECK(parsed->trailingBody() == body);
        }
        checkSocksRequest(parsed->host(), parsed->port());
    }

    const qsizetype lineEnd = head.indexOf('\r');
    const QString firstLine = QString::fromUtf8(lineEnd < 0 ? head : head.left(lineEnd));
    checkHostAndPort(firstLine);
    checkHostAndPort(firstLine.section(u' ', 1, 1));
    for (const QString &line : QString::fromUtf8(head).split(QStringLiteral("\r\n"))) {
        if (line.startsWith(QLatin1String("host:"), Qt::CaseInsensitive))
            checkHostAndPort(line.mid(5));
    }
    return 0;
}
