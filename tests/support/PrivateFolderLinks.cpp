/*
 * Creates the symbolic links each row of a private-folder test needs and describes in Made what a
 * link leads to and what to expect of it. make prepares the link's parent, builds the target for
 * the kind, then places the link. Any failing step ends the run with qFatal.
 */
#include "PrivateFolderLinks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PrivateFolderLinks {

namespace {

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

bool makeFolder(const QString &path, mode_t mode)
{
    return QDir().mkpath(path) && ::chmod(native(path).constData(), mode) == 0;
}

QString ownerName(uid_t uid)
{
    const struct passwd *entry = ::getpwuid(uid);
    // Falls back to the bare uid when the user database has no entry.
    return entry ? QStringLiteral("%1 (uid %2)").arg(QString::fromLocal8Bit(entry->pw_name)).arg(uid)
                 : QStringLiteral("uid %1").arg(uid);
}

} // namespace

void addRows()
{
    QTest::addColumn<Kind>("link");
    for (const Row &row : rows)
        QTest::newRow(row.name) << row.kind;
}

Made make(Kind kind, const QString &path, const QString &scratch)
{
    Made made;
    const QString parent = QFileInfo(path).absolutePath();
    struct stat info {};
    // Masking with 07755 clears group and other write bits, so only the user may write to the
    // folder holding the link.
    if (!QDir().mkpath(parent) || ::stat(native(parent).constData(), &info) != 0
        || ::chmod(native(parent).constData(), info.st_mode & 07755) != 0)
        qFatal("cannot make the folder %s", qPrintable(parent));
    QString linkTarget;
    switch (kind) {
    case Kind::own:
    case Kind::toLink:
        made.target = scratch + QStringLiteral("/mine");
        made.followed = true;
        made.mode = 0755;
        if (!makeFolder(made.target, 0755))
            qFatal("cannot make %s", qPrintable(made.target));
        linkTarget = made.target;
        // The chain is path to hop, then hop to mine, resolved relative to scratch.
        if (kind == Kind::toLink) {
            linkTarget = scratch + QStringLiteral("/hop");
            // Relative, as links in a dotfiles tree often are.
            if (::symlink("mine", native(linkTarget).constData()) != 0)
                qFatal("cannot link %s", qPrintable(linkTarget));
        }
        break;
    case Kind::toOtherUsersFolder:
        if (::geteuid() == 0) {
            made.target = scratch + QStringLiteral("/others");
            if (!makeFolder(made.target, 01777) || ::chown(native(made.target).constData(), 65534, 65534) != 0)
                qFatal("cannot give %s away", qPrintable(made.target));
        } else {
            made.target = QStringLiteral("/tmp");
            if (::stat("/tmp", &info) != 0 || info.st_uid != 0)
                qFatal("/tmp is not root's");
        }
        made.owner = ownerName(::geteuid() == 0 ? 65534 : 0);
        // Read back from the folder itself, so /tmp reports its actual mode, for example 01777.
        made.mode = modeOf(made.target);
        linkTarget = made.target;
        break;
    case Kind::leadingNowhere:
        // Nothing is created, so the link dangles, mode stays -1 and followed stays false.
        made.target = scratch + QStringLiteral("/unmounted/data");
        linkTarget = made.target;
        break;
    }
    if (::symlink(native(linkTarget).constData(), native(path).constData()) != 0)
        qFatal("cannot link %s", qPrintable(path));
    return made;
}

int modeOf(const QString &path)
{
    struct stat info {};
    // Masking with 07777 keeps permission, setuid, setgid and sticky bits, so a sticky shared
    // folder reads as 01777.
    return ::stat(native(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

} // namespace PrivateFolderLinks
