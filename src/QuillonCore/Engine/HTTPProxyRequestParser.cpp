/*
 * Checks the head of a request sent to the HTTP proxy and works out the upstream host and port. A
 * CONNECT takes them from its target and becomes a tunnel, with 443 as the default port. Any other
 * method takes them from an absolute-URI target, or else from the Host header with 80 as the
 * default. Its head is then rebuilt in origin form, with the proxy headers dropped and
 * "Connection: close" forced. Any malformed part gives no result.
 */
#include "QuillonCore/Engine/HTTPProxyRequestParser.h"

#include <QStringList>
#include <QUrl>

namespace HTTPProxyRequestParser {

namespace {

// A decimal port in 1...65535, an optional leading "+" aside; nothing else.
std::optional<std::uint16_t> parsePortText(QStringView text)
{
    // The "+" is removed before the length check, and more than five digits are refused before
    // summing, so the int cannot overflow. For example, "99999" sums to 99999 and then fails the
    // range check, as does "0".
    if (text.startsWith(u'+'))
        text = text.mid(1);
    if (text.isEmpty() || text.size() > 5)
        return std::nullopt;
    int value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    if (value < 1 || value > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

// A bare CR or LF (one that is not part of a CR LF pair) would let a client
// hide a header line from us that the origin still reads.
bool hasBareLineBreak(const QByteArray &head)
{
    for (qsizetype i = 0; i < head.size(); ++i) {
        const char c = head.at(i);
        // A CR is allowed only as the first half of CR LF, and ++i steps over that LF. So "a\r\nb"
        // passes, while "a\rb" or "a\nb" fails.
        if (c == '\r') {
            if (i + 1 >= head.size() || head.at(i + 1) != '\n')
                return true;
            ++i;
        } else if (c == '\n') {
            return true;
        }
    }
    return false;
}

// The port text of an absolute URI's authority ("scheme://[user@]host[:port]/..."),
// or none when the target is not in that form or names no port.
std::optional<QStringView> absoluteUriPortText(QStringView target)
{
    // The scheme must begin with a letter, followed only by letters, digits, "+", "-" or ".". A
    // "://" at index 0, or any other character, means the target is not absolute.
    const qsizetype schemeEnd = target.indexOf(u"://");
    if (schemeEnd <= 0)
        return std::nullopt;
    for (qsizetype i = 0; i < schemeEnd; ++i) {
        const QChar c = target.at(i);
        const bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')
                        || (i > 0 && ((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.'));
        if (!ok)
            return std::nullopt;
    }
    QStringView authority = target.mid(schemeEnd + 3);
    for (qsizetype i = 0; i < authority.size(); ++i) {
        const QChar c = authority.at(i);
        if (c == u'/' || c == u'?' || c == u'#') {
            authority = authority.left(i);
            break;
        }
    }
    // Userinfo is cut at the last "@", so a ":" inside a password is not taken as the port.
    const qsizetype at = authority.lastIndexOf(u'@');
    if (at >= 0)
        authority = authority.mid(at + 1);
    // A bracketed literal has a port only after "]:". "[::1]" gives none, while "[::1]:" gives an
    // empty view.
    if (authority.startsWith(u'[')) {
        const qsizetype close = authority.indexOf(u']');
        if (close < 0 || close + 1 >= authority.size() || authority.at(close + 1) != u':')
            return std::nullopt;
        return authority.mid(close + 2);
    }
    const qsizetype colon = authority.lastIndexOf(u':');
    if (colon < 0)
        return std::nullopt;
    return authority.mid(colon + 1);
}

bool startsWithInsensitive(const QString &line, QLatin1StringView prefix)
{
    return line.startsWith(prefix, Qt::CaseInsensitive);
}

} // namespace

std::optional<std::pair<QString, std::uint16_t>> parseHostAndPort(const QString &text, std::uint16_t defaultPort)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;

    // Brackets are removed from the host: "[::1]:8443" gives ("::1", 8443), and "[::1]" gives
    // ("::1", defaultPort).
    if (trimmed.startsWith(u'[')) {
        const qsizetype close = trimmed.indexOf(u']');
        if (close < 0)
            return std::nullopt;
        const QString host = trimmed.mid(1, close - 1);
        const QStringView rest = QStringView(trimmed).mid(close + 1);
        // An explicit port must be valid, as for any other host.
        if (rest.startsWith(u':')) {
            const auto port = parsePortText(rest.mid(1));
            if (!port)
                return std::nullopt;
            return std::pair{host, *port};
        }
        if (host.isEmpty())
            return std::nullopt;
        return std::pair{host, defaultPort};
    }

    // Without a colon, the whole text is the host, with defaultPort. Otherwise the text splits at
    // the last colon, and both parts must be valid, so "host:" and ":80" fail.
    const qsizetype colon = trimmed.lastIndexOf(u':');
    if (colon < 0)
        return std::pair{trimmed, defaultPort};
    const QString host = trimmed.left(colon);
    const auto port = parsePortText(QStringView(trimmed).mid(colon + 1));
    if (!port || host.isEmpty())
        return std::nullopt;
    return std::pair{host, *port};
}

std::optional<ParsedHTTPProxyRequest> parse(const QByteArray &headerData, const QByteArray &trailingBody)
{
    // This check runs on the raw bytes because splitting on "\r\n" would leave a lone CR or LF
    // hidden inside a header line.
    if (hasBareLineBreak(headerData))
        return std::nullopt;

    const QStringList lines = QString::fromUtf8(headerData).split(QStringLiteral("\r\n"));
    const QString requestLine = lines.value(0);
    if (requestLine.isEmpty())
        return std::nullopt;

    // Runs of spaces are skipped. At least method, target and version are needed, and any further
    // pieces are left out of the rebuilt request line.
    const QStringList pieces = requestLine.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (pieces.size() < 3)
        return std::nullopt;
    // Upper-casing lets "connect" open a tunnel too, and the rebuilt request line carries the
    // upper-case method.
    const QString method = pieces.at(0).toUpper();
    const QString &target = pieces.at(1);
    const QString &version = pieces.at(2);

    if (method == QLatin1String("CONNECT")) {
        const auto hostPort = parseHostAndPort(target, 443);
        if (!hostPort)
            return std::nullopt;
        return ParsedHTTPProxyRequest::connect(hostPort->first, hostPort->second);
    }

    QString host;
    std::uint16_t port = 0;
    QString newTarget;

    // An explicit port that is not 1...65535 makes the request unusable rather
    // than quietly sending it to the scheme's default port.
    const auto uriPortText = absoluteUriPortText(target);
    std::optional<std::uint16_t> uriPort;
    if (uriPortText && !uriPortText->isEmpty()) {
        uriPort = parsePortText(*uriPortText);
        if (!uriPort)
            return std::nullopt;
    }

    // A target that strict QUrl rejects, or that has no host (an origin form such as
    // "/index.html"), goes through the Host header instead.
    const QUrl url(target, QUrl::StrictMode);
    const QString urlHost = url.isValid() ? url.host(QUrl::FullyEncoded) : QString();
    if (!urlHost.isEmpty()) {
        host = urlHost;
        if (uriPort)
            port = *uriPort;
        else
            port = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80;
        // Only the path and query are kept, so the authority and fragment are dropped; an empty
        // path becomes "/".
        newTarget = url.path(QUrl::FullyEncoded);
        if (newTarget.isEmpty())
            newTarget = QStringLiteral("/");
        if (url.hasQuery())
            newTarget += QLatin1Char('?') + url.query(QUrl::FullyEncoded);
    } else {
        const QString *hostLine = nullptr;
        // The first "Host:" line wins, matched regardless of case; its value after the
        // five-character prefix is trimmed.
        for (qsizetype i = 1; i < lines.size(); ++i) {
            if (startsWithInsensitive(lines.at(i), QLatin1StringView("host:"))) {
                hostLine = &lines.at(i);
                break;
            }
        }
        if (!hostLine)
            return std::nullopt;
        const auto hostPort = parseHostAndPort(hostLine->mid(5).trimmed(), 80);
        if (!hostPort)
            return std::nullopt;
        host = hostPort->first;
        port = hostPort->second;
        newTarget = target;
    }
    if (host.isEmpty())
        return std::nullopt;

    QStringList head;
    head << method + QLatin1Char(' ') + newTarget + QLatin1Char(' ') + version;
    bool sawConnection = false;
    // Blank lines, including the one that ended the head, are skipped, so the end of the head is
    // written exactly once.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line.isEmpty())
            continue;
        // Proxy-Connection and Proxy-Authorization are meant for this proxy, so they are not sent
        // on. Each Connection line is replaced with "Connection: close".
        if (startsWithInsensitive(line, QLatin1StringView("proxy-connection:"))
            || startsWithInsensitive(line, QLatin1StringView("proxy-authorization:")))
            continue;
        if (startsWithInsensitive(line, QLatin1StringView("connection:"))) {
            head << QStringLiteral("Connection: close");
            sawConnection = true;
            continue;
        }
        head << line;
    }
    // When the client sent no Connection header, one is appended, so every forwarded head asks for
    // "close".
    if (!sawConnection)
        head << QStringLiteral("Connection: close");

    // The lines are joined again with CR LF and closed with a blank line; trailingBody is passed
    // on unchanged.
    const QByteArray rewritten = (head.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n\r\n")).toUtf8();
    return ParsedHTTPProxyRequest::httpForward(host, port, rewritten, trailingBody);
}

} // namespace HTTPProxyRequestParser
