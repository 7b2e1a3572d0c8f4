#include "QuillonCore/Services/TorProductDirectory.h"

#include "QuillonCore/Services/TorFolderError.h"
#include "TaviKit/Platform/TaviAtomicFile.h"
#include "TaviKit/Platform/TaviPlatformPaths.h"

#include <QFileInfo>

namespace TorProductDirectory {

QString path()
{
    return TaviPlatformPaths::applicationSupportDirectory() + QStringLiteral("/Brimstead/Quillon");
}

void makePrivate(const QString &folder)
{
    const std::optional<TaviOwnFile::FolderRefusal> refusal = TaviAtomicFile::makePrivateFolder(folder);
    if (!refusal)
        return;
    // The user's own link to another user's folder: telling them to make it writable would be
    // wrong advice; whose folder it is says what to change.
    if (const auto &other = refusal->otherUsersFolder)
        throw TorFolderError::linkedToOtherUser(folder, other->folder, other->owner);
    // A folder that is there but refuses its mode (a read-only file system, another user's) is
    // one that cannot be written, not one that could not be created (as a link that leads
    // nowhere is).
    if (QFileInfo(folder).isDir())
        throw TorFolderError::notWritable(folder, refusal->reason);
    throw TorFolderError::notCreated(folder, refusal->reason);
}

} // namespace TorProductDirectory
