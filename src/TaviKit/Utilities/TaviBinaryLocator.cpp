/*
 * Searches an ordered list of folders for a bare executable name and returns the first regular
 * file the user may execute. The bundle folders are derived from the running program's location,
 * and $PATH is read on each call.
 */
#include "TaviKit/Utilities/TaviBinaryLocator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QString programDirectory()
{
    // With no application object, applicationDirPath() cannot be used, so the folder of the
    // executable that /proc/self/exe links to is used.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    return QFileInfo(self.symLinkTarget()).absolutePath();
}

bool isExecutableFile(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat info;
    // stat follows symbolic links, so a link to an executable counts, while a directory with its
    // execute bit set does not.
    if (::stat(encoded.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    return ::access(encoded.constData(), X_OK) == 0;
}

} // namespace

namespace TaviBinaryLocator {

QStringList bundleDirectories()
{
    const QString dir = programDirectory();
    return {QDir::cleanPath(dir + QStringLiteral("/../libexec/quillon/bin")),
            QDir::cleanPath(dir + QStringLiteral("/../share/quillon"))};
}

QStringList standardDirectories()
{
    return {QStringLiteral("/opt/homebrew/bin"), QStringLiteral("/home/linuxbrew/.linuxbrew/bin"),
            QStringLiteral("/usr/local/bin"), QStringLiteral("/usr/bin"), QStringLiteral("/bin")};
}

std::optional<QString> locate(const QString &name, const QStringList &extraSearchDirectories)
{
    // The default bundle folders come from the program's own location, and they are computed again
    // on each call.
    return locate(name, bundleDirectories(), extraSearchDirectories);
}

std::optional<QString> locate(const QString &name, const QStringList &bundle,
                              const QStringList &extraSearchDirectories)
{
    // A bare file name only: a path would escape the folders searched.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".")
        || name == QLatin1String(".."))
        return std::nullopt;

    // Duplicates are not removed, so a folder may be checked twice; the first match in this order
    // wins.
    QStringList directories = bundle;
    directories += extraSearchDirectories;
    directories += standardDirectories();
    const QString path = qEnvironmentVariable("PATH");
    for (const QString &entry : path.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        // A relative entry would make the result depend on the current directory.
        if (QDir::isAbsolutePath(entry))
            directories << entry;
    }

    for (const QString &directory : std::as_const(directories)) {
        if (directory.isEmpty())
            continue;
        // For example, "/usr/local/bin/" and "tool" clean to "/usr/local/bin/tool".
        const QString candidate = QDir::cleanPath(directory + QLatin1Char('/') + name);
        if (isExecutableFile(candidate))
            return candidate;
    }
    return std::nullopt;
}

} // namespace TaviBinaryLocator
