/*
 * Keeps secrets in one JSON file that every change rewrites whole. store first prepares a private
 * folder. Then, under the in-process mutex and the lock file, it reads the items, replaces or
 * appends the pair's entry, and writes the file through replaceFile; removals follow the same
 * locked read-modify-write. lookup, contains and items read without any lock: replaceFile renames
 * a complete file into place, so a reader sees either the old file or the new one. A file that
 * readItems refuses is never rewritten.
 */
#include "TaviKit/SystemAccess/Platform/TaviSecretFileBackend.h"

#include "TaviKit/Platform/TaviPlatformPaths.h"
#include "TaviKit/Platform/TaviOwnFile.h"
#include "TaviKit/Platform/TaviSuiteFileIO.h"
#include "TaviKit/Utilities/TaviPlatformError.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kDomain = QStringLiteral("TaviKeychainStore");

// One file's items; `readable` is false for a file that exists but is not in our form, or that
// someone else could have written (a link, another user's file, one others may write to).
struct Items {
    QJsonArray items;
    bool readable = true;
};

constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;

// A missing file gives an empty, readable list, so store can create the file. A refused read, bad
// JSON, no "items" array, or any item without string service, account and secret marks the whole
// file unreadable, with no items.
Items readItems(const QString &path)
{
    const TaviOwnFile::Contents contents = TaviOwnFile::read(path, kMaxFileBytes);
    if (contents.missing)
        return {};
    if (!contents.ok())
        return {{}, false};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(contents.bytes, &error);
    // document.object() is empty for a document that is not an object, so items is undefined there
    // and the check below rejects it.
    const QJsonValue items = document.object().value(QLatin1String("items"));
    if (error.error != QJsonParseError::NoError || !document.isObject() || !items.isArray())
        return {{}, false};
    for (const QJsonValue &item : items.toArray()) {
        const QJsonObject object = item.toObject();
        if (!object.value(QLatin1String("service")).isString() || !object.value(QLatin1String("account")).isString()
            || !object.value(QLatin1String("secret")).isString())
            return {{}, false};
    }
    return {items.toArray(), true};
}

// Linear search; the first match wins and -1 means none. With duplicate pairs, only the first is
// ever replaced or removed.
qsizetype indexOf(const QJsonArray &items, const QString &service, const QString &account)
{
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QJsonObject object = items.at(i).toObject();
        if (object.value(QLatin1String("service")).toString() == service
            && object.value(QLatin1String("account")).toString() == account)
            return i;
    }
    return -1;
}

QByteArray secretOf(const QJsonValue &item)
{
    // The base64 text is ASCII, so the Latin-1 conversion keeps every character.
    return QByteArray::fromBase64(item.toObject().value(QLatin1String("secret")).toString().toLatin1());
}

// Loops because write may write fewer bytes than asked. EINTR retries the call; a zero count or
// any other error gives false.
bool writeAll(int descriptor, const QByteArray &bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(descriptor, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

// Writes `bytes` into a new file of mode 0600 beside `path`, then renames it over `path`.
void replaceFile(const QString &path, const QByteArray &bytes)
{
    // mkostemp replaces the six X with a unique suffix. The temporary file sits beside the target,
    // so the rename stays on one filesystem.
    QByteArray temporary = QFile::encodeName(path + QStringLiteral(".XXXXXX"));
    const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0)
        throw TaviPlatformError::fromErrno(errno);
    // The steps short-circuit, and errno is captured right after them. fsync makes the bytes
    // durable before the rename makes them visible.
    bool ok = ::fchmod(descriptor, 0600) == 0 && writeAll(descriptor, bytes) && ::fsync(descriptor) == 0;
    int error = errno;
    // A close error counts only when the earlier steps worked, so the first failure's errno is the
    // one thrown.
    if (::close(descriptor) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        ok = false;
        error = errno;
    }
    // On any failure the temporary file is deleted, and path still holds the old file.
    if (!ok) {
        ::unlink(temporary.constData());
        throw TaviPlatformError::fromErrno(error);
    }
}

// Serialises the read-modify-write of the file between the threads of this process (the
// lock file serialises it between processes).
std::mutex &fileLock()
{
    static std::mutex lock;
    return lock;
}

// Runs `body` holding both locks; false when the lock file cannot be taken.
template <typename Body>
bool withLock(const QString &path, Body &&body)
{
    // The mutex is taken before the lock file, so threads of this process queue on the mutex.
    // lock() waits for the file and gives false only when the lock cannot be taken at all.
    std::lock_guard guard(fileLock());
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.lock())
        return false;
    body();
    return true;
}

} // namespace

TaviSecretFileBackend::TaviSecretFileBackend(QString filePath) : m_filePath(std::move(filePath)) {}

QString TaviSecretFileBackend::filePath() const
{
    // An empty m_filePath means the default path, computed again on each call.
    if (!m_filePath.isEmpty())
        return m_filePath;
    return TaviPlatformPaths::applicationSupportDirectory() + QStringLiteral("/Brimstead/Keychain/secrets.json");
}

void TaviSecretFileBackend::store(const QString &service, const QString &account, const QByteArray &secret)
{
    const QString path = filePath();
    const QString folder = QFileInfo(path).path();
    // errno is cleared first, so a failure that sets no errno is reported as EACCES.
    errno = 0;
    // A link in the folder's place, one that leads nowhere included, is for the private folder
    // rule to follow or refuse: nothing is created through it.
    if (!QFileInfo(folder).isSymLink() && !TaviSuiteFileIO::ensurePrivateDirectory(folder))
        throw TaviPlatformError::fromErrno(errno ? errno : EACCES);
    // Set through the folder itself, or the one the user's own link leads to; nothing is
    // written into a folder that is refused.
    if (const std::optional<TaviOwnFile::FolderRefusal> problem = TaviOwnFile::makeFolderPrivate(folder))
        throw TaviPlatformError(kDomain, 4,
                                QStringLiteral("The folder %1 cannot hold the secret file (%2); nothing was written.")
                                    .arg(folder, problem->reason));
    bool done = false;
    const bool locked = withLock(path, [&] {
        Items current = readItems(path);
        // An unreadable file leaves done false, which becomes code 2 below, and nothing is
        // written.
        if (!current.readable)
            return;
        QJsonObject item;
        item.insert(QLatin1String("service"), service);
        item.insert(QLatin1String("account"), account);
        item.insert(QLatin1String("secret"), QString::fromLatin1(secret.toBase64()));
        const qsizetype at = indexOf(current.items, service, account);
        if (at >= 0)
            current.items.replace(at, item);
        else
            current.items.append(item);
        QJsonObject root;
        root.insert(QLatin1String("items"), current.items);
        // A throw from replaceFile leaves the lambda and withLock, and the destructors release
        // both locks. It reaches the caller as a posix error with done still false.
        replaceFile(path, QJsonDocument(root).toJson(QJsonDocument::Indented));
        done = true;
    });
    if (!locked)
        throw TaviPlatformError(kDomain, 1, QStringLiteral("The secret file %1 is locked by another program.").arg(path));
    if (!done)
        throw TaviPlatformError(kDomain, 2,
                                QStringLiteral("The secret file %1 cannot be read; it is left as it is.").arg(path));
}

std::optional<QByteArray> TaviSecretFileBackend::lookup(const QString &service, const QString &account)
{
    // Reads without locks. An unreadable file has no items, so the lookup gives none.
    const Items current = readItems(filePath());
    const qsizetype at = indexOf(current.items, service, account);
    if (at < 0)
        return std::nullopt;
    return secretOf(current.items.at(at));
}

bool TaviSecretFileBackend::contains(const QString &service, const QString &account)
{
    return indexOf(readItems(filePath()).items, service, account) >= 0;
}

void TaviSecretFileBackend::remove(const QString &service, const QString &account)
{
    removeWhere(service, account, std::nullopt);
}

void TaviSecretFileBackend::removeIfUnchanged(const QString &service, const QString &account, const QByteArray &secret)
{
    removeWhere(service, account, secret);
}

void TaviSecretFileBackend::removeWhere(const QString &service, const QString &account,
                                        const std::optional<QByteArray> &secret)
{
    const QString path = filePath();
    // Returning early when there is no file also keeps withLock from creating a lock file beside
    // it.
    if (!QFileInfo::exists(path))
        return;
    // withLock's result is dropped: when the lock cannot be taken, nothing is removed and nothing
    // is reported.
    withLock(path, [&] {
        Items current = readItems(path);
        const qsizetype at = indexOf(current.items, service, account);
        if (!current.readable || at < 0)
            return;
        // With a secret given, the item goes only while its stored bytes equal that secret.
        if (secret && secretOf(current.items.at(at)) != *secret)
            return;
        current.items.removeAt(at);
        QJsonObject root;
        root.insert(QLatin1String("items"), current.items);
        try {
            replaceFile(path, QJsonDocument(root).toJson(QJsonDocument::Indented));
        } catch (const TaviPlatformError &) {
            // Removing never reports.
        }
    });
}

QList<TaviSecretFileBackend::Item> TaviSecretFileBackend::items() const
{
    const QString path = filePath();
    if (!QFileInfo::exists(path))
        return {};
    QList<Item> list;
    // A file that exists but is not in the expected form yields no items here, so the list stays
    // empty.
    for (const QJsonValue &value : readItems(path).items) {
        const QJsonObject object = value.toObject();
        list.append({object.value(QLatin1String("service")).toString(), object.value(QLatin1String("account")).toString(),
                     secretOf(value)});
    }
    return list;
}
