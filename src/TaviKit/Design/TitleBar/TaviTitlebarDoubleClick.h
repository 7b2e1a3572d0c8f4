#pragma once

#include <QString>

class QWindow;

// What a double click on a window's title band does. The desktop's setting
// (GNOME: org.gnome.desktop.wm.preferences action-double-click-titlebar) is
// read at the moment of the click, so a change applies at once.
namespace TaviTitlebarDoubleClick {

enum class Action {
    zoom,     // maximise, or restore a maximised window
    minimize,
    lower,
    none,
};

// The action for a value of the desktop setting, with or without the quotes
// gsettings prints. "minimize", "lower" and "none" are themselves; "menu" and
// "toggle-shade" have no counterpart for our windows and do nothing; every
// other value, the maximise variants and an empty one included, zooms.
Action fromDesktopValue(const QString &value);

// The desktop's setting as gsettings reports it, unquoted; empty when gsettings
// or the schema is missing, or it does not answer within two seconds.
QString readDesktopValue();

// fromDesktopValue(readDesktopValue()).
Action desktopAction();

// Applies an action to a window; nothing for a null window.
void perform(QWindow *window, Action action);

} // namespace TaviTitlebarDoubleClick
