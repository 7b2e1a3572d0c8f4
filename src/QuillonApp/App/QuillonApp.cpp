/*
 * Builds and launches Quillon. run() sets the application identity, then compose() wraps the
 * options in a delegate whose makeServices lambda builds the production services later, when the
 * delegate calls it. launchOptions() pairs that delegate with the product menu, the
 * single-instance name and the lock file for TaviAppKitLauncher. endProcessAtQuit is given to the
 * delegate as its end-of-process hook.
 */
#include "QuillonApp/App/QuillonApp.h"

#include "QuillonApp/App/QuillonProductMenu.h"
#include "QuillonApp/App/QuillonSystemClipboard.h"
#include "QuillonCore/Services/TorProductDirectory.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

namespace QuillonApp {

TorStudioServices makeServices(Options options)
{
    // This overrides any desktop entry the caller set in the options.
    options.proxyGuard.desktopEntry = QuillonAppDelegate::desktopEntry;
    TorStudioServices services = TorStudioServices::makeProduction(options);
    services.clipboard = std::make_unique<QuillonSystemClipboard>();
    return services;
}

std::shared_ptr<QuillonAppDelegate> compose(const Options &options, const QString &openGLProbeProgram,
                                            std::function<void()> endProcess)
{
    // The lambda holds its own copy of the options, so services are built from the options as they
    // were at compose time.
    return std::make_shared<QuillonAppDelegate>(QuillonAppDelegate::Options{
        .makeServices = [options] { return makeServices(options); },
        .suiteDirectory = options.telemetryDirectory,
        .menuBar = {},
        .openGLProbeProgram = openGLProbeProgram,
        .endProcess = std::move(endProcess),
    });
}

void endProcessAtQuit()
{
    // While this process owns the clipboard or the selection it returns, so the normal teardown
    // runs.
    if (const QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard && (clipboard->ownsClipboard() || clipboard->ownsSelection())) {
        return;
    }
    std::fflush(nullptr);
    // _Exit skips static destructors and atexit handlers, which is why the streams are flushed
    // just before.
    std::_Exit(0);
}

QString instanceLockFile(const QString &productDirectory)
{
    // An empty folder falls back to TorProductDirectory::path().
    return (productDirectory.isEmpty() ? TorProductDirectory::path() : productDirectory) + QStringLiteral("/Quillon.lock");
}

TaviAppKitLauncher::LaunchOptions launchOptions(const std::shared_ptr<QuillonAppDelegate> &delegate,
                                                const QString &productDirectory)
{
    return TaviAppKitLauncher::LaunchOptions{
        .menu = QuillonProductMenu::menuBarOptions(delegate),
        .delegate = delegate,
        .singleInstanceName = QuillonAppDelegate::desktopEntry,
        .singleInstanceLockFile = instanceLockFile(productDirectory),
    };
}

void setApplicationIdentity()
{
    QCoreApplication::setApplicationName(QuillonAppDelegate::applicationName);
    QGuiApplication::setDesktopFileName(QuillonAppDelegate::desktopEntry);
}

int run(int &argc, char **argv, const Options &options)
{
    setApplicationIdentity();
    // This very executable, in probe mode (see main()): the kernel's link to it still starts it
    // when its file was replaced (an upgrade) while this process runs.
    const std::shared_ptr<QuillonAppDelegate> delegate =
        compose(options, QStringLiteral("/proc/self/exe"), [] { endProcessAtQuit(); });
    const int code = TaviAppKitLauncher::run(argc, argv, launchOptions(delegate, options.productDirectory));
    return code;
}

} // namespace QuillonApp
