#pragma once

#include <QList>
#include <QString>

#include <optional>

// The kind of guarded location a path lies in (TaviPermissionCenter::classifyProtectedFolder).
// The raw value is the case name. `removableVolume` and `networkVolume` are never given by
// the classifier; they name locations that callers may classify themselves.
enum class TaviProtectedFolderCategory {
    desktop,
    documents,
    downloads,
    removableVolume,
    networkVolume,
    libraryAppData,
    photosLibrary,
    mediaLibrary,
};

namespace TaviProtectedFolderCategories {
QString toRaw(TaviProtectedFolderCategory category);
// Exact, case-sensitive match of a case name.
std::optional<TaviProtectedFolderCategory> fromRaw(const QString &raw);
QList<TaviProtectedFolderCategory> allCases();
} // namespace TaviProtectedFolderCategories
