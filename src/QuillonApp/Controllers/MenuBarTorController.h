#pragma once

#include "QuillonApp/Controllers/MenuBarContextMenu.h"
#include "QuillonApp/Controllers/MenuBarStatusItem.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QSystemTrayIcon>

#include <functional>
#include <optional>

class QAction;
class QMenu;
class QQmlEngine;
class QQuickView;
class QQuickWindow;
class TorStudioViewModel;

// Quillon's tray item: a shield coloured by the connection state (the compact label joins its
// tooltip), a left click that toggles the popover under the item, and a context menu with the
// connection toggle, a new identity, the exit countries, Open Studio and Quit. The menu is kept
// current with the view model (state, settings, language) and refreshed again before it opens,
// so a panel that reads the exported menu sees the same entries. Main thread only.
//
// The item is put into the tray by showStatusItem(), only when a tray host is there (the caller
// decides once, at launch). tearDown() removes everything; nothing is redrawn afterwards.
class MenuBarTorController : public QObject
{
    Q_OBJECT
public:
    struct Hooks
    {
        // Opens the Studio window (the popover is closed first).
        std::function<void()> openStudio;
        // Quits the application (the context menu's Quit and the popover's).
        std::function<void()> quit;
    };

    static const QString popoverUrl; // "qrc:/QuillonViews/MenuBarTorPopoverView.qml"

    MenuBarTorController(TorStudioViewModel &viewModel, QQmlEngine &engine, Hooks hooks, QObject *parent = nullptr);
    ~MenuBarTorController() override;

    void showStatusItem();
    void tearDown();
    bool isTornDown() const { return m_tornDown; }

    // Null after tearDown().
    QSystemTrayIcon *statusItem() const { return m_statusItem; }
    QMenu *contextMenu() const { return m_menu; }
    // What the item shows now.
    const MenuBarStatusItem &status() const { return m_status; }
    // The popover, made on the first call (null after tearDown() when it was never made).
    QQuickWindow *popover();
    bool hasPopover() const { return m_popover != nullptr; }
    bool isPopoverShown() const;

    // The tray's clicks: Trigger (left click) toggles the popover; Context (right click) closes
    // it while the tray opens the menu.
    void handleActivation(QSystemTrayIcon::ActivationReason reason);
    void togglePopover();
    void showPopover();
    void closePopover();

    // The context menu's actions.
    void menuToggleConnection();
    void menuNewIdentity();
    void menuSelectCountry(const QString &code);

    // Draws the item and refreshes the menu from the view model now.
    void renderStatusItem();
    void refreshContextMenu();

public Q_SLOTS:
    // Also the popover view's openStudioRequested() and quitRequested().
    void menuOpenStudio();
    void menuQuitApp();

Q_SIGNALS:
    void popoverShownChanged(bool shown);
    void tornDown();

private:
    void buildContextMenu();
    // Places the popover at its content's size, whole inside the screen that holds the tray
    // item (or the cursor), under it or, near the screen's bottom, above it.
    void placePopover();
    QSize popoverSize() const;
    QIcon iconFor(const MenuBarStatusItem &status);

    TorStudioViewModel &m_viewModel;
    QQmlEngine &m_engine;
    Hooks m_hooks;
    QList<QMetaObject::Connection> m_connections;
    QPointer<QSystemTrayIcon> m_statusItem;
    QMenu *m_menu = nullptr;
    QAction *m_toggleAction = nullptr;
    QAction *m_newIdentityAction = nullptr;
    QMenu *m_countryMenu = nullptr;
    QList<QAction *> m_countryActions;
    QAction *m_openStudioAction = nullptr;
    QAction *m_quitAction = nullptr;
    QQuickView *m_popover = nullptr;
    bool m_popoverWasActive = false;
    QRect m_popoverAnchor;
    // When the popover last closed because another window took the focus: a click on the tray
    // item does that first, and must not open the popover again at once.
    QElapsedTimer m_closedByDeactivation;
    MenuBarStatusItem m_status;
    std::optional<MenuBarStatusItem> m_drawn;
    bool m_tornDown = false;
};
