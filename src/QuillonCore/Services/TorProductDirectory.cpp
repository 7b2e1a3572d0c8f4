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
    const std::optional<QString> error = TaviAtomicFile::makePrivateFolder(folder);
    if (!error)
        return;
    // A folder that is there but refuses its mode (a read-only file system, another user's) is
    // one that cannot be written, not one that could not be created.
    if (QFileInfo(folder).isDir())
        throw TorFolderError::notWritable(folder, *error);
    throw TorFolderError::notCreated(folder, *error);
}

} // namespace TorProductDirectory
