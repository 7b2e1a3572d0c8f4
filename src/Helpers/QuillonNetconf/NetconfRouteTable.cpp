/*
 * Finds the default route from the kernel's route tables under /proc/net, or under the directory
 * named in QUILLON_NETCONF_PROC_NET. Each parser keeps only up, non-reject routes with an all-zero
 * destination and prefix that do not use lo, and returns the lowest metric as interface, gateway
 * text and an IPv6 flag. defaultRoute() reads the IPv6 table only when the IPv4 table gives no
 * route.
 */
#include "Helpers/QuillonNetconf/NetconfRouteTable.h"

#include <QFile>
#include <QHostAddress>
#include <QStringList>

namespace {

constexpr quint32 kRouteUp = 0x0001;     // RTF_UP
constexpr quint32 kRouteReject = 0x0200; // RTF_REJECT

QString readFile(const QString &name)
{
    QString dir = qEnvironmentVariable("QUILLON_NETCONF_PROC_NET");
    if (dir.isEmpty())
        dir = QStringLiteral("/proc/net");
    QFile file(dir + QLatin1Char('/') + name);
    // An unreadable file gives an empty string, which the parsers turn into no route.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.readAll());
}

// Fails on empty or non-hex text and on values wider than 32 bits.
std::optional<quint32> hex32(const QString &text)
{
    bool ok = false;
    const quint32 v = text.toUInt(&ok, 16);
    return ok ? std::optional<quint32>(v) : std::nullopt;
}

} // namespace

namespace NetconfRouteTable {

std::optional<DefaultRoute> parseIPv4(const QString &routeTable)
{
    // Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT; addresses are
    // hexadecimal in the machine's byte order (little-endian on every platform we ship).
    std::optional<DefaultRoute> best;
    quint32 bestMetric = 0;
    const auto lines = routeTable.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const QStringList f = line.simplified().split(QLatin1Char(' '));
        if (f.size() < 8 || f.at(0) == QLatin1String("Iface"))
            continue;
        const auto dest = hex32(f.at(1)), gateway = hex32(f.at(2)), flags = hex32(f.at(3)), mask = hex32(f.at(7));
        bool metricOk = false;
        const quint32 metric = f.at(6).toUInt(&metricOk);
        // A line with any unparsable field is dropped.
        if (!dest || !gateway || !flags || !mask || !metricOk)
            continue;
        if (*dest != 0 || *mask != 0 || !(*flags & kRouteUp) || (*flags & kRouteReject) || f.at(0) == QLatin1String("lo"))
            continue;
        // Lower metric wins; on a tie the earlier line stays, since equal metrics are skipped.
        if (best && metric >= bestMetric)
            continue;
        const quint32 g = *gateway;
        const QString gatewayText = g == 0 ? QString()
            : QStringLiteral("%1.%2.%3.%4").arg(g & 0xff).arg((g >> 8) & 0xff).arg((g >> 16) & 0xff).arg((g >> 24) & 0xff);
        best = DefaultRoute{f.at(0), gatewayText, false};
        bestMetric = metric;
    }
    return best;
}

std::optional<DefaultRoute> parseIPv6(const QString &routeTable)
{
    // dest destlen src srclen nexthop metric refcnt use flags iface, all hexadecimal.
    std::optional<DefaultRoute> best;
    quint32 bestMetric = 0;
    const auto lines = routeTable.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const QStringList f = line.simplified().split(QLatin1Char(' '));
        // Destination and next hop must each be 32 hex digits, one 16-byte address.
        if (f.size() < 10 || f.at(0).size() != 32 || f.at(4).size() != 32)
            continue;
        const auto prefix = hex32(f.at(1)), metric = hex32(f.at(5)), flags = hex32(f.at(8));
        if (!prefix || !metric || !flags)
            continue;
        if (f.at(0) != QString(32, QLatin1Char('0')) || *prefix != 0 || !(*flags & kRouteUp)
            || (*flags & kRouteReject) || f.at(9) == QLatin1String("lo"))
            continue;
        // This metric is hexadecimal, e.g. "00000400" is 1024; ties again keep the earlier line.
        if (best && *metric >= bestMetric)
            continue;
        QString gatewayText;
        if (f.at(4) != QString(32, QLatin1Char('0'))) {
            Q_IPV6ADDR raw;
            // Each pair of hex digits becomes one byte, in the order the text lists them.
            for (int i = 0; i < 16; ++i)
                raw[i] = quint8(f.at(4).mid(i * 2, 2).toUInt(nullptr, 16));
            gatewayText = QHostAddress(raw).toString();
        }
        best = DefaultRoute{f.at(9), gatewayText, true};
        bestMetric = *metric;
    }
    return best;
}

std::optional<DefaultRoute> defaultRoute()
{
    if (auto v4 = parseIPv4(readFile(QStringLiteral("route"))))
        return v4;
    return parseIPv6(readFile(QStringLiteral("ipv6_route")));
}

} // namespace NetconfRouteTable
