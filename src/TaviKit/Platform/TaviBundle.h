#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

// A bundle of resources with an information dictionary: the stand-in for an
// application bundle. The main bundle's resources are compiled into the
// program as Qt resources under ":/Resources" (a program adds files there with
// qt_add_resources(... PREFIX "/Resources")); its information dictionary
// carries the version the program set on its application object
// (QCoreApplication::setApplicationVersion) and no build number, or, when it set
// none, the version and build number of this build.
class TaviBundle
{
public:
    TaviBundle() = default;
    TaviBundle(const QString &bundlePath, const QString &resourcesPath, const QVariantMap &info = {});

    static TaviBundle main();

    bool isValid() const { return !m_resourcesPath.isEmpty(); }
    // The bundle's own directory (for the main bundle: the executable's folder).
    QString bundlePath() const { return m_bundlePath; }
    // The resources directory (a file path or a ":/" resource path).
    QString resourcesPath() const { return m_resourcesPath; }

    // The information-dictionary value, or an invalid QVariant when missing.
    QVariant objectForInfoDictionaryKey(const QString &key) const { return m_info.value(key); }
    const QVariantMap &infoDictionary() const { return m_info; }

    // The path of resource "name.extension" in the resources directory, or an
    // empty text when there is no such file.
    QString pathForResource(const QString &name, const QString &extension) const;

    bool operator==(const TaviBundle &other) const = default;

private:
    QString m_bundlePath;
    QString m_resourcesPath;
    QVariantMap m_info;
};
