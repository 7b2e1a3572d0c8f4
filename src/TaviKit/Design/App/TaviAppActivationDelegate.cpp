/*
 * Handles the app's launch and reopen events. At launch it logs a line with the name, version and
 * system, then, a moment later, brings the first ordinary or dialog top-level window to the front.
 * On a reopen it does the same when windows are visible. Otherwise it emits a signal on a shared
 * notifier for whoever listens to recreate the window.
 */
#include "TaviKit/Design/App/TaviAppActivationDelegate.h"

#include "TaviKit/Utilities/TaviAppLogger.h"
#include "TaviKit/Utilities/TaviAppVersion.h"
#include "TaviKit/Platform/TaviBundle.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSysInfo>
#include <QTimer>
#include <QWindow>

const QString TaviReopenNotifier::notificationName = QStringLiteral("com.brimstead.reopenStudioWindow");

TaviReopenNotifier *TaviReopenNotifier::instance()
{
    // A function-local static, created on the first call and kept until the program exits. Every
    // caller gets the same object, so connections made to it receive the emit in
    // applicationShouldHandleReopen.
    static TaviReopenNotifier notifier;
    return &notifier;
}

QString TaviAppActivationDelegate::applicationName(const TaviBundle &bundle)
{
    for (const char *key : {"CFBundleDisplayName", "CFBundleName"}) {
        const QVariant value = bundle.objectForInfoDictionaryKey(QString::fromLatin1(key));
        // Only a value of string type is used; a missing key or another type falls through to the
        // next key, and then to the application name or the executable's file name.
        if (value.typeId() == QMetaType::QString)
            return value.toString();
    }
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QFileInfo(QCoreApplication::applicationFilePath()).fileName() : name;
}

QString TaviAppActivationDelegate::launchMessage(const TaviBundle &bundle)
{
    const TaviAppVersion version = TaviAppVersion::current(bundle, QStringLiteral("1.0.0"), QStringLiteral("100"));
    return applicationName(bundle) + QStringLiteral(" v") + version.shortVersion + QStringLiteral(" (") + version.buildNumber
        + QStringLiteral(") launched (") + QSysInfo::prettyProductName() + QStringLiteral(")");
}

void TaviAppActivationDelegate::applicationDidFinishLaunching()
{
    const TaviBundle bundle = TaviBundle::main();
    TaviAppLogger::shared(applicationName(bundle))
        .log(TaviLogLevel::info, QStringLiteral("lifecycle"), launchMessage(bundle));
    // Runs once, 100 ms later, on the event loop, so windows created after this call returns are
    // among those considered. With `qApp` as the context, the call is dropped if the application
    // object is gone by then.
    QTimer::singleShot(100, qApp, [] { bringStudioWindowToFront(); });
}

bool TaviAppActivationDelegate::applicationShouldHandleReopen(bool hasVisibleWindows)
{
    if (hasVisibleWindows)
        bringStudioWindowToFront();
    else
        Q_EMIT TaviReopenNotifier::instance()->reopenStudioWindow();
    return true;
}

void TaviAppActivationDelegate::bringStudioWindowToFront()
{
    // Only the first window of a plain or dialog type in the returned order is handled. A
    // minimized one is restored with showNormal(), while show() leaves any other state, such as
    // maximized, as it is. Nothing happens when no window qualifies.
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        const Qt::WindowType type = window->type();
        if (type != Qt::Window && type != Qt::Dialog)
            continue; // panels (tool windows), popups, tooltips
        if (window->windowState() & Qt::WindowMinimized)
            window->showNormal();
        else
            window->show();
        window->raise();
        window->requestActivate();
        return;
    }
}
