#pragma once

#include "TaviKit/Hotkeys/TaviHotkeyDescriptor.h"

#include <QHash>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class TaviAppLogger;
class TaviX11KeyGrabber;

// System-wide keyboard shortcuts that work while another program is in front.
// Used from the main thread only. On X11 each shortcut is a key grab on the
// root window; without an X11 display (Wayland, offscreen) every registration
// is refused and the refusal is logged.
//
// Ids start at 1 and grow by one per registration attempt, refused ones
// included. An action runs on the main thread, after the press has been
// handled, and only if its id is still registered by then.
class TaviGlobalHotkeyManager : public QObject
{
    Q_OBJECT
public:
    using Action = std::function<void()>;

    // `logger` receives refused registrations; by default the shared logger of
    // the application's name.
    explicit TaviGlobalHotkeyManager(TaviAppLogger *logger = nullptr, QObject *parent = nullptr);
    // Releases every key grab.
    ~TaviGlobalHotkeyManager() override;

    // The id of the new shortcut, or nothing when the system refused it (no
    // X11 display, a key without an X11 equivalent, a combination another
    // program holds, or one this manager already has).
    std::optional<quint32> registerHotkey(const TaviHotkeyDescriptor &descriptor, Action action);
    void unregister(quint32 id);
    void unregisterAll();

    // Whether presses can be received at all (an X11 display is present).
    bool isAvailable() const { return m_grabber != nullptr; }

private:
    struct Registration;
    void handlePress(quint8 keycode, quint16 modifiers);
    void logRefusal(const TaviHotkeyDescriptor &descriptor, const QString &reason);

    TaviAppLogger *m_logger;
    std::unique_ptr<TaviX11KeyGrabber> m_grabber;
    quint32 m_nextID = 1;
    QHash<quint32, TaviHotkeyDescriptor> m_descriptors;
    QHash<quint32, quint32> m_grabs; // id → packed key (keycode << 16 | modifiers)
    QHash<quint32, Action> m_handlers;
};
