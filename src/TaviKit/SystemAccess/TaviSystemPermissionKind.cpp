/*
 * Converts permission kinds to and from their case names and finds, for each kind, the GNOME
 * Settings panel to open. A fixed list of candidate panel ids per kind goes to
 * TaviGnomeSettings::installedPanel, and the URL is that panel's desktop entry.
 */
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
        // localNetwork breaks out to the final return, which every path reaches when no earlier
        // case returns.
        break;
    }
    return QStringLiteral("localNetwork");
}

std::optional<TaviSystemPermissionKind> fromRaw(const QString &raw)
{
    // Linear search of allCases by toRaw output; an unknown or empty string gives nullopt.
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

static QStringList panelIds(TaviSystemPermissionKind kind)
{
    // Candidate ids in preference order; kinds without a panel fall through to the empty list.
    switch (kind) {
    case TaviSystemPermissionKind::accessibility:
        return {QStringLiteral("universal-access"), QStringLiteral("accessibility")};
    case TaviSystemPermissionKind::camera:
        return {QStringLiteral("camera"), QStringLiteral("privacy")};
    case TaviSystemPermissionKind::microphone:
        return {QStringLiteral("microphone"), QStringLiteral("privacy")};
    case TaviSystemPermissionKind::fullDiskAccess:
    case TaviSystemPermissionKind::filesAndFolders:
        return {QStringLiteral("applications")};
    case TaviSystemPermissionKind::screenRecording:
    case TaviSystemPermissionKind::systemAudio:
    case TaviSystemPermissionKind::automation:
    case TaviSystemPermissionKind::localNetwork:
        break;
    }
    return {};
}

std::optional<TaviGnomeSettings::Panel> settingsPanel(TaviSystemPermissionKind kind)
{
    const QStringList ids = panelIds(kind);
    // An empty candidate list gives nullopt without asking TaviGnomeSettings; otherwise
    // installedPanel chooses, e.g. microphone with no "microphone" panel installed but "privacy"
    // present yields the privacy panel.
    return ids.isEmpty() ? std::nullopt : TaviGnomeSettings::installedPanel(ids);
}

QUrl settingsURL(TaviSystemPermissionKind kind)
{
    const std::optional<TaviGnomeSettings::Panel> panel = settingsPanel(kind);
    // No panel gives a default-constructed, empty QUrl.
    return panel ? panel->desktopEntry : QUrl();
}

} // namespace TaviSystemPermissionKinds
