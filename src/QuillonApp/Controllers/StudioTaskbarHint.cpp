/*
 * Sets or clears the EWMH skip-taskbar and skip-pager states on a Qt window through XCB, and reads
 * back whether the skip-taskbar state is set. Both public functions take the X connection from
 * Qt's X11 native interface and intern their atoms on every call; without a window or an X11
 * connection they do nothing or report false. A window that is not shown has its _NET_WM_STATE
 * property rewritten directly, while a shown one gets a client message on the root window for the
 * window manager to apply, and every change is flushed before returning.
 */
#include "QuillonApp/Controllers/StudioTaskbarHint.h"

#include <QGuiApplication>
#include <QList>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

xcb_connection_t *x11Connection()
{
    // Null when there is no application object or the platform is not X11, which is how every
    // caller turns into a no-op outside X11.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    // only_if_exists is 0, so the server creates a missing atom rather than answering with none.
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    // A failed request leaves no reply and gives XCB_ATOM_NONE, which setSkipTaskbar checks for.
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    // XCB replies are malloc'd and belong to the caller; freeing a null reply does nothing.
    std::free(reply);
    return atom;
}

QList<xcb_atom_t> stateAtoms(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t netWmState)
{
    QList<xcb_atom_t> atoms;
    // The length is in 32-bit units, so up to 1024 atoms of the list are read, and the property is
    // not deleted.
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, window, netWmState, XCB_ATOM_ATOM, 0, 1024);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(connection, cookie, nullptr);
    // A window without the property, or with one of another type or format, gives an empty list
    // rather than misread values.
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto *values = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        // The value length is in bytes: 12 bytes give 3 atoms.
        const int count = xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t));
        for (int i = 0; i < count; ++i)
            atoms << values[i];
    }
    std::free(reply);
    return atoms;
}

} // namespace

namespace StudioTaskbarHint {

void setSkipTaskbar(QWindow *window, bool skip)
{
    xcb_connection_t *connection = x11Connection();
    if (!window || !connection)
        return;
    const xcb_window_t id = xcb_window_t(window->winId());
    const xcb_atom_t netWmState = internAtom(connection, "_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = internAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    const xcb_atom_t skipPager = internAtom(connection, "_NET_WM_STATE_SKIP_PAGER");
    // A failed intern leaves the window's state untouched.
    if (netWmState == XCB_ATOM_NONE || skipTaskbar == XCB_ATOM_NONE || skipPager == XCB_ATOM_NONE)
        return;

    if (!window->isVisible()) {
        // An unmapped window: the property, which the mapping keeps.
        QList<xcb_atom_t> atoms = stateAtoms(connection, id, netWmState);
        // Removing both first and appending them only when skip is set keeps each atom at most
        // once over repeated calls and leaves the other states as they were.
        atoms.removeAll(skipTaskbar);
        atoms.removeAll(skipPager);
        if (skip)
            atoms << skipTaskbar << skipPager;
        // Replace mode writes the whole list: [ABOVE] with skip set becomes [ABOVE, SKIP_TASKBAR,
        // SKIP_PAGER], and with skip cleared goes back to [ABOVE].
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, netWmState, XCB_ATOM_ATOM, 32,
                            uint32_t(atoms.size()), atoms.constData());
    } else if (const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data) {
        // A mapped window asks the window manager, which keeps the property.
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = id;
        event.type = netWmState;
        event.data.data32[0] = skip ? 1 : 0; // _NET_WM_STATE_ADD or _NET_WM_STATE_REMOVE
        event.data.data32[1] = skipTaskbar;
        event.data.data32[2] = skipPager;
        event.data.data32[3] = 1; // asked by a normal application
        // The request goes to the root window with both substructure masks, so that a window
        // manager listening there receives it.
        xcb_send_event(connection, 0, screen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&event));
    }
    // Without a flush the property change or the message can stay in XCB's output buffer.
    xcb_flush(connection);
}

bool skipsTaskbar(QWindow *window)
{
    xcb_connection_t *connection = x11Connection();
    if (!window || !connection)
        return false;
    const xcb_atom_t netWmState = internAtom(connection, "_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = internAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    // Reads only the property, which for a shown window the window manager updates on its own
    // time, so a call right after a client message can still see the old state.
    return stateAtoms(connection, xcb_window_t(window->winId()), netWmState).contains(skipTaskbar);
}

} // namespace StudioTaskbarHint
