/*
 * Resolves per-user folders from the environment on each call: HOME, or Qt's home path when HOME
 * is unset or empty, and the XDG data and config variables, which fall back to folders below home.
 */
#include "TaviKit/Platform/TaviPlatformPaths.h"

#include <QDir>
#include <QtGlobal>

namespace TaviPlatformPaths {

QString homeDirectory()
{
    const QString home = qEnvironmentVariable("HOME");
    return home.isEmpty() ? QDir::homePath() : home;
}

static QString xdgDirectory(const char *variable, const QString &fallbackBelowHome)
{
    const QString value = qEnvironmentVariable(variable);
    // The XDG rules ignore relative paths.
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    // An unset or relative XDG value gives the folder below home; with HOME=/home/u and no
    // XDG_CONFIG_HOME, /home/u/.config.
    return QDir::cleanPath(homeDirectory() + QLatin1Char('/') + fallbackBelowHome);
}

QString applicationSupportDirectory()
{
    return xdgDirectory("XDG_DATA_HOME", QStringLiteral(".local/share"));
}

QString configDirectory()
{
    return xdgDirectory("XDG_CONFIG_HOME", QStringLiteral(".config"));
}

QString userDefaultsFile()
{
    // configDirectory() is already cleaned, so it has no trailing slash to double here.
    return configDirectory() + QStringLiteral("/Brimstead/defaults.conf");
}

} // namespace TaviPlatformPaths
