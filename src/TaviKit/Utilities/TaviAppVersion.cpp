/*
 * Reads the bundle's version and build through a helper that turns any missing, non-text or blank
 * entry into its fallback, and builds the "v"-prefixed display texts and the semantic version from
 * shortVersion alone.
 */
#include "TaviKit/Utilities/TaviAppVersion.h"

#include <QMetaType>

namespace {

QString infoText(const TaviBundle &bundle, const QString &key, const QString &fallback)
{
    const QVariant value = bundle.objectForInfoDictionaryKey(key);
    // Only a string value counts, so a number stored under the key yields the fallback.
    if (value.typeId() != QMetaType::QString)
        return fallback;
    // Whitespace-only text also yields the fallback.
    const QString text = value.toString().trimmed();
    return text.isEmpty() ? fallback : text;
}

} // namespace

TaviAppVersion TaviAppVersion::current(const TaviBundle &bundle, const QString &fallbackVersion,
                                       const QString &fallbackBuild)
{
    return TaviAppVersion{infoText(bundle, QStringLiteral("CFBundleShortVersionString"), fallbackVersion),
                          infoText(bundle, QStringLiteral("CFBundleVersion"), fallbackBuild)};
}

QString TaviAppVersion::tag() const
{
    return QLatin1Char('v') + shortVersion;
}

QString TaviAppVersion::detailedDisplay() const
{
    return QLatin1Char('v') + shortVersion + QStringLiteral(" (") + buildNumber + QLatin1Char(')');
}

std::optional<TaviSemVer> TaviAppVersion::semVer() const
{
    return TaviSemVer::fromString(shortVersion);
}
