#pragma once

#include <QString>

// The user's well-known folders as the desktop names them (xdg-user-dirs: the file
// user-dirs.dirs in the user's configuration folder, with names in the user's language such
// as "~/Masaüstü"), and the user's trash (the XDG trash, in the user's data folder).
//
// For `home` (normalised, see TaviPathKey::forPath) the file is read from $XDG_CONFIG_HOME
// (else home/.config) when `home` is this user's home folder, and from home/.config for
// another. A folder the file does not name is the home folder's "Desktop", "Documents" or
// "Downloads"; one it sets to the home folder itself is switched off and given as empty.
struct TaviXdgUserFolders {
    QString desktop;
    QString documents;
    QString downloads;
    QString trash; // $XDG_DATA_HOME/Trash (else home/.local/share/Trash)

    static TaviXdgUserFolders forHome(const QString &home);
};
