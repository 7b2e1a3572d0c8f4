#pragma once

class QWindow;

// Keeps a window out of the taskbar and the pager (EWMH _NET_WM_STATE_SKIP_TASKBAR and
// _NET_WM_STATE_SKIP_PAGER): how Quillon hides its "Dock icon" on an X11 desktop. A mapped
// window asks the window manager; an unmapped one gets the state property, which Qt keeps when
// it maps the window. Does nothing outside X11.
namespace StudioTaskbarHint {

void setSkipTaskbar(QWindow *window, bool skip);
// Whether the window's state property holds the hint (read from the X server).
bool skipsTaskbar(QWindow *window);

} // namespace StudioTaskbarHint
