// What quillon-netconf reads: gsettings' GVariant text for the proxy keys and the
// kernel's route tables. A value read back from gsettings and written again reads
// back the same, and any text the helper writes as a value reads back unchanged.
#include "FuzzSupport.h"

#include "Helpers/QuillonNetconf/NetconfGVariantText.h"
#include "Helpers/QuillonNetconf/NetconfRouteTable.h"

using namespace NetconfGVariantText;

namespace {

void checkGVariant(const QString &text)
{
    if (const std::optional<QString> value = parseString(text))
        FUZZ_CHECK(parseString(quoteString(*value)) == value);
    if (const std::optional<QStringList> values = parseStringArray(text))
        FUZZ_CHECK(parseStringArray(formatStringArray(*values)) == values);
    (void)parseInteger(text);

    const QString quoted = quoteString(text);
    FUZZ_CHECK_MSG(parseString(quoted) == text, quoted);
    const QStringList lines = text.split(u'\n');
    FUZZ_CHECK(parseStringArray(formatStringArray(lines)) == lines);
}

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
    checkGVariant(QuillonFuzz::text(data, size));

    // The tables are read as Latin-1, as the helper reads them.
    const QString table = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
    checkRoute(NetconfRouteTable::parseIPv4(table));
    checkRoute(NetconfRouteTable::parseIPv6(table));
    return 0;
}
