/*
 * Reads a process's /proc/<pid>/exe link and compares it with this process's own link.
 */
#include "QuillonCore/Platform/TorProcessExecutable.h"

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace TorProcessExecutable {

namespace {

std::optional<QString> linkTarget(const QString &link)
{
    const QString target = QFile::symLinkTarget(link);
    if (target.isEmpty())
        return std::nullopt;
    // The kernel appends this mark once the executable file is gone from disk. Dropping it lets a
    // process still compare equal after its binary is replaced.
    const QLatin1String replaced(" (deleted)");
    return target.endsWith(replaced) ? target.chopped(replaced.size()) : target;
}

} // namespace

std::optional<QString> of(qint64 pid)
{
    if (pid <= 0)
        return std::nullopt;
    return linkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
}

bool runsThisProgram(qint64 pid)
{
    const std::optional<QString> theirs = of(pid);
    // Our own link is read again at every call.
    const std::optional<QString> ours = of(qint64(::getpid()));
    if (!theirs || !ours)
        return false;
    // The file-name match accepts the same program installed under another directory.
    return *theirs == *ours || QFileInfo(*theirs).fileName() == QFileInfo(*ours).fileName();
}

} // namespace TorProcessExecutable
