#pragma once

#include "StudioViewModelFixture.h"

#include "QuillonApp/App/QuillonAppDelegate.h"
#include "QuillonApp/App/QuillonProductMenu.h"
#include "QuillonApp/Controllers/TorStudioWindow.h"
#include "QuillonApp/Controllers/TorStudioWindowController.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <functional>
#include <memory>

// A launch as the kit's launcher does it, over the fixture's fakes: the delegate makes the
// services and the view model, then the menu bar is built, then launching finishes. The
// delegate takes the fixture's services: the fakes live as long as the delegate's objects
// (until its teardown ends).
struct ShellLaunch
{
    StudioViewModelFixture fixture;
    std::shared_ptr<QuillonAppDelegate> delegate;
    std::unique_ptr<TaviAppMenuController> menus;
    // Called where Quillon's main ends the process at quit; the process goes on here, and the
    // delegate releases everything.
    std::function<void()> endProcess;

    ShellLaunch()
    {
        fixture.installTor();
        delegate = std::make_shared<QuillonAppDelegate>(QuillonAppDelegate::Options{
            .makeServices = [this] { return std::move(fixture.services); },
            .suiteDirectory = fixture.telemetryDirectory(),
            .menuBar = [this] { return menus->mainMenu(); },
            .openGLProbeProgram = {}, // the scene graph as the test's environment sets it
            .endProcess =
                [this] {
                    if (endProcess)
                        endProcess();
                },
        });
    }
    ~ShellLaunch()
    {
        delegate->applicationWillTerminate();
        delegate.reset();
        menus.reset();
    }
    ShellLaunch(const ShellLaunch &) = delete;
    ShellLaunch &operator=(const ShellLaunch &) = delete;

    void willFinish()
    {
        delegate->applicationWillFinishLaunching();
        menus = std::make_unique<TaviAppMenuController>(QuillonProductMenu::menuBarOptions(delegate));
    }
    void didFinish() { delegate->applicationDidFinishLaunching(); }
    void launch()
    {
        willFinish();
        didFinish();
    }
    // Runs the event loop until the application quits: its exit code, or 99 when it has not
    // quit within a minute.
    static int execUntilQuit()
    {
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        guard.start(60000);
        return QCoreApplication::exec();
    }
    TorStudioViewModel &vm() { return *delegate->viewModel(); }
    TorStudioWindow *window() const
    {
        return delegate->studioWindowController() ? delegate->studioWindowController()->window() : nullptr;
    }

    // The top-level menus: application menu, Edit, the product menu, Window.
    QMenu *topLevel(int index) const { return menus->mainMenu()->actions().at(index)->menu(); }
    QMenu *productMenu() const { return topLevel(2); }
    QAction *settingsItem() const { return topLevel(0)->actions().at(0); }
    // The product menu's entries after a refresh, as the user sees them when it opens.
    QList<QAction *> productEntries() const
    {
        menus->menuNeedsUpdate(productMenu());
        return productMenu()->actions();
    }
};
