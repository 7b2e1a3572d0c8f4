#pragma once

#include <QAbstractNativeEventFilter>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// System-wide key grabs on the X11 root window, through Qt's own xcb
// connection, so presses arrive on the Qt event loop. Exists only while the
// application runs on an X11 display.
class TaviX11KeyGrabber : public QAbstractNativeEventFilter
{
public:
    struct Key
    {
        quint8 keycode = 0;
        quint16 modifiers = 0; // X11 modifier mask
        bool operator==(const Key &other) const = default;
    };
    using PressHandler = std::function<void(const Key &key)>;

    // Nothing when there is no QGuiApplication on an X11 display.
    static std::unique_ptr<TaviX11KeyGrabber> create(PressHandler onPress);
    ~TaviX11KeyGrabber() override;

    // The X11 key symbol of a classic Mac virtual key code (31 → "o").
    static std::optional<quint32> keysymForMacKeyCode(quint32 keyCode);
    // Command → Super (Mod4), Shift, Option → Alt (Mod1), Control.
    static quint16 modifiersForMacModifiers(quint32 macModifiers);

    // Grabs the key with these modifiers, whatever the state of Caps Lock and
    // Num Lock. Fails (with a reason) when another client holds the combination
    // or the key symbol is not on the keyboard.
    std::optional<Key> grab(quint32 keysym, quint16 modifiers, QString *reason);
    void ungrab(const Key &key);

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    struct Connection;
    TaviX11KeyGrabber(std::unique_ptr<Connection> connection, PressHandler onPress);

    std::unique_ptr<Connection> m_connection;
    PressHandler m_onPress;
};
