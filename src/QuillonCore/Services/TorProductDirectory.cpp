#include "TorProductDirectory.h"

#include "TaviPlatformPaths.h"

namespace TorProductDirectory {

QString path()
{
    return TaviPlatformPaths::applicationSupportDirectory() + QStringLiteral("/Brimstead/Quillon");
}

} // namespace TorProductDirectory
