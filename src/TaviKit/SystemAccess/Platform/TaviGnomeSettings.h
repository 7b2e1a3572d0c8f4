#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// GNOME Settings' panels: which ones the installed version has, and opening one.
namespace TaviGnomeSettings {

struct Panel {
    QString id;        // "camera", "universal-access", ...
    QUrl desktopEntry; // the panel's desktop entry, "gnome-<id>-panel.desktop"
    bool operator==(const Panel &) const = default;
};

// The first of `ids` whose desktop entry is installed (looked for in $XDG_DATA_HOME and
// $XDG_DATA_DIRS, below "applications"); none when GNOME Settings has none of them (or is not
// installed).
std::optional<Panel> installedPanel(const QStringList &ids);

// Asks GNOME Settings to show the panel (its "launch-panel" action over the session bus, which
// starts it when it is not running). False when it cannot be reached or refuses.
bool openPanel(const QString &id);

} // namespace TaviGnomeSettings
