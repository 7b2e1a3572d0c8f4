/*
 * Manages one XDG autostart file per application in the autostart folder of the platform config
 * directory. Every public operation first maps the id through filePath, which rejects ids that
 * fail isValidApplicationId by returning an empty string. install builds the entry text, escaping
 * the executable by the Exec rules and then as a string value, and writes it through QSaveFile.
 * isEnabled parses back only the keys that switch an entry off.
 */
#include "TaviKit/SystemAccess/Platform/TaviAutostartEntry.h"

#include "TaviKit/Platform/TaviPlatformPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

namespace TaviAutostartEntry {

bool isValidApplicationId(const QString &applicationId)
{
    // A leading dot would make a hidden file and also rules out "." and ".."; "/" is not allowed,
    // so the id cannot leave the folder.
    if (applicationId.isEmpty() || applicationId.startsWith(QLatin1Char('.')))
        return false;
    for (QChar c : applicationId) {
        const bool allowed = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            || c == QLatin1Char('.') || c == QLatin1Char('_') || c == QLatin1Char('-');
        if (!allowed)
            return false;
    }
    return true;
}

static QString folder()
{
    return TaviPlatformPaths::configDirectory() + QStringLiteral("/autostart");
}

QString filePath(const QString &applicationId)
{
    if (!isValidApplicationId(applicationId))
        return {};
    return folder() + QLatin1Char('/') + applicationId + QStringLiteral(".desktop");
}

bool isEnabled(const QString &applicationId)
{
    const QString path = filePath(applicationId);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bool inEntry = false;
    bool sawEntry = false;
    // Lines are trimmed below, so a trailing "\r" from CRLF files is dropped too.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Any other group header ends the Desktop Entry section, so keys in later groups are
            // ignored.
            inEntry = line == QLatin1String("[Desktop Entry]");
            sawEntry = sawEntry || inEntry;
            continue;
        }
        if (!inEntry)
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        // Only the exact lowercase "true" hides the entry; any other value leaves it enabled.
        if (key == QLatin1String("Hidden") && value == QLatin1String("true"))
            return false;
        if (key == QLatin1String("X-GNOME-Autostart-enabled") && value == QLatin1String("false"))
            return false;
    }
    // A file with no [Desktop Entry] group is not enabled.
    return sawEntry;
}

// The desktop entry's escaping of a string value.
static QString escapedValue(const QString &value)
{
    QString out;
    for (QChar c : value) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

QString execArgument(const QString &argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty argument is quoted so it still counts as an argument; any reserved character also
    // forces quoting.
    bool needsQuotes = argument.isEmpty();
    for (QChar c : argument)
        needsQuotes = needsQuotes || reserved.contains(c);
    QString out;
    if (needsQuotes) {
        out += QLatin1Char('"');
        for (QChar c : argument) {
            // Inside quotes only these four characters are escaped, so a"b becomes "a\"b".
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
                out += QLatin1Char('\\');
            out += c;
        }
        out += QLatin1Char('"');
    } else {
        out = argument;
    }
    // "%" is doubled after quoting so it is not read as a field code: 50% becomes 50%%.
    out.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return out;
}

bool install(const QString &applicationId, const QString &name, const QString &executable)
{
    const QString path = filePath(applicationId);
    if (path.isEmpty() || executable.isEmpty() || !QDir().mkpath(folder()) || !QFileInfo(folder()).isDir())
        return false;
    // execArgument runs first, then escapedValue doubles the backslashes it added. /a$b becomes
    // "/a\$b" and is written as "/a\\$b".
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=") + escapedValue(name)
        + QStringLiteral("\nExec=") + escapedValue(execArgument(executable))
        + QStringLiteral("\nTerminal=false\nX-GNOME-Autostart-enabled=true\n");
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // install leaves any previous entry in place.
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool uninstall(const QString &applicationId)
{
    const QString path = filePath(applicationId);
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // A dangling symlink does not exist but is a link, so it is still removed rather than reported
    // as absent.
    if (!info.exists() && !info.isSymLink())
        return true;
    return QFile::remove(path);
}

} // namespace TaviAutostartEntry
