/*
 * Maps each protected folder category to and from its case-name string, with a fixed list of all
 * cases that the parser searches.
 */
#include "TaviKit/SystemAccess/TaviProtectedFolderCategory.h"

namespace TaviProtectedFolderCategories {

QString toRaw(TaviProtectedFolderCategory category)
{
    switch (category) {
    case TaviProtectedFolderCategory::desktop:
        return QStringLiteral("desktop");
    case TaviProtectedFolderCategory::documents:
        return QStringLiteral("documents");
    case TaviProtectedFolderCategory::downloads:
        return QStringLiteral("downloads");
    case TaviProtectedFolderCategory::removableVolume:
        return QStringLiteral("removableVolume");
    case TaviProtectedFolderCategory::networkVolume:
        return QStringLiteral("networkVolume");
    case TaviProtectedFolderCategory::libraryAppData:
        return QStringLiteral("libraryAppData");
    case TaviProtectedFolderCategory::photosLibrary:
        return QStringLiteral("photosLibrary");
    case TaviProtectedFolderCategory::mediaLibrary:
        // mediaLibrary leaves the switch and takes the final return, so every path returns a
        // string, and a value outside the enumerators also maps to "mediaLibrary".
        break;
    }
    return QStringLiteral("mediaLibrary");
}

std::optional<TaviProtectedFolderCategory> fromRaw(const QString &raw)
{
    // Linear search over allCases comparing toRaw output, so a case missing from that list could
    // never be parsed; an empty or unknown string gives nullopt.
    for (TaviProtectedFolderCategory category : allCases()) {
        if (toRaw(category) == raw)
            return category;
    }
    return std::nullopt;
}

QList<TaviProtectedFolderCategory> allCases()
{
    // Declaration order; fromRaw relies on this list holding every case.
    return {TaviProtectedFolderCategory::desktop,         TaviProtectedFolderCategory::documents,
            TaviProtectedFolderCategory::downloads,       TaviProtectedFolderCategory::removableVolume,
            TaviProtectedFolderCategory::networkVolume,   TaviProtectedFolderCategory::libraryAppData,
            TaviProtectedFolderCategory::photosLibrary,   TaviProtectedFolderCategory::mediaLibrary};
}

} // namespace TaviProtectedFolderCategories
