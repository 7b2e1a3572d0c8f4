/*
 * Builds the gateway and portal addresses and the strings this program uses to name itself to the
 * gateway. Every value is computed anew on each call. Portal pages pass through `portalPage`,
 * which returns nothing unless the result is an http or https URL with a host.
 */
#include "TaviKit/Credits/TaviCreditsEndpoints.h"

#include "TaviKit/Utilities/TaviAppVersion.h"
#include "TaviKit/Utilities/TaviCurrentAppName.h"
#include "TaviKit/Utilities/TaviServerURL.h"

namespace TaviCreditsEndpoints {

namespace {

std::optional<QUrl> portalPage(const QString &portalBase, const QString &path)
{
    // Slashes are trimmed from the base so the path's leading "/" leaves exactly one separator: a
    // base ending in "/" plus "/en/usage" does not give "//en/usage".
    const QUrl url(TaviServerURL::trimSlashes(portalBase) + path, QUrl::StrictMode);
    // The scheme is lowercased so that "HTTPS" is accepted too.
    const QString scheme = url.scheme().toLower();
    // The base may come from the gateway's answer: only web pages are opened from it.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return std::nullopt;
    return url;
}

} // namespace

QString defaultGatewayURL() { return QStringLiteral("https://api.brimstead.com"); }
QString defaultPortalURL() { return QStringLiteral("https://account.brimstead.com"); }
// Derived from the default portal URL, so the error texts always follow it.
QString defaultPortalHost() { return QUrl(defaultPortalURL()).host(); }
QString gatewayURLDefaultsKey() { return QStringLiteral("com.brimstead.creditsGatewayURL"); }

QString resolvedGatewayURL(const std::optional<QString> &override)
{
    // `resolvedBase` chooses among the four sources in the order set out in the header.
    return TaviServerURL::resolvedBase({.override = override,
                                        .environmentVariable = gatewayURLEnvironmentVariable,
                                        .defaultsKey = gatewayURLDefaultsKey(),
                                        .builtIn = defaultGatewayURL()});
}

QString currentAppName()
{
    return taviResolvedCurrentAppName(QStringLiteral("Brimstead"));
}

QString currentAppHeader()
{
    // The two strings are fallbacks passed to `TaviAppVersion::current`; only the short version
    // goes into the header.
    const QString version = TaviAppVersion::current(TaviBundle::main(), QStringLiteral("1.0.0"),
                                                    QStringLiteral("100")).shortVersion;
    return currentAppName() + QLatin1Char('/') + version + QLatin1Char(' ') + QLatin1String(platformName);
}

QString deviceClientName(const QString &clientName)
{
    return clientName + QLatin1Char(' ') + QLatin1String(platformName);
}

std::optional<QUrl> topUpURL(const QString &portalBase, TaviLanguage language)
{
    // Only `TaviLanguage::tr` gets its own path; every other language gets the "/en/" page.
    return portalPage(portalBase, language == TaviLanguage::tr ? QStringLiteral("/kredi") : QStringLiteral("/en/credits"));
}

std::optional<QUrl> budgetsURL(const QString &portalBase, TaviLanguage language)
{
    return portalPage(portalBase, language == TaviLanguage::tr ? QStringLiteral("/kullanim") : QStringLiteral("/en/usage"));
}

} // namespace TaviCreditsEndpoints
