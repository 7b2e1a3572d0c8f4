#pragma once

#include "QuillonApp/ViewModels/TorStudioServices.h"
#include "TaviKit/Design/App/TaviApplicationDelegate.h"
#include "TaviKit/Platform/TaviDistributedNotificationCenter.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class MenuBarTorController;
class QMenuBar;
class QQmlEngine;
class TaviGlobalHotkeyManager;
class TaviSuiteCommandBus;
class TaviUnixSignalBridge;
class TorStudioViewModel;
class TorStudioWindowController;

// Quillon's application delegate: owns the services, the Studio view model and the window-side
// controllers, wires them together at launch, registers the global hotkey and the suite
// listeners, answers reopen and quillon:// URLs, and takes everything down at quit.
//
// Life cycle, all on the main thread:
//   applicationWillFinishLaunching  the application object exists and this is the only
//       instance: quit signals (SIGTERM, SIGINT, SIGHUP) are turned into a normal quit, the
//       services and the view model are made, and the QML engine for the views.
//   applicationDidFinishLaunching   the Studio window controller, the tray item (when a tray
//       host is there: decided once, here), the Dock-icon rule, the view model's callbacks,
//       Ctrl+Alt+O, the suite listeners; then the Studio window opens unless the settings ask
//       to start in the tray alone and there is a tray to start in.
//   applicationWillTerminate        listeners and hotkey removed, the tray item taken down,
//       then the view model's teardown (tor stopped, proxy restored, live tile cleared), the
//       window's frame saved, then the process ends (Options::endProcess) or, without that,
//       every object is released, the view model before its services.
//   applicationWillExit             in its place when the process ends through exit() from
//       inside the main loop (the X server went away): the view model's teardown alone, without
//       processing events; nothing is released (the process is ending).
//
// Without a tray host the Studio window stands in for the tray: it opens at launch whatever
// the settings say, closing it minimises it, and the Dock-icon setting (skip the taskbar) is
// not applied, so Quillon never runs without a way back to it.
class QuillonAppDelegate : public QObject, public TaviApplicationDelegate
{
    Q_OBJECT
public:
    using ServicesFactory = std::function<TorStudioServices()>;

    struct Options
    {
        // Called once, in applicationWillFinishLaunching.
        ServicesFactory makeServices;
        // The suite's telemetry root, where commands for Quillon arrive; none: the default.
        std::optional<QString> suiteDirectory;
        // The menu bar the Studio window shows; none: the kit launcher's.
        std::function<QMenuBar *()> menuBar;
        // The program that reads the OpenGL renderer in a process of its own (Quillon's
        // executable: QuillonRenderer); empty: the scene graph is left to Qt and the environment.
        QString openGLProbeProgram;
        // Called at quit once everything that must outlive the process is done (tor stopped,
        // the system proxy restored, the live tile cleared, the window's frame saved; every
        // file written synchronously): ends the process there, without taking the views, the
        // QML engine and the rest apart one object at a time (the system takes the memory
        // back in one go). Quillon's main ends the process with exit code 0; none (a test, or
        // a hook that returns): everything is released.
        std::function<void()> endProcess;
    };

    static const QString desktopEntry;    // "com.brimstead.quillon"
    static const QString applicationName; // "Quillon"

    explicit QuillonAppDelegate(Options options, QObject *parent = nullptr);
    ~QuillonAppDelegate() override;

    void applicationWillFinishLaunching() override;
    void applicationDidFinishLaunching() override;
    // Opens the Studio window whatever is visible; the kit does nothing further.
    bool applicationShouldHandleReopen(bool hasVisibleWindows) override;
    // Each URL in order: a quillon:// command goes to the view model, anything else is skipped.
    void applicationOpenURLs(const QList<QUrl> &urls) override;
    void applicationWillTerminate() override;
    void applicationWillExit() override;

    // Brings the Studio window up, restored and in front; nothing before launch made its
    // controller.
    void openStudioWindow();
    // Ends the application through its normal teardown.
    static void quit();

    // Null before applicationWillFinishLaunching and after applicationWillTerminate.
    TorStudioViewModel *viewModel() const { return m_viewModel.get(); }
    TorStudioWindowController *studioWindowController() const { return m_windowController.get(); }
    MenuBarTorController *menuBarController() const { return m_menuBarController.get(); }
    TaviGlobalHotkeyManager *hotkeyManager() const { return m_hotkeyManager.get(); }
    QQmlEngine *qmlEngine() const { return m_qmlEngine.get(); }
    TaviUnixSignalBridge *signalBridge() const { return m_signalBridge.get(); }
    bool hasTrayHost() const { return m_hasTrayHost; }
    bool isDockIconHidden() const { return m_dockIconHidden; }
    bool isTerminated() const { return m_terminated; }

Q_SIGNALS:
    // The teardown is done (tor stopped, proxy restored, tile cleared, frame saved); the
    // process ends or the objects are released right after.
    void terminated();

protected:
    // The application's Quit event: ends the main loop without asking the windows (the Studio
    // window never closes on request; it hides).
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void toggleConnection();
    void applyDockIconHidden(bool hidden);
    void release();

    Options m_options;
    std::unique_ptr<TaviUnixSignalBridge> m_signalBridge;
    std::unique_ptr<TorStudioServices> m_services;
    std::unique_ptr<TorStudioViewModel> m_viewModel;
    std::unique_ptr<QQmlEngine> m_qmlEngine;
    std::unique_ptr<TorStudioWindowController> m_windowController;
    std::unique_ptr<MenuBarTorController> m_menuBarController;
    std::unique_ptr<TaviGlobalHotkeyManager> m_hotkeyManager;
    std::unique_ptr<TaviSuiteCommandBus> m_suiteBus;
    std::optional<TaviDistributedNotificationCenter::ObserverToken> m_suiteCommandObserver;
    std::optional<TaviDistributedNotificationCenter::ObserverToken> m_dataChangedObserver;
    bool m_hasTrayHost = false;
    bool m_dockIconHidden = false;
    bool m_terminated = false;
};
