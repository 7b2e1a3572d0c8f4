#pragma once

#include <QString>

// The product's folder, shared by Quillon and the quillon command:
// $XDG_DATA_HOME/Brimstead/Quillon (Application Support on the original platform).
// The settings store, the daemon supervisor and the system proxy guard default to it.
namespace TorProductDirectory {

QString path();

// Makes `folder` (the product's folder, or one of its own) ready for files only its owner may
// read: created with its missing parents (mode 0700), or an existing one set to 0700. Throws
// TorFolderError: notCreated for a folder that is not there and could not be made (a symbolic
// link that leads nowhere included), notWritable for one that is there and cannot be written,
// linkedToOtherUser for the user's link to another user's folder (TaviOwnFile's private folder
// rule: a link of the user's own to a folder of theirs is followed).
void makePrivate(const QString &folder);

} // namespace TorProductDirectory
