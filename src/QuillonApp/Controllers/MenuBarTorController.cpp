/*
 * Runs the tray item: a QSystemTrayIcon whose icon and tooltip follow MenuBarStatusItem, a context
 * menu of QActions made once and relabelled from MenuBarContextMenu, and a QML popover opened by a
 * left click. The view model's state, settings, exit-switch, language and label signals drive
 * renderStatusItem and refreshContextMenu, and the menu also refreshes just before it shows. Menu
 * and popover actions call the view model directly, except Open Studio and Quit, which go through
 * the owner's hooks. After tearDown, rendering, refreshing and opening the popover all return at
 * once.
 */
#include "QuillonApp/Controllers/MenuBarTorController.h"

#include "QuillonApp/ViewModels/TorStudioViewModel.h"
#include "TaviKit/Design/Menu/TaviMenuElement.h"
#include "TaviKit/Design/TaviProductPalette.h"
#include "TaviKit/Design/TaviSymbolImages.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QPixmap>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QtMath>

namespace {
// A click on the tray item takes the focus from the popover just before the click arrives.
constexpr qint64 kClickAfterDeactivationMs = 400;
// Gap between the tray item (or the cursor) and the popover.
constexpr int kPopoverGap = 6;
} // namespace

const QString MenuBarTorController::popoverUrl = QStringLiteral("qrc:/QuillonViews/MenuBarTorPopoverView.qml");

MenuBarTorController::MenuBarTorController(TorStudioViewModel &viewModel, QQmlEngine &engine, Hooks hooks,
                                           QObject *parent)
    : QObject(parent)
    , m_viewModel(viewModel)
    , m_engine(engine)
    , m_hooks(std::move(hooks))
{
    m_statusItem = new QSystemTrayIcon(this);
    // The menu is built before it is attached; it is made without a parent, so the destructor
    // deletes it itself.
    buildContextMenu();
    m_statusItem->setContextMenu(m_menu);
    connect(m_statusItem, &QSystemTrayIcon::activated, this, &MenuBarTorController::handleActivation);

    // The label follows the state, the traffic while connected and the exit country.
    m_connections << connect(&m_viewModel, &TorStudioViewModel::menuBarCompactLabelChanged, this,
                             &MenuBarTorController::renderStatusItem);
    // A state change alters the icon as well as the menu's toggle title and New Identity's enabled
    // state.
    m_connections << connect(&m_viewModel, &TorStudioViewModel::connectionStateChanged, this, [this] {
        renderStatusItem();
        refreshContextMenu();
    });
    // Settings affect only the menu: the saved exit country feeds the checked row.
    m_connections << connect(&m_viewModel, &TorStudioViewModel::settingsChanged, this,
                             &MenuBarTorController::refreshContextMenu);
    m_connections << connect(&m_viewModel, &TorStudioViewModel::exitSwitchChanged, this, [this] {
        renderStatusItem();
        refreshContextMenu();
    });
    m_connections << connect(&m_viewModel, &TorStudioViewModel::languageChanged, this, [this] {
        renderStatusItem();
        refreshContextMenu();
    });
    // First draw and labels, because no signal has fired yet.
    renderStatusItem();
    refreshContextMenu();
}

MenuBarTorController::~MenuBarTorController()
{
    // Torn down first, so no view-model signal reaches the controller while its parts are being
    // freed; a tearDown already run by the owner returns at once.
    tearDown();
    delete m_menu;
    // The popover's items first, then one frame so the scene graph lets go of their textures.
    if (QQuickItem *root = m_popover ? m_popover->rootObject() : nullptr) {
        delete root;
        m_popover->grabWindow();
    }
    delete m_popover;
}

QQuickWindow *MenuBarTorController::popover()
{
    // Returns null after tearDown without making a view; otherwise the first call builds it and
    // later calls reuse it.
    if (m_popover || m_tornDown)
        return m_popover;
    // Made at its first opening (most sessions never open it) and reused for every later one.
    m_popover = new QQuickView(&m_engine, nullptr);
    m_popover->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    m_popover->setColor(Qt::transparent);
    m_popover->setResizeMode(QQuickView::SizeViewToRootObject);
    // Set before setSource, so the root object is created with viewModel and accent already in
    // place.
    m_popover->setInitialProperties({{QStringLiteral("viewModel"), QVariant::fromValue(&m_viewModel)},
                                     {QStringLiteral("accent"), TaviProductPalette(TaviProductPalette::deepCobalt).accentColor()}});
    m_popover->setSource(QUrl(popoverUrl));
    if (QQuickItem *root = m_popover->rootObject()) {
        // String-based connections because these signals are declared in the QML file; a name that
        // does not match only warns at run time.
        connect(root, SIGNAL(openStudioRequested()), this, SLOT(menuOpenStudio()));
        connect(root, SIGNAL(quitRequested()), this, SLOT(menuQuitApp()));
    }
    // The content grows or shrinks while shown (the bootstrap progress comes and goes): placed
    // again, so it stays whole on the screen.
    const auto replace = [this] {
        if (isPopoverShown() && m_popover->size() != popoverSize())
            placePopover();
    };
    if (QQuickItem *root = m_popover->rootObject()) {
        connect(root, &QQuickItem::implicitHeightChanged, this, replace);
        connect(root, &QQuickItem::implicitWidthChanged, this, replace);
    }
    // Losing focus closes the popover only after it has been active since it was shown, so the gap
    // between show and activation does not close it. The timer started here lets togglePopover
    // recognise the tray click that caused the loss.
    connect(m_popover, &QWindow::activeChanged, this, [this] {
        if (m_popover->isActive()) {
            m_popoverWasActive = true;
        } else if (m_popoverWasActive && m_popover->isVisible()) {
            closePopover();
            m_closedByDeactivation.start();
        }
    });
    return m_popover;
}

bool MenuBarTorController::isPopoverShown() const
{
    return m_popover && m_popover->isVisible();
}

void MenuBarTorController::showStatusItem()
{
    // Kept apart from construction, so the owner decides when the item appears.
    if (m_statusItem)
        m_statusItem->show();
}

void MenuBarTorController::tearDown()
{
    // Runs once; the destructor calls it again and the flag turns that call into a return.
    if (m_tornDown)
        return;
    m_tornDown = true;
    // The popover is hidden before anything else, so popoverShownChanged(false) is still emitted.
    closePopover();
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        QObject::disconnect(connection);
    m_connections.clear();
    if (m_statusItem) {
        m_statusItem->hide();
        // The context menu is detached before the tray icon goes, because the icon does not own it
        // and the destructor deletes it later.
        m_statusItem->setContextMenu(nullptr);
        delete m_statusItem;
    }
    // Emitted last, after the tray item is gone.
    Q_EMIT tornDown();
}

// MARK: - Drawing

QIcon MenuBarTorController::iconFor(const MenuBarStatusItem &status)
{
    // Idle states carry no tint and fall back to the fixed grey.
    const QColor tint = status.tint.value_or(MenuBarStatusItem::idleTint());
    QIcon icon;
    // Several sizes are rendered, so the tray can pick the one nearest its own.
    for (int pixels : {16, 22, 24, 32, 48, 64})
        icon.addPixmap(QPixmap::fromImage(TaviSymbolImages::render(status.symbol, pixels, tint)));
    return icon;
}

void MenuBarTorController::renderStatusItem()
{
    if (m_tornDown)
        return;
    // The pending-switch text joins the tooltip only while a switch exists.
    const std::optional<StudioExitSwitch> exitSwitch = m_viewModel.exitSwitch();
    m_status = MenuBarStatusItem::build(m_viewModel.connectionState(), m_viewModel.menuBarCompactLabel(),
                                        m_viewModel.language(),
                                        exitSwitch ? exitSwitch->pendingText(m_viewModel.language()) : QString());
    // An unchanged result, such as a label signal carrying the same text, makes no tray calls.
    if (m_drawn == m_status || !m_statusItem)
        return;
    // Icons are re-rendered only when the symbol or tint changes; a change in the label alone
    // updates just the tooltip.
    if (!m_drawn || m_drawn->symbol != m_status.symbol || m_drawn->tint != m_status.tint)
        m_statusItem->setIcon(iconFor(m_status));
    m_statusItem->setToolTip(m_status.tooltip);
    m_drawn = m_status;
}

// MARK: - Context menu

void MenuBarTorController::buildContextMenu()
{
    // Every action is made once with empty text; refreshContextMenu fills in the text and state.
    m_menu = new QMenu;
    m_toggleAction = m_menu->addAction(QString(), this, &MenuBarTorController::menuToggleConnection);
    m_newIdentityAction = m_menu->addAction(QString(), this, &MenuBarTorController::menuNewIdentity);
    m_menu->addSeparator();
    m_countryMenu = m_menu->addMenu(QString());
    // A fixed pool of countryCount checkable actions; refreshContextMenu shows as many as the
    // model lists and hides the rest.
    for (int i = 0; i < MenuBarContextMenu::countryCount; ++i) {
        QAction *country = m_countryMenu->addAction(QString());
        country->setCheckable(true);
        connect(country, &QAction::triggered, this, [this, country] {
            // The code the entry was drawn with.
            const QVariant code = country->data();
            // An action whose data was never set sends nothing.
            if (code.typeId() == QMetaType::QString)
                menuSelectCountry(code.toString());
        });
        m_countryActions << country;
    }
    m_menu->addSeparator();
    m_openStudioAction = m_menu->addAction(QString(), this, &MenuBarTorController::menuOpenStudio);
    m_quitAction = m_menu->addAction(QString(), this, &MenuBarTorController::menuQuitApp);
    m_quitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // Refreshed again right before showing, so titles, checks and enabled states match the view
    // model at that moment.
    connect(m_menu, &QMenu::aboutToShow, this, &MenuBarTorController::refreshContextMenu);
}

void MenuBarTorController::refreshContextMenu()
{
    if (m_tornDown)
        return;
    const std::optional<StudioExitSwitch> exitSwitch = m_viewModel.exitSwitch();
    // The checked code is what StudioExitSwitch::chosenCode derives from the settings and any
    // switch; the pending code comes from the switch alone.
    const MenuBarContextMenu menu = MenuBarContextMenu::build(
        m_viewModel.connectionState(), StudioExitSwitch::chosenCode(m_viewModel.settings(), exitSwitch),
        m_viewModel.language(), exitSwitch ? std::optional<QString>(exitSwitch->pendingCode) : std::nullopt);
    m_toggleAction->setText(taviMenuLabel(menu.toggleTitle));
    m_newIdentityAction->setText(taviMenuLabel(menu.newIdentityTitle));
    m_newIdentityAction->setEnabled(menu.newIdentityEnabled);
    m_countryMenu->setTitle(taviMenuLabel(menu.exitCountryTitle));
    m_countryMenu->menuAction()->setText(taviMenuLabel(menu.exitCountryTitle));
    for (qsizetype i = 0; i < m_countryActions.size(); ++i) {
        QAction *action = m_countryActions.at(i);
        // Actions beyond the model's list are hidden, not deleted, so the pool keeps its size.
        const bool present = i < menu.countries.size();
        action->setVisible(present);
        if (!present)
            continue;
        const MenuBarContextMenu::Country &country = menu.countries.at(i);
        action->setText(taviMenuLabel(country.title));
        // The code is stored in the action's data, so the triggered handler sends the code this
        // row was last drawn with.
        action->setData(country.code);
        action->setChecked(country.checked);
    }
    m_openStudioAction->setText(taviMenuLabel(menu.openStudioTitle));
    m_quitAction->setText(taviMenuLabel(menu.quitTitle));
}

void MenuBarTorController::menuToggleConnection()
{
    // The same isActive test that picked the toggle's title, so the action does what the title
    // says.
    if (m_viewModel.isActive())
        m_viewModel.disconnect();
    else
        m_viewModel.connect();
}

void MenuBarTorController::menuNewIdentity()
{
    m_viewModel.requestNewIdentity();
}

void MenuBarTorController::menuSelectCountry(const QString &code)
{
    m_viewModel.selectExitCountry(code);
}

void MenuBarTorController::menuOpenStudio()
{
    // The popover closes before the Studio opens, so the two are never up together.
    closePopover();
    if (m_hooks.openStudio)
        m_hooks.openStudio();
}

void MenuBarTorController::menuQuitApp()
{
    // Without hooks, Open Studio and Quit do nothing here.
    if (m_hooks.quit)
        m_hooks.quit();
}

// MARK: - Popover

void MenuBarTorController::handleActivation(QSystemTrayIcon::ActivationReason reason)
{
    // A left click toggles the popover; a right click closes it and leaves the tray to show the
    // context menu; other clicks do nothing.
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        togglePopover();
        break;
    case QSystemTrayIcon::Context:
        closePopover();
        break;
    case QSystemTrayIcon::DoubleClick:
    case QSystemTrayIcon::MiddleClick:
    case QSystemTrayIcon::Unknown:
        break;
    }
}

void MenuBarTorController::togglePopover()
{
    if (isPopoverShown()) {
        closePopover();
        return;
    }
    // The click that took the focus from the popover closed it a moment ago: that was the
    // second click.
    if (m_closedByDeactivation.isValid() && m_closedByDeactivation.elapsed() < kClickAfterDeactivationMs) {
        // Used only once: a later click opens the popover normally. Example: with the popover
        // shown, a tray click takes its focus, which closes it and starts the timer; the click
        // itself arrives within 400 ms and ends here instead of reopening it.
        m_closedByDeactivation.invalidate();
        return;
    }
    showPopover();
}

void MenuBarTorController::showPopover()
{
    // popover() returns null once torn down, which also stops the show.
    if (m_tornDown || isPopoverShown() || !popover())
        return;
    // Placed while still hidden, so a fresh anchor is taken.
    placePopover();
    // Reset, so the activeChanged handler ignores the inactive window until it has really been
    // activated.
    m_popoverWasActive = false;
    m_popover->show();
    m_popover->raise();
    m_popover->requestActivate();
    Q_EMIT popoverShownChanged(true);
}

void MenuBarTorController::closePopover()
{
    if (!isPopoverShown())
        return;
    m_popover->hide();
    m_popoverWasActive = false;
    Q_EMIT popoverShownChanged(false);
}

QSize MenuBarTorController::popoverSize() const
{
    // The view's own size: the window takes it only once the view has been laid out on screen,
    // so a first opening that went by the window would place a popover of the wrong height.
    if (QQuickItem *root = m_popover->rootObject()) {
        // Rounded up, so a fractional implicit size is not clipped; an empty content size falls
        // back to the window's size.
        const QSize content(qCeil(root->implicitWidth()), qCeil(root->implicitHeight()));
        if (!content.isEmpty())
            return content;
    }
    return m_popover->size();
}

void MenuBarTorController::placePopover()
{
    const QSize size = popoverSize();
    // The tray may report an empty or invalid geometry; the check below then falls back to the
    // cursor.
    const QRect anchor = m_statusItem ? m_statusItem->geometry() : QRect();
    // Under the tray item when the tray says where it is; else at the cursor. Kept while the
    // popover is shown, so a change of its height places it again at the same spot.
    if (!isPopoverShown()) {
        const bool underItem = anchor.isValid() && !anchor.isEmpty();
        m_popoverAnchor = underItem ? anchor : QRect(QCursor::pos(), QSize(1, 1));
    }
    const QRect reference = m_popoverAnchor;
    QScreen *screen = QGuiApplication::screenAt(reference.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), size);

    // Centred under the anchor, one gap below it. Example: anchor x 1800..1823, popover width 320:
    // centre 1811, so x = 1811 − 160 = 1651.
    int x = reference.center().x() - size.width() / 2;
    int y = reference.bottom() + kPopoverGap;
    // A tray at the bottom of the screen: above the item instead.
    if (y + size.height() > available.bottom() && reference.top() - kPopoverGap - size.height() >= available.top())
        y = reference.top() - kPopoverGap - size.height();
    // Clamped into the available area; QRect::right is inclusive, hence the + 1. The max keeps the
    // range valid when the popover is larger than the screen, pinning it to the left or top edge.
    // Example: available right 1919 and width 320 cap x at 1600.
    x = std::clamp(x, available.left(), std::max(available.left(), available.right() - size.width() + 1));
    y = std::clamp(y, available.top(), std::max(available.top(), available.bottom() - size.height() + 1));
    // Moved to the anchor's screen before its geometry is set.
    if (m_popover->screen() != screen && screen)
        m_popover->setScreen(screen);
    m_popover->setGeometry(QRect(QPoint(x, y), size));
}
