#include "TaviKit/Platform/TaviOwnFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TaviOwnFile {

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Why a file or folder with these attributes may have been written by somebody else.
std::optional<QString> ownershipProblem(const struct stat &info, mode_t forbidden)
{
    if (info.st_uid != ::geteuid())
        return QStringLiteral("is owned by user %1").arg(info.st_uid);
    if ((info.st_mode & forbidden) != 0)
        return QStringLiteral("has mode %1").arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'));
    return std::nullopt;
}

// Why a file with these attributes, found without following links, is not a folder.
std::optional<QString> folderKindProblem(const struct stat &info)
{
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("is a symbolic link");
    if (!S_ISDIR(info.st_mode))
        return QStringLiteral("is not a folder");
    return std::nullopt;
}

class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

Contents read(const QString &path, qint64 maxBytes)
{
    Contents contents;
    // O_NONBLOCK: opening a FIFO must not wait for a writer; O_NOFOLLOW: a link fails with ELOOP.
    Descriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        const int error = errno;
        if (error == ENOENT)
            contents.missing = true;
        else if (error == ELOOP)
            contents.refusal = QStringLiteral("is a symbolic link");
        else
            contents.refusal = systemError(error);
        return contents;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        contents.refusal = systemError(errno);
        return contents;
    }
    if (!S_ISREG(info.st_mode)) {
        contents.refusal = QStringLiteral("is not a regular file");
        return contents;
    }
    if (auto problem = ownershipProblem(info, S_IWGRP | S_IWOTH)) {
        contents.refusal = problem;
        return contents;
    }
    if (info.st_size > maxBytes) {
        contents.refusal = QStringLiteral("is larger than %1 bytes").arg(maxBytes);
        return contents;
    }
    // The size can change while we read: never take more than the limit.
    QByteArray bytes(qsizetype(maxBytes) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const ssize_t n = ::read(fd.get(), bytes.data() + filled, size_t(bytes.size() - filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            contents.refusal = systemError(errno);
            return contents;
        }
        if (n == 0)
            break;
        filled += n;
    }
    if (filled > maxBytes) {
        contents.refusal = QStringLiteral("is larger than %1 bytes").arg(maxBytes);
        return contents;
    }
    bytes.truncate(filled);
    contents.bytes = bytes;
    return contents;
}

std::optional<QString> privateFolderProblem(const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return systemError(errno);
    if (auto problem = folderKindProblem(info))
        return problem;
    return ownershipProblem(info, S_IRWXG | S_IRWXO);
}

std::optional<QString> makeFolderPrivate(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    Descriptor fd(::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (fd.get() < 0) {
        // A link fails with ELOOP, a file with ENOTDIR: say which it is.
        const int error = errno;
        if (::lstat(native.constData(), &info) == 0)
            if (auto problem = folderKindProblem(info))
                return problem;
        return systemError(error);
    }
    if (::fstat(fd.get(), &info) != 0)
        return systemError(errno);
    if (auto problem = ownershipProblem(info, 0))
        return problem;
    if ((info.st_mode & 07777) != 0700 && ::fchmod(fd.get(), 0700) != 0)
        return systemError(errno);
    return std::nullopt;
}

} // namespace TaviOwnFile
