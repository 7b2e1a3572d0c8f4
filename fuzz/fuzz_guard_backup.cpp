// The guard marker "tor-proxy-guard.json": its values become arguments of the
// proxy tool when the settings are restored. Whatever decodes must be safe as an
// argument (no option, no control character, no white space in a server, ports in
// range, the same text after the trip through UTF-8 to the tool) and must read back
// the same after the guard writes it again. The input as text (UTF-8 and UTF-16)
// also goes straight to the argument rules, which must accept only such values.
#include "FuzzSupport.h"

#include "QuillonCore/Services/SystemSOCKSProxyArguments.h"
#include "QuillonCore/Services/TorProxyGuardSnapshot.h"
#include "QuillonCore/Services/TorServiceProxyBackup.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Text that reaches the tool as one argument, as it was checked, and is not taken
// for an option.
bool isSafeArgument(const QString &text)
{
    return !text.startsWith(u'-') && QString::fromUtf8(text.toUtf8()) == text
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

void checkArgumentRules(const QString &text)
{
    using namespace SystemSOCKSProxyArguments;
    if (isValidServer(text))
        FUZZ_CHECK(isSafeServer(text));
    if (isValidBypassDomain(text))
        FUZZ_CHECK(!text.isEmpty() && isSafeArgument(text) && text.trimmed() == text);
    if (isValidServiceName(text))
        FUZZ_CHECK(!text.isEmpty() && isSafeArgument(text));
}

void checkBackup(const TorServiceProxyBackup &backup)
{
    FUZZ_CHECK(TorServiceProxyBackup::isValidServiceName(backup.serviceName));
    FUZZ_CHECK(isSafeArgument(backup.serviceName));
    for (const QString &server : {backup.socksServer, backup.webServer, backup.secureWebServer})
        FUZZ_CHECK_MSG(isSafeServer(server), server);
    FUZZ_CHECK(isPort(backup.socksPort) && isPort(backup.webPort) && isPort(backup.secureWebPort));
    if (backup.bypassDomains) {
        for (const QString &domain : *backup.bypassDomains)
            FUZZ_CHECK_MSG(!domain.isEmpty() && isSafeArgument(domain), domain);
    }
    if (backup.proxyMode)
        FUZZ_CHECK(TorServiceProxyBackup::isValidProxyMode(*backup.proxyMode));
    if (backup.ftpProxy) {
        FUZZ_CHECK_MSG(isSafeServer(backup.ftpProxy->server), backup.ftpProxy->server);
        FUZZ_CHECK(isPort(backup.ftpProxy->port));
    }
    FUZZ_CHECK(TorServiceProxyBackup::fromJson(backup.toJson()) == backup);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    checkArgumentRules(QuillonFuzz::text(data, size));
    std::u16string units(size / 2, u'\0'); // copied: the input need not be aligned for char16_t
    std::memcpy(units.data(), data, units.size() * sizeof(char16_t));
    checkArgumentRules(QString(reinterpret_cast<const QChar *>(units.data()), qsizetype(units.size())));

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
