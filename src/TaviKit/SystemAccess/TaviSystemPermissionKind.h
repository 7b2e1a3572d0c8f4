#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// A privacy permission a desktop tool may need. The raw value (and identity) is the case
// name; `settingsURL` is the privacy pane that names it, kept as the identifier that the
// settings opener receives (this desktop has no such panes of its own; see
// TaviPermissionCenter::openSystemSettings).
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
// "x-apple.systempreferences:com.apple.preference.security?Privacy_<anchor>".
QUrl settingsURL(TaviSystemPermissionKind kind);
} // namespace TaviSystemPermissionKinds
