/*
 * Builds the application's menu bar from Options and keeps every title, visibility and enabled
 * state current in the active language. Titles are stored as callbacks, not strings. Top-level and
 * submenu titles go in m_menuTitleUpdaters and plain actions in m_titleUpdaters. Caller items,
 * with their enable, hide and action callbacks, go in m_itemBindings, divider visibility in
 * m_hiddenChecks, and rebuildable submenus in m_dynamicSubmenuBuilders. Each watched menu
 * re-evaluates these in menuNeedsUpdate just before it shows, and refreshAll walks every top-level
 * menu when the language changes. Triggered bound items go through handleMenuAction, which
 * validates the item before running it.
 */
#include "TaviKit/Design/Menu/TaviAppMenuController.h"

#include "TaviKit/Utilities/TaviAppVersion.h"
#include "TaviKit/Cloud/TaviFeedbackService.h"
#include "TaviKit/Localization/TaviText.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>
#include <QWindow>

namespace {
// This dynamic property marks standard items that are added invisible. isPlatformHidden reads it
// back, and a missing property reads as false.
const char kPlatformHiddenProperty[] = "taviPlatformHidden";
} // namespace

TaviAppMenuController::TaviAppMenuController(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    // A default language source is installed, so text() and the feedback action can call
    // m_options.language without checking it.
    if (!m_options.language)
        m_options.language = [] { return TaviLanguage::current(); };
    const QString appName = m_options.appName;

    // The menu bar is created without a parent, and the destructor deletes whatever m_mainMenu
    // still points to.
    m_mainMenu = new QMenuBar;
    // The Window menu is created here but added to the bar last, after any File, Edit and custom
    // menus.
    m_windowsMenu = new QMenu(m_mainMenu);
    m_windowsMenu->setTitle(taviMenuLabel(text(QStringLiteral("Window"), QStringLiteral("Pencere"))));

    // Application menu: titled with the program's name (never translated), unless the caller
    // names it by what it holds (when a menu of its own carries the program's name).
    QMenu *appMenu = nullptr;
    if (m_options.appMenuTitle) {
        appMenu = addTopLevelMenu(m_options.appMenuTitle);
    } else {
        // This title has no updater, so it is never retranslated. The menu is still watched so
        // that its items refresh before it shows.
        appMenu = m_mainMenu->addMenu(taviMenuLabel(appName));
        m_topLevelMenus << appMenu;
        watch(appMenu);
    }

    if (m_options.onOpenSettings) {
        TaviMenuElement::TextCallback title = m_options.settingsTitle
            ? m_options.settingsTitle
            : TaviMenuElement::TextCallback([this] { return text(QStringLiteral("Settings…"), QStringLiteral("Ayarlar…")); });
        // Settings is a bound item, so its title callback and action go through validation. Its
        // shortcut is the comma key with Command.
        addBoundItem(appMenu, {title, {}, {}, false, m_options.onOpenSettings}, QStringLiteral(","),
                     TaviMenuModifier::Command);
        appMenu->addSeparator();
    }
    addBoundItem(appMenu,
                 {[this] { return text(QStringLiteral("Send Feedback & Ideas…"), QStringLiteral("Geri Bildirim & Fikir Gönder…")); },
                  {}, {}, false,
                  [this] {
                      // The version is looked up each time the item is chosen. Its short version
                      // goes to the feedback page along with the current language.
                      const TaviAppVersion version = TaviAppVersion::current(TaviBundle::main(), QStringLiteral("1.0.0"),
                                                                             QStringLiteral("100"));
                      TaviFeedbackService::openInBrowser(m_options.appName, version.shortVersion,
                                                         TaviFeedbackKind::feature, m_options.language());
                  }},
                 QString(), TaviMenuModifier::None);
    appMenu->addSeparator();
    // Hide minimizes every visible top-level window rather than hiding the application itself.
    addStandardItem(appMenu, [this, appName] { return text(QStringLiteral("Hide ") + appName, appName + QStringLiteral(" Uygulamasını Gizle")); },
                    QStringLiteral("h"), TaviMenuModifier::Command, [] {
                        for (QWindow *window : QGuiApplication::topLevelWindows()) {
                            if (window->isVisible())
                                window->showMinimized();
                        }
                    });
    // Hide Others and Show All have empty actions and are added invisible with the platform-hidden
    // flag. Nothing in this controller ever shows them again.
    addStandardItem(appMenu, [this] { return text(QStringLiteral("Hide Others"), QStringLiteral("Diğerlerini Gizle")); },
                    QStringLiteral("h"), TaviMenuModifier::Option | TaviMenuModifier::Command, [] {}, true);
    addStandardItem(appMenu, [this] { return text(QStringLiteral("Show All"), QStringLiteral("Tümünü Göster")); }, QString(),
                    TaviMenuModifier::None, [] {}, true);
    appMenu->addSeparator();
    addStandardItem(appMenu, [this, appName] { return text(QStringLiteral("Quit ") + appName, appName + QStringLiteral(" Uygulamasından Çık")); },
                    QStringLiteral("q"), TaviMenuModifier::Command, [] { QCoreApplication::quit(); });

    // The File menu is created only when the caller supplies items for it.
    if (!m_options.fileMenuItems.isEmpty()) {
        QMenu *file = addTopLevelMenu([this] { return text(QStringLiteral("File"), QStringLiteral("Dosya")); });
        appendElements(m_options.fileMenuItems, file);
    }

    QMenu *edit = addTopLevelMenu([this] { return text(QStringLiteral("Edit"), QStringLiteral("Düzen")); });
    populateEditMenu(edit, m_options.editOverrides);

    // Custom menus sit between Edit and Window, in the order given.
    for (const TaviCustomMenu &custom : std::as_const(m_options.customMenus)) {
        QMenu *menu = addTopLevelMenu(custom.title);
        appendElements(custom.elements, menu);
    }

    // The Window menu's title updater is registered by hand, because this menu was not created
    // through addTopLevelMenu.
    m_menuTitleUpdaters.insert(m_windowsMenu, [this] { return text(QStringLiteral("Window"), QStringLiteral("Pencere")); });
    watch(m_windowsMenu);
    addStandardItem(m_windowsMenu, [this] { return text(QStringLiteral("Minimize"), QStringLiteral("Küçült")); },
                    QStringLiteral("m"), TaviMenuModifier::Command, [] {
                        if (QWindow *window = QGuiApplication::focusWindow())
                            window->showMinimized();
                    });
    // Close Window uses the caller's key and modifiers instead of a fixed shortcut.
    addStandardItem(m_windowsMenu, [this] { return text(QStringLiteral("Close Window"), QStringLiteral("Pencereyi Kapat")); },
                    m_options.closeWindowKeyEquivalent, m_options.closeWindowModifiers, [] {
                        if (QWindow *window = QGuiApplication::focusWindow())
                            window->close();
                    });
    m_windowsMenu->addSeparator();
    addStandardItem(m_windowsMenu, [this] { return text(QStringLiteral("Bring All to Front"), QStringLiteral("Tümünü Öne Getir")); },
                    QString(), TaviMenuModifier::None, [] {
                        for (QWindow *window : QGuiApplication::topLevelWindows())
                            window->raise();
                    }, true);
    m_mainMenu->addMenu(m_windowsMenu);
    m_topLevelMenus << m_windowsMenu;

    // Top-level titles show in the bar without opening a menu: follow the language at once.
    connect(TaviLanguageNotifier::instance(), &TaviLanguageNotifier::languageDidChange, this,
            &TaviAppMenuController::refreshAll);
}

TaviAppMenuController::~TaviAppMenuController()
{
    delete m_mainMenu.data(); // unless a window took it over and deleted it already
}

QString TaviAppMenuController::text(const QString &en, const QString &tr) const
{
    return taviText(en, tr, m_options.language());
}

void TaviAppMenuController::watch(QMenu *menu)
{
    // The menu is captured by pointer. Because this is the context object, the connection ends
    // when either the menu or the controller is destroyed.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { menuNeedsUpdate(menu); });
}

QMenu *TaviAppMenuController::addTopLevelMenu(TaviMenuElement::TextCallback title)
{
    // The title callback runs once now to give the initial label, and it is then kept for later
    // refreshes.
    QMenu *menu = m_mainMenu->addMenu(taviMenuLabel(title()));
    m_menuTitleUpdaters.insert(menu, std::move(title));
    m_topLevelMenus << menu;
    watch(menu);
    return menu;
}

QAction *TaviAppMenuController::addStandardItem(QMenu *menu, TaviMenuElement::TextCallback title, const QString &key,
                                                TaviMenuModifiers modifiers, std::function<void()> perform,
                                                bool platformHidden)
{
    QAction *action = menu->addAction(taviMenuLabel(title()));
    action->setShortcut(taviMenuShortcut(key, modifiers));
    // Standard items are not added to m_itemBindings. They run without validation, and
    // menuNeedsUpdate never recomputes their enabled state or visibility.
    connect(action, &QAction::triggered, this, [perform = std::move(perform)] { perform(); });
    m_titleUpdaters.insert(action, std::move(title));
    if (platformHidden) {
        action->setProperty(kPlatformHiddenProperty, true);
        action->setVisible(false);
    }
    return action;
}

QAction *TaviAppMenuController::addBoundItem(QMenu *menu, const ItemBinding &binding, const QString &key,
                                             TaviMenuModifiers modifiers)
{
    QAction *action = menu->addAction(taviMenuLabel(binding.title()));
    action->setShortcut(taviMenuShortcut(key, modifiers));
    // isHidden is optional. Without it, the action keeps its default visibility.
    if (binding.isHidden)
        action->setVisible(!binding.isHidden());
    m_itemBindings.insert(action, binding);
    // Triggering goes through handleMenuAction, so an item fired by its shortcut is validated just
    // like one chosen from an open menu.
    connect(action, &QAction::triggered, this, [this, action] { handleMenuAction(action); });
    return action;
}

void TaviAppMenuController::appendElements(const QList<TaviMenuElement> &elements, QMenu *menu)
{
    for (const TaviMenuElement &element : elements) {
        switch (element.kind()) {
        case TaviMenuElement::Kind::Item:
            // The binding fields are, in order: title, enabled check, hidden check,
            // skipWhenEditingText and action.
            addBoundItem(menu,
                         {element.title(), element.isEnabled(), element.isHidden(), element.skipWhenEditingText(),
                          element.action()},
                         element.keyEquivalent(), element.modifiers());
            break;
        case TaviMenuElement::Kind::Divider: {
            QAction *separator = menu->addSeparator();
            // A divider with a hide callback is tracked so its visibility is recomputed on each
            // show. Other dividers stay visible.
            if (element.isHidden()) {
                separator->setVisible(!element.isHidden()());
                m_hiddenChecks.insert(separator, element.isHidden());
            }
            break;
        }
        case TaviMenuElement::Kind::Submenu: {
            // Every submenu is watched and its items callback is stored, which makes each submenu
            // dynamic: it is rebuilt from that callback every time it is about to show.
            QMenu *submenu = new QMenu(taviMenuLabel(element.title()()), menu);
            watch(submenu);
            m_menuTitleUpdaters.insert(submenu, element.title());
            m_dynamicSubmenuBuilders.insert(submenu, element.items());
            QAction *opener = menu->addMenu(submenu);
            // The opener action's text is also tracked in m_titleUpdaters, so the parent menu's
            // entry follows the language as well.
            opener->setText(taviMenuLabel(element.title()()));
            m_titleUpdaters.insert(opener, element.title());
            // The submenu is also filled now, so it has items before it is first shown.
            appendElements(element.items()(), submenu);
            break;
        }
        }
    }
}

void TaviAppMenuController::sendToFocus(const char *method)
{
    // Nothing happens without a focus object. The call is made by method name, so it reaches only
    // a slot or invokable of that name on the focused object, such as undo on a QLineEdit.
    if (QObject *focus = QGuiApplication::focusObject())
        QMetaObject::invokeMethod(focus, method);
}

void TaviAppMenuController::populateEditMenu(QMenu *menu, const std::optional<TaviEditMenuOverrides> &overrides)
{
    // Without overrides, every entry takes the standard path of sending the command to the focus.
    const TaviEditMenuOverrides o = overrides.value_or(TaviEditMenuOverrides{});
    // One entry: the standard behaviour (sent to the focused text), or the caller's override.
    auto entry = [&](const QString &en, const QString &tr, const QString &key, TaviMenuModifiers modifiers,
                     const char *standard, const std::function<void()> &override,
                     const std::function<bool()> &canRun) {
        TaviMenuElement::TextCallback title = [this, en, tr] { return text(en, tr); };
        // Without an override the entry becomes a standard item, so it is never disabled and
        // always sends the named method to the focus.
        if (!override) {
            addStandardItem(menu, title, key, modifiers, [standard] { sendToFocus(standard); });
            return;
        }
        TaviMenuElement::FlagCallback enabled;
        // With canRun, the item stays enabled while text input has focus even when canRun is
        // false, because the standard path handles that case.
        if (canRun)
            enabled = [canRun] { return isTextInputFocused() || canRun(); };
        addBoundItem(menu,
                     {title, enabled, {}, false,
                      [standard, override] {
                          // Text focus takes precedence over the override, so Undo in a text field
                          // undoes the typing rather than running the caller's undo.
                          if (isTextInputFocused())
                              sendToFocus(standard);
                          else
                              override();
                      }},
                     key, modifiers);
    };
    entry(QStringLiteral("Undo"), QStringLiteral("Geri Al"), QStringLiteral("z"), TaviMenuModifier::Command, "undo", o.undo,
          o.undo ? o.canUndo : std::function<bool()>());
    entry(QStringLiteral("Redo"), QStringLiteral("Yinele"), QStringLiteral("z"),
          TaviMenuModifier::Shift | TaviMenuModifier::Command, "redo", o.redo, o.redo ? o.canRedo : std::function<bool()>());
    menu->addSeparator();
    entry(QStringLiteral("Cut"), QStringLiteral("Kes"), QStringLiteral("x"), TaviMenuModifier::Command, "cut", o.cut, {});
    entry(QStringLiteral("Copy"), QStringLiteral("Kopyala"), QStringLiteral("c"), TaviMenuModifier::Command, "copy", o.copy, {});
    entry(QStringLiteral("Paste"), QStringLiteral("Yapıştır"), QStringLiteral("v"), TaviMenuModifier::Command, "paste", o.paste, {});
    if (o.duplicate) {
        // Duplicate always runs the caller's action, also while text is edited.
        addBoundItem(menu,
                     {[this] { return text(QStringLiteral("Duplicate"), QStringLiteral("Çoğalt")); }, {}, {}, false, o.duplicate},
                     QStringLiteral("d"), TaviMenuModifier::Command);
    }
    entry(QStringLiteral("Select All"), QStringLiteral("Tümünü Seç"), QStringLiteral("a"), TaviMenuModifier::Command,
          "selectAll", o.selectAll, {});
}

bool TaviAppMenuController::isTextInputFocused()
{
    const QObject *focus = QGuiApplication::focusObject();
    if (!focus)
        return false;
    // These checks use inherits, so subclasses of these classes also count as text input.
    for (const char *type : {"QLineEdit", "QTextEdit", "QPlainTextEdit", "QQuickTextInput", "QQuickTextEdit"}) {
        if (focus->inherits(type))
            return true;
    }
    return false;
}

bool TaviAppMenuController::isPlatformHidden(QAction *item)
{
    return item->property(kPlatformHiddenProperty).toBool();
}

// Unbound actions always pass. For a bound item, the title is refreshed and a true hide callback
// both hides the item and fails it. An item flagged skipWhenEditingText fails while text has
// focus. Otherwise isEnabled decides, and the item counts as enabled when there is none.
bool TaviAppMenuController::validateMenuItem(QAction *item)
{
    const auto it = m_itemBindings.constFind(item);
    if (it == m_itemBindings.constEnd())
        return true;
    item->setText(taviMenuLabel(it->title()));
    if (it->isHidden) {
        const bool hidden = it->isHidden();
        item->setVisible(!hidden);
        if (hidden)
            return false;
    } else {
        item->setVisible(true);
    }
    if (it->skipWhenEditingText && isTextInputFocused())
        return false;
    return it->isEnabled ? it->isEnabled() : true;
}

void TaviAppMenuController::handleMenuAction(QAction *item)
{
    const auto it = m_itemBindings.constFind(item);
    if (it == m_itemBindings.constEnd())
        return;
    // A shortcut can fire without its menu being opened: check the item first.
    if (!validateMenuItem(item))
        return;
    // Copying the callback keeps it callable even if running it removes this binding from
    // m_itemBindings.
    const TaviMenuElement::Action action = it->action;
    if (action)
        action();
}

void TaviAppMenuController::unregisterBindings(QMenu *menu)
{
    // Submenus are handled first, then every map entry keyed by this menu's actions is dropped. No
    // menu or action is deleted here.
    for (QAction *item : menu->actions()) {
        if (QMenu *submenu = item->menu()) {
            unregisterBindings(submenu);
            m_menuTitleUpdaters.remove(submenu);
            m_dynamicSubmenuBuilders.remove(submenu);
        }
        m_itemBindings.remove(item);
        m_hiddenChecks.remove(item);
        m_titleUpdaters.remove(item);
    }
}

void TaviAppMenuController::menuNeedsUpdate(QMenu *menu)
{
    // The menu's own title is refreshed first, before either a rebuild or the per-item pass.
    if (const auto title = m_menuTitleUpdaters.constFind(menu); title != m_menuTitleUpdaters.constEnd())
        menu->setTitle(taviMenuLabel((*title)()));

    if (const auto builder = m_dynamicSubmenuBuilders.constFind(menu); builder != m_dynamicSubmenuBuilders.constEnd()) {
        // The builder is copied out before the maps are edited below, so the stored iterator is
        // not used afterwards.
        const TaviMenuElement::ElementsCallback build = *builder;
        unregisterBindings(menu);
        QList<QMenu *> submenus;
        // Submenus are collected before clear, because clear removes their opener actions but not
        // the QMenus themselves.
        for (QAction *action : menu->actions()) {
            if (QMenu *submenu = action->menu())
                submenus << submenu;
        }
        menu->clear(); // deletes the actions the menu owns
        qDeleteAll(submenus);
        // The rebuilt items get fresh bindings, and nested submenus become dynamic too. The method
        // returns here and skips the per-item pass below.
        appendElements(build(), menu);
        return;
    }

    for (QAction *item : menu->actions()) {
        if (const auto binding = m_itemBindings.constFind(item); binding != m_itemBindings.constEnd()) {
            item->setText(taviMenuLabel(binding->title()));
            // Unlike validateMenuItem, this pass writes the enabled state: hidden items, and
            // skip-while-editing items under text focus, are disabled.
            const bool hidden = binding->isHidden ? binding->isHidden() : false;
            item->setVisible(!hidden);
            bool enabled;
            if (hidden)
                enabled = false;
            else if (binding->skipWhenEditingText && isTextInputFocused())
                enabled = false;
            else
                enabled = binding->isEnabled ? binding->isEnabled() : true;
            item->setEnabled(enabled);
            continue;
        }
        // Non-bound actions get only their title and, for tracked dividers, their visibility
        // refreshed.
        if (const auto title = m_titleUpdaters.constFind(item); title != m_titleUpdaters.constEnd())
            item->setText(taviMenuLabel((*title)()));
        if (const auto hidden = m_hiddenChecks.constFind(item); hidden != m_hiddenChecks.constEnd())
            item->setVisible(!(*hidden)());
    }
}

void TaviAppMenuController::refreshAll()
{
    // The lambda is held in a std::function so that it can call itself for nested submenus.
    std::function<void(QMenu *)> refresh = [&](QMenu *menu) {
        const bool dynamic = m_dynamicSubmenuBuilders.contains(menu);
        menuNeedsUpdate(menu);
        // menuNeedsUpdate has just rebuilt a dynamic menu, creating new submenus with current
        // titles, so the recursion stops there.
        if (dynamic)
            return;
        for (QAction *item : menu->actions()) {
            if (item->menu())
                refresh(item->menu());
        }
    };
    // The application menu, which has no title updater, is still walked so that its items follow
    // the language.
    for (QMenu *menu : std::as_const(m_topLevelMenus))
        refresh(menu);
}
