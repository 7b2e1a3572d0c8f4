#include "TaviKit/Design/App/TaviAppKitLauncher.h"

#include "TaviKit/Localization/TaviText.h"
#include "TaviKit/Platform/TaviDesktopNotifier.h"
#include "TaviKit/Platform/TaviInstanceLock.h"
#include "TaviKit/Platform/TaviSingleInstance.h"
#include "TaviKit/Platform/TaviURLOpener.h"
#include "TaviKit/Utilities/TaviAppLogger.h"
#include "TaviKit/Utilities/TaviTerminalText.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <vector>
#include <cstdio>
#include <cstdlib>

namespace TaviAppKitLauncher {

namespace {
// Never destroyed: a process that exits from inside its main loop (exit(), as Qt's xcb plugin
// does when the X server goes away) must not take its delegate and menus down during static
// destruction while the application object still lives on main()'s stack.
std::shared_ptr<TaviApplicationDelegate> &g_delegate = *new std::shared_ptr<TaviApplicationDelegate>();
std::unique_ptr<TaviAppMenuController> &g_controller = *new std::unique_ptr<TaviAppMenuController>();
// The delegate was told of the end (applicationWillTerminate or applicationWillExit), or the main
// loop returned: exit() hooks have nothing left to do.
bool g_ended = false;
bool g_exitHookInstalled = false;
// The running instance: told at the end of the process to take no more hand-overs.
TaviSingleInstance *g_instance = nullptr;

// Registered with atexit() once the delegate has launched: a process that exits while its main
// loop runs gives the delegate its synchronous teardown, once, on the main thread. (Static
// objects made after the registration are gone by then; the display-loss hook below comes
// first where it can.)
void endOnExit()
{
    if (g_ended || !g_delegate)
        return;
    const QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return;
    g_ended = true;
    if (g_instance)
        g_instance->close();
    g_delegate->applicationWillExit();
}

// The launch's links: each argument that is a URL, as given (for a hand-over) and as read.
struct LaunchLinks {
    QStringList given;
    QList<QUrl> urls;
};

LaunchLinks linksFromArguments(const QStringList &arguments)
{
    LaunchLinks links;
    for (const QString &argument : arguments.mid(1)) {
        if (const std::optional<QUrl> url = TaviSingleInstance::linkFromText(argument)) {
            links.given << argument;
            links.urls << *url;
        }
    }
    return links;
}

// Pause between two hand-over attempts that were answered at once without taking the launch (the
// name has no owner yet, or its owner is ending).
constexpr qint64 kHandOverPauseMs = 250;
// How long the desktop's notification server may take to take the message of a launch that
// could not hand over.
constexpr std::chrono::milliseconds kNotificationLimit{2000};

enum class LaunchRole { handedOver, instance, notAnswered };

// A launch that found the instance lock held: hands its URLs to the owner of `name`, or, once the
// instance before it has ended (the lock is free), takes the lock and runs as the instance itself.
// Each call is answered at once by a healthy owner; a call that is not answered in time is never
// sent again (its owner is frozen, and drops it should it wake). An owner that says it is ending, or
// that leaves the bus with the call unanswered (killed, or at the last instant of its quit), runs
// nothing of it and is waited for: the wait starts again from that answer, so its teardown has the
// whole limit.
LaunchRole handOverOrTakeOver(const QString &name, const QStringList &urls, std::chrono::milliseconds limit,
                              TaviInstanceLock &lock, const QString &lockFile)
{
    QDeadlineTimer deadline(limit);
    bool ownerEnding = false;
    for (;;) {
        switch (TaviSingleInstance::handOver(name, urls, deadline)) {
        case TaviSingleInstance::HandOverResult::accepted:
            return LaunchRole::handedOver;
        case TaviSingleInstance::HandOverResult::notAnswered:
            return LaunchRole::notAnswered;
        case TaviSingleInstance::HandOverResult::ending:
        case TaviSingleInstance::HandOverResult::ownerLeft:
            // On its way out (or gone): its lock is free once its process has ended.
            if (!ownerEnding) {
                ownerEnding = true;
                deadline = QDeadlineTimer(limit);
            }
            break;
        case TaviSingleInstance::HandOverResult::noOwner:
            break;
        }
        if (lock.acquire(lockFile) == TaviInstanceLock::Result::acquired)
            return LaunchRole::instance;
        if (deadline.hasExpired())
            return LaunchRole::notAnswered;
        QThread::msleep(static_cast<unsigned long>(std::clamp<qint64>(deadline.remainingTime(), 1, kHandOverPauseMs)));
        if (lock.acquire(lockFile) == TaviInstanceLock::Result::acquired)
            return LaunchRole::instance;
    }
}

// Hand-overs that arrive before launching has finished wait here and are delivered in their order
// once the delegate has launched (and opened the launch's own URLs).
bool g_launched = false;
std::vector<std::function<void()>> &g_pendingHandOvers = *new std::vector<std::function<void()>>();

void deliverWhenLaunched(std::function<void()> delivery)
{
    if (g_launched)
        delivery();
    else
        g_pendingHandOvers.push_back(std::move(delivery));
}

void deliverPendingHandOvers()
{
    // A delivery may turn the event loop: what arrives meanwhile queues behind the rest.
    while (!g_pendingHandOvers.empty()) {
        std::function<void()> next = std::move(g_pendingHandOvers.front());
        g_pendingHandOvers.erase(g_pendingHandOvers.begin());
        next();
    }
    g_launched = true;
}

// The message of a launch that could not hand over, also where a program started from the
// desktop is seen: as a notification.
void notifyInstanceNotAnswering(const QString &appName, const QString &message)
{
    TaviDesktopNotifier::Notification notification;
    notification.appName = appName;
    notification.title =
        taviText(appName + QStringLiteral(" does not answer"), appName + QStringLiteral(" yanıt vermiyor"));
    notification.body = message;
    notification.desktopEntry = QGuiApplication::desktopFileName();
    TaviDesktopNotifier().deliver(notification, kNotificationLimit);
}
QtMessageHandler g_previousMessageHandler = nullptr;

// Qt's xcb plugin warns "The X11 connection broke (error N). Did the X11 server die?" and then
// calls exit(1) from inside the event loop. The warning comes first, while every static object
// still lives: the delegate's exit teardown runs right there.
void watchForDisplayLoss(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("The X11 connection broke")))
        endOnExit();
    if (g_previousMessageHandler)
        g_previousMessageHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}
} // namespace

QString instanceNotAnsweringMessage(const QString &appName, std::optional<qint64> holder, const QStringList &links)
{
    QString message;
    if (holder) {
        const QString pid = QString::number(*holder);
        message = taviText(appName + QStringLiteral(" is already running (process ") + pid
                               + QStringLiteral(") but does not answer. Quit it, or end that process, then start ") + appName
                               + QStringLiteral(" again."),
                           appName + QStringLiteral(" zaten çalışıyor (süreç ") + pid
                               + QStringLiteral(") ancak yanıt vermiyor. Onu kapatın ya da o süreci sonlandırın, sonra ")
                               + appName + QStringLiteral(" uygulamasını yeniden başlatın."));
    } else {
        message = taviText(appName + QStringLiteral(" is already running but does not answer. Quit it, then start ") + appName
                               + QStringLiteral(" again."),
                           appName + QStringLiteral(" zaten çalışıyor ancak yanıt vermiyor. Onu kapatın, sonra ") + appName
                               + QStringLiteral(" uygulamasını yeniden başlatın."));
    }
    if (links.isEmpty())
        return message;
    const QString named = links.join(QStringLiteral(", "));
    if (links.size() == 1)
        return message + taviText(QStringLiteral(" The link ") + named + QStringLiteral(" was not opened."),
                                  QStringLiteral(" ") + named + QStringLiteral(" bağlantısı açılmadı."));
    return message + taviText(QStringLiteral(" The links ") + named + QStringLiteral(" were not opened."),
                              QStringLiteral(" ") + named + QStringLiteral(" bağlantıları açılmadı."));
}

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
    // The links go to a running instance as they were given: it reads them as this launch did.
    const LaunchLinks links = linksFromArguments(QCoreApplication::arguments());

    // The lock first: it holds whatever happens to the session bus, and a frozen owner keeps it.
    TaviInstanceLock lock;
    if (!options.singleInstanceName.isEmpty() && !options.singleInstanceLockFile.isEmpty()) {
        switch (lock.acquire(options.singleInstanceLockFile)) {
        case TaviInstanceLock::Result::acquired:
            break;
        case TaviInstanceLock::Result::heldByOther: {
            const LaunchRole role = handOverOrTakeOver(options.singleInstanceName, links.given,
                                                       options.handOverLimit, lock, options.singleInstanceLockFile);
            if (role == LaunchRole::handedOver)
                return 0;
            if (role == LaunchRole::instance)
                break;
            const QString appName = options.menu.appName;
            const QString message = instanceNotAnsweringMessage(
                appName, TaviInstanceLock::holderProcessId(options.singleInstanceLockFile), links.given);
            // The links may come from a web page: shown on a terminal, nothing in them acts.
            std::fprintf(stderr, "%s\n", qPrintable(TaviTerminalText::escapeControls(message)));
            TaviAppLogger::shared(appName).log(TaviLogLevel::warn, QStringLiteral("lifecycle"), message);
            notifyInstanceNotAnswering(appName, message);
            return exitCodeInstanceNotAnswering;
        }
        case TaviInstanceLock::Result::unavailable:
            std::fprintf(stderr, "%s: no single-instance lock (%s); the session bus alone keeps one instance\n",
                         qPrintable(options.menu.appName), qPrintable(lock.errorString()));
            break;
        }
    }

    // Holding the lock, this is the instance: it queues for the name should the instance before it
    // still hold it on its way out. Without a lock the name alone decides.
    TaviSingleInstance instance;
    if (!options.singleInstanceName.isEmpty()
        && !instance.claim(options.singleInstanceName,
                           lock.isHeld() ? TaviSingleInstance::Claim::waitInLine : TaviSingleInstance::Claim::alone)) {
        if (TaviSingleInstance::forwardToRunningInstance(options.singleInstanceName, links.given,
                                                         options.handOverLimit))
            return 0;
        // The name's owner did not take the launch and (when there is a lock) does not hold it:
        // carry on as the only one.
    }
    g_instance = &instance;

    g_delegate = std::move(options.delegate);
    if (g_delegate)
        g_delegate->applicationWillFinishLaunching();
    g_controller = std::make_unique<TaviAppMenuController>(std::move(options.menu));

    QObject::connect(&instance, &TaviSingleInstance::reopenRequested, &app,
                     [] { deliverWhenLaunched([] { deliverReopen(); }); });
    QObject::connect(&instance, &TaviSingleInstance::openURLsRequested, &app, [](const QList<QUrl> &forwarded) {
        deliverWhenLaunched([forwarded] {
            if (g_delegate)
                g_delegate->applicationOpenURLs(forwarded);
        });
    });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, [&instance] {
        // Hand-overs from here on are refused as "ending": their launches wait for this process
        // to go and then run as the instance.
        instance.close();
        if (g_ended)
            return;
        g_ended = true;
        if (g_delegate)
            g_delegate->applicationWillTerminate();
    });

    QTimer::singleShot(0, &app, [urls = links.urls] {
        if (!g_delegate) {
            deliverPendingHandOvers();
            return;
        }
        g_delegate->applicationDidFinishLaunching();
        // Registered once launching is done: exit() runs the hook before the static objects made
        // up to here (the teardown's own among them) are destroyed.
        if (!g_exitHookInstalled) {
            g_exitHookInstalled = true;
            std::atexit(endOnExit);
            g_previousMessageHandler = qInstallMessageHandler(watchForDisplayLoss);
        }
        if (!urls.isEmpty())
            g_delegate->applicationOpenURLs(urls);
        deliverPendingHandOvers();
    });

    const int code = app.exec();
    g_ended = true;
    g_instance = nullptr;
    g_controller.reset();
    return code;
}

} // namespace TaviAppKitLauncher
