#pragma once

#include <QString>

// The product's folder, shared by Quillon and the quillon command:
// $XDG_DATA_HOME/Brimstead/Quillon (Application Support on the original platform).
// The settings store, the daemon supervisor and the system proxy guard default to it.
namespace TorProductDirectory {

QString path();

// Makes `folder` (the product's folder, or one of its own) ready for files only its owner may
// read: created with its missing parents (mode 0700), or an existing one set to 0700. Throws
// TorFolderError: notCreated for a folder that is not there and could not be made,
// notWritable for one that is there and cannot be written.
void makePrivate(const QString &folder);

} // namespace TorProductDirectory
