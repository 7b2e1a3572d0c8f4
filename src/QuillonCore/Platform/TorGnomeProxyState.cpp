/*
 * Implements the proxy-state verbs as edits of one value. Each verb reaches a kind's fields
 * through endpoint(). setProxyState uses isManual() and isEnabled() to decide which hosts to
 * clear, so the mode and the hosts change together.
 */
#include "QuillonCore/Platform/TorGnomeProxyState.h"

TorGnomeProxyState::Endpoint &TorGnomeProxyState::endpoint(Kind kind)
{
    switch (kind) {
    case Kind::socks: return socks;
    case Kind::http: return http;
    case Kind::https: return https;
    case Kind::ftp: return ftp;
    }
    // Only a value outside the four enumerators gets here, and it falls back to the socks
    // endpoint.
    return socks;
}

const TorGnomeProxyState::Endpoint &TorGnomeProxyState::endpoint(Kind kind) const
{
    // Reuses the non-const lookup. The cast only finds the reference; nothing is written through
    // it here.
    return const_cast<TorGnomeProxyState *>(this)->endpoint(kind);
}

bool TorGnomeProxyState::isManual() const
{
    return mode == QLatin1String("manual");
}

bool TorGnomeProxyState::isEnabled(Kind kind) const
{
    const Endpoint &e = endpoint(kind);
    return isManual() && !e.host.isEmpty() && e.port > 0;
}

void TorGnomeProxyState::setProxy(Kind kind, const QString &server, int port)
{
    endpoint(kind) = Endpoint{server, port};
}

void TorGnomeProxyState::setProxyState(Kind kind, bool on)
{
    if (on) {
        // Coming from "none" or "auto", the other kinds' hosts are cleared before the switch, so
        // their old endpoints do not start carrying traffic; a mode already manual leaves every
        // host as it is.
        if (!isManual()) {
            for (Kind other : kinds) {
                if (other != kind)
                    endpoint(other).host.clear();
            }
            mode = QStringLiteral("manual");
        }
    } else if (isEnabled(kind)) {
        endpoint(kind).host.clear();
    }
}

void TorGnomeProxyState::setBypassDomains(const QStringList &domains)
{
    ignoreHosts = domains;
}

void TorGnomeProxyState::setMode(const QString &newMode)
{
    mode = newMode;
}

QString TorGnomeProxyState::kindName(Kind kind)
{
    switch (kind) {
    case Kind::socks: return QStringLiteral("socks");
    case Kind::http: return QStringLiteral("http");
    case Kind::https: return QStringLiteral("https");
    case Kind::ftp: return QStringLiteral("ftp");
    }
    return {};
}
