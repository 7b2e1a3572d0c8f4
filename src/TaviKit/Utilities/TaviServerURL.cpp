/*
 * Picks a server base from a program override, an environment variable or a user default, and
 * judges the outside ones with isSafe, which needs a valid URL with a host and relies on
 * isLoopbackHost for plain http. resolvedBase trims white space and then every slash at either end
 * before parsing, and falls back to the built-in base. origin joins scheme, host and non-default
 * port into one lower-case text.
 */
#include "TaviKit/Utilities/TaviServerURL.h"

#include "TaviKit/Platform/TaviUserDefaults.h"

#include <QHostAddress>

namespace TaviServerURL {

QString trimSlashes(const QString &text)
{
    // Walks in from both ends: "//a/b//" gives begin 2 and end 5, so "a/b"; a text of only slashes
    // meets at one index and gives the empty text.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char('/'))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char('/'))
        --end;
    return text.mid(begin, end - begin);
}

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // QHostAddress parses only IPv4 or IPv6 literals; any other name leaves it null, so it never
    // counts as loopback.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool isSafe(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopbackHost(url.host()));
}

QString origin(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    const int ownPort = scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1;
    if (ownPort < 0 || !url.isValid() || url.host().isEmpty())
        return {};
    const int port = url.port(ownPort);
    // An IPv6 address in brackets, as in the URL.
    const QString host = url.host(QUrl::FullyEncoded).toLower();
    const QString text = scheme + QStringLiteral("://")
                         + (host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host);
    return port == ownPort ? text : text + QLatin1Char(':') + QString::number(port);
}

QString resolvedBase(const Sources &sources)
{
    // A blank override falls through to the outside sources instead of being used.
    if (sources.override && !sources.override->trimmed().isEmpty())
        return trimSlashes(sources.override->trimmed());
    // Environment variable first, user default second; an unset name or empty key becomes an empty
    // text that the loop skips.
    const QString outside[] = {
        sources.environmentVariable ? qEnvironmentVariable(sources.environmentVariable) : QString(),
        sources.defaultsKey.isEmpty() ? QString() : TaviUserDefaults::string(sources.defaultsKey),
    };
    for (const QString &value : outside) {
        if (value.trimmed().isEmpty())
            continue;
        const QString base = trimSlashes(value.trimmed());
        const QUrl url(base, QUrl::StrictMode);
        return isSafe(url) && !url.hasQuery() && !url.hasFragment() ? base : sources.builtIn;
    }
    return sources.builtIn;
}

} // namespace TaviServerURL
