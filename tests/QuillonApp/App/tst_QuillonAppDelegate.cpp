// Quillon's delegate and menu bar over a view model on fakes, offscreen (no tray host here):
// the product menu by state and language, Settings before the window, the window standing in
// for the tray, reopen, quillon:// URLs in order, the suite's signals, quit signals, and the
// teardown order at quit.
#include "ShellLaunch.h"
#include "ShellTestScreens.h"
#include "StudioViewModelFixture.h"
#include "StudioViewModelProbe.h"

#include "QuillonApp/App/QuillonApp.h"
#include "QuillonApp/App/QuillonAppDelegate.h"
#include "QuillonApp/App/QuillonProductMenu.h"
#include "QuillonApp/App/QuillonSystemClipboard.h"
#include "QuillonApp/Controllers/MenuBarTorController.h"
#include "QuillonApp/Controllers/TorStudioWindow.h"
#include "QuillonApp/Controllers/TorStudioWindowController.h"
#include "TaviKit/Platform/TaviDistributedNotificationCenter.h"
#include "TaviKit/Platform/TaviUnixSignalBridge.h"
#include "TaviKit/Platform/TaviUserDefaults.h"
#include "TaviKit/Suite/TaviSuiteCLIBridge.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <csignal>
#include <cstdio>

#include <sys/wait.h>
#include <unistd.h>

Q_IMPORT_QML_PLUGIN(TaviKitPlugin)
Q_IMPORT_QML_PLUGIN(QuillonViewsPlugin)

using Launch = ShellLaunch;

class tst_QuillonAppDelegate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QuillonApp::setApplicationIdentity();
    }

    // MARK: Product menu

    void productMenuByState_data()
    {
        QTest::addColumn<TorConnectionState>("state");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<bool>("connectedOnlyEnabled");
        const QStringList connect{"Connect to Tor", "New Tor Identity (NEWNYM)", "Verify Exit IP & DNS", "",
                                  "Open Studio Window", "Refresh Environment"};
        QStringList disconnect = connect;
        disconnect[0] = "Disconnect Tor";
        QTest::newRow("stopped") << TorConnectionState::makeStopped() << "en" << connect << false;
        QTest::newRow("missing tor") << TorConnectionState::makeMissingBinary() << "en" << connect << false;
        QTest::newRow("error") << TorConnectionState::makeError("exit 1") << "en" << connect << false;
        QTest::newRow("bootstrapping") << TorConnectionState::makeBootstrapping(42, "Loading") << "en" << disconnect
                                       << false;
        QTest::newRow("connected") << TorConnectionState::makeConnected() << "en" << disconnect << true;
        QTest::newRow("reconnecting") << TorConnectionState::makeReconnecting() << "en" << disconnect << false;
        QTest::newRow("stopped, Turkish")
            << TorConnectionState::makeStopped() << "tr"
            << QStringList{"Tor'a Bağlan", "Yeni Tor Kimliği (NEWNYM)", "Çıkış IP ve DNS Doğrula", "",
                           "Stüdyo Penceresini Aç", "Ortamı Yenile"}
            << false;
        QTest::newRow("connected, Turkish")
            << TorConnectionState::makeConnected() << "tr"
            << QStringList{"Tor Bağlantısını Kes", "Yeni Tor Kimliği (NEWNYM)", "Çıkış IP ve DNS Doğrula", "",
                           "Stüdyo Penceresini Aç", "Ortamı Yenile"}
            << true;
    }
    void productMenuByState()
    {
        QFETCH(TorConnectionState, state);
        QFETCH(QString, language);
        QFETCH(QStringList, titles);
        QFETCH(bool, connectedOnlyEnabled);
        Launch launch;
        launch.willFinish();
        launch.vm().setLanguage(*TaviLanguage::fromRaw(language));
        StudioViewModelProbe::setConnectionState(launch.vm(), state);

        // Two menus never share a title: the product menu carries the name, the kit's menu says
        // what it holds.
        QStringList bar;
        for (QAction *top : launch.menus->mainMenu()->actions())
            bar << top->iconText();
        QCOMPARE(bar, language == "tr" ? (QStringList{"Uygulama", "Düzen", "Quillon", "Pencere"})
                                       : (QStringList{"Application", "Edit", "Quillon", "Window"}));
        const QList<QAction *> entries = launch.productEntries();
        QStringList shown;
        QStringList keys;
        QList<bool> enabled;
        for (QAction *entry : entries) {
            // As the user reads it: an '&' of the title is no mnemonic marker ("&&" reads "&").
            shown << (entry->isSeparator() ? QString() : entry->iconText());
            keys << entry->shortcut().toString(QKeySequence::PortableText);
            enabled << (entry->isSeparator() || entry->isEnabled());
        }
        QCOMPARE(shown, titles);
        QCOMPARE(keys, (QStringList{"Ctrl+Alt+T", "Ctrl+Shift+N", "Ctrl+Shift+K", "", "Ctrl+Alt+S", "Ctrl+R"}));
        QCOMPARE(enabled, (QList<bool>{true, connectedOnlyEnabled, connectedOnlyEnabled, true, true, true}));
        launch.vm().setLanguage(TaviLanguage::en);
    }

    // A shortcut fires without the menu being opened: the disabled entries still refuse.
    void connectedOnlyEntriesRefuseWhileNotConnected()
    {
        Launch launch;
        launch.willFinish();
        launch.didFinish();
        const QList<QAction *> entries = launch.productEntries();
        entries.at(1)->trigger();
        entries.at(2)->trigger();
        StudioViewModelFixture::processEvents();
        QCOMPARE(launch.vm().toastMessage(), std::nullopt);
        QCOMPARE(launch.fixture.exitVerifier.checks.size(), 0);
        QCOMPARE(launch.fixture.controlPort.calls.size(), 0);
    }

    // The entries reach the view model's actions: connect or disconnect by the state when the
    // entry runs, a new identity and a visible exit check when connected.
    void productMenuEntriesAct()
    {
        Launch launch;
        launch.launch();
        launch.productEntries().at(0)->trigger();
        QCOMPARE(launch.fixture.supervisor.starts.size(), 1);
        QVERIFY(launch.vm().isActive());
        QCOMPARE(launch.productEntries().at(0)->text(), QStringLiteral("Disconnect Tor"));
        launch.productEntries().at(0)->trigger();
        QVERIFY(!launch.vm().isActive());
        QVERIFY(launch.fixture.supervisor.stops >= 1);

        launch.fixture.attachControl(launch.vm());
        StudioViewModelProbe::setConnectionState(launch.vm(), TorConnectionState::makeConnected());
        launch.productEntries().at(2)->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(launch.fixture.exitVerifier.checks.size(), 1, 60000);
        launch.productEntries().at(1)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(launch.fixture.controlPort.calls.contains(QStringLiteral("signalNewIdentity")), 60000);
    }

    void refreshEnvironmentEntryFindsTor()
    {
        Launch launch;
        launch.fixture.supervisor.setExecutable(StudioDaemonSupervisor::Executable::tor, std::nullopt);
        launch.willFinish();
        QCOMPARE(launch.vm().connectionState().kind(), TorConnectionState::missingBinary);
        launch.fixture.installTor();
        launch.productEntries().at(5)->trigger();
        QCOMPARE(launch.vm().connectionState().kind(), TorConnectionState::stopped);
        QCOMPARE(launch.vm().torBinaryPath(), std::optional<QString>("/opt/quillon-test/bin/tor"));
    }

    // Before launching finished there is no window to show; the Settings item has still chosen
    // Bridges & Logs. Later it brings the window up on that tab, also after a close.
    void settingsBeforeAndAfterTheWindow()
    {
        Launch launch;
        launch.willFinish();
        QCOMPARE(launch.settingsItem()->text(), QStringLiteral("Settings…"));
        QCOMPARE(launch.settingsItem()->shortcut().toString(QKeySequence::PortableText), QStringLiteral("Ctrl+,"));
        launch.settingsItem()->trigger();
        QCOMPARE(launch.vm().selectedTab(), TorStudioTab::bridgesLogs);
        QVERIFY(!launch.window());
        launch.productEntries().at(4)->trigger(); // Open Studio Window: nothing yet
        QVERIFY(!launch.window());

        launch.didFinish();
        QVERIFY(launch.window());
        QVERIFY(launch.window()->isVisible());
        launch.vm().setSelectedTab(TorStudioTab::circuitMap);
        launch.window()->hide();
        launch.settingsItem()->trigger();
        QVERIFY(launch.window()->isVisible());
        QCOMPARE(launch.vm().selectedTab(), TorStudioTab::bridgesLogs);
        // The window shows the application's menu bar.
        QCOMPARE(launch.window()->menuBar(), launch.menus->mainMenu());
    }

    // MARK: Launch without a tray host

    void withoutATrayTheWindowStandsIn_data()
    {
        QTest::addColumn<bool>("startInMenuBarOnly");
        QTest::addColumn<bool>("hideDockIcon");
        QTest::newRow("default settings") << false << false;
        QTest::newRow("start in the tray only, hide the taskbar entry") << true << true;
    }
    void withoutATrayTheWindowStandsIn()
    {
        QFETCH(bool, startInMenuBarOnly);
        QFETCH(bool, hideDockIcon);
        Launch launch;
        TorSettings settings;
        settings.startInMenuBarOnly = startInMenuBarOnly;
        settings.hideDockIcon = hideDockIcon;
        launch.fixture.saveSettings(settings);
        launch.willFinish();
        launch.didFinish();

        QVERIFY(!launch.delegate->hasTrayHost());
        QVERIFY(launch.window());
        QVERIFY(QTest::qWaitForWindowExposed(launch.window(), 60000));
        QCOMPARE(launch.window()->geometry(), QRect(230, 120, 1140, 760));
        // No taskbar hint: the taskbar is the way back.
        QVERIFY(!launch.delegate->isDockIconHidden());
        QVERIFY(!launch.delegate->studioWindowController()->skipTaskbar());
        // Closing minimises; the application keeps running.
        launch.window()->close();
        QTRY_VERIFY_WITH_TIMEOUT(launch.window()->isMinimized(), 60000);
        QVERIFY(!QGuiApplication::quitOnLastWindowClosed());
        // The tray item exists, but was never put into a tray.
        QVERIFY(launch.delegate->menuBarController());
        QVERIFY(!launch.delegate->menuBarController()->statusItem()->isVisible());

        // Reopen brings it back, and the kit does nothing further.
        QVERIFY(!launch.delegate->applicationShouldHandleReopen(false));
        QTRY_VERIFY_WITH_TIMEOUT(!launch.window()->isMinimized(), 60000);
        QVERIFY(launch.window()->isVisible());
    }

    // MARK: URLs and the suite

    void urlsAreHandledInOrder()
    {
        Launch launch;
        launch.willFinish();
        launch.didFinish();
        launch.window()->hide();
        launch.delegate->applicationOpenURLs({QUrl("quillon://country?code=NL"), QUrl("https://example.invalid/"),
                                              QUrl("quillon://unknown-verb"), QUrl("quillon://country?code=DE"),
                                              QUrl("quillon://open")});
        const QStringList lines = launch.fixture.logLines().filter(QStringLiteral("url: "));
        QCOMPARE(lines, (QStringList{"url: Handling quillon:// URL command: country(code: \"NL\")",
                                     "url: Handling quillon:// URL command: country(code: \"DE\")",
                                     "url: Handling quillon:// URL command: open"}));
        QCOMPARE(launch.vm().settings().exitCountryCode, QStringLiteral("DE"));
        QVERIFY(launch.window()->isVisible());
    }

    void dataChangedSignalReloadsTheSettings()
    {
        Launch launch;
        launch.willFinish();
        launch.didFinish();
        TorSettings changed = launch.vm().settings();
        changed.exitCountryCode = QStringLiteral("NL");
        launch.fixture.saveSettings(changed);
        TaviDistributedNotificationCenter::post(TaviSuiteCLIBridge::dataChangedNotificationName(TaviSuiteApp::quillon));
        QTRY_COMPARE_WITH_TIMEOUT(launch.vm().settings().exitCountryCode, QStringLiteral("NL"), 60000);
    }

    // MARK: Quit

    // The main loop ends through the normal teardown: on a quit signal, and on the Quit
    // event although the Studio window refuses to close.
    void quitEndsTheMainLoopThroughTheTeardown_data()
    {
        QTest::addColumn<int>("signalNumber"); // 0: QCoreApplication::quit()
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
        QTest::newRow("Quit event") << 0;
    }
    void quitEndsTheMainLoopThroughTheTeardown()
    {
        QFETCH(int, signalNumber);
        Launch launch;
        launch.willFinish();
        launch.didFinish();
        QVERIFY(launch.delegate->signalBridge()->isActive());
        QVERIFY(QTest::qWaitForWindowExposed(launch.window(), 60000));
        // As the kit's launcher does.
        const auto connection = connect(qApp, &QCoreApplication::aboutToQuit, launch.delegate.get(),
                                        [&launch] { launch.delegate->applicationWillTerminate(); });
        int daemonStopsAtQuit = -1;
        connect(launch.delegate.get(), &QuillonAppDelegate::terminated, this,
                [&] { daemonStopsAtQuit = launch.fixture.supervisor.stops; });
        QTimer::singleShot(0, [signalNumber] {
            if (signalNumber)
                std::raise(signalNumber);
            else
                QCoreApplication::quit();
        });
        QCOMPARE(ShellLaunch::execUntilQuit(), 0);
        disconnect(connection);
        QVERIFY(launch.delegate->isTerminated());
        QCOMPARE(daemonStopsAtQuit, 1);
        if (signalNumber) {
            QVERIFY(launch.fixture.logLines().contains("lifecycle: Quitting on "
                                                       + TaviUnixSignalBridge::signalName(signalNumber)));
        }
    }

    // The tray item goes first, then the view model's teardown stops tor, restores the proxy
    // and clears the tile, then the window's frame is saved; the process may end there (main
    // ends it: the window, its views and the QML engine are still whole); otherwise every
    // object is released.
    void teardownOrder()
    {
        Launch launch;
        launch.willFinish();
        launch.didFinish();
        QVERIFY(launch.window() && launch.window()->isVisible());
        TaviUserDefaults::remove(TorStudioWindowController::frameAutosaveName);
        QFile tile(launch.fixture.liveTilePath());
        QVERIFY(QDir().mkpath(QFileInfo(tile).path()));
        QVERIFY(tile.open(QIODevice::WriteOnly));
        tile.write("{}");
        tile.close();

        QStringList events;
        connect(launch.delegate->menuBarController(), &MenuBarTorController::tornDown, this, [&] {
            events << QStringLiteral("tray removed; daemon stops %1; guard %2")
                          .arg(launch.fixture.supervisor.stops)
                          .arg(launch.fixture.proxyGuard.calls.filter("restoreAndWait").size());
        });
        connect(launch.delegate.get(), &QuillonAppDelegate::terminated, this, [&] {
            events << QStringLiteral("terminated; daemon stops %1; guard %2; tile %3; bridge %4")
                          .arg(launch.fixture.supervisor.stops)
                          .arg(launch.fixture.proxyGuard.calls.filter("restoreAndWait").size())
                          .arg(QFileInfo::exists(launch.fixture.liveTilePath()) ? "left" : "cleared")
                          .arg(launch.fixture.httpBridge.isRunning() ? "running" : "stopped");
        });
        const auto windowState = [&] {
            return QStringLiteral("frame %1; window %2; views engine %3")
                .arg(TaviUserDefaults::value(TorStudioWindowController::frameAutosaveName).isValid() ? "saved" : "unsaved")
                .arg(launch.window() && launch.window()->isVisible() ? "shown" : "gone")
                .arg(launch.delegate->qmlEngine() ? "whole" : "gone");
        };
        // The proxy before anything of the window.
        launch.fixture.proxyGuard.onRestoreAndWait = [&] {
            events << QStringLiteral("proxy restores; daemon stops %1; ").arg(launch.fixture.supervisor.stops) + windowState();
        };
        launch.endProcess = [&] { events << QStringLiteral("process ends; ") + windowState(); };
        launch.delegate->applicationWillTerminate();
        QCOMPARE(events, (QStringList{"tray removed; daemon stops 0; guard 0",
                                      "proxy restores; daemon stops 1; frame unsaved; window shown; views engine whole",
                                      "terminated; daemon stops 1; guard 1; tile cleared; bridge stopped",
                                      "process ends; frame saved; window shown; views engine whole"}));
        QVERIFY(!launch.delegate->viewModel());
        QVERIFY(!launch.delegate->menuBarController());
        QVERIFY(!launch.delegate->studioWindowController());
        QVERIFY(!launch.delegate->hotkeyManager());
        // Once only.
        launch.delegate->applicationWillTerminate();
        QCOMPARE(events.size(), 4);
    }

    // MARK: Composition

    void composedOverTemporaryFolders()
    {
        QuillonTestEnvironment environment;
        const QString product = environment.root() + "/product";
        std::shared_ptr<QuillonAppDelegate> delegate = QuillonApp::compose(QuillonApp::Options{
            .productDirectory = product,
            .executableSearchDirectories = {environment.root() + "/bin"},
            .telemetryDirectory = environment.root() + "/telemetry",
            .proxyGuard = {},
        });
        QVERIFY(!delegate->viewModel());
        delegate->applicationWillFinishLaunching();
        QVERIFY(delegate->viewModel());
        delegate->viewModel()->setStartInMenuBarOnly(true);
        delegate->applicationWillTerminate();
        QVERIFY(!delegate->viewModel());
    }

    // main's end of a quit, holding nothing copied: the process ends there, with exit code 0
    // and what it printed flushed (a forked copy of this test makes the call).
    void endProcessAtQuitEndsTheProcess()
    {
        QVERIFY(!QGuiApplication::clipboard()->ownsClipboard());
        int output[2];
        QCOMPARE(::pipe(output), 0);
        std::fflush(nullptr); // nothing of this process's own output goes into the child's
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::dup2(output[1], STDOUT_FILENO);
            std::printf("printed before the end"); // buffered: the pipe is not a terminal
            QuillonApp::endProcessAtQuit();
            ::_exit(7); // it returned
        }
        ::close(output[1]);
        QByteArray printed;
        char buffer[256];
        for (ssize_t n; (n = ::read(output[0], buffer, sizeof buffer)) > 0;)
            printed.append(buffer, n);
        ::close(output[0]);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        QCOMPARE(printed, QByteArray("printed before the end"));
    }

    void productionClipboardIsTheDesktops()
    {
        QuillonSystemClipboard clipboard;
        clipboard.setText(QStringLiteral("curl --socks5-hostname 127.0.0.1:9150 https://check.torproject.org/"));
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("curl --socks5-hostname 127.0.0.1:9150 https://check.torproject.org/"));
    }
};

int main(int argc, char **argv)
{
    ShellTestScreens::install();
    QApplication app(argc, argv);
    tst_QuillonAppDelegate test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_QuillonAppDelegate.moc"
