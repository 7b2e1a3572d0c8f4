#pragma once

#include <QStringList>

#include <cstdio>

// The command line of quillon-netconf. It answers the networksetup verbs the proxy guard uses,
// in the same output formats, for one network service that stands for the desktop's proxy
// settings, and the route query "-n get default":
//
//   -listallnetworkservices | -listnetworkserviceorder
//   -getsocksfirewallproxy | -getwebproxy | -getsecurewebproxy | -getftpproxy  <service>
//   -setsocksfirewallproxy | -setwebproxy | -setsecurewebproxy | -setftpproxy  <service> <server> <port>
//   -setsocksfirewallproxystate | -setwebproxystate | -setsecurewebproxystate | -setftpproxystate  <service> on|off
//   -getproxybypassdomains <service>
//   -setproxybypassdomains <service> <domain>... ("Empty" alone clears the list)
//   -getproxymode <service>                      prints "Mode: none|manual|auto"
//   -setproxymode <service> none|manual|auto
//   -n get default                               the default route, as route(8) on BSD prints it
//
// GNOME keeps one set of proxy settings for the whole session, not one per network interface,
// so the tool shows exactly one service, kServiceName; the service order names the interface of
// the default route as its device.
//
// GNOME has no switch per proxy kind, only one mode for all. A kind counts as enabled when the
// mode is "manual" and it has a host and a port. Turning a kind on selects manual mode; when the
// mode was not manual before, the hosts of the other kinds are cleared first so that settings
// which were dormant do not suddenly carry traffic. Turning a kind off clears its host when it is
// enabled in manual mode and leaves it alone otherwise. Setting a kind with an empty server clears
// its host and keeps the port.
//
// The rules are TorGnomeProxyState's, and the settings are read and written in-process through
// TorGnomeProxySettings, the code the proxy guard uses: a verb is one read and, for a change, one
// batch that is written, synced and read back.
//
// Servers and bypass entries given as arguments follow the guard's rules (SystemSOCKSProxyArguments):
// host names in any script and every bypass form are accepted, option-looking or control text is
// not. A stored host or bypass entry that one output line cannot carry as it is (control
// characters, white space at an end, an empty entry) makes the read fail rather than reach the
// caller changed.
//
// Exit codes: 0 done; 1 no default route; 2 bad command line; 3 GNOME proxy settings unavailable
// (no schema or settings store); 4 unknown network service; 5 the settings store did not store a
// change (or a key is locked); 6 a stored value cannot be listed as it is.
class NetconfTool
{
public:
    static constexpr const char *kServiceName = "GNOME Proxy";

    static constexpr int kExitNoRoute = 1;
    static constexpr int kExitUsage = 2;
    static constexpr int kExitUnavailable = 3;
    static constexpr int kExitUnknownService = 4;
    static constexpr int kExitNotStored = 5;
    static constexpr int kExitUnlistable = 6;

    NetconfTool(FILE *out, FILE *err);

    int run(const QStringList &arguments);

private:
    int route(const QStringList &arguments);
    int listAll();
    int listOrder();
    int usage(const QString &problem);
    void print(const QString &text);

    FILE *m_out;
    FILE *m_err;
};
