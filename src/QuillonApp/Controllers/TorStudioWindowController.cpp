/*
 * Builds the Studio window once and hands it out again, loading the QML root view into a
 * QQuickWidget with the view model and accent set as initial properties, and keeps the window's
 * frame in the kit's user defaults. The window's frameChanged restarts a single-shot timer that
 * coalesces writes, or writes at once while the window is hidden; savedFrame, placeOnVisibleScreen
 * and centredFrame choose the first geometry. Menu bar, close behaviour and taskbar hint are
 * stored so a window made later gets them, and are pushed to a current one. The destructor writes
 * a pending frame, gives back the menu bar and destroys the view's items before the window.
 */
#include "QuillonApp/Controllers/TorStudioWindowController.h"

#include "QuillonApp/Controllers/StudioTaskbarHint.h"
#include "QuillonApp/Controllers/TorStudioWindow.h"
#include "QuillonApp/ViewModels/TorStudioViewModel.h"
#include "TaviKit/Design/TaviProductPalette.h"
#include "TaviKit/Platform/TaviUserDefaults.h"
#include "TaviKit/Utilities/TaviAppLogger.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenuBar>
#include <QQmlEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>
#include <QScreen>
#include <QWindow>

namespace {
// How long a move or resize rests before its frame is written.
constexpr int kFrameSaveDelayMs = 400;
// How much of the window's top band must lie on a screen for the frame to count as visible.
constexpr int kVisibleBandHeight = 40;
// The top band must show at least this wide, and at least half of kVisibleBandHeight tall, on a
// single screen.
constexpr int kVisibleBandWidth = 120;
} // namespace

const QString TorStudioWindowController::frameAutosaveName = QStringLiteral("com.brimstead.quillon.studioWindow");
const QString TorStudioWindowController::windowTitle = QStringLiteral("Quillon — by Brimstead");
const QString TorStudioWindowController::rootViewUrl = QStringLiteral("qrc:/QuillonViews/MainTorStudioView.qml");

TorStudioWindowController::TorStudioWindowController(TorStudioViewModel &viewModel, QQmlEngine &engine,
                                                     QObject *parent)
    : QObject(parent)
    , m_viewModel(viewModel)
    , m_engine(engine)
{
    m_saveTimer.setSingleShot(true);
    // Each frameChanged restarts the timer, so a drag writes its frame once, 400 ms after its last
    // move.
    m_saveTimer.setInterval(kFrameSaveDelayMs);
    connect(&m_saveTimer, &QTimer::timeout, this, &TorStudioWindowController::saveFrame);
}

TorStudioWindowController::~TorStudioWindowController()
{
    if (m_window) {
        // A frame still waiting on the timer would otherwise be lost with the window.
        if (m_saveTimer.isActive())
            saveFrame();
        // The menu bar belongs to the application's menu controller: it outlives the window.
        if (m_menuBar && m_menuBar->parent() == m_window) {
            m_menuBar->hide();
            // Unparented, the bar survives the delete of the window below.
            m_menuBar->setParent(nullptr);
        }
        // The view's items go first, and one more frame lets the scene graph release their
        // textures before the view goes.
        if (m_rootView && m_rootView->rootObject()) {
            delete m_rootView->rootObject();
            // Runs the deferred deletes the destroyed items posted before the frame is rendered.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            m_rootView->grabFramebuffer();
        }
        delete m_window.data(); // the root view with it
    }
}

void TorStudioWindowController::setMenuBar(QMenuBar *menuBar)
{
    m_menuBar = menuBar;
    // Without a window the bar is only stored; ensureWindow installs it.
    if (m_window && menuBar) {
        m_window->setMenuBar(menuBar);
        // The bar's height now counts towards the window's minimum.
        applyMinimumSize();
    }
}

void TorStudioWindowController::setCloseMinimises(bool minimise)
{
    m_closeMinimises = minimise;
    if (m_window)
        m_window->setCloseMinimises(minimise);
}

void TorStudioWindowController::setSkipTaskbar(bool skip)
{
    m_skipTaskbar = skip;
    if (m_window)
        StudioTaskbarHint::setSkipTaskbar(m_window->windowHandle(), skip);
}

TorStudioWindow *TorStudioWindowController::ensureWindow()
{
    // Later calls return the same window, hidden or not.
    if (m_window)
        return m_window;

    auto *window = new TorStudioWindow;
    window->setWindowTitle(windowTitle);
    window->setCloseMinimises(m_closeMinimises);
    if (m_menuBar)
        window->setMenuBar(m_menuBar);

    // The root view with the view model and the product's accent, set before its bindings
    // first run (QQuickWidget in Qt 6.4 takes no initial properties itself).
    auto *view = new QQuickWidget(&m_engine, window);
    view->setObjectName(QStringLiteral("studioRootView"));
    view->setResizeMode(QQuickWidget::SizeRootObjectToView);
    auto *component = new QQmlComponent(&m_engine, QUrl(rootViewUrl), view);
    // Only a component that finished loading without error is created; otherwise root stays null.
    QObject *root = component->isReady() ? component->beginCreate(m_engine.rootContext()) : nullptr;
    if (root) {
        component->setInitialProperties(
            root, {{QStringLiteral("viewModel"), QVariant::fromValue(&m_viewModel)},
                   {QStringLiteral("accent"), TaviProductPalette(TaviProductPalette::deepCobalt).accentColor()}});
        // Completion runs after the initial properties, so the bindings first see viewModel and
        // accent already set.
        component->completeCreate();
    }
    // The failure is logged but the window is still made, with a view that has no root object.
    if (!root || component->isError()) {
        m_viewModel.logger().log(TaviLogLevel::error, QStringLiteral("lifecycle"),
                                 QStringLiteral("The Studio view did not load: ") + component->errorString());
    }
    // Gives the view the object already created, so it does not load the URL a second time.
    view->setContent(QUrl(rootViewUrl), component, root);
    window->setCentralWidget(view);

    m_window = window;
    m_rootView = view;
    // The minimum is set before the geometry so that both frame sources are expanded to it.
    applyMinimumSize();
    const std::optional<QRect> saved = savedFrame();
    window->setGeometry(saved ? placeOnVisibleScreen(*saved, window->minimumSize())
                              : centredFrame(defaultSize, window->minimumSize()));
    if (m_skipTaskbar) {
        window->winId(); // the native window, so the hint lands before it is first mapped
        StudioTaskbarHint::setSkipTaskbar(window->windowHandle(), true);
    }
    connect(window, &TorStudioWindow::frameChanged, this, [this] {
        // A hidden window writes now, since no later move will restart the timer.
        if (!m_window->isVisible())
            saveFrame();
        else
            m_saveTimer.start();
    });
    return window;
}

void TorStudioWindowController::applyMinimumSize()
{
    // The menu bar in the window, not one the desktop shows in a panel of its own.
    const auto *bar = qobject_cast<const QMenuBar *>(m_window->menuWidget());
    // A native bar lives in a desktop panel and a hidden one takes no room; a bar whose size hint
    // is 24 high gives a minimum of 980 × 674.
    const int menuHeight = bar && !bar->isHidden() && !bar->isNativeMenuBar() ? bar->sizeHint().height() : 0;
    m_window->setMinimumSize(minimumSize + QSize(0, menuHeight));
}

TorStudioWindow *TorStudioWindowController::window() const
{
    return m_window.data();
}

QQuickWidget *TorStudioWindowController::rootView() const
{
    return m_rootView.data();
}

void TorStudioWindowController::saveFrame()
{
    // Stopping first lets a direct call cancel a pending timed write.
    m_saveTimer.stop();
    // Minimised, maximised and full-screen geometry is not a frame to restore, so the last normal
    // frame stays saved.
    if (!m_window || m_window->isMinimized() || m_window->isMaximized() || m_window->isFullScreen())
        return;
    const QRect frame = m_window->geometry();
    if (frame.isEmpty())
        return;
    // Written as "x y w h", the form savedFrame parses, e.g. "100 80 1140 760".
    TaviUserDefaults::setValue(frameAutosaveName, QStringLiteral("%1 %2 %3 %4")
                                                      .arg(frame.x())
                                                      .arg(frame.y())
                                                      .arg(frame.width())
                                                      .arg(frame.height()));
}

std::optional<QRect> TorStudioWindowController::savedFrame()
{
    const QStringList parts = TaviUserDefaults::string(frameAutosaveName).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Anything that does not split into four parts, a missing value included, yields no frame.
    if (parts.size() != 4)
        return std::nullopt;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts.at(i).toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    // Negative positions pass (screens left of or above the primary); only a size that is not
    // positive is refused.
    if (values[2] <= 0 || values[3] <= 0)
        return std::nullopt;
    return QRect(values[0], values[1], values[2], values[3]);
}

QRect TorStudioWindowController::placeOnVisibleScreen(QRect frame, QSize minimum)
{
    frame.setSize(frame.size().expandedTo(minimum));
    // Only the top band, where the title bar sits, has to be visible.
    const QRect band(frame.left(), frame.top(), frame.width(), kVisibleBandHeight);
    for (QScreen *screen : QGuiApplication::screens()) {
        const QRect shown = band.intersected(screen->availableGeometry());
        // A frame at x 1850 on a screen 1920 wide shows a band 70 wide, under 120, so it is
        // centred instead.
        if (shown.width() >= kVisibleBandWidth && shown.height() >= kVisibleBandHeight / 2)
            return frame;
    }
    // The expanded size is kept; centredFrame still bounds it to the primary screen.
    return centredFrame(frame.size(), minimum);
}

QRect TorStudioWindowController::centredFrame(QSize size, QSize minimum)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen the frame is centred on a rectangle of its own size, which puts it
    // at the origin.
    const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), size);
    // The minimum wins over the screen: the 1140 × 760 default on a 900 × 600 area is bounded to
    // 900 × 600, then expanded to 980 × 650, larger than the area.
    size = size.boundedTo(available.size()).expandedTo(minimum);
    QRect frame(QPoint(0, 0), size);
    frame.moveCenter(available.center());
    return frame;
}
