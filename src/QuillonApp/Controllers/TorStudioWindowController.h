#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTimer>

#include <optional>

class QMenuBar;
class QQmlEngine;
class QQuickWidget;
class QScreen;
class TorStudioViewModel;
class TorStudioWindow;

// Owns the Studio window: made on the first ensureWindow() with the application's menu bar and
// the root view (MainTorStudioView over the view model), then handed out again on every later
// call, also after the user closed it. Showing and activating it is the caller's business. The
// controller alone ends the window (when it goes itself); its pointers to the window and the
// view turn null should either go some other way, and the next ensureWindow() makes them anew.
//
// The root view lives in a QQuickWidget: it renders on the software backend and offscreen
// (grabbed for screenshots), and keeps keyboard shortcuts and focus inside the widget window,
// so the menu bar's shortcuts work while the view has the focus.
//
// The window's frame is kept in the kit's user defaults under frameAutosaveName ("x y w h" of
// the client area), written while it moves or resizes and when it hides, and restored at the
// next launch onto a screen that shows it; without a saved frame it opens 1140 × 760, centred.
//
// The root view is at least minimumSize (980 × 650): the window's minimum is that with the menu
// bar above it. The view has no minimum of its own, so where the window is made smaller anyway
// (an X server without a window manager enforces no minimum) the view shrinks and scrolls
// rather than running past the window's bottom edge.
class TorStudioWindowController : public QObject
{
    Q_OBJECT
public:
    static const QString frameAutosaveName; // "com.brimstead.quillon.studioWindow"
    static const QString windowTitle;       // "Quillon — by Brimstead"
    static const QString rootViewUrl;       // "qrc:/QuillonViews/MainTorStudioView.qml"
    static constexpr QSize defaultSize{1140, 760};
    // The root view's minimum; the window's adds its menu bar.
    static constexpr QSize minimumSize{980, 650};

    TorStudioWindowController(TorStudioViewModel &viewModel, QQmlEngine &engine, QObject *parent = nullptr);
    ~TorStudioWindowController() override;

    // The menu bar the window shows (the window takes it over when it is made).
    void setMenuBar(QMenuBar *menuBar);
    // Closing minimises rather than hides (nothing else leads back to the window).
    void setCloseMinimises(bool minimise);
    // Keeps the window out of the taskbar (X11); applied now and to a window made later.
    void setSkipTaskbar(bool skip);
    bool skipTaskbar() const { return m_skipTaskbar; }

    TorStudioWindow *ensureWindow();
    // Null until the first ensureWindow().
    TorStudioWindow *window() const;
    QQuickWidget *rootView() const;

    // Writes the window's frame now.
    void saveFrame();

    // The saved frame, when one was saved and reads as four whole numbers with a size.
    static std::optional<QRect> savedFrame();
    // `frame` at least `minimum` in size; kept where it is when its top band shows on one of the
    // screens' available areas, else centred on the primary screen.
    static QRect placeOnVisibleScreen(QRect frame, QSize minimum = minimumSize);
    // The first frame: `size` (no larger than the screen allows, no smaller than the minimum),
    // centred on the primary screen.
    static QRect centredFrame(QSize size = defaultSize, QSize minimum = minimumSize);

private:
    // The window's minimum: minimumSize with the height of the menu bar it shows.
    void applyMinimumSize();

    TorStudioViewModel &m_viewModel;
    QQmlEngine &m_engine;
    QPointer<QMenuBar> m_menuBar;
    QPointer<TorStudioWindow> m_window;
    QPointer<QQuickWidget> m_rootView;
    bool m_closeMinimises = false;
    bool m_skipTaskbar = false;
    // Coalesces the writes of a drag or a resize.
    QTimer m_saveTimer;
};
