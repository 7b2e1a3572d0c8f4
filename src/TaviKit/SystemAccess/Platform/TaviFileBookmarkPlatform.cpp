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
#include <unistd.h>

#include <optional>

namespace {

struct Identity {
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const Identity &) const = default;
};

std::optional<Identity> identityOf(const QString &path, int *error = nullptr)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat info;
    if (::stat(encoded.constData(), &info) != 0) {
        if (error)
            *error = errno;
        return std::nullopt;
    }
    return Identity{quint64(info.st_dev), quint64(info.st_ino)};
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
    if (!path.isString() || !device.isString() || !inode.isString() || !scoped.isBool())
        return std::nullopt;
    Record record;
    record.path = path.toString();
    bool deviceOk = false;
    bool inodeOk = false;
    record.identity = {device.toString().toULongLong(&deviceOk), inode.toString().toULongLong(&inodeOk)};
    record.scoped = scoped.toBool();
    if (!deviceOk || !inodeOk || !record.path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    return record;
}

// The entry of `folder` whose device and inode are `identity`, if any.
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
        struct stat info;
        if (::fstatat(::dirfd(directory), entry->d_name, &info, 0) != 0)
            continue;
        if (Identity{quint64(info.st_dev), quint64(info.st_ino)} == identity) {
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
    if (!url.isLocalFile())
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
