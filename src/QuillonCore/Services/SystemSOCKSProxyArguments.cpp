/*
 * Checks the values that travel as command-line arguments to the system's proxy tool. Character
 * tests back two whole-form parsers, one for IPv6 literals and one for host names. Each public
 * check starts from isPlainText and refuses a leading "-" so a value cannot pass for an option.
 * isValidServer sends any text with a colon or a leading bracket to the IPv6 parser and all other
 * text to the host name parser. No state is kept, so the checks may run in any order.
 */
#include "QuillonCore/Services/SystemSOCKSProxyArguments.h"

#include <QChar>
#include <QHostAddress>
#include <QList>
#include <QString>

namespace {

bool isControl(char32_t c)
{
    // isPlainText passes UTF-16 code units here, so surrogate halves (0xD800 and up) are never
    // taken for controls.
    return c < 0x20 || (c >= 0x7f && c <= 0x9f);
}

bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

bool isAsciiWordCharacter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') || c == QLatin1Char('.')
        || c == QLatin1Char('-');
}

// An IPv6 literal as a whole, with its optional brackets and zone.
bool isIPv6Literal(QStringView text)
{
    // Brackets must come as a pair or not at all: "[fe80::1%eth0]" is reduced to "fe80::1%eth0",
    // while "[::1" fails.
    const bool opens = text.startsWith(QLatin1Char('['));
    const bool closes = text.endsWith(QLatin1Char(']'));
    if (opens != closes)
        return false;
    if (opens)
        text = text.mid(1, text.size() - 2);
    QStringView address = text;
    // The first "%" splits the address from the zone, and a second "%" fails because
    // isAsciiWordCharacter refuses it. The zone must hold 1 to 64 characters.
    const qsizetype percent = text.indexOf(QLatin1Char('%'));
    if (percent >= 0) {
        const QStringView zone = text.mid(percent + 1);
        if (zone.isEmpty() || zone.size() > 64)
            return false;
        for (const QChar c : zone) {
            if (!isAsciiWordCharacter(c))
                return false;
        }
        address = text.left(percent);
    }
    if (address.isEmpty())
        return false;
    for (const QChar c : address) {
        if (!isHexDigit(c) && c != QLatin1Char(':') && c != QLatin1Char('.'))
            return false;
    }
    // Only hex digits, colons and dots are left, so the parser sees the whole text.
    return QHostAddress(address.toString()).protocol() == QAbstractSocket::IPv6Protocol;
}

bool isHostName(QStringView text)
{
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    // Limits are counted in code points, not UTF-16 units, so a label of 40 characters from
    // outside the BMP counts as 40 rather than 80.
    const QList<uint> codePoints = text.toUcs4();
    if (codePoints.isEmpty() || codePoints.size() > 253)
        return false;
    qsizetype label = 0;
    for (const uint c : codePoints) {
        // A leading dot or ".." leaves an empty label, which fails.
        if (c == '.') {
            if (label == 0)
                return false;
            label = 0;
            continue;
        }
        const char32_t cp = c;
        if (!QChar::isLetterOrNumber(cp) && !QChar::isMark(cp) && cp != U'_' && cp != U'-')
            return false;
        if (++label > 63)
            return false;
    }
    // Only one trailing dot was chopped, so "a.." becomes "a.", ends on an empty label and fails.
    // "." becomes empty and fails earlier.
    return label > 0;
}

} // namespace

namespace SystemSOCKSProxyArguments {

bool isPlainText(QStringView text)
{
    // A leading U+FEFF is taken for a byte order mark and dropped when a process decodes its
    // arguments, so the tool would see other text than the one checked.
    if (!text.isValidUtf16() || text.startsWith(QChar(0xFEFF)))
        return false;
    for (const QChar c : text) {
        if (isControl(c.unicode()))
            return false;
    }
    return true;
}

bool isValidServiceName(QStringView name)
{
    return !name.isEmpty() && !name.startsWith(QLatin1Char('-')) && isPlainText(name);
}

bool isValidServer(QStringView server)
{
    if (server.isEmpty())
        return true;
    if (!isPlainText(server) || server.startsWith(QLatin1Char('-')))
        return false;
    for (const QChar c : server) {
        if (c.isSpace())
            return false;
    }
    // Any colon selects the IPv6 path, so "host:8080" fails instead of being split into a host and
    // a port.
    if (server.contains(QLatin1Char(':')) || server.startsWith(QLatin1Char('[')))
        return isIPv6Literal(server);
    return isHostName(server);
}

bool isValidPort(qint64 port)
{
    return port >= 0 && port <= 65535;
}

bool isValidBypassDomain(QStringView domain)
{
    // Unlike a server, a bypass entry may hold inner spaces; only white space at either end fails.
    return !domain.isEmpty() && !domain.startsWith(QLatin1Char('-')) && isPlainText(domain)
        && !domain.front().isSpace() && !domain.back().isSpace();
}

bool isValidProxyMode(QStringView mode)
{
    return mode == QLatin1String("none") || mode == QLatin1String("manual") || mode == QLatin1String("auto");
}

} // namespace SystemSOCKSProxyArguments
