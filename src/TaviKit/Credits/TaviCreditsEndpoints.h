#pragma once

#include "TaviKit/Localization/TaviLanguage.h"

#include <QString>
#include <QUrl>

#include <optional>

// Where the credits account lives and how this program names itself to it: the gateway's and
// the account portal's addresses, the app header and the portal's pages. Everything is read
// anew on every call (environment, user defaults, the application's name and version) and may
// be called from any thread. TaviCreditsAccountManager offers the same under its own name.
namespace TaviCreditsEndpoints {

// The platform word of the app header and of a device's client name.
inline constexpr char platformName[] = "Linux";
// Where a gateway base URL may be set from outside the program.
inline constexpr char gatewayURLEnvironmentVariable[] = "BRIMSTEAD_API_URL";

QString defaultGatewayURL();     // "https://api.brimstead.com"
QString defaultPortalURL();      // "https://account.brimstead.com"
QString defaultPortalHost();     // "account.brimstead.com"
QString gatewayURLDefaultsKey(); // "com.brimstead.creditsGatewayURL"

// The gateway's base URL: the override; else BRIMSTEAD_API_URL, else the user default, each
// only when https or http to this machine; else the built-in one. Trimmed of white space and of
// every "/" at either end (an override of "/" gives the empty text).
QString resolvedGatewayURL(const std::optional<QString> &override = std::nullopt);

// The application's name for the gateway ("Brimstead" when it has none).
QString currentAppName();
// "Quillon/2.1.0 Linux": the name, "/", the version and the platform word.
QString currentAppHeader();
// The name a device registers with at a device-code sign-in: "Quillon Linux".
QString deviceClientName(const QString &clientName);

// The portal's top-up ("/kredi" in Turkish, else "/en/credits") and usage ("/kullanim",
// "/en/usage") pages below `portalBase` (every "/" at its ends removed first); nothing when the
// result is not an http(s) URL with a host.
std::optional<QUrl> topUpURL(const QString &portalBase, TaviLanguage language);
std::optional<QUrl> budgetsURL(const QString &portalBase, TaviLanguage language);

} // namespace TaviCreditsEndpoints
