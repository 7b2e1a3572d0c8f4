/*
 * Reads system state for tests by running gsettings and scanning /proc. gsettings() is the single
 * path to the tool, and the two proxy helpers only build its arguments. processesWithArgument()
 * matches each process's argument list word by word.
 */
#include "QuillonSystemProbes.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QProcess>

namespace QuillonSystemProbes {

QString gsettings(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("gsettings"), arguments);
    // A timeout or a non-zero exit is only logged. Whatever stdout held is still returned,
    // possibly empty.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        qWarning() << "gsettings" << arguments << process.readAllStandardError();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString proxySettings()
{
    return gsettings({QStringLiteral("list-recursively"), QStringLiteral("org.gnome.system.proxy")});
}

void resetProxySettings()
{
    // The empty suffix resets the parent schema, and each protocol's child schema follows.
    for (const char *child : {"", ".socks", ".http", ".https", ".ftp"})
        gsettings({QStringLiteral("reset-recursively"), QStringLiteral("org.gnome.system.proxy") + QLatin1String(child)});
}

QList<qint64> processesWithArgument(const QString &argument)
{
    QList<qint64> pids;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        QFile cmdline(QStringLiteral("/proc/") + entry + QStringLiteral("/cmdline"));
        QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        if (!cmdline.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
            continue;
        // The state follows the command name, which may itself hold ')'.
        const QByteArray text = stat.readAll();
        const qsizetype close = text.lastIndexOf(')');
        // For example, in a stat of "12 (a) b) Z …", lastIndexOf finds the ')' after b, and two
        // bytes further on is 'Z'.
        const bool zombie = close > 0 && text.size() > close + 2 && text.at(close + 2) == 'Z';
        // cmdline arguments are separated by NUL bytes, so a match is a whole argument, never a
        // substring. Processes whose files cannot be opened were skipped above.
        if (!zombie && cmdline.readAll().split('\0').contains(argument.toLocal8Bit()))
            pids << pid;
    }
    return pids;
}

} // namespace QuillonSystemProbes
