/*
 * Grabs key combinations on the X11 root window through Qt's xcb connection and reports their
 * presses from a native event filter. create finds the connection and the first screen's root and
 * installs the filter; the destructor removes it. grab resolves a key symbol to a keycode of the
 * current keyboard and grabs it under four Lock/Mod2 variants; ungrab releases the same four.
 * Presses are reduced with the same relevant-modifier mask that grab stores, so both sides compare
 * equal.
 */
#include "TaviKit/Hotkeys/TaviX11KeyGrabber.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdlib>
#include <map>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace {

// Lock and Num Lock (Mod2 on every common layout) must not change what matches.
constexpr quint16 kIgnoredModifiers[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
// Lock and Mod2 are left out, so a press with Caps Lock or Num Lock on reduces to the same mask as
// the grab.
constexpr quint16 kRelevantModifiers = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1
    | XCB_MOD_MASK_3 | XCB_MOD_MASK_4 | XCB_MOD_MASK_5;

// Keyed by Mac virtual key code; codes absent here make keysymForMacKeyCode return nothing.
const std::map<quint32, quint32> &macKeyCodeTable()
{
    // Virtual key codes of the Mac ANSI keyboard → X11 key symbols.
    static const std::map<quint32, quint32> table = {
        {0, 'a'}, {1, 's'}, {2, 'd'}, {3, 'f'}, {4, 'h'}, {5, 'g'}, {6, 'z'}, {7, 'x'}, {8, 'c'}, {9, 'v'},
        {11, 'b'}, {12, 'q'}, {13, 'w'}, {14, 'e'}, {15, 'r'}, {16, 'y'}, {17, 't'}, {18, '1'}, {19, '2'},
        {20, '3'}, {21, '4'}, {22, '6'}, {23, '5'}, {24, '='}, {25, '9'}, {26, '7'}, {27, '-'}, {28, '8'},
        {29, '0'}, {30, ']'}, {31, 'o'}, {32, 'u'}, {33, '['}, {34, 'i'}, {35, 'p'}, {36, 0xff0d}, {37, 'l'},
        {38, 'j'}, {39, '\''}, {40, 'k'}, {41, ';'}, {42, '\\'}, {43, ','}, {44, '/'}, {45, 'n'}, {46, 'm'},
        {47, '.'}, {48, 0xff09}, {49, ' '}, {50, '`'}, {51, 0xff08}, {53, 0xff1b},
        // Function and navigation keys.
        {122, 0xffbe}, {120, 0xffbf}, {99, 0xffc0}, {118, 0xffc1}, {96, 0xffc2}, {97, 0xffc3}, {98, 0xffc4},
        {100, 0xffc5}, {101, 0xffc6}, {109, 0xffc7}, {103, 0xffc8}, {111, 0xffc9}, {105, 0xffca}, {107, 0xffcb},
        {113, 0xffcc}, {115, 0xff50}, {116, 0xff55}, {117, 0xffff}, {119, 0xff57}, {121, 0xff56}, {123, 0xff51},
        {124, 0xff53}, {125, 0xff54}, {126, 0xff52},
    };
    return table;
}

} // namespace

struct TaviX11KeyGrabber::Connection
{
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = 0;
};

std::unique_ptr<TaviX11KeyGrabber> TaviX11KeyGrabber::create(PressHandler onPress)
{
    // A plain QCoreApplication has no X11 native interface, so it needs a QGuiApplication.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // Null on non-X11 platforms such as Wayland or offscreen.
    if (!x11 || !x11->connection())
        return nullptr;
    auto connection = std::make_unique<Connection>();
    connection->connection = x11->connection();
    const xcb_setup_t *setup = xcb_get_setup(connection->connection);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    if (!screens.rem)
        return nullptr;
    // Only the first screen's root window is used for grabs and for matching presses.
    connection->root = screens.data->root;
    std::unique_ptr<TaviX11KeyGrabber> grabber(new TaviX11KeyGrabber(std::move(connection), std::move(onPress)));
    // The filter stays installed until the destructor removes it.
    QCoreApplication::instance()->installNativeEventFilter(grabber.get());
    return grabber;
}

TaviX11KeyGrabber::TaviX11KeyGrabber(std::unique_ptr<Connection> connection, PressHandler onPress)
    : m_connection(std::move(connection)), m_onPress(std::move(onPress))
{
}

TaviX11KeyGrabber::~TaviX11KeyGrabber()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

std::optional<quint32> TaviX11KeyGrabber::keysymForMacKeyCode(quint32 keyCode)
{
    const auto &table = macKeyCodeTable();
    const auto it = table.find(keyCode);
    if (it == table.end())
        return std::nullopt;
    return it->second;
}

quint16 TaviX11KeyGrabber::modifiersForMacModifiers(quint32 macModifiers)
{
    quint16 result = 0;
    // Tests the commandFlag, shiftFlag, optionFlag and controlFlag bits of TaviHotkeyDescriptor
    // and drops the rest; 0x1800 gives Control | Mod1.
    if (macModifiers & 0x100)
        result |= XCB_MOD_MASK_4;
    if (macModifiers & 0x200)
        result |= XCB_MOD_MASK_SHIFT;
    if (macModifiers & 0x800)
        result |= XCB_MOD_MASK_1;
    if (macModifiers & 0x1000)
        result |= XCB_MOD_MASK_CONTROL;
    return result;
}

std::optional<TaviX11KeyGrabber::Key> TaviX11KeyGrabber::grab(quint32 keysym, quint16 modifiers, QString *reason)
{
    xcb_connection_t *c = m_connection->connection;
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(c);
    if (!symbols) {
        *reason = QStringLiteral("the keyboard map could not be read");
        return std::nullopt;
    }
    // A key symbol may sit on several keycodes; only the first is grabbed. The array is malloc'd
    // by xcb, hence std::free.
    xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, keysym);
    const xcb_keycode_t keycode = codes ? codes[0] : XCB_NO_SYMBOL;
    std::free(codes);
    xcb_key_symbols_free(symbols);
    if (keycode == XCB_NO_SYMBOL) {
        *reason = QStringLiteral("the key is not on the keyboard");
        return std::nullopt;
    }

    // The mask is reduced to kRelevantModifiers, matching what nativeEventFilter applies to
    // presses.
    const Key key{keycode, quint16(modifiers & kRelevantModifiers)};
    xcb_void_cookie_t cookies[4];
    for (int i = 0; i < 4; ++i) {
        // Checked requests, one per Lock/Mod2 combination, so each refusal can be collected below.
        cookies[i] = xcb_grab_key_checked(c, 0, m_connection->root, key.modifiers | kIgnoredModifiers[i], keycode,
                                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    }
    bool refused = false;
    for (const xcb_void_cookie_t &cookie : cookies) {
        // xcb_request_check waits for the server's answer to each request; the returned error must
        // be freed by the caller.
        if (xcb_generic_error_t *error = xcb_request_check(c, cookie)) {
            refused = true;
            std::free(error);
        }
    }
    if (refused) {
        // Release the variants that did succeed; the combination belongs to someone else.
        ungrab(key);
        *reason = QStringLiteral("another program holds the key combination");
        return std::nullopt;
    }
    return key;
}

void TaviX11KeyGrabber::ungrab(const Key &key)
{
    xcb_connection_t *c = m_connection->connection;
    for (quint16 ignored : kIgnoredModifiers)
        xcb_ungrab_key(c, key.keycode, m_connection->root, key.modifiers | ignored);
    // The ungrab requests are unchecked, so they are flushed to reach the server now.
    xcb_flush(c);
}

bool TaviX11KeyGrabber::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result)
{
    Q_UNUSED(result);
    if (eventType != "xcb_generic_event_t")
        return false;
    auto *event = static_cast<xcb_generic_event_t *>(message);
    // Masking the top bit also accepts key presses that another client sent.
    if ((event->response_type & 0x7f) != XCB_KEY_PRESS)
        return false;
    auto *press = reinterpret_cast<xcb_key_press_event_t *>(event);
    // Only presses delivered to the root window itself, as the root grabs produce, are taken.
    if (press->root != m_connection->root || press->event != m_connection->root)
        return false;
    if (m_onPress)
        m_onPress(Key{press->detail, quint16(press->state & kRelevantModifiers)});
    // Returning true consumes the press so Qt does not dispatch it further.
    return true;
}
