#pragma once

#include "QuillonApp/App/QuillonAppDelegate.h"
#include "QuillonApp/ViewModels/TorStudioServices.h"
#include "TaviKit/Design/App/TaviAppKitLauncher.h"

#include <functional>
#include <memory>

// Composes Quillon: given its folders, the search folders for tor and its tools and the proxy
// guard's options, the whole application (services, view model, delegate, menu bar). `main`
// runs it with the defaults; tests compose it over temporary folders. No command-line switch
// changes anything: the only arguments are quillon:// URLs.
namespace QuillonApp {

// TorStudioServices::Options: product folder (settings.json, tor's runtime, the proxy marker),
// executable search folders, the suite's telemetry root, the proxy guard's options. compose()
// gives the guard Quillon's desktop entry (its kill-switch notification needs one).
using Options = TorStudioServices::Options;

// The production services over the options' folders, with the desktop clipboard. Needs the
// application object.
TorStudioServices makeServices(Options options);
// The delegate that makes those services and the view model once the application exists;
// `openGLProbeProgram` and `endProcess`: see QuillonAppDelegate::Options (run() gives Quillon's
// own executable and endProcessAtQuit).
std::shared_ptr<QuillonAppDelegate> compose(const Options &options, const QString &openGLProbeProgram = {},
                                            std::function<void()> endProcess = {});
// The end of main's quit, once the delegate's teardown has written everything that outlives
// the process: flushes the standard streams and ends the process at once with exit code 0.
// Returns (and the application is taken down in full) while this process holds the clipboard
// or the selection: the application object's teardown hands their contents to the desktop's
// clipboard manager, so that what the user copied outlives Quillon.
void endProcessAtQuit();
// What the kit's launcher needs: the menu bar over the delegate, the delegate, the
// single-instance name (a second launch hands its URLs or a reopen to the running one) and the
// instance lock in the product folder (empty: the default folder), which the running Quillon
// holds for the life of its process.
TaviAppKitLauncher::LaunchOptions launchOptions(const std::shared_ptr<QuillonAppDelegate> &delegate,
                                                const QString &productDirectory = {});
// "<product folder>/Quillon.lock".
QString instanceLockFile(const QString &productDirectory = {});
// The application's name ("Quillon": the tray item's title and the window class) and desktop
// entry; before the application object is made.
void setApplicationIdentity();
// main(): identity, compose, launch. Returns the exit code.
int run(int &argc, char **argv, const Options &options = {});

} // namespace QuillonApp
