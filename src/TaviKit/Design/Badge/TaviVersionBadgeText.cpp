/*
 * Builds the badge's texts from the app version. The tooltip reuses label() with the build always
 * on, so a badge that reads "v1.2.0" without the build still gets a tooltip that names the build,
 * in the language passed in.
 */
#include "TaviKit/Design/Badge/TaviVersionBadgeText.h"

#include "TaviKit/Localization/TaviText.h"

namespace TaviVersionBadgeText {

QString label(const TaviAppVersion &version, bool showBuild)
{
    QString text = QStringLiteral("v") + version.shortVersion;
    if (showBuild)
        text += QStringLiteral(" (") + version.buildNumber + QStringLiteral(")");
    return text;
}

QString tooltip(const TaviAppVersion &version, TaviLanguage language)
{
    const QString versionPart = label(version, true);
    return taviText(QStringLiteral("Version ") + versionPart
                        + QStringLiteral(" — Click to view Release History & Logs"),
                    QStringLiteral("Sürüm ") + versionPart
                        + QStringLiteral(" — Sürüm Geçmişi ve Logları görmek için tıklayın"),
                    language);
}

} // namespace TaviVersionBadgeText
