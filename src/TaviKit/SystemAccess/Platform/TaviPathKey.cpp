/*
 * Turns user-written paths and file URLs into the one comparable key form, and orders keys.
 * forPath expands a tilde, anchors a relative path at the current folder, then standardizes it;
 * forUrl skips the tilde step. lessThan compares NFC-normalized code points, so a precomposed and
 * a decomposed "é" compare as equal.
 */
#include "TaviKit/SystemAccess/Platform/TaviPathKey.h"

#include "TaviKit/Platform/TaviPlatformPaths.h"

#include <QDir>
#include <QFile>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace TaviPathKey {

static QString homeOfUser(const QString &name)
{
    const QByteArray encoded = name.toLocal8Bit();
    // sysconf gives -1 when it has no limit, and 16384 bytes are used then. A buffer too small
    // makes getpwnam_r fail, which gives an empty home.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    struct passwd entry;
    struct passwd *found = nullptr;
    if (::getpwnam_r(encoded.constData(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found
        || !found->pw_dir)
        return {};
    return QFile::decodeName(found->pw_dir);
}

QString expandingTilde(const QString &path)
{
    if (!path.startsWith(QLatin1Char('~')))
        return path;
    const qsizetype slash = path.indexOf(QLatin1Char('/'));
    // For "~ada/notes" the slash is at 4, so user is "ada" and rest is "/notes". For "~" alone
    // both are empty, which gives the current user's home.
    const QString user = path.mid(1, slash < 0 ? -1 : slash - 1);
    const QString rest = slash < 0 ? QString() : path.mid(slash);
    const QString home = user.isEmpty() ? TaviPlatformPaths::homeDirectory() : homeOfUser(user);
    if (home.isEmpty())
        return path;
    return home + rest;
}

static QString standardized(const QString &absolute)
{
    QString clean = QDir::cleanPath(absolute);
    // ".." above the root folder stays at the root.
    while (clean.startsWith(QLatin1String("/..")) && (clean.size() == 3 || clean.at(3) == QLatin1Char('/')))
        clean = clean.size() == 3 ? QStringLiteral("/") : clean.mid(3);
    return clean.isEmpty() ? QStringLiteral("/") : clean;
}

QString forPath(const QString &path)
{
    const QString expanded = expandingTilde(path);
    return standardized(QDir::isAbsolutePath(expanded) ? expanded : QDir::currentPath() + QLatin1Char('/') + expanded);
}

QString forUrl(const QUrl &url)
{
    const QString local = url.toLocalFile();
    // A URL that is not a local file gives an empty local path, which lands on the current folder.
    return standardized(QDir::isAbsolutePath(local) ? local : QDir::currentPath() + QLatin1Char('/') + local);
}

bool lessThan(const QString &a, const QString &b)
{
    const QList<uint> left = a.normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> right = b.normalized(QString::NormalizationForm_C).toUcs4();
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
}

} // namespace TaviPathKey
