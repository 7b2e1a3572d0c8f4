#pragma once

#include <QString>

#include <optional>

// The default route as the kernel reports it in /proc/net/route (IPv4) and
// /proc/net/ipv6_route (IPv6). QUILLON_NETCONF_PROC_NET points the reader at another
// folder holding files of the same form.
namespace NetconfRouteTable {

struct DefaultRoute
{
    QString interface;
    QString gateway; // dotted or colon form; empty when the route has no gateway
    bool ipv6 = false;
};

// The usable default route with the lowest metric, IPv4 before IPv6.
std::optional<DefaultRoute> defaultRoute();

// Parsers over the files' text, for the reader above.
std::optional<DefaultRoute> parseIPv4(const QString &routeTable);
std::optional<DefaultRoute> parseIPv6(const QString &routeTable);

} // namespace NetconfRouteTable
