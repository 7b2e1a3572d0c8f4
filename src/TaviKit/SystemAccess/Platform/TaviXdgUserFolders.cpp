/*
 * Finds the user's desktop, documents and downloads folders by parsing user-dirs.dirs for a home
 * folder, falling back to the English names under it, and places the trash in the data folder.
 * readUserDirs splits the file into KEY="value" lines, and folderOf unquotes and resolves each
 * value. forHome picks the config folder, applies the fallbacks and blanks any folder equal to the
 * home folder.
 */
#include "TaviKit/SystemAccess/Platform/TaviXdgUserFolders.h"

#include "TaviKit/Platform/TaviPlatformPaths.h"
#include "TaviKit/SystemAccess/Platform/TaviPathKey.h"

#include <QFile>
#include <QHash>

namespace {

// Unquotes a value of user-dirs.dirs ("$HOME/Masaüstü" or "/abs/path", shell escapes
// allowed) and puts `home` for $HOME; empty for a value of another form.
QString folderOf(const QString &quoted, const QString &home)
{
    // A value must be wrapped in double quotes; an unquoted $HOME/x returns empty.
    if (quoted.size() < 2 || !quoted.startsWith(QLatin1Char('"')) || !quoted.endsWith(QLatin1Char('"')))
        return {};
    QString value;
    const QString inner = quoted.mid(1, quoted.size() - 2);
    for (qsizetype i = 0; i < inner.size(); ++i) {
        // A backslash keeps the next character literally, so \" becomes a quote; a lone backslash
        // at the end is kept as it is.
        if (inner.at(i) == QLatin1Char('\\') && i + 1 < inner.size())
            ++i;
        value.append(inner.at(i));
    }
    // Only $HOME alone or followed by '/' is expanded: "$HOME/Masaüstü" with home /home/ay gives
    // /home/ay/Masaüstü, while "$HOMEX" and relative values return empty.
    if (value == QLatin1String("$HOME") || value.startsWith(QLatin1String("$HOME/")))
        value = home + value.mid(5);
    else if (!value.startsWith(QLatin1Char('/')))
        return {};
    return TaviPathKey::forPath(value);
}

QHash<QString, QString> readUserDirs(const QString &path, const QString &home)
{
    QHash<QString, QString> folders;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return folders;
    // At most 64 KiB are read; a repeated key keeps its last value, since insert replaces.
    for (const QByteArray &raw : file.read(64 * 1024).split('\n')) {
        const QString line = QFile::decodeName(raw).trimmed();
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (line.startsWith(QLatin1Char('#')) || equals < 0)
            continue;
        const QString folder = folderOf(line.mid(equals + 1).trimmed(), home);
        if (!folder.isEmpty())
            folders.insert(line.left(equals).trimmed(), folder);
    }
    return folders;
}

} // namespace

TaviXdgUserFolders TaviXdgUserFolders::forHome(const QString &home)
{
    // Only the running user's home uses the platform's config and data folders; any other home
    // uses .config and .local/share under it.
    const bool ours = home == TaviPathKey::forPath(TaviPlatformPaths::homeDirectory());
    const QString config = ours ? TaviPlatformPaths::configDirectory() : home + QStringLiteral("/.config");
    const QHash<QString, QString> named = readUserDirs(config + QStringLiteral("/user-dirs.dirs"), home);
    const auto folder = [&](const char *key, const char *fallback) {
        const QString path = named.value(QLatin1String(key), home + QLatin1Char('/') + QLatin1String(fallback));
        // With home /home/ay, XDG_DESKTOP_DIR="$HOME" resolves to /home/ay, equal to home, so
        // desktop comes back empty.
        return path == home ? QString() : path;
    };
    TaviXdgUserFolders folders;
    folders.desktop = folder("XDG_DESKTOP_DIR", "Desktop");
    folders.documents = folder("XDG_DOCUMENTS_DIR", "Documents");
    folders.downloads = folder("XDG_DOWNLOAD_DIR", "Downloads");
    folders.trash = (ours ? TaviPlatformPaths::applicationSupportDirectory() : home + QStringLiteral("/.local/share"))
                    + QStringLiteral("/Trash");
    return folders;
}
