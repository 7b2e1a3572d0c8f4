#include "TaviKit/Platform/TaviAtomicFile.h"

#include "TaviKit/Platform/TaviSuiteFileIO.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace TaviAtomicFile {

namespace {

mode_t posixMode(QFileDevice::Permissions permissions)
{
    mode_t mode = 0;
    const std::pair<QFileDevice::Permission, mode_t> bits[] = {
        {QFileDevice::ReadOwner, S_IRUSR}, {QFileDevice::WriteOwner, S_IWUSR}, {QFileDevice::ExeOwner, S_IXUSR},
        {QFileDevice::ReadGroup, S_IRGRP}, {QFileDevice::WriteGroup, S_IWGRP}, {QFileDevice::ExeGroup, S_IXGRP},
        {QFileDevice::ReadOther, S_IROTH}, {QFileDevice::WriteOther, S_IWOTH}, {QFileDevice::ExeOther, S_IXOTH}};
    for (const auto &[permission, bit] : bits) {
        if (permissions.testFlag(permission))
            mode |= bit;
    }
    return mode;
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

std::optional<QString> write(const QString &path, const QByteArray &bytes,
                             std::optional<QFileDevice::Permissions> permissions)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // The temporary file gets its mode before anything is in it.
    if (permissions && ::fchmod(file.handle(), posixMode(*permissions)) != 0) {
        const int error = errno;
        file.cancelWriting();
        return systemError(error);
    }
    // QSaveFile::commit() renames the file into place even when its last flush failed (the disk
    // is full): flush here and give up on any error before the rename.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

std::optional<TaviOwnFile::FolderRefusal> makePrivateFolder(const QString &path)
{
    // Only a folder that is not there is created: a link in its place, one that leads nowhere
    // included, is for the private folder rule to follow or refuse.
    if (!QFileInfo(path).isSymLink() && !TaviSuiteFileIO::ensurePrivateDirectory(path))
        return TaviOwnFile::FolderRefusal{systemError(errno), std::nullopt};
    return TaviOwnFile::makeFolderPrivate(path);
}

} // namespace TaviAtomicFile
