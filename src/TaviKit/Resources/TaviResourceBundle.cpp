/*
 * Finds the kit's resource bundle. candidateDirectories lists the places to look, resolve takes
 * the first one that holds the bundle directory, and module caches that result for the process.
 */
#include "TaviKit/Resources/TaviResourceBundle.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace TaviResourceBundle {

QStringList candidateDirectories()
{
    // Empty paths of the main bundle are left out. The compiled-in directory is always listed,
    // between the two.
    const TaviBundle mainBundle = TaviBundle::main();
    QStringList candidates;
    if (!mainBundle.resourcesPath().isEmpty())
        candidates << mainBundle.resourcesPath();
    candidates << kitResourcesDirectory;
    if (!mainBundle.bundlePath().isEmpty())
        candidates << mainBundle.bundlePath();
    return candidates;
}

TaviBundle resolve(const QStringList &candidates)
{
    for (const QString &directory : candidates) {
        const QString path = directory + QLatin1Char('/') + bundleName;
        // The first directory that exists wins, even when its Info.json is missing or unreadable;
        // the info map is then empty.
        if (!QFileInfo(path).isDir())
            continue;
        QVariantMap info;
        QFile infoFile(path + QStringLiteral("/Info.json"));
        if (infoFile.open(QIODevice::ReadOnly))
            info = QJsonDocument::fromJson(infoFile.readAll()).object().toVariantMap();
        return TaviBundle(path, path, info);
    }
    return TaviBundle();
}

const TaviBundle &module()
{
    // The compiled-in copy makes the last resort unreachable in practice; it
    // stays as a guard so a broken build degrades instead of stopping.
    static const TaviBundle bundle = [] {
        TaviBundle found = resolve(candidateDirectories());
        if (!found.isValid()) {
            const QString path = kitResourcesDirectory + QLatin1Char('/') + bundleName;
            found = TaviBundle(path, path);
        }
        return found;
    }();
    return bundle;
}

} // namespace TaviResourceBundle
