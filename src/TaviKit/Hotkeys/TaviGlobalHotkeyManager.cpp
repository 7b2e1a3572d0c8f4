/*
 * Keeps global shortcuts in three hashes that share one id: the descriptor, the packed X11 grab
 * and the action, over a grabber created once in the constructor. Registration converts the Mac
 * key code and modifiers to X11 terms and refuses missing displays, unknown keys, duplicates and
 * failed grabs with a logged warning. Only a successful grab fills the hashes. Presses from the
 * grabber are matched against the packed grabs, and the action is queued to this object's event
 * loop.
 */
#include "TaviKit/Hotkeys/TaviGlobalHotkeyManager.h"

#include "TaviKit/Utilities/TaviAppLogger.h"
#include "TaviKit/Hotkeys/TaviX11KeyGrabber.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

// Puts the 8-bit keycode above the 16-bit modifier mask so one integer compares a whole
// combination; keycode 32 with mask 0x0008 packs to 0x200008.
quint32 pack(const TaviX11KeyGrabber::Key &key)
{
    return quint32(key.keycode) << 16 | key.modifiers;
}

// Inverse of pack: bits 16 and up give the keycode, the low 16 bits give the modifiers.
TaviX11KeyGrabber::Key unpack(quint32 packed)
{
    return {quint8(packed >> 16), quint16(packed & 0xffff)};
}

} // namespace

TaviGlobalHotkeyManager::TaviGlobalHotkeyManager(TaviAppLogger *logger, QObject *parent)
    : QObject(parent),
      m_logger(logger)
{
    // The grabber may be null when there is no X11 display. It is a member, so the captured this
    // outlives every callback it makes.
    m_grabber = TaviX11KeyGrabber::create([this](const TaviX11KeyGrabber::Key &key) {
        handlePress(key.keycode, key.modifiers);
    });
}

TaviGlobalHotkeyManager::~TaviGlobalHotkeyManager()
{
    unregisterAll();
}

std::optional<quint32> TaviGlobalHotkeyManager::registerHotkey(const TaviHotkeyDescriptor &descriptor, Action action)
{
    // The id is taken before any check, which is why refused attempts still use up an id.
    const quint32 id = m_nextID++;
    if (!m_grabber) {
        logRefusal(descriptor, QStringLiteral("global hotkeys need an X11 display"));
        return std::nullopt;
    }
    const auto keysym = TaviX11KeyGrabber::keysymForMacKeyCode(descriptor.keyCode);
    if (!keysym) {
        logRefusal(descriptor, QStringLiteral("the key has no X11 equivalent"));
        return std::nullopt;
    }
    // Duplicates are found by descriptor equality, scanning every registered shortcut.
    for (const TaviHotkeyDescriptor &existing : std::as_const(m_descriptors)) {
        if (existing == descriptor) {
            logRefusal(descriptor, QStringLiteral("the combination is already registered"));
            return std::nullopt;
        }
    }
    QString reason;
    // The grabber returns the actual keycode and the reduced modifier mask; presses are compared
    // against that, not against the descriptor.
    const auto key = m_grabber->grab(*keysym, TaviX11KeyGrabber::modifiersForMacModifiers(descriptor.carbonModifiers),
                                     &reason);
    if (!key) {
        logRefusal(descriptor, reason);
        return std::nullopt;
    }
    m_descriptors.insert(id, descriptor);
    m_grabs.insert(id, pack(*key));
    m_handlers.insert(id, std::move(action));
    return id;
}

void TaviGlobalHotkeyManager::unregister(quint32 id)
{
    // Unknown ids are ignored; the descriptor and handler are removed even when no grab is
    // recorded.
    const auto grab = m_grabs.find(id);
    if (grab != m_grabs.end()) {
        if (m_grabber)
            m_grabber->ungrab(unpack(*grab));
        m_grabs.erase(grab);
    }
    m_descriptors.remove(id);
    m_handlers.remove(id);
}

void TaviGlobalHotkeyManager::unregisterAll()
{
    if (m_grabber) {
        for (quint32 packed : std::as_const(m_grabs))
            m_grabber->ungrab(unpack(packed));
    }
    // The hashes are cleared even without a grabber, so no stale ids survive.
    m_grabs.clear();
    m_descriptors.clear();
    m_handlers.clear();
}

void TaviGlobalHotkeyManager::handlePress(quint8 keycode, quint16 modifiers)
{
    const quint32 packed = pack({keycode, modifiers});
    // The first grab with an equal packed value wins, and the return below stops after queuing one
    // action.
    for (auto it = m_grabs.cbegin(); it != m_grabs.cend(); ++it) {
        if (it.value() != packed)
            continue;
        const quint32 id = it.key();
        // The action runs later on the main loop, and only if the id is still
        // registered then.
        QMetaObject::invokeMethod(
            this,
            [this, id] {
                const auto handler = m_handlers.constFind(id);
                if (handler != m_handlers.cend() && *handler) {
                    // Copying keeps the function alive if the action unregisters its own id, which
                    // erases the hash entry while it runs.
                    const Action action = *handler; // the action may unregister itself
                    action();
                }
            },
            Qt::QueuedConnection);
        return;
    }
}

void TaviGlobalHotkeyManager::logRefusal(const TaviHotkeyDescriptor &descriptor, const QString &reason)
{
    TaviAppLogger &logger = m_logger ? *m_logger : TaviAppLogger::shared(QCoreApplication::applicationName());
    logger.warn(QStringLiteral("Global hotkey (key code %1, modifiers 0x%2) not registered: %3")
                    .arg(descriptor.keyCode)
                    .arg(descriptor.carbonModifiers, 0, 16)
                    .arg(reason),
                QStringLiteral("hotkey"));
}
