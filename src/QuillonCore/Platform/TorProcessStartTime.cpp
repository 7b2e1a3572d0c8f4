/*
 * Reads a process's start time from its /proc stat file. The parsing sits in parseStat so the text
 * can be parsed without reading a file.
 */
#include "QuillonCore/Platform/TorProcessStartTime.h"

#include <QFile>
#include <QList>

#include <unistd.h>

namespace TorProcessStartTime {

std::optional<qint64> parseStat(const QByteArray &stat)
{
    // The last ')' closes the command name even when the name itself holds ')'.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    // After the command come the fields from 3 (state) on; the start time is field 22.
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    // Field 3 is index 0, so field 22 is index 19.
    constexpr int kIndex = 22 - 3;
    if (fields.size() <= kIndex)
        return std::nullopt;
    bool ok = false;
    const qint64 value = fields.at(kIndex).toLongLong(&ok);
    // A non-numeric or negative field counts as unreadable.
    if (!ok || value < 0)
        return std::nullopt;
    return value;
}

std::optional<qint64> of(qint64 pid)
{
    if (pid <= 0)
        return std::nullopt;
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return parseStat(file.readAll());
}

std::optional<qint64> ofCurrentProcess()
{
    return of(qint64(::getpid()));
}

} // namespace TorProcessStartTime
