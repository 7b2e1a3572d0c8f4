#pragma once

#include <QString>

#include <sys/types.h>

// The symbolic links a private folder's path may be, for the tests of every place that keeps
// such a folder: the user's own link to a folder of theirs, one to another user's shared folder,
// a link to a link, and one that leads nowhere. Made beside the path in a folder only the user
// may write, as a user would make them.
namespace PrivateFolderLinks {

enum class Kind { own, toOtherUsersFolder, toLink, leadingNowhere };

// The four kinds with the names of their rows in a test's table.
struct Row {
    const char *name;
    Kind kind;
};
inline constexpr Row rows[] = {
    {"the user's own link", Kind::own},
    {"a link to another user's folder", Kind::toOtherUsersFolder},
    {"a link to a link", Kind::toLink},
    {"a link that leads nowhere", Kind::leadingNowhere},
};

// A table of one column "link" (Kind) with a row of each kind.
void addRows();

struct Made {
    QString target; // the folder the link leads to in the end (or would)
    // The folder rule follows the link: the target ends with mode 0700 and holds the files.
    bool followed = false;
    // The target's owner as messages name it ("nobody (uid 65534)"); empty but for another
    // user's folder.
    QString owner;
    // The target's mode before the test, and after a refusal (-1: not there).
    int mode = -1;
};

// Makes `path` a link of `kind` (creating its missing parents, and making sure others may not
// write to the folder that holds it); the folders it leads to are made in `scratch`, a folder of
// the test's own tree. Another user's folder is a new folder given to nobody (uid 65534) with
// mode 1777 when the tests run as root, else /tmp (root's, 1777).
Made make(Kind kind, const QString &path, const QString &scratch);

// The mode of `path` (links followed), -1 when it is not there.
int modeOf(const QString &path);

} // namespace PrivateFolderLinks
