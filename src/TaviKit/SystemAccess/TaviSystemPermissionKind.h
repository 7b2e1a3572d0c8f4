#pragma once

#include "TaviKit/SystemAccess/Platform/TaviGnomeSettings.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// A privacy permission a desktop tool may need. The raw value (and identity) is the case
// name. Where the desktop's settings have a panel for it (GNOME Settings), `settingsPanel`
// names it and `settingsURL` is its desktop entry; for the others no such panel exists.
enum class TaviSystemPermissionKind {
    accessibility,
    screenRecording,
    systemAudio,
    fullDiskAccess,
    filesAndFolders,
    automation,
    camera,
    microphone,
    localNetwork,
};

namespace TaviSystemPermissionKinds {
QString toRaw(TaviSystemPermissionKind kind);
inline QString id(TaviSystemPermissionKind kind) { return toRaw(kind); }
// Exact, case-sensitive match of a case name.
std::optional<TaviSystemPermissionKind> fromRaw(const QString &raw);
// The nine cases in declaration order.
QList<TaviSystemPermissionKind> allCases();
// The installed GNOME Settings panel for the kind, the first of these that exists:
//   accessibility: "universal-access" (assistive technologies are switched on there),
//     "accessibility";
//   camera: "camera", "privacy"; microphone: "microphone", "privacy";
//   fullDiskAccess, filesAndFolders: "applications" (the files a sandboxed application may
//     reach);
//   screenRecording, systemAudio, automation, localNetwork: none (the desktop asks at each use
//     or does not guard them).
std::optional<TaviGnomeSettings::Panel> settingsPanel(TaviSystemPermissionKind kind);
// The panel's desktop entry (file URL); empty when the desktop has no panel for the kind.
QUrl settingsURL(TaviSystemPermissionKind kind);
} // namespace TaviSystemPermissionKinds
