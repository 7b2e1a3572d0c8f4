/*
 * Turns TorSettings into torrc text and checks every value before it is written. generateTorrc
 * first runs validatePorts, the exit-code check and the path check. It then writes fixed loopback
 * listener and cookie lines, optional exit-node lines, and the bridge lines for the bridge mode.
 * Each bridge line passes through sanitizeBridgeLine, and each path through escapeTorrcPath or
 * transportPath. The helpers hold no state, and every failure is a thrown
 * TorConfigValidationError.
 */
#include "QuillonCore/Engine/TorConfigGenerator.h"

#include "TaviKit/Localization/TaviGraphemes.h"

#include <QChar>
#include <QMap>
#include <QStringList>

#include <algorithm>

namespace TorConfigGenerator {

namespace {

// A newline or other control character in a path would end the torrc line early and let the rest
// be read as another option, so any such character rejects the path.
bool hasControlCharacter(const QString &text)
{
    for (const char32_t scalar : text.toUcs4()) {
        if (QChar::category(scalar) == QChar::Other_Control)
            return true;
    }
    return false;
}

// Spaces and the other space separators (and tabs), the set a bridge line is
// trimmed by.
bool isBlank(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

// Trims only isBlank characters from both ends, so a leading no-break space and a trailing tab are
// both removed. Text made only of blanks gives an empty string, because begin meets end.
QString trimBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

void checkPath(const QString &path)
{
    if (hasControlCharacter(path))
        throw TorConfigValidationError::invalidPath(path);
}

// A transport plugin line is read by tor as one unquoted value and split at
// spaces before `exec`, so its path is written as it is and must hold no
// space and no "#" (which would start a comment).
QString transportPath(const QString &path)
{
    checkPath(path);
    if (path.contains(QLatin1Char(' ')) || path.contains(QLatin1Char('#')))
        throw TorConfigValidationError::unsupportedTransportPath(path);
    return path;
}

// An absent or empty path gives no plugin line. The transport path is therefore checked, and can
// throw unsupportedTransportPath, only when its plugin line is actually written.
std::optional<QString> pluginLine(const QString &transport, const std::optional<QString> &path)
{
    if (!path || path->isEmpty())
        return std::nullopt;
    return QStringLiteral("ClientTransportPlugin ") + transport + QStringLiteral(" exec ") + transportPath(*path);
}

} // namespace

PortRange validPortRange()
{
    return {1024, 65535};
}

// Checks the code exactly as given. normalizedExitCountryCode and generateTorrc trim and
// upper-case it before calling this.
bool isValidExitCountryCode(const QString &code)
{
    if (code != code.trimmed())
        return false;
    if (code == QLatin1String("AUTO"))
        return true;
    // Counting UCS-4 scalars stops a character outside the BMP from passing as two UTF-16 units.
    // Each of the two must be an ASCII capital, so "DE" passes and "Dé" fails.
    const QList<uint> scalars = code.toUcs4();
    if (scalars.size() != 2)
        return false;
    return std::all_of(scalars.cbegin(), scalars.cend(), [](uint s) { return s >= 'A' && s <= 'Z'; });
}

QString normalizedExitCountryCode(const QString &code)
{
    // The error keeps the text as the caller gave it: " xx1" is reported as it was passed in, not
    // as "XX1".
    const QString normalized = code.trimmed().toUpper();
    if (!isValidExitCountryCode(normalized))
        throw TorConfigValidationError::invalidExitCountryCode(code);
    return normalized;
}

void validatePorts(const TorSettings &settings)
{
    const std::pair<const char *, qint64> ports[] = {
        {"SOCKS", settings.socksPort},
        {"Control", settings.controlPort},
        {"HTTP Bridge", settings.httpBridgePort},
        {"DNS", settings.dnsPort},
    };
    const PortRange range = validPortRange();
    // Every port is range-checked before any duplicate check. SOCKS 80 therefore throws
    // invalidPort for SOCKS even if it also clashes with another port.
    for (const auto &[name, value] : ports) {
        if (!range.contains(value))
            throw TorConfigValidationError::invalidPort(QString::fromLatin1(name), value);
    }
    // QMap keeps its keys sorted, so duplicates come out in ascending order. SOCKS 9050, Control
    // 9051, HTTP Bridge 9050 and DNS 9051 give counts {9050: 2, 9051: 2} and throw
    // duplicatePorts([9050, 9051]).
    QMap<qint64, int> counts;
    for (const auto &port : ports)
        ++counts[port.second];
    QList<qint64> duplicates;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > 1)
            duplicates.append(it.key());
    }
    if (!duplicates.isEmpty())
        throw TorConfigValidationError::duplicatePorts(duplicates);
}

QString sanitizeBridgeLine(const QString &line)
{
    for (const char32_t scalar : line.toUcs4()) {
        // Any C0 control character or DEL anywhere in the raw line rejects it, before any
        // trimming, so a newline cannot start a second torrc line.
        if (scalar < 0x20 || scalar == 0x7F)
            throw TorConfigValidationError::invalidBridgeLine(line);
    }
    QString text = trimBlanks(line);
    if (text.left(7).toLower() == QLatin1String("bridge "))
        text = trimBlanks(text.mid(7));
    if (text.isEmpty() || TaviGraphemes::count(text) > 1024)
        throw TorConfigValidationError::invalidBridgeLine(line);
    for (const QChar forbidden : {u'"', u'\'', u'`', u';', u'\\'}) {
        if (text.contains(forbidden))
            throw TorConfigValidationError::invalidBridgeLine(line);
    }
    // A line needs at least two words and a colon somewhere, so "obfs4 KEY" is rejected.
    // SkipEmptyParts followed by join collapses repeated spaces to one.
    const QStringList pieces = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (pieces.size() < 2 || !text.contains(QLatin1Char(':')))
        throw TorConfigValidationError::invalidBridgeLine(line);
    return pieces.join(QLatin1Char(' '));
}

QString escapeTorrcPath(const QString &path)
{
    // Tor reads an unquoted value literally (a backslash is not an escape
    // there), and a "#" would start a comment. So any path that needs an
    // escape, or holds a blank or "#", is written as a quoted string, in
    // which tor undoes the backslash escapes.
    static const QString needsQuotes = QStringLiteral(" \t#\"\\");
    // C:\Program Files\tor holds a space and backslashes, so it is written as "C:\\Program
    // Files\\tor" with the quotes included. /var/lib/tor is returned unchanged.
    const bool quote = std::any_of(path.cbegin(), path.cend(), [](QChar c) { return needsQuotes.contains(c); });
    if (!quote)
        return path;
    QString escaped = path;
    // Backslashes are doubled before quotes are escaped. In the other order, the backslash added
    // in front of each quote would be doubled too.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString defaultSnowflakeBridgeLine()
{
    return QStringLiteral(
        "Bridge snowflake 192.0.2.3:80 2B280B23E1107BB62ABFC40DDCC8824814F80A72 "
        "fingerprint=2B280B23E1107BB62ABFC40DDCC8824814F80A72 "
        "url=https://snowflake-broker.torproject.net.global.prod.fastly.net/ "
        "fronts=foursquare.com,github.githubassets.com "
        "ice=stun:stun.l.google.com:19302,stun:stun.antisip.com:3478,stun:stun.bluesip.net:3478,"
        "stun:stun.dus.net:3478 "
        "utls-imitate=hellorandomizedalpn");
}

QString generateTorrc(const TorSettings &settings, const QString &dataDirectory, const QString &cookieAuthFile,
                      const std::optional<QString> &obfs4BinaryPath,
                      const std::optional<QString> &snowflakeBinaryPath)
{
    validatePorts(settings);

    // The code is normalised here the same way normalizedExitCountryCode does it, but the error
    // carries settings.exitCountryCode as stored.
    const QString code = settings.exitCountryCode.trimmed().toUpper();
    if (!isValidExitCountryCode(code))
        throw TorConfigValidationError::invalidExitCountryCode(settings.exitCountryCode);

    checkPath(dataDirectory);
    checkPath(cookieAuthFile);

    QStringList lines{
        QStringLiteral("# Generated by Quillon \u2014 Brimstead Native Tor Controller"),
        QStringLiteral("DataDirectory ") + escapeTorrcPath(dataDirectory),
        QStringLiteral("SocksPort 127.0.0.1:%1 IsolateDestAddr IsolateDestPort").arg(settings.socksPort),
        QStringLiteral("ControlPort 127.0.0.1:%1").arg(settings.controlPort),
        QStringLiteral("DNSPort 127.0.0.1:%1").arg(settings.dnsPort),
        QStringLiteral("AutomapHostsOnResolve 1"),
        QStringLiteral("CookieAuthentication 1"),
        QStringLiteral("CookieAuthFile ") + escapeTorrcPath(cookieAuthFile),
        QStringLiteral("CookieAuthFileGroupReadable 0"),
        QStringLiteral("AvoidDiskWrites 1"),
        QStringLiteral("SafeLogging 1"),
        QStringLiteral("Log notice stdout"),
    };

    // With AUTO no exit restriction is written, and strictExitNodes is ignored.
    if (code != QLatin1String("AUTO")) {
        lines << QStringLiteral("ExitNodes {") + code + QLatin1Char('}');
        lines << (settings.strictExitNodes ? QStringLiteral("StrictNodes 1") : QStringLiteral("StrictNodes 0"));
    }

    // Every stored line is checked, whatever the mode, so a bad line never
    // waits silently for the day bridges are switched on.
    QStringList bridges;
    for (const QString &line : settings.customBridgeLines) {
        if (line.trimmed().isEmpty())
            continue;
        bridges << QStringLiteral("Bridge ") + sanitizeBridgeLine(line);
    }

    const auto appendPlugin = [&lines](const QString &transport, const std::optional<QString> &path) {
        if (const std::optional<QString> plugin = pluginLine(transport, path))
            lines << *plugin;
    };

    // obfs4 and custom modes refuse to run without bridge lines, while snowflake falls back to
    // defaultSnowflakeBridgeLine. Any plugin line comes after UseBridges and before the Bridge
    // lines.
    switch (settings.bridgeMode) {
    case TorBridgeMode::disabled:
        break;
    case TorBridgeMode::obfs4:
        if (bridges.isEmpty())
            throw TorConfigValidationError::missingBridgeLines(TorBridgeMode::obfs4);
        lines << QStringLiteral("UseBridges 1");
        appendPlugin(QStringLiteral("obfs4"), obfs4BinaryPath);
        lines << bridges;
        break;
    case TorBridgeMode::snowflake:
        lines << QStringLiteral("UseBridges 1");
        appendPlugin(QStringLiteral("snowflake"), snowflakeBinaryPath);
        if (bridges.isEmpty())
            lines << defaultSnowflakeBridgeLine();
        else
            lines << bridges;
        break;
    case TorBridgeMode::custom:
        if (bridges.isEmpty())
            throw TorConfigValidationError::missingBridgeLines(TorBridgeMode::custom);
        lines << QStringLiteral("UseBridges 1");
        appendPlugin(QStringLiteral("obfs4"), obfs4BinaryPath);
        // Custom mode may mix transports, so it writes a plugin line for each transport that has a
        // non-empty binary path.
        appendPlugin(QStringLiteral("snowflake"), snowflakeBinaryPath);
        lines << bridges;
        break;
    }

    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace TorConfigGenerator
