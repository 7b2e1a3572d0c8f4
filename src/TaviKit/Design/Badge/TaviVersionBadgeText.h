#pragma once

#include "TaviKit/Utilities/TaviAppVersion.h"
#include "TaviKit/Localization/TaviLanguage.h"

#include <QString>

// The texts of the version badge.
namespace TaviVersionBadgeText {

// "v" + short version, with " (" + build + ")" when the build is shown.
QString label(const TaviAppVersion &version, bool showBuild);

// "Version v1.2.0 (42) — Click to view Release History & Logs"; always names
// the build, whether the badge shows it or not.
QString tooltip(const TaviAppVersion &version, TaviLanguage language);

} // namespace TaviVersionBadgeText
