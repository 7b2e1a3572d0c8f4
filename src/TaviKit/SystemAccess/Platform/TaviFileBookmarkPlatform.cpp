#include "TaviKit/SystemAccess/Platform/TaviFileBookmarkPlatform.h"

#include "TaviKit/SystemAccess/Platform/TaviPathKey.h"
#include "TaviKit/Utilities/TaviPlatformError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <unistd.h>

#include <optional>

namespace {

// What tells one file from another beyond its device and inode numbers, which the filesystem
// hands to the next new file once the old one is deleted: the birth time (statx, where the
// filesystem keeps one) and the file handle (name_to_handle_at: the inode with its generation
// number on ext4, XFS, Btrfs, tmpfs). A part the filesystem does not give stays empty; parts
// that both sides have must be equal.
struct Identity {
    quint64 device = 0;
    quint64 inode = 0;
    QString birth;  // "seconds.nanoseconds", empty when unknown
    QString handle; // "type:hex bytes", empty when unknown

    bool sameFile(const Identity &other) const
    {
        const auto agree = [](const QString &a, const QString &b) { return a.isEmpty() || b.isEmpty() || a == b; };
        return device == other.device && inode == other.inode && agree(birth, other.birth)
               && agree(handle, other.handle);
    }
    bool operator==(const Identity &) const = default;
};

QString handleOf(int folder, const char *name)
{
    struct {
        struct file_handle head;
        unsigned char bytes[MAX_HANDLE_SZ];
    } buffer;
    buffer.head.handle_bytes = MAX_HANDLE_SZ;
    int mountId = 0;
    if (::name_to_handle_at(folder, name, &buffer.head, &mountId, AT_SYMLINK_FOLLOW) != 0)
        return {};
    const QByteArray bytes(reinterpret_cast<const char *>(buffer.head.f_handle), qsizetype(buffer.head.handle_bytes));
    return QString::number(buffer.head.handle_type) + QLatin1Char(':') + QString::fromLatin1(bytes.toHex());
}

// The identity of `name` in the folder `folder` (AT_FDCWD: `name` is a path), following links.
std::optional<Identity> identityAt(int folder, const char *name, int *error = nullptr)
{
    struct statx info;
    if (::statx(folder, name, AT_STATX_SYNC_AS_STAT, STATX_INO | STATX_BTIME, &info) != 0) {
        if (error)
            *error = errno;
        return std::nullopt;
    }
    Identity identity;
    // The device number as stat gives it, as records of older versions hold it.
    identity.device = quint64(makedev(info.stx_dev_major, info.stx_dev_minor));
    identity.inode = info.stx_ino;
    if (info.stx_mask & STATX_BTIME)
        identity.birth = QStringLiteral("%1.%2").arg(info.stx_btime.tv_sec).arg(info.stx_btime.tv_nsec, 9, 10, QLatin1Char('0'));
    identity.handle = handleOf(folder, name);
    return identity;
}

std::optional<Identity> identityOf(const QString &path, int *error = nullptr)
{
    return identityAt(AT_FDCWD, QFile::encodeName(path).constData(), error);
}

struct Record {
    QString path;
    Identity identity;
    bool scoped = false;
};

std::optional<Record> parseRecord(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue path = object.value(QLatin1String("path"));
    const QJsonValue device = object.value(QLatin1String("device"));
    const QJsonValue inode = object.value(QLatin1String("inode"));
    const QJsonValue scoped = object.value(QLatin1String("scoped"));
    // Records made before the birth time and the file handle were kept have neither.
    const QJsonValue birth = object.value(QLatin1String("birth"));
    const QJsonValue handle = object.value(QLatin1String("handle"));
    if (!path.isString() || !device.isString() || !inode.isString() || !scoped.isBool()
        || !(birth.isUndefined() || birth.isString()) || !(handle.isUndefined() || handle.isString()))
        return std::nullopt;
    Record record;
    record.path = path.toString();
    bool deviceOk = false;
    bool inodeOk = false;
    record.identity.device = device.toString().toULongLong(&deviceOk);
    record.identity.inode = inode.toString().toULongLong(&inodeOk);
    record.identity.birth = birth.toString();
    record.identity.handle = handle.toString();
    record.scoped = scoped.toBool();
    if (!deviceOk || !inodeOk || !record.path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    return record;
}

// The entry of `folder` that is the file `identity` names, if any.
std::optional<QString> entryWithIdentity(const QString &folder, const Identity &identity)
{
    const QByteArray encoded = QFile::encodeName(folder);
    DIR *directory = ::opendir(encoded.constData());
    if (!directory)
        return std::nullopt;
    std::optional<QString> found;
    while (const dirent *entry = ::readdir(directory)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        const std::optional<Identity> candidate = identityAt(::dirfd(directory), entry->d_name);
        if (candidate && candidate->sameFile(identity)) {
            found = TaviPathKey::forPath(folder + QLatin1Char('/') + QFile::decodeName(name));
            break;
        }
    }
    ::closedir(directory);
    return found;
}

} // namespace

QByteArray TaviFileBookmarkPlatform::createBookmark(const QUrl &url, bool withSecurityScope)
{
    if (!url.isLocalFile() || url.toLocalFile().isEmpty())
        throw TaviPlatformError::fromErrno(EINVAL);
    const QString path = TaviPathKey::forUrl(url);
    int error = 0;
    const std::optional<Identity> identity = identityOf(path, &error);
    if (!identity)
        throw TaviPlatformError::fromErrno(error);
    QJsonObject object;
    object.insert(QLatin1String("path"), path);
    object.insert(QLatin1String("device"), QString::number(identity->device));
    object.insert(QLatin1String("inode"), QString::number(identity->inode));
    if (!identity->birth.isEmpty())
        object.insert(QLatin1String("birth"), identity->birth);
    if (!identity->handle.isEmpty())
        object.insert(QLatin1String("handle"), identity->handle);
    object.insert(QLatin1String("scoped"), withSecurityScope);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

TaviBookmarkPlatform::Resolution TaviFileBookmarkPlatform::resolveBookmark(const QByteArray &bookmark,
                                                                           bool withSecurityScope)
{
    const std::optional<Record> record = parseRecord(bookmark);
    if (!record)
        throw TaviPlatformError::fromErrno(EINVAL);
    if (withSecurityScope && !record->scoped)
        throw TaviPlatformError::fromErrno(EPERM);
    if (const std::optional<Identity> now = identityOf(record->path))
        return {QUrl::fromLocalFile(record->path), !(*now == record->identity)};
    const QString parent = QFileInfo(record->path).path();
    if (const std::optional<QString> renamed = entryWithIdentity(parent, record->identity))
        return {QUrl::fromLocalFile(*renamed), true};
    throw TaviPlatformError::fromErrno(ENOENT);
}

bool TaviFileBookmarkPlatform::startAccessing(const QUrl &)
{
    return true;
}

void TaviFileBookmarkPlatform::stopAccessing(const QUrl &) {}
