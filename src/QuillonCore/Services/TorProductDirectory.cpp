#include "QuillonCore/Services/TorProductDirectory.h"

#include "TaviKit/Platform/TaviPlatformPaths.h"

namespace TorProductDirectory {

QString path()
{
    return TaviPlatformPaths::applicationSupportDirectory() + QStringLiteral("/Brimstead/Quillon");
}

} // namespace TorProductDirectory
