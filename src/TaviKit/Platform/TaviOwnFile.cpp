#include "TaviKit/Platform/TaviOwnFile.h"

#include <QFile>

#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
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

// The user `uid` as people know it: "nobody (uid 65534)", or "uid 1234" without a name.
QString userName(uid_t uid)
{
    struct passwd entry {};
    struct passwd *found = nullptr;
    std::array<char, 4096> buffer{};
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name
        && *found->pw_name)
        return QStringLiteral("%1 (uid %2)").arg(QString::fromLocal8Bit(found->pw_name)).arg(uid);
    return QStringLiteral("uid %1").arg(uid);
}

QString withoutTrailingSlashes(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// The folder that holds `path`, as written (no link resolved).
QString parentOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QStringLiteral(".");
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

// Why a symbolic link in the folder `parent` may have been put there by somebody else: the folder
// belongs to another user (root aside), or others may write to it (/tmp).
std::optional<QString> othersMayWriteIn(const QString &parent)
{
    struct stat info {};
    if (::stat(QFile::encodeName(parent).constData(), &info) != 0)
        return systemError(errno);
    if (info.st_uid != ::geteuid() && info.st_uid != 0)
        return QStringLiteral("a folder of the user %1").arg(userName(info.st_uid));
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return QStringLiteral("a folder others may write (mode %1)").arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'));
    return std::nullopt;
}

std::optional<QByteArray> readLink(const QByteArray &path)
{
    QByteArray target(PATH_MAX, Qt::Uninitialized);
    const ssize_t length = ::readlink(path.constData(), target.data(), size_t(target.size()));
    if (length < 0)
        return std::nullopt;
    if (length == target.size()) {
        errno = ENAMETOOLONG;
        return std::nullopt;
    }
    target.truncate(length);
    return target;
}

// As many links as the kernel follows for one path.
constexpr int kMaxLinks = 40;

// Where a folder's path leads under the rule of the header: `path` itself, or the end of the
// chain of this user's own links that starts there (not a link when it was looked at).
struct Followed {
    QString folder;
    bool linked = false;
    std::optional<FolderRefusal> refusal;
};

Followed follow(const QString &path)
{
    Followed followed{withoutTrailingSlashes(path), false, std::nullopt};
    const auto refuse = [&followed](const QString &reason) {
        followed.refusal = FolderRefusal{reason, std::nullopt};
        return followed;
    };
    for (int links = 0;; ++links) {
        const QByteArray native = QFile::encodeName(followed.folder);
        struct stat info {};
        if (::lstat(native.constData(), &info) != 0) {
            const int error = errno;
            if (!followed.linked)
                return refuse(systemError(error));
            if (error == ENOENT)
                return refuse(QStringLiteral("is a symbolic link to %1, which does not exist").arg(followed.folder));
            return refuse(QStringLiteral("is a symbolic link to %1, which cannot be reached (%2)")
                              .arg(followed.folder, systemError(error)));
        }
        if (!S_ISLNK(info.st_mode))
            return followed;
        if (links == kMaxLinks)
            return refuse(QStringLiteral("leads through more than %1 symbolic links").arg(kMaxLinks));
        const QString link =
            links == 0 ? QStringLiteral("is a symbolic link") : QStringLiteral("leads through the symbolic link ") + followed.folder;
        if (info.st_uid != ::geteuid())
            return refuse(link + QStringLiteral(" owned by the user ") + userName(info.st_uid));
        const QString parent = parentOf(followed.folder);
        if (const std::optional<QString> problem = othersMayWriteIn(parent))
            return refuse(link + QStringLiteral(" in ") + parent + QStringLiteral(", ") + *problem);
        const std::optional<QByteArray> target = readLink(native);
        if (!target)
            return refuse(systemError(errno));
        QString next = QFile::decodeName(*target);
        if (!next.startsWith(QLatin1Char('/')))
            next = (parent == QLatin1String("/") ? QString() : parent) + QLatin1Char('/') + next;
        followed.folder = withoutTrailingSlashes(next);
        followed.linked = true;
    }
}

// Why the folder found (`info`, without following a link) where `followed` leads is not this
// user's own folder without any of the `forbidden` mode bits.
std::optional<FolderRefusal> folderProblem(const Followed &followed, const struct stat &info, mode_t forbidden)
{
    if (!followed.linked) {
        std::optional<QString> problem = folderKindProblem(info);
        if (!problem)
            problem = ownershipProblem(info, forbidden);
        if (problem)
            return FolderRefusal{*problem, std::nullopt};
        return std::nullopt;
    }
    const QString leads = QStringLiteral("is a symbolic link to %1, which ").arg(followed.folder);
    if (!S_ISDIR(info.st_mode))
        return FolderRefusal{leads + QStringLiteral("is not a folder"), std::nullopt};
    if (info.st_uid != ::geteuid()) {
        const QString owner = userName(info.st_uid);
        return FolderRefusal{leads + QStringLiteral("belongs to the user ") + owner,
                             FolderRefusal::OtherUsersFolder{followed.folder, owner}};
    }
    if ((info.st_mode & forbidden) != 0)
        return FolderRefusal{leads + QStringLiteral("has mode %1").arg(info.st_mode & 07777, 4, 8, QLatin1Char('0')),
                             std::nullopt};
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

std::optional<FolderRefusal> privateFolderProblem(const QString &path)
{
    const Followed followed = follow(path);
    if (followed.refusal)
        return followed.refusal;
    struct stat info {};
    if (::lstat(QFile::encodeName(followed.folder).constData(), &info) != 0)
        return FolderRefusal{systemError(errno), std::nullopt};
    return folderProblem(followed, info, S_IRWXG | S_IRWXO);
}

std::optional<FolderRefusal> makeFolderPrivate(const QString &path)
{
    const Followed followed = follow(path);
    if (followed.refusal)
        return followed.refusal;
    // Opened on the folder the links led to, not through them: had anything been put in its
    // place since, the open fails or the owner tells.
    const QByteArray native = QFile::encodeName(followed.folder);
    Descriptor fd(::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (fd.get() < 0) {
        // A link fails with ELOOP, a file with ENOTDIR, another user's closed folder with EACCES:
        // say which it is.
        const int error = errno;
        if (::lstat(native.constData(), &info) == 0)
            if (auto problem = folderProblem(followed, info, 0))
                return problem;
        return FolderRefusal{systemError(error), std::nullopt};
    }
    if (::fstat(fd.get(), &info) != 0)
        return FolderRefusal{systemError(errno), std::nullopt};
    if (auto problem = folderProblem(followed, info, 0))
        return problem;
    if ((info.st_mode & 07777) != 0700 && ::fchmod(fd.get(), 0700) != 0)
        return FolderRefusal{systemError(errno), std::nullopt};
    return std::nullopt;
}

} // namespace TaviOwnFile
