// The proxy tool's output (quillon-netconf, in networksetup's formats) as the guard
// reads it. The input is the tool's standard output; for the service-order query
// its first part (up to a NUL byte) is the device name. What the guard takes from
// the output is trimmed single-line text, and a backup made of values that pass
// the guard's checks reads back the same from the marker.
#include "FuzzSupport.h"

#include "QuillonCore/Services/SystemSOCKSProxyGuard.h"
#include "QuillonCore/Services/TorServiceProxyBackup.h"

#include <algorithm>

namespace {

bool isCleanLine(const QString &text)
{
    return !text.contains(u'\n') && text == text.trimmed();
}

void checkStatus(const QString &output)
{
    const SystemSOCKSProxyStatus status = SystemSOCKSProxyGuard::parseNetworkSetupSOCKSStatus(output);
    FUZZ_CHECK(isCleanLine(status.server));

    TorServiceProxyBackup backup;
    backup.serviceName = QStringLiteral("GNOME Proxy");
    if (TorServiceProxyBackup::isValidServer(status.server) && TorServiceProxyBackup::isValidPort(status.port)) {
        backup.socksEnabled = status.enabled;
        backup.socksServer = status.server;
        backup.socksPort = status.port;
    }

    const QStringList domains = SystemSOCKSProxyGuard::parseBypassDomains(output);
    for (const QString &domain : domains)
        FUZZ_CHECK(!domain.isEmpty() && isCleanLine(domain));
    if (std::all_of(domains.cbegin(), domains.cend(), TorServiceProxyBackup::isValidBypassDomain))
        backup.bypassDomains = domains;

    backup.proxyMode = SystemSOCKSProxyGuard::parseProxyMode(output);
    if (backup.proxyMode)
        FUZZ_CHECK(TorServiceProxyBackup::isValidProxyMode(*backup.proxyMode));

    FUZZ_CHECK(TorServiceProxyBackup::fromJson(backup.toJson()) == backup);
}

void checkServices(const QString &device, const QString &output)
{
    const QStringList services = SystemSOCKSProxyGuard::filterServiceList(output);
    for (const QString &service : services)
        FUZZ_CHECK(!service.isEmpty() && isCleanLine(service) && !service.startsWith(u'*'));
    if (const std::optional<QString> primary = SystemSOCKSProxyGuard::selectPrimaryNetworkService(output))
        FUZZ_CHECK(services.contains(*primary));
    else
        FUZZ_CHECK(services.isEmpty());

    if (const std::optional<QString> mapped = SystemSOCKSProxyGuard::mapDeviceToNetworkService(device, output))
        FUZZ_CHECK(!mapped->isEmpty() && mapped->trimmed() == *mapped && !mapped->startsWith(u'*'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = QuillonFuzz::bytes(data, size);
    const QString output = QString::fromUtf8(input);
    checkStatus(output);

    const QList<QByteArray> parts = QuillonFuzz::split(input, 2);
    checkServices(QString::fromUtf8(parts.at(0)), QString::fromUtf8(parts.at(1)));
    return 0;
}
