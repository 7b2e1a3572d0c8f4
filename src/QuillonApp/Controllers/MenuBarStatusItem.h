#pragma once

#include "QuillonCore/Models/TorConnectionState.h"
#include "TaviKit/Localization/TaviLanguage.h"

#include <QColor>
#include <QString>

#include <optional>

// What the tray item shows for a state: the shield symbol and its colour, the accessible
// description, and the tooltip. A tray item (StatusNotifierItem or XEmbed) shows no text beside
// its icon, so the compact label (bootstrap percentage, exit country or throughput) joins the
// tooltip unless the status line already says it.
struct MenuBarStatusItem
{
    QString symbol;
    // None for the idle icon: the tray draws it in its neutral colour (idleTint).
    std::optional<QColor> tint;
    bool semibold = false;                  // drawn heavier while a connection is active
    QString accessibilityDescription;       // "Quillon Idle", the same in every language
    QString label;                          // the compact label; empty for none
    QString tooltip;                        // "Quillon — Protected via Tor · 🇩🇪 DE"

    // The idle shield's colour on the tray: a mid grey that reads on light and dark panels.
    static QColor idleTint();

    friend bool operator==(const MenuBarStatusItem &, const MenuBarStatusItem &) = default;

    // `exitSwitchText`: an exit switch on its way ("Switching the exit to …"), which the tooltip
    // names as well.
    static MenuBarStatusItem build(const TorConnectionState &state, const std::optional<QString> &compactLabel,
                                   TaviLanguage language, const QString &exitSwitchText = QString());
};
