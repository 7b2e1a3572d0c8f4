#pragma once

#include <QProcessEnvironment>
#include <QString>

// The application sandbox this program runs in, if any, and what it lets the program see of
// the user's files. Outside a sandbox a program may open whatever the user may: nothing on
// this desktop guards the user's folders from the user's own programs.
struct TaviSandbox {
    enum class Kind { none, flatpak, snap };

    Kind kind = Kind::none;
    // The sandbox shows the program the whole filesystem: a Flatpak whose "filesystems"
    // permission holds "host" (read-only or not), a Snap of classic or devmode confinement.
    // A Flatpak limited to the home folder or single folders, and a strictly confined Snap,
    // see only part of it.
    bool seesHostFilesystem = false;

    // This process's sandbox.
    static TaviSandbox current();
    // The sandbox that `environment` and the files below `root` ("/" for this process) tell:
    // a Flatpak by its "/.flatpak-info" (its [Context] "filesystems" list), a Snap by $SNAP and
    // $SNAP_NAME (its "meta/snap.yaml" below $SNAP gives the confinement).
    static TaviSandbox detect(const QProcessEnvironment &environment, const QString &root);
};
