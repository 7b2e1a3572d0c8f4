#pragma once

#include "TaviKit/Design/Menu/TaviMenuElement.h"

#include <QHash>
#include <QObject>
#include <QMenuBar>
#include <QPointer>

#include <optional>

class QAction;
class QMenu;
class QMenuBar;

// Builds and keeps the application's menu bar: application menu, optional File
// menu, Edit menu, the caller's menus and the Window menu. Every title but the
// application menu's own (the program's name, unless the caller gives one) comes
// from a callback in the caller's language, so the bar follows a language change;
// items are refreshed each time their menu opens and again when the interface
// language changes. An '&' in any title is shown as written (taviMenuLabel).
// Main thread only.
//
// Linux notes: Command is Ctrl and Option is Alt; "Hide Others", "Show All" and
// "Bring All to Front" mean nothing here, so they stay in the bar but hidden.
class TaviAppMenuController : public QObject
{
    Q_OBJECT
public:
    struct Options {
        QString appName;
        std::function<TaviLanguage()> language;
        // optional: the application menu's title in the caller's language; without it the
        // menu carries appName.
        TaviMenuElement::TextCallback appMenuTitle;
        TaviMenuElement::TextCallback settingsTitle;  // optional
        TaviMenuElement::Action onOpenSettings;       // optional: no Settings item without it
        QList<TaviMenuElement> fileMenuItems;         // empty: no File menu
        std::optional<TaviEditMenuOverrides> editOverrides;
        QList<TaviCustomMenu> customMenus;
        QString closeWindowKeyEquivalent;
        TaviMenuModifiers closeWindowModifiers;
    };

    explicit TaviAppMenuController(Options options, QObject *parent = nullptr);
    ~TaviAppMenuController() override;

    // The bar; a main window takes it with QMainWindow::setMenuBar (which then owns it).
    QMenuBar *mainMenu() const { return m_mainMenu; }
    QMenu *windowsMenu() const { return m_windowsMenu; }

    // True while a text field or text view has the keyboard focus.
    static bool isTextInputFocused();

    // Refreshes a menu before it opens (titles, visibility, enabled state, and
    // rebuilds a dynamic submenu). Called on every aboutToShow.
    void menuNeedsUpdate(QMenu *menu);
    // Whether an item may run now; also updates its title and visibility.
    bool validateMenuItem(QAction *item);
    // Runs an item's action when it validates.
    void handleMenuAction(QAction *item);
    // Refreshes every menu's title and every item (after a language change).
    void refreshAll();

    // The standard entries that have no meaning on this platform.
    static bool isPlatformHidden(QAction *item);

private:
    struct ItemBinding {
        TaviMenuElement::TextCallback title;
        TaviMenuElement::FlagCallback isEnabled;
        TaviMenuElement::FlagCallback isHidden;
        bool skipWhenEditingText = false;
        TaviMenuElement::Action action;
    };

    QString text(const QString &en, const QString &tr) const;
    QMenu *addTopLevelMenu(TaviMenuElement::TextCallback title);
    QAction *addStandardItem(QMenu *menu, TaviMenuElement::TextCallback title, const QString &key,
                             TaviMenuModifiers modifiers, std::function<void()> perform, bool platformHidden = false);
    QAction *addBoundItem(QMenu *menu, const ItemBinding &binding, const QString &key, TaviMenuModifiers modifiers);
    void appendElements(const QList<TaviMenuElement> &elements, QMenu *menu);
    void populateEditMenu(QMenu *menu, const std::optional<TaviEditMenuOverrides> &overrides);
    void unregisterBindings(QMenu *menu);
    void watch(QMenu *menu);
    static void sendToFocus(const char *method);

    Options m_options;
    QPointer<QMenuBar> m_mainMenu;
    QMenu *m_windowsMenu = nullptr;
    QHash<QAction *, ItemBinding> m_itemBindings;
    QHash<QAction *, TaviMenuElement::FlagCallback> m_hiddenChecks;
    QHash<QAction *, TaviMenuElement::TextCallback> m_titleUpdaters;
    QHash<QMenu *, TaviMenuElement::TextCallback> m_menuTitleUpdaters;
    QHash<QMenu *, TaviMenuElement::ElementsCallback> m_dynamicSubmenuBuilders;
    QList<QMenu *> m_topLevelMenus;
};
