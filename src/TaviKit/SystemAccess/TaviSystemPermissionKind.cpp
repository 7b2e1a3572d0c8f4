#include "TaviKit/SystemAccess/TaviSystemPermissionKind.h"

namespace TaviSystemPermissionKinds {

QString toRaw(TaviSystemPermissionKind kind)
{
    switch (kind) {
    case TaviSystemPermissionKind::accessibility:
        return QStringLiteral("accessibility");
    case TaviSystemPermissionKind::screenRecording:
        return QStringLiteral("screenRecording");
    case TaviSystemPermissionKind::systemAudio:
        return QStringLiteral("systemAudio");
    case TaviSystemPermissionKind::fullDiskAccess:
        return QStringLiteral("fullDiskAccess");
    case TaviSystemPermissionKind::filesAndFolders:
        return QStringLiteral("filesAndFolders");
    case TaviSystemPermissionKind::automation:
        return QStringLiteral("automation");
    case TaviSystemPermissionKind::camera:
        return QStringLiteral("camera");
    case TaviSystemPermissionKind::microphone:
        return QStringLiteral("microphone");
    case TaviSystemPermissionKind::localNetwork:
        break;
    }
    return QStringLiteral("localNetwork");
}

std::optional<TaviSystemPermissionKind> fromRaw(const QString &raw)
{
    for (TaviSystemPermissionKind kind : allCases()) {
        if (toRaw(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

QList<TaviSystemPermissionKind> allCases()
{
    return {TaviSystemPermissionKind::accessibility, TaviSystemPermissionKind::screenRecording,
            TaviSystemPermissionKind::systemAudio,   TaviSystemPermissionKind::fullDiskAccess,
            TaviSystemPermissionKind::filesAndFolders, TaviSystemPermissionKind::automation,
            TaviSystemPermissionKind::camera,        TaviSystemPermissionKind::microphone,
            TaviSystemPermissionKind::localNetwork};
}

static QString paneAnchor(TaviSystemPermissionKind kind)
{
    switch (kind) {
    case TaviSystemPermissionKind::accessibility:
        return QStringLiteral("Privacy_Accessibility");
    case TaviSystemPermissionKind::screenRecording:
        return QStringLiteral("Privacy_ScreenCapture");
    case TaviSystemPermissionKind::systemAudio:
        return QStringLiteral("Privacy_AudioCapture");
    case TaviSystemPermissionKind::fullDiskAccess:
        return QStringLiteral("Privacy_AllFiles");
    case TaviSystemPermissionKind::filesAndFolders:
        return QStringLiteral("Privacy_FilesAndFolders");
    case TaviSystemPermissionKind::automation:
        return QStringLiteral("Privacy_Automation");
    case TaviSystemPermissionKind::camera:
        return QStringLiteral("Privacy_Camera");
    case TaviSystemPermissionKind::microphone:
        return QStringLiteral("Privacy_Microphone");
    case TaviSystemPermissionKind::localNetwork:
        break;
    }
    return QStringLiteral("Privacy_LocalNetwork");
}

QUrl settingsURL(TaviSystemPermissionKind kind)
{
    return QUrl(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?") + paneAnchor(kind));
}

} // namespace TaviSystemPermissionKinds
