// The guard marker "tor-proxy-guard.json": its values become arguments of the
// proxy tool when the settings are restored. Whatever decodes must be safe as an
// argument (no option, no control character, no white space in a server, ports in
// range) and must read back the same after the guard writes it again.
#include "FuzzSupport.h"

#include "TorProxyGuardSnapshot.h"
#include "TorServiceProxyBackup.h"

#include <algorithm>

namespace {

// Text that reaches the tool as one argument and is not taken for an option.
bool isSafeArgument(const QString &text)
{
    return !text.startsWith(u'-')
        && std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

// A server is an address or a host name: no white space anywhere.
bool isSafeServer(const QString &server)
{
    return isSafeArgument(server) && std::none_of(server.cbegin(), server.cend(), [](QChar c) { return c.isSpace(); });
}

bool isPort(int port)
{
    return port >= 0 && port <= 65535;
}

// The FTP proxy, where backups record it.
template <typename Backup>
void checkFtp(const Backup &backup)
{
    if constexpr (requires { backup.ftpProxy->server; backup.ftpProxy->port; }) {
        if (backup.ftpProxy) {
            FUZZ_CHECK_MSG(isSafeServer(backup.ftpProxy->server), backup.ftpProxy->server);
            FUZZ_CHECK(isPort(backup.ftpProxy->port));
        }
    }
}

void checkBackup(const TorServiceProxyBackup &backup)
{
    FUZZ_CHECK(TorServiceProxyBackup::isValidServiceName(backup.serviceName));
    for (const QString &server : {backup.socksServer, backup.webServer, backup.secureWebServer})
        FUZZ_CHECK_MSG(isSafeServer(server), server);
    FUZZ_CHECK(isPort(backup.socksPort) && isPort(backup.webPort) && isPort(backup.secureWebPort));
    if (backup.bypassDomains) {
        for (const QString &domain : *backup.bypassDomains)
            FUZZ_CHECK_MSG(!domain.isEmpty() && isSafeArgument(domain), domain);
    }
    if (backup.proxyMode)
        FUZZ_CHECK(TorServiceProxyBackup::isValidProxyMode(*backup.proxyMode));
    checkFtp(backup);
    FUZZ_CHECK(TorServiceProxyBackup::fromJson(backup.toJson()) == backup);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<TorProxyGuardSnapshot> snapshot = TorProxyGuardSnapshot::decode(QuillonFuzz::bytes(data, size));
    if (!snapshot)
        return 0;
    for (const TorServiceProxyBackup &backup : snapshot->effectiveBackups())
        checkBackup(backup);
    FUZZ_CHECK(snapshot->appliedAt.isValid());
    const QByteArray encoded = snapshot->encode();
    FUZZ_CHECK_MSG(TorProxyGuardSnapshot::decode(encoded) == snapshot, QString::fromUtf8(encoded));
    return 0;
}
