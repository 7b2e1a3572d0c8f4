#pragma once

#include "TaviKit/Design/Menu/TaviAppMenuController.h"
#include "TaviKit/Design/App/TaviApplicationDelegate.h"

#include <memory>

// The kit's entry point for a desktop program: creates the application, keeps
// the delegate and the menu controller for the life of the process, and runs
// the main loop.
namespace TaviAppKitLauncher {

struct LaunchOptions {
    TaviAppMenuController::Options menu;
    std::shared_ptr<TaviApplicationDelegate> delegate;
    // When set, a second launch hands its URLs (or a reopen) to the instance
    // that owns this session-bus name, and ends at once.
    QString singleInstanceName;
};

// Returns the main loop's exit code when it ends.
int run(int &argc, char **argv, LaunchOptions options);

// What run() keeps alive (for the program and for tests).
std::shared_ptr<TaviApplicationDelegate> strongDelegate();
TaviAppMenuController *strongMenuController();

// Makes QDesktopServices::openUrl the process's browser opener (TaviURLOpener) unless one is
// installed already; run() does this once the application exists. Main thread.
void installBrowserOpener();

// Hands a reopen to the delegate as a second launch does.
void deliverReopen();

} // namespace TaviAppKitLauncher
