#pragma once

#include <QString>
#include <QStringList>

// GNOME's proxy settings (schema org.gnome.system.proxy and its children socks, http, https and
// ftp) as one value, with networksetup's verbs as changes of it. The verbs and the guard share
// these rules, so a switch made through quillon-netconf and one made in-process end alike.
//
// GNOME has one mode for all kinds of proxy, not a switch per kind. A kind counts as enabled
// when the mode is "manual" and it has a host and a port. Turning a kind on selects manual mode;
// when the mode was not manual before, the hosts of the other kinds are cleared first so that
// settings which were dormant do not suddenly carry traffic. Turning a kind off clears its host
// when it is enabled in manual mode and leaves it alone otherwise. Setting a kind with an empty
// server clears its host and keeps the port.
struct TorGnomeProxyState
{
    enum class Kind { socks, http, https, ftp };
    static constexpr Kind kinds[] = {Kind::socks, Kind::http, Kind::https, Kind::ftp};

    struct Endpoint
    {
        QString host;
        int port = 0;
        friend bool operator==(const Endpoint &, const Endpoint &) = default;
    };

    QString mode; // "none", "manual" or "auto"
    QStringList ignoreHosts;
    Endpoint socks, http, https, ftp;

    friend bool operator==(const TorGnomeProxyState &, const TorGnomeProxyState &) = default;

    Endpoint &endpoint(Kind kind);
    const Endpoint &endpoint(Kind kind) const;
    bool isManual() const;
    bool isEnabled(Kind kind) const;

    // -set<kind> server port
    void setProxy(Kind kind, const QString &server, int port);
    // -set<kind>state on|off
    void setProxyState(Kind kind, bool on);
    // -setproxybypassdomains (an empty list clears it)
    void setBypassDomains(const QStringList &domains);
    // -setproxymode
    void setMode(const QString &mode);

    // The schema's name of a kind ("socks", "http", ...).
    static QString kindName(Kind kind);
};
