// What quillon-netconf reads besides GNOME's settings (which it reads through GIO): the
// kernel's route tables. A default route it reports names a usable interface on one line.
#include "FuzzSupport.h"

#include "Helpers/QuillonNetconf/NetconfRouteTable.h"

namespace {

void checkRoute(const std::optional<NetconfRouteTable::DefaultRoute> &route)
{
    if (!route)
        return;
    FUZZ_CHECK(!route->interface.isEmpty() && route->interface != QLatin1String("lo"));
    FUZZ_CHECK(!route->interface.contains(u' ') && !route->interface.contains(u'\n'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The tables are read as Latin-1, as the helper reads them.
    const QString table = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
    checkRoute(NetconfRouteTable::parseIPv4(table));
    checkRoute(NetconfRouteTable::parseIPv6(table));
    return 0;
}
