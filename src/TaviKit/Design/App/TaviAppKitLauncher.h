#pragma once

#include "TaviKit/Design/Menu/TaviAppMenuController.h"
#include "TaviKit/Design/App/TaviApplicationDelegate.h"

#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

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
    // With a single-instance name: the file whose exclusive lock the running
    // instance holds for the life of its process. A launch that finds it held
    // never starts its delegate: it hands over to the owner of the bus name,
    // which answers on a thread of its own (also while its main thread is
    // busy) and opens the links once it has launched; the links go over as they
    // were given, so it reads them as a first launch does. An owner that is
    // ending refuses, or leaves the bus without answering (it was killed, or
    // quit, with the call on its way), and the launch waits for it to go (the
    // lock free), then runs as the instance. A call not answered within
    // handOverLimit by an owner still on the bus is never sent
    // again (nor run, should its frozen owner wake): the launch ends with a
    // message on standard error, in the log and as a desktop notification that
    // names the links it could not hand over (the owner is frozen, or on
    // another session bus). Empty: the bus name alone.
    QString singleInstanceLockFile;
    std::chrono::milliseconds handOverLimit{5000};
};

// run()'s exit code when another instance holds the lock and did not take
// the launch over.
inline constexpr int exitCodeInstanceNotAnswering = 3;

// The message such a launch ends with (stderr, the application's log and the
// notification): names the program, when known the process holding the lock,
// and the links that were not opened.
QString instanceNotAnsweringMessage(const QString &appName, std::optional<qint64> holder, const QStringList &links = {});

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
