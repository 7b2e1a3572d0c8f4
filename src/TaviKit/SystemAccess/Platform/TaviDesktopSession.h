#pragma once

// What the desktop session tells about assistive technologies and screen capture.
namespace TaviDesktopSession {

// The accessibility bus's `org.a11y.Status.IsEnabled` property (service "org.a11y.Bus",
// object "/org/a11y/bus") on the session bus. The service is asked only when it already
// runs (no activation), so the check starts nothing; no bus, no service, an error or a
// reply of another type give false.
bool isAccessibilityEnabled();

// True in an X11 session, where any client may read the screen: XDG_SESSION_TYPE "x11";
// "wayland" (whose compositor guards the screen) and other graphical types give false;
// with no session type (or "tty", "unspecified": a server started by hand), a DISPLAY
// without a WAYLAND_DISPLAY counts as X11.
bool isX11Session();

} // namespace TaviDesktopSession
