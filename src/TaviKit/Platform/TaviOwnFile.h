#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Files and folders that only this user can have written. Files the kit shares with other
// programs of the same user (tokens, command files, backups) live in folders other local users
// may reach; a file there counts only when nobody else could have put it there or changed it.
// Nothing here follows a symbolic link (but the user's own link in a private folder's place, see
// below), blocks on a FIFO or device, or reads more than asked.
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

// Why a folder was not taken as this user's own private folder.
struct FolderRefusal {
    // In English, for the log ("is a symbolic link to /srv/shared, which belongs to the user
    // nobody (uid 65534)", "is not a folder", ...).
    QString reason;
    // Set when `path` is a symbolic link of this user's that leads to a folder another user owns
    // (root too, unless this user is root): that folder, and whose it is ("nobody (uid 65534)",
    // "uid 1234" when the user has no name).
    struct OtherUsersFolder {
        QString folder;
        QString owner;
        bool operator==(const OtherUsersFolder &) const = default;
    };
    std::optional<OtherUsersFolder> otherUsersFolder;
};

// The private folders of the kit follow one rule. A folder counts as this user's own when it is
// one (not a symbolic link, owned by this user), or when `path` is a symbolic link that is this
// user's own and leads to one (data kept on another disk, dotfiles managed by links): the link
// is owned by this user and lies in a folder nobody but this user (or root) may write, and so
// does every link it leads through. Another user's link, or one in a folder others may write
// (/tmp), could have been put there by somebody else and is never followed. A link that leads
// nowhere is refused: nothing is created through it (the folder it names may be on a disk that
// is not mounted).

// Why the folder `path` is not this user's own private folder (see above; the folder, or the
// one it leads to, a folder owned by this user with no access for group or others); nothing
// when it is.
std::optional<FolderRefusal> privateFolderProblem(const QString &path);

// Makes this user's folder `path` (see above) private (mode 0700) through a descriptor opened on
// the folder itself, or on the folder its links lead to, without following a link in its place:
// a link put there after the check never passes the mode on to the folder it names, and a folder
// of another user keeps its mode. Why it was refused (a link that is not this user's own, not a
// folder, another user's folder, or the system's error); nothing when the folder is this user's
// and its mode is 0700 now.
std::optional<FolderRefusal> makeFolderPrivate(const QString &path);

} // namespace TaviOwnFile
