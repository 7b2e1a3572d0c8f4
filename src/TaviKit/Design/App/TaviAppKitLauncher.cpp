#include "TaviKit/Design/App/TaviAppKitLauncher.h"

#include "TaviKit/Platform/TaviSingleInstance.h"
#include "TaviKit/Platform/TaviURLOpener.h"

#include <QApplication>
#include <QDesktopServices>
#include <QTimer>
#include <QWindow>

namespace TaviAppKitLauncher {

namespace {
std::shared_ptr<TaviApplicationDelegate> g_delegate;
std::unique_ptr<TaviAppMenuController> g_controller;

QList<QUrl> urlsFromArguments(const QStringList &arguments)
{
    QList<QUrl> urls;
    for (const QString &argument : arguments.mid(1)) {
        const QUrl url(argument, QUrl::StrictMode);
        if (url.isValid() && !url.scheme().isEmpty() && url.scheme().size() > 1)
            urls << url;
    }
    return urls;
}
} // namespace

std::shared_ptr<TaviApplicationDelegate> strongDelegate()
{
    return g_delegate;
}

TaviAppMenuController *strongMenuController()
{
    return g_controller.get();
}

void installBrowserOpener()
{
    // The headless kit opens pages in the browser (the credits sign-in, the portal) through this.
    if (!TaviURLOpener::isInstalled())
        TaviURLOpener::install([](const QUrl &url) { QDesktopServices::openUrl(url); });
}

void deliverReopen()
{
    if (!g_delegate)
        return;
    bool visible = false;
    for (QWindow *window : QGuiApplication::topLevelWindows())
        visible = visible || window->isVisible();
    g_delegate->applicationShouldHandleReopen(visible);
}

int run(int &argc, char **argv, LaunchOptions options)
{
    QApplication app(argc, argv);
    installBrowserOpener();
    const QList<QUrl> urls = urlsFromArguments(QCoreApplication::arguments());

    TaviSingleInstance instance;
    if (!options.singleInstanceName.isEmpty() && !instance.claim(options.singleInstanceName)) {
        QStringList texts;
        for (const QUrl &url : urls)
            texts << url.toString();
        if (TaviSingleInstance::forwardToRunningInstance(options.singleInstanceName, texts))
            return 0;
        // The other instance did not answer: carry on as the only one.
    }

    g_delegate = std::move(options.delegate);
    if (g_delegate)
        g_delegate->applicationWillFinishLaunching();
    g_controller = std::make_unique<TaviAppMenuController>(std::move(options.menu));

    QObject::connect(&instance, &TaviSingleInstance::reopenRequested, &app, [] { deliverReopen(); });
    QObject::connect(&instance, &TaviSingleInstance::openURLsRequested, &app, [](const QList<QUrl> &forwarded) {
        if (g_delegate)
            g_delegate->applicationOpenURLs(forwarded);
    });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, [] {
        if (g_delegate)
            g_delegate->applicationWillTerminate();
    });
    QTimer::singleShot(0, &app, [urls] {
        if (!g_delegate)
            return;
        g_delegate->applicationDidFinishLaunching();
        if (!urls.isEmpty())
            g_delegate->applicationOpenURLs(urls);
    });

    const int code = app.exec();
    g_controller.reset();
    return code;
}

} // namespace TaviAppKitLauncher
