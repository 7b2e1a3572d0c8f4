/*
 * Implements the quillon-netconf command line. run() handles the route and listing verbs directly.
 * Every other verb must be in a known set and name the single service before any settings are
 * touched. Proxy verbs come from the kProxyVerbs table, where each row ties a get, set and state
 * flag to one proxy kind; the bypass and mode verbs are handled after that loop. A settings verb
 * does one Settings::read() and, for a change, one Settings::write() of the changed state, and a
 * settings Failure becomes exit code 3 or 5. Normal output goes to m_out through print() and
 * diagnostics to m_err, with usage() printing the synopsis.
 */
#include "Helpers/QuillonNetconf/NetconfTool.h"

#include "Helpers/QuillonNetconf/NetconfRouteTable.h"
#include "QuillonCore/Platform/TorGnomeProxySettings.h"
#include "QuillonCore/Services/SystemSOCKSProxyArguments.h"

#include <QRegularExpression>

#include <optional>

namespace {

using Kind = TorGnomeProxyState::Kind;
using Settings = TorGnomeProxySettings;

// One row per proxy kind: the get, set and state flags matched on the command line, the name used
// in error messages, and the TorGnomeProxyState kind those flags act on.
struct ProxyVerbs
{
    const char *get;
    const char *set;
    const char *state;
    const char *name;
    Kind kind;
};

// run() scans these rows in order, both to decide whether a verb is known and to dispatch it, so a
// row added here makes its three flags known and handled with no other change.
constexpr ProxyVerbs kProxyVerbs[] = {
    {"-getsocksfirewallproxy", "-setsocksfirewallproxy", "-setsocksfirewallproxystate", "SOCKS proxy", Kind::socks},
    {"-getwebproxy", "-setwebproxy", "-setwebproxystate", "web proxy", Kind::http},
    {"-getsecurewebproxy", "-setsecurewebproxy", "-setsecurewebproxystate", "secure web proxy", Kind::https},
    {"-getftpproxy", "-setftpproxy", "-setftpproxystate", "FTP proxy", Kind::ftp},
};

// The one service name accepted as the first argument of every service verb and printed by both
// listings; the comparison is exact, so a difference in case or spacing fails with
// kExitUnknownService.
const QString kService = QString::fromLatin1(NetconfTool::kServiceName);

// Whether a stored value fits one output line as it is: the caller reads a line trimmed.
bool isListable(const QString &value)
{
    // For example " proxy" or "a\tb" fails: trimming changes the first, and the second is not
    // plain text.
    return SystemSOCKSProxyArguments::isPlainText(value) && value == value.trimmed();
}

std::optional<int> parsePort(const QString &text)
{
    // The pattern allows only one to five ASCII digits, so signs, spaces and empty text fail
    // before toInt(). "99999" passes the pattern and then fails the range check; "0" and "00080"
    // (read as 80) are accepted.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    const int port = text.toInt();
    return port <= 65535 ? std::optional<int>(port) : std::nullopt;
}

} // namespace

// Neither stream is closed here, so both must stay open for as long as the tool writes.
NetconfTool::NetconfTool(FILE *out, FILE *err)
    : m_out(out)
    , m_err(err)
{
}

void NetconfTool::print(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // Writes the UTF-8 bytes as they are, with no newline added and no flush; callers put the line
    // endings in the text.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), m_out);
}

int NetconfTool::usage(const QString &problem)
{
    // Always returns kExitUsage, so callers can write return usage(...) directly.
    std::fprintf(m_err, "quillon-netconf: %s\n", problem.toUtf8().constData());
    std::fprintf(m_err, "usage: quillon-netconf -listallnetworkservices | -listnetworkserviceorder\n"
                        "       quillon-netconf -get<kind> <service> | -set<kind> <service> <server> <port>\n"
                        "       quillon-netconf -set<kind>state <service> on|off   (kind: socksfirewallproxy, webproxy, securewebproxy, ftpproxy)\n"
                        "       quillon-netconf -getproxybypassdomains <service> | -setproxybypassdomains <service> <domain>...\n"
                        "       quillon-netconf -getproxymode <service> | -setproxymode <service> none|manual|auto\n"
                        "       quillon-netconf -n get default\n");
    return kExitUsage;
}

int NetconfTool::route(const QStringList &arguments)
{
    // The whole list, "-n" included, must match exactly because run() passes it unchanged; "-n get
    // default x" or any other order is a usage error.
    if (arguments != QStringList{QStringLiteral("-n"), QStringLiteral("get"), QStringLiteral("default")})
        return usage(QStringLiteral("only \"-n get default\" is a known route query"));
    const auto route = NetconfRouteTable::defaultRoute();
    if (!route) {
        std::fprintf(m_err, "quillon-netconf: no default route (not in table)\n");
        return kExitNoRoute;
    }
    QString text;
    text += QStringLiteral("   route to: default\n");
    text += QStringLiteral("destination: default\n");
    text += QStringLiteral("       mask: default\n");
    // The gateway line is left out for a route without a gateway, while the flags line below is
    // fixed text printed the same for every route.
    if (!route->gateway.isEmpty())
        text += QStringLiteral("    gateway: ") + route->gateway + QLatin1Char('\n');
    text += QStringLiteral("  interface: ") + route->interface + QLatin1Char('\n');
    text += QStringLiteral("      flags: <UP,GATEWAY,DONE,STATIC>\n");
    print(text);
    return 0;
}

int NetconfTool::listAll()
{
    print(QStringLiteral("An asterisk (*) denotes that a network service is disabled.\n") + kService + QLatin1Char('\n'));
    return 0;
}

int NetconfTool::listOrder()
{
    const auto route = NetconfRouteTable::defaultRoute();
    // Without a default route this listing still succeeds with an empty Device field, unlike
    // route(), which fails with kExitNoRoute.
    const QString device = route ? route->interface : QString();
    print(QStringLiteral("An asterisk (*) denotes that a network service is disabled.\n(1) ") + kService
          + QStringLiteral("\n(Hardware Port: ") + kService + QStringLiteral(", Device: ") + device + QStringLiteral(")\n\n"));
    return 0;
}

int NetconfTool::run(const QStringList &arguments)
{
    if (arguments.isEmpty())
        return usage(QStringLiteral("no command given"));
    const QString verb = arguments.first();
    const QStringList rest = arguments.mid(1);

    if (verb == QLatin1String("-n"))
        return route(arguments);
    // The listings take no service argument. With extra arguments they fall through to the
    // known-verb check and are rejected as unknown commands.
    if (verb == QLatin1String("-listallnetworkservices") && rest.isEmpty())
        return listAll();
    if (verb == QLatin1String("-listnetworkserviceorder") && rest.isEmpty())
        return listOrder();

    // Every other verb names the service first.
    static const QStringList otherVerbs{QStringLiteral("-getproxybypassdomains"), QStringLiteral("-setproxybypassdomains"),
                                        QStringLiteral("-getproxymode"), QStringLiteral("-setproxymode")};
    // The verb is checked before the service, so an unknown verb is reported as unknown even when
    // the service name is also wrong.
    bool known = otherVerbs.contains(verb);
    for (const ProxyVerbs &v : kProxyVerbs)
        known = known || verb == QLatin1String(v.get) || verb == QLatin1String(v.set) || verb == QLatin1String(v.state);
    if (!known)
        return usage(QStringLiteral("unknown command: ") + verb);
    if (rest.isEmpty())
        return usage(verb + QStringLiteral(" needs a network service name"));
    if (rest.first() != kService) {
        std::fprintf(m_err, "quillon-netconf: %s is not a recognized network service.\n", rest.first().toUtf8().constData());
        return kExitUnknownService;
    }
    const QStringList args = rest.mid(1);

    // Every verb is one read of the settings and, for a change, one batch written and read back.
    try {
        for (const ProxyVerbs &v : kProxyVerbs) {
            // A get verb with trailing arguments matches nothing in this loop and ends at the
            // generic usage message after the try block, while set and state verbs report their
            // own argument errors.
            if (verb == QLatin1String(v.get) && args.isEmpty()) {
                const TorGnomeProxyState state = Settings::read();
                const auto &e = state.endpoint(v.kind);
                // The host is checked before anything is printed, so an unlistable host gives
                // kExitUnlistable with no partial output.
                if (!isListable(e.host)) {
                    std::fprintf(m_err, "quillon-netconf: the %s host of %s cannot be listed as it is: %s\n", v.name,
                                 NetconfTool::kServiceName, Settings::printed(e.host).toUtf8().constData());
                    return kExitUnlistable;
                }
                // The first arg() fills %1 and %2 with strings and the second fills %3 with the
                // port. "Enabled" follows isEnabled() for the kind, not the mode alone.
                print(QStringLiteral("Enabled: %1\nServer: %2\nPort: %3\nAuthenticated Proxy Enabled: 0\n")
                          .arg(state.isEnabled(v.kind) ? QStringLiteral("Yes") : QStringLiteral("No"), e.host)
                          .arg(e.port));
                return 0;
            }
            if (verb == QLatin1String(v.set)) {
                if (args.size() != 2)
                    return usage(verb + QStringLiteral(" needs a server and a port"));
                // The port is parsed first, but the server error is reported first: "-setwebproxy
                // <service> bad^host x" reports the host, not the port.
                const auto port = parsePort(args.at(1));
                // An empty server clears the host (used to put back a kind that had none).
                if (!args.at(0).isEmpty() && !SystemSOCKSProxyArguments::isValidServer(args.at(0)))
                    return usage(QStringLiteral("not a host name or address: ") + args.at(0));
                if (!port)
                    return usage(QStringLiteral("not a port: ") + args.at(1));
                // The settings are read right before the change, so the batch written starts from
                // what is stored now.
                TorGnomeProxyState state = Settings::read();
                state.setProxy(v.kind, args.at(0), *port);
                Settings::write(state);
                return 0;
            }
            if (verb == QLatin1String(v.state)) {
                if (args.size() != 1 || (args.at(0) != QLatin1String("on") && args.at(0) != QLatin1String("off")))
                    return usage(verb + QStringLiteral(" needs on or off"));
                TorGnomeProxyState state = Settings::read();
                // "on" becomes true and "off" false; what either one then does to hosts and mode
                // is up to setProxyState.
                state.setProxyState(v.kind, args.at(0) == QLatin1String("on"));
                Settings::write(state);
                return 0;
            }
        }
        if (verb == QLatin1String("-getproxybypassdomains") && args.isEmpty()) {
            const TorGnomeProxyState state = Settings::read();
            for (const QString &h : state.ignoreHosts) {
                // Every entry is checked before any output, so a single bad entry gives
                // kExitUnlistable and none of the list is printed. Empty entries are refused
                // explicitly.
                if (h.isEmpty() || !isListable(h)) {
                    std::fprintf(m_err, "quillon-netconf: the bypass entry %s of %s cannot be listed as it is\n",
                                 Settings::printed(h).toUtf8().constData(), NetconfTool::kServiceName);
                    return kExitUnlistable;
                }
            }
            // An empty list prints a sentence instead of nothing.
            if (state.ignoreHosts.isEmpty())
                print(QStringLiteral("There aren't any bypass domains set on ") + kService + QStringLiteral(".\n"));
            else
                print(state.ignoreHosts.join(QLatin1Char('\n')) + QLatin1Char('\n'));
            return 0;
        }
        if (verb == QLatin1String("-setproxybypassdomains")) {
            if (args.isEmpty())
                return usage(verb + QStringLiteral(" needs at least one domain (\"Empty\" clears the list)"));
            QStringList hosts = args;
            // Only "Empty" as the sole argument clears the list; "Empty" next to other domains is
            // validated like any other domain.
            if (hosts == QStringList{QStringLiteral("Empty")})
                hosts.clear();
            for (const QString &h : std::as_const(hosts)) {
                // All entries are validated before the settings are read, so a bad entry leaves
                // the stored list unchanged.
                if (!SystemSOCKSProxyArguments::isValidBypassDomain(h))
                    return usage(QStringLiteral("not a bypass domain: ") + h);
            }
            TorGnomeProxyState state = Settings::read();
            state.setBypassDomains(hosts);
            Settings::write(state);
            return 0;
        }
        if (verb == QLatin1String("-getproxymode") && args.isEmpty()) {
            // The mode is printed as stored, without checking it against the three names the
            // setter accepts.
            print(QStringLiteral("Mode: ") + Settings::read().mode + QLatin1Char('\n'));
            return 0;
        }
        if (verb == QLatin1String("-setproxymode")) {
            static const QStringList modes{QStringLiteral("none"), QStringLiteral("manual"), QStringLiteral("auto")};
            // The match is exact and case-sensitive, so "Manual" is a usage error.
            if (args.size() != 1 || !modes.contains(args.at(0)))
                return usage(verb + QStringLiteral(" needs none, manual or auto"));
            TorGnomeProxyState state = Settings::read();
            state.setMode(args.at(0));
            Settings::write(state);
            return 0;
        }
    } catch (const TorGnomeProxySettings::Failure &failure) {
        std::fprintf(m_err, "quillon-netconf: %s\n", failure.what());
        // FailureKind::unavailable maps to kExitUnavailable and every other failure kind to
        // kExitNotStored.
        return failure.kind() == TorGnomeProxySettings::FailureKind::unavailable ? kExitUnavailable : kExitNotStored;
    }
    // Reached by a known verb whose arguments matched no branch, for example "-getproxymode" with
    // extra arguments.
    return usage(QStringLiteral("unknown command or wrong arguments: ") + verb);
}
