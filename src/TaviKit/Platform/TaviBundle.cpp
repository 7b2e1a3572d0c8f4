#include "TaviKit/Platform/TaviBundle.h"

#include <QCoreApplication>
#include <QFileInfo>

TaviBundle::TaviBundle(const QString &bundlePath, const QString &resourcesPath, const QVariantMap &info)
    : m_bundlePath(bundlePath)
    , m_resourcesPath(resourcesPath)
    , m_info(info)
{
}

TaviBundle TaviBundle::main()
{
    QString directory;
    if (QCoreApplication::instance())
        directory = QCoreApplication::applicationDirPath();
    if (directory.isEmpty())
        directory = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    // The running program's version when it set one on its application object (another program
    // built on the kit names itself, not this build); else this build's version and number.
    QVariantMap info;
    const QString ownVersion = QCoreApplication::applicationVersion().trimmed();
    if (ownVersion.isEmpty()) {
        info.insert(QStringLiteral("CFBundleShortVersionString"), QStringLiteral(QUILLON_VERSION_STRING));
        info.insert(QStringLiteral("CFBundleVersion"), QStringLiteral(QUILLON_BUILD_NUMBER));
    } else {
        info.insert(QStringLiteral("CFBundleShortVersionString"), ownVersion);
    }
    return TaviBundle(directory, QStringLiteral(":/Resources"), info);
}

QString TaviBundle::pathForResource(const QString &name, const QString &extension) const
{
    if (m_resourcesPath.isEmpty() || name.isEmpty())
        return {};
    QString path = m_resourcesPath + QLatin1Char('/') + name;
    if (!extension.isEmpty())
        path += QLatin1Char('.') + extension;
    return QFileInfo(path).isFile() ? path : QString();
}
