/*
 * Helpers for the suite's exchange files: the telemetry folder below the XDG data folder, creation
 * of missing folders with mode 0700, atomic writes through TaviAtomicFile, and whole-file reads of
 * regular files.
 */
#include "TaviKit/Platform/TaviSuiteFileIO.h"

#include "TaviKit/Platform/TaviAtomicFile.h"
#include "TaviKit/Platform/TaviPlatformPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace TaviSuiteFileIO {

QString defaultTelemetryRoot()
{
    return TaviPlatformPaths::applicationSupportDirectory() + QStringLiteral("/Brimstead/SuiteTelemetry");
}

bool ensurePrivateDirectory(const QString &path)
{
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    if (QFileInfo(clean).isDir())
        return true;
    const QString parent = QFileInfo(clean).path();
    // Parents are made first, by recursion; at the root a path is its own parent, which ends it.
    if (parent != clean && !ensurePrivateDirectory(parent))
        return false;
    const QByteArray native = QFile::encodeName(clean);
    if (::mkdir(native.constData(), 0700) == 0)
        return true;
    // Another process may make the folder between the check and mkdir; EEXIST still counts when
    // the path is a folder now.
    return errno == EEXIST && QFileInfo(clean).isDir();
}

bool writeAtomically(const QString &path, const QByteArray &bytes)
{
    // True exactly when TaviAtomicFile::write returns a value that converts to false.
    return !TaviAtomicFile::write(path, bytes);
}

std::optional<QByteArray> readAll(const QString &path)
{
    QFile file(path);
    // Folders and missing paths give nothing; QFileInfo follows symbolic links, so a link to a
    // regular file is read.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace TaviSuiteFileIO
