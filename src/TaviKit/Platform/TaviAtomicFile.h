#pragma once

#include "TaviKit/Platform/TaviOwnFile.h"

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <optional>

// Files written whole or not at all, and folders only their owner may enter. Nothing here throws
// or logs: each call gives the reason of a failure, or none when it succeeded.
namespace TaviAtomicFile {

// Writes `bytes` into a temporary file beside `path`, then renames it over `path`, so a reader
// sees the old or the new content, never a part. The bytes are flushed and checked before the
// rename: a full disk fails the write ("No space left on device") and leaves the old file as it
// was, instead of putting an empty one in its place. `permissions`: the new file's mode from its
// first byte on (none: as the folder's defaults and the umask give it).
std::optional<QString> write(const QString &path, const QByteArray &bytes,
                             std::optional<QFileDevice::Permissions> permissions = std::nullopt);

// Mode 0600: read and written by its owner only.
constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Creates the folder `path` and its missing parents with mode 0700 (parents that exist keep
// their mode), and sets `path` itself to 0700 also when it existed, as TaviOwnFile's private
// folder rule has it: a symbolic link of this user's own in its place leads to the folder that
// is set, and nothing is created through a link that leads nowhere. A file, another user's
// folder, or a link that is not this user's own or leads to another user's folder is refused
// (see TaviOwnFile::FolderRefusal), and the folder a link names is left as it was.
std::optional<TaviOwnFile::FolderRefusal> makePrivateFolder(const QString &path);

} // namespace TaviAtomicFile
