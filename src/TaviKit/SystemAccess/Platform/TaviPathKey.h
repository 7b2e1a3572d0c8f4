#pragma once

#include <QString>
#include <QUrl>

// The one form in which the system-access services compare and store paths:
//   1. a leading tilde is expanded ("~" and "~/..." give the home folder, "~name/..."
//      that user's home folder; an unknown user leaves the text as it is);
//   2. a relative path is taken against the process's current folder;
//   3. "." and ".." components and repeated slashes are removed (symbolic links are
//      not resolved);
//   4. no trailing slash, except for the root folder, which stays "/".
// So "~/Documents", "/home/ada/Documents/" and "/home/ada/./Documents" give one key.
namespace TaviPathKey {

QString expandingTilde(const QString &path);
QString forPath(const QString &path);
// Steps 2 to 4 on the local path of a file URL.
QString forUrl(const QUrl &url);

// Unicode scalar order, canonically equivalent texts counting as equal: the order in
// which the stores list their keys, the same on every call.
bool lessThan(const QString &a, const QString &b);

} // namespace TaviPathKey
