#include "QuillonApp/App/QuillonAppDelegate.h"

#include "QuillonApp/App/QuillonRenderer.h"
#include "QuillonApp/Controllers/MenuBarTorController.h"
#include "QuillonApp/Controllers/TorStudioWindow.h"
#include "QuillonApp/Controllers/TorStudioWindowController.h"
#include "QuillonApp/ViewModels/TorStudioViewModel.h"
#include "QuillonCore/Engine/TorURLCommand.h"
#include "TaviKit/Design/App/TaviAppKitLauncher.h"
#include "TaviKit/Hotkeys/TaviGlobalHotkeyManager.h"
#include "TaviKit/Platform/TaviBundle.h"
#include "TaviKit/Platform/TaviUnixSignalBridge.h"
#include "TaviKit/Suite/TaviSuiteCommandBus.h"
#include "TaviKit/Utilities/TaviAppLogger.h"
#include "TaviKit/Utilities/TaviAppVersion.h"

#include <QApplication>
#include <QMenuBar>
#include <QQmlEngine>
#include <QSysInfo>
#include <QSystemTrayIcon>

const QString QuillonAppDelegate::desktopEntry = QStringLiteral("com.brimstead.quillon");
const QString QuillonAppDelegate::applicationName = QStringLiteral("Quillon");

QuillonAppDelegate::QuillonAppDelegate(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
}

QuillonAppDelegate::~QuillonAppDelegate()
{
    // A delegate that launched is taken down at quit; one that did not (a test) still releases
    // the view model before its services.
    release();
}

// MARK: - Launch

void QuillonAppDelegate::applicationWillFinishLaunching()
{
    if (m_viewModel || m_terminated)
        return;

    // Before any Qt Quick window: where OpenGL is software (or absent) the views draw with Qt
    // Quick's software scene graph; a backend chosen in the environment is left as it is.
    std::optional<QuillonRenderer::Decision> renderer;
    if (!m_options.openGLProbeProgram.isEmpty())
        renderer = QuillonRenderer::applyBeforeFirstWindow(m_options.openGLProbeProgram);

    // From here on SIGTERM, SIGINT and SIGHUP end the main loop, so the teardown runs.
    m_signalBridge = std::make_unique<TaviUnixSignalBridge>();
    connect(m_signalBridge.get(), &TaviUnixSignalBridge::received, this, [this](int signalNumber) {
        if (m_viewModel) {
            m_viewModel->logger().log(TaviLogLevel::info, QStringLiteral("lifecycle"),
                                      QStringLiteral("Quitting on ") + TaviUnixSignalBridge::signalName(signalNumber));
        }
        quit();
    });
    qApp->installEventFilter(this);
    // Closing the Studio window leaves Quillon running.
    QGuiApplication::setQuitOnLastWindowClosed(false);

    m_services = std::make_unique<TorStudioServices>(m_options.makeServices ? m_options.makeServices()
                                                                            : TorStudioServices());
    m_viewModel = std::make_unique<TorStudioViewModel>(*m_services);
    if (renderer) {
        const char *const rendering[] = {"as the environment chose", "with the software scene graph", "with OpenGL"};
        m_viewModel->logger().log(TaviLogLevel::info, QStringLiteral("lifecycle"),
                                  QStringLiteral("Views render %1 (%2)")
                                      .arg(QLatin1String(rendering[int(renderer->choice)]), renderer->reason));
    }

    m_qmlEngine = std::make_unique<QQmlEngine>();
    m_qmlEngine->addImportPath(QStringLiteral("qrc:/"));
}

void QuillonAppDelegate::applicationDidFinishLaunching()
{
    applicationWillFinishLaunching();
    if (!m_viewModel || m_windowController)
        return;
    TorStudioViewModel &viewModel = *m_viewModel;

    const TaviAppVersion version =
        TaviAppVersion::current(TaviBundle::main(), QStringLiteral("1.0.0"), QStringLiteral("100"));
    viewModel.logger().log(TaviLogLevel::info, QStringLiteral("lifecycle"),
                           QStringLiteral("Quillon ") + version.detailedDisplay() + QStringLiteral(" launched (")
                               + QSysInfo::prettyProductName() + QLatin1Char(')'));

    // Asked once: Qt keeps its first answer for the life of the process.
    m_hasTrayHost = QSystemTrayIcon::isSystemTrayAvailable();

    m_windowController = std::make_unique<TorStudioWindowController>(viewModel, *m_qmlEngine);
    QMenuBar *menuBar = m_options.menuBar ? m_options.menuBar()
        : (TaviAppKitLauncher::strongMenuController() ? TaviAppKitLauncher::strongMenuController()->mainMenu()
                                                      : nullptr);
    m_windowController->setMenuBar(menuBar);
    m_windowController->setCloseMinimises(!m_hasTrayHost);

    QPointer<QuillonAppDelegate> self(this);
    m_menuBarController = std::make_unique<MenuBarTorController>(
        viewModel, *m_qmlEngine,
        MenuBarTorController::Hooks{.openStudio = [self] {
                                        if (self)
                                            self->openStudioWindow();
                                    },
                                    .quit = [] { quit(); }});
    if (m_hasTrayHost)
        m_menuBarController->showStatusItem();

    applyDockIconHidden(viewModel.settings().hideDockIcon);
    viewModel.setOnHideDockIconChanged([self](bool hidden) {
        if (self)
            self->applyDockIconHidden(hidden);
    });
    viewModel.setOnOpenStudioRequested([self] {
        if (self)
            self->openStudioWindow();
    });

    m_hotkeyManager = std::make_unique<TaviGlobalHotkeyManager>(&viewModel.logger());
    // Ctrl+Alt+O (the O key, Control + Option); a refusal is logged by the manager.
    m_hotkeyManager->registerHotkey(
        TaviHotkeyDescriptor{.keyCode = 31,
                             .carbonModifiers = TaviHotkeyDescriptor::controlFlag | TaviHotkeyDescriptor::optionFlag},
        [self] {
            if (self)
                self->toggleConnection();
        });

    m_suiteBus = std::make_unique<TaviSuiteCommandBus>(m_options.suiteDirectory);
    m_suiteCommandObserver = m_suiteBus->startListening(TaviSuiteApp::quillon, [self](const TaviSuiteCommandEnvelope &envelope) {
        if (self && self->m_viewModel)
            self->m_viewModel->handleSuiteCommand(envelope);
    });
    m_dataChangedObserver = m_suiteBus->observeDataChanged(TaviSuiteApp::quillon, [self] {
        if (self && self->m_viewModel)
            self->m_viewModel->reloadSettingsFromDisk();
    });

    // Without a tray the window is the only way in: it opens whatever the settings say.
    if (!viewModel.settings().startInMenuBarOnly || !m_hasTrayHost)
        openStudioWindow();
}

void QuillonAppDelegate::applyDockIconHidden(bool hidden)
{
    // Without a tray item the taskbar entry is the way back to the window: it stays.
    if (!m_hasTrayHost || !m_windowController || hidden == m_dockIconHidden)
        return;
    m_dockIconHidden = hidden;
    m_windowController->setSkipTaskbar(hidden);
}

void QuillonAppDelegate::toggleConnection()
{
    if (!m_viewModel)
        return;
    if (m_viewModel->isActive())
        m_viewModel->disconnect();
    else
        m_viewModel->connect();
}

// MARK: - Window, reopen, URLs

void QuillonAppDelegate::openStudioWindow()
{
    if (!m_windowController)
        return;
    TorStudioWindow *window = m_windowController->ensureWindow();
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
}

void QuillonAppDelegate::quit()
{
    QCoreApplication::exit(0);
}

bool QuillonAppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows)
{
    Q_UNUSED(hasVisibleWindows);
    openStudioWindow();
    return false;
}

void QuillonAppDelegate::applicationOpenURLs(const QList<QUrl> &urls)
{
    for (const QUrl &url : urls) {
        if (!m_viewModel)
            return;
        if (const std::optional<TorURLCommand> command = TorURLCommand::parse(url))
            m_viewModel->handleURLCommand(*command);
    }
}

bool QuillonAppDelegate::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == qApp && event->type() == QEvent::Quit) {
        quit();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// MARK: - Quit

void QuillonAppDelegate::applicationWillTerminate()
{
    if (m_terminated)
        return;
    m_terminated = true;

    if (m_suiteCommandObserver) {
        TaviDistributedNotificationCenter::removeObserver(*m_suiteCommandObserver);
        m_suiteCommandObserver.reset();
    }
    if (m_dataChangedObserver) {
        TaviDistributedNotificationCenter::removeObserver(*m_dataChangedObserver);
        m_dataChangedObserver.reset();
    }
    if (m_hotkeyManager) {
        m_hotkeyManager->unregisterAll();
        m_hotkeyManager.reset();
    }
    if (m_menuBarController)
        m_menuBarController->tearDown();
    // The user's network first: tor stopped and the proxy restored before anything else waits.
    if (m_viewModel)
        m_viewModel->shutdownSynchronously();
    if (m_windowController)
        m_windowController->saveFrame();
    Q_EMIT terminated();
    // Nothing left is kept after the process: the window, its views and the QML engine need
    // not be taken apart (tens of milliseconds on an idle machine, far more on a busy one).
    if (m_options.endProcess)
        m_options.endProcess();
    release();
}

void QuillonAppDelegate::applicationWillExit()
{
    if (m_terminated)
        return;
    m_terminated = true;
    if (!m_viewModel)
        return;
    m_viewModel->logger().log(TaviLogLevel::warn, QStringLiteral("lifecycle"),
                              QStringLiteral("Exiting without a quit (the display went away): stopping tor and "
                                             "restoring the system proxy"));
    // No event may be processed here: the event loop is the one exiting.
    m_viewModel->shutdownSynchronously(std::chrono::milliseconds::zero());
}

void QuillonAppDelegate::release()
{
    if (m_viewModel) {
        m_viewModel->setOnHideDockIconChanged({});
        m_viewModel->setOnOpenStudioRequested({});
    }
    if (m_suiteCommandObserver)
        TaviDistributedNotificationCenter::removeObserver(*m_suiteCommandObserver);
    if (m_dataChangedObserver)
        TaviDistributedNotificationCenter::removeObserver(*m_dataChangedObserver);
    m_suiteCommandObserver.reset();
    m_dataChangedObserver.reset();
    m_hotkeyManager.reset();
    m_suiteBus.reset();
    // Views first (they read the view model), then the engine, the view model, its services.
    m_menuBarController.reset();
    m_windowController.reset();
    m_qmlEngine.reset();
    m_viewModel.reset();
    m_services.reset();
    if (qApp)
        qApp->removeEventFilter(this);
    m_signalBridge.reset();
}
