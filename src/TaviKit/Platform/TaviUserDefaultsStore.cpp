#include "TaviKit/Platform/TaviUserDefaultsStore.h"

#include "TaviKit/Platform/TaviPlatformPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

// The file holds full paths of the user's files and what the kit's stores keep: readable by
// this user alone. It is made 0600 before the first write, and a file left readable by others
// is narrowed; QSettings keeps the mode of the file it replaces. A link or a file of another
// user is left alone (the write then goes where QSettings takes it, as before).
static void makePrivate(const QString &path, bool create)
{
    if (create)
        QDir().mkpath(QFileInfo(path).path());
    const int descriptor =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
    if (descriptor < 0)
        return;
    struct stat info;
    if (::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid()
        && (info.st_mode & 0077) != 0)
        ::fchmod(descriptor, info.st_mode & 0700);
    ::close(descriptor);
}

TaviUserDefaultsStore::TaviUserDefaultsStore(QString filePath) : m_filePath(std::move(filePath)) {}

QString TaviUserDefaultsStore::filePath() const
{
    return m_filePath.isEmpty() ? TaviPlatformPaths::userDefaultsFile() : m_filePath;
}

QVariant TaviUserDefaultsStore::value(const QString &key, const QVariant &fallback) const
{
    QSettings settings(filePath(), QSettings::IniFormat);
    return settings.value(key, fallback);
}

bool TaviUserDefaultsStore::contains(const QString &key) const
{
    QSettings settings(filePath(), QSettings::IniFormat);
    return settings.contains(key);
}

void TaviUserDefaultsStore::setValue(const QString &key, const QVariant &value) const
{
    makePrivate(filePath(), true);
    QSettings settings(filePath(), QSettings::IniFormat);
    settings.setValue(key, value);
    settings.sync();
}

void TaviUserDefaultsStore::remove(const QString &key) const
{
    makePrivate(filePath(), false);
    QSettings settings(filePath(), QSettings::IniFormat);
    settings.remove(key);
    settings.sync();
}
