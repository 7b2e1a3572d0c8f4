#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Files and folders that only this user can have written. Files the kit shares with other
// programs of the same user (tokens, command files, backups) live in folders other local users
// may reach; a file there counts only when nobody else could have put it there or changed it.
// Nothing here follows a symbolic link, blocks on a FIFO or device, or reads more than asked.
namespace TaviOwnFile {

struct Contents {
    // Why the file was not taken, in English for the log ("is a symbolic link", "is owned by
    // user 1001", ...); nothing when `bytes` holds its content.
    std::optional<QString> refusal;
    // No file at the path (not a refusal: the caller decides what a missing file means).
    bool missing = false;
    QByteArray bytes;

    bool ok() const { return !missing && !refusal; }
};

// The content of `path` when it is a regular file owned by this user, not writable by group or
// others, and at most `maxBytes` long.
Contents read(const QString &path, qint64 maxBytes);

// Why the folder `path` is not this user's own private folder (not a symbolic link, a folder,
// owned by this user, with no access for group or others); nothing when it is.
std::optional<QString> privateFolderProblem(const QString &path);

// Makes this user's folder `path` private (mode 0700) through a descriptor opened without
// following a symbolic link, so a link put in the folder's place never passes the mode on to the
// folder it names. Why it was refused (a symbolic link, not a folder, another user's, or the
// system's error); nothing when the folder is this user's and its mode is 0700 now.
std::optional<QString> makeFolderPrivate(const QString &path);

} // namespace TaviOwnFile
