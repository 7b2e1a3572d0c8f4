/*
 * Moves one command from one suite tool to another through a JSON file per target and a
 * distributed notification. A sender builds an envelope with makeEnvelope, writes it with enqueue
 * into the target's command file and posts the target's command notification. The target's
 * startListening callbacks then read and delete that file through readCommand, which checks folder
 * and file ownership, size, addressee and age. send and execute route the same way: headless kinds
 * first go to the target's command-line tool, otherwise a running target gets a pending command,
 * and non-headless kinds may launch the target. The directory string is shared with listener
 * callbacks through a weak pointer, so a callback that outlives its bus reads nothing.
 */
#include "TaviKit/Suite/TaviSuiteCommandBus.h"

#include "TaviKit/Suite/TaviSuiteCLIBridge.h"
#include "TaviKit/Platform/TaviAtomicFile.h"
#include "TaviKit/Platform/TaviOwnFile.h"
#include "TaviKit/Platform/TaviSuiteFileIO.h"
#include "TaviKit/Localization/TaviText.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>
#include <QUuid>

#include <cmath>
#include <thread>

namespace {

// The age window listeners accept. A launched target must read its file within 25 s of the
// envelope's timestamp, and because the age is an absolute difference, a timestamp up to 25 s
// ahead of the reader's clock also passes.
constexpr double kListenerMaxAgeSeconds = 25;
// Delay before a listener's first read. It catches a command written before startListening ran,
// such as the one send writes just before launching this target.
constexpr int kInitialReadDelayMs = 350;
// An envelope is a few hundred bytes; a larger file is not a command.
constexpr qint64 kMaxCommandFileBytes = 64 * 1024;

// One fixed file per target. A newer command replaces an unread older one instead of queuing
// behind it.
QString commandFile(const QString &directory, TaviSuiteApp app)
{
    return directory + QLatin1Char('/') + app.lowercasedRawValue() + QStringLiteral("-cmd.json");
}

// Shared by peek, consume and the listeners. With consume set, the file is removed right after a
// successful read and before decoding, so malformed, misaddressed and stale commands are discarded
// too. A refused folder or file is never touched.
std::optional<TaviSuiteCommandEnvelope> readCommand(const QString &directory, TaviSuiteApp app, const QDateTime &now,
                                                    double maxAgeSeconds, bool consume)
{
    // Only this user may have put a command here: the folder is this user's own, closed to
    // everybody else, and so is the file.
    if (TaviOwnFile::privateFolderProblem(directory))
        return std::nullopt;
    const QString path = commandFile(directory, app);
    const TaviOwnFile::Contents contents = TaviOwnFile::read(path, kMaxCommandFileBytes);
    if (!contents.ok())
        return std::nullopt;
    if (consume)
        QFile::remove(path);
    const auto envelope = TaviSuiteCommandEnvelope::fromJson(contents.bytes);
    // A command addressed to another row is refused here, after it was already deleted when
    // consuming.
    if (!envelope || envelope->targetApp != app)
        return std::nullopt;
    // msecsTo is signed, and the absolute value lets clocks disagree in either direction. Example:
    // a timestamp 3 s ahead of now gives 3000 ms, an age of 3.0, accepted under a 25 s limit.
    const double age = std::abs(static_cast<double>(now.msecsTo(envelope->timestamp))) / 1000.0;
    // Written as a negation so that a NaN age or limit also refuses the command.
    if (!(age <= maxAgeSeconds))
        return std::nullopt;
    return envelope;
}

// A failed lock means the bus that registered this listener is gone, so nothing is read.
void consumeAndHandle(const std::weak_ptr<const QString> &directory, TaviSuiteApp app,
                      const TaviSuiteCommandBus::CommandHandler &handler)
{
    const auto dir = directory.lock();
    if (!dir)
        return;
    // Every listener read consumes the file. When the notification and the delayed initial read
    // both fire, only the first finds the command, so it is delivered once.
    if (const auto envelope =
            readCommand(*dir, app, QDateTime::currentDateTimeUtc(), kListenerMaxAgeSeconds, /*consume=*/true))
        handler(*envelope);
}

// Runs `work` on the main thread after `delayMs`.
void onMainThreadAfter(int delayMs, std::function<void()> work)
{
    // Without an application object nothing is scheduled, and the listener's initial read is
    // skipped.
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    // The queued call runs on the application's thread before starting the timer. The timer
    // therefore lives on the main thread's event loop, and the calling thread needs none.
    QMetaObject::invokeMethod(
        app, [app, delayMs, work = std::move(work)] { QTimer::singleShot(delayMs, app, work); },
        Qt::QueuedConnection);
}

// Used by the routes that run no tool, so stdout is always empty. The message comes from taviText
// given the English and Turkish texts.
TaviSuiteCommandResult busResult(bool succeeded, qint32 code, const QString &stderrText,
                                 const TaviSuiteCommandTransport &transport, const QString &en, const QString &tr)
{
    return TaviSuiteCommandResult{succeeded, code, QString(), stderrText, transport, taviText(en, tr)};
}

} // namespace

TaviSuiteCommandBus &TaviSuiteCommandBus::shared()
{
    // Function-local static, created on first use with the default telemetry root and kept until
    // exit.
    static TaviSuiteCommandBus bus;
    return bus;
}

// The path is fixed here and never changes. It sits behind a shared pointer only so listener
// callbacks can hold it weakly.
TaviSuiteCommandBus::TaviSuiteCommandBus(const std::optional<QString> &baseDirectory)
    : m_directory(std::make_shared<const QString>(
          (baseDirectory ? *baseDirectory : TaviSuiteFileIO::defaultTelemetryRoot()) + QStringLiteral("/Commands")))
{
}

QString TaviSuiteCommandBus::notificationName(TaviSuiteApp app)
{
    return QStringLiteral("com.brimstead.suite.command.") + app.lowercasedRawValue();
}

// The write is refused when makeFolderPrivate's result tests true. TaviAtomicFile::write's result
// counts as success only when it tests false.
bool TaviSuiteCommandBus::enqueue(const TaviSuiteCommandEnvelope &envelope) const
{
    // Readers take commands only from this user's private folder, so the folder is made so
    // (under TaviOwnFile's private folder rule: never another user's).
    if (!TaviSuiteFileIO::ensurePrivateDirectory(*m_directory) || TaviOwnFile::makeFolderPrivate(*m_directory))
        return false;
    const auto bytes = envelope.toJson();
    // An envelope with a null id does not encode, so it is never written.
    if (!bytes)
        return false;
    return !TaviAtomicFile::write(commandFile(*m_directory, envelope.targetApp), *bytes, TaviAtomicFile::ownerOnly);
}

std::optional<TaviSuiteCommandEnvelope> TaviSuiteCommandBus::peekPendingCommand(TaviSuiteApp app,
                                                                                const QDateTime &now,
                                                                                double maxAgeSeconds) const
{
    return readCommand(*m_directory, app, now, maxAgeSeconds, false);
}

std::optional<TaviSuiteCommandEnvelope> TaviSuiteCommandBus::consumePendingCommand(TaviSuiteApp app,
                                                                                   const QDateTime &now,
                                                                                   double maxAgeSeconds) const
{
    return readCommand(*m_directory, app, now, maxAgeSeconds, true);
}

// The handler runs from two places: each command notification, and one read kInitialReadDelayMs
// after this call. Both capture the directory weakly and consume the file.
TaviSuiteCommandBus::ObserverToken TaviSuiteCommandBus::startListening(TaviSuiteApp app, CommandHandler handler) const
{
    const std::weak_ptr<const QString> directory = m_directory;
    const ObserverToken token = TaviDistributedNotificationCenter::addObserver(
        notificationName(app),
        [directory, app, handler](const std::optional<QString> &) { consumeAndHandle(directory, app, handler); });
    onMainThreadAfter(kInitialReadDelayMs, [directory, app, handler] { consumeAndHandle(directory, app, handler); });
    return token;
}

TaviSuiteCommandBus::ObserverToken TaviSuiteCommandBus::observeDataChanged(TaviSuiteApp app,
                                                                           std::function<void()> handler) const
{
    return TaviDistributedNotificationCenter::addObserver(
        TaviSuiteCLIBridge::dataChangedNotificationName(app),
        [handler = std::move(handler)](const std::optional<QString> &) { handler(); });
}

// Each envelope gets a fresh random id and the current UTC time, which is the time the reader's
// age check measures from.
TaviSuiteCommandEnvelope TaviSuiteCommandBus::makeEnvelope(const Command &command)
{
    return TaviSuiteCommandEnvelope{QUuid::createUuid(), QDateTime::currentDateTimeUtc(), command.from, command.to,
                                    command.kind, command.targetPID, command.targetName, command.payload};
}

// Returns once the command is handed off. A command-line run's outcome is never reported back.
bool TaviSuiteCommandBus::send(const Command &command) const
{
    const TaviSuiteCommandKind kind = command.kind;
    const TaviSuiteApp to = command.to;
    // PIDs of 1 or less, including 0 and negatives, are refused before anything is written.
    if (command.targetPID && *command.targetPID < 2)
        return false;
    const TaviSuiteCommandEnvelope envelope = makeEnvelope(command);

    if (!kind.isHeadlessFeature()) {
        // Only openUI kinds are ever brought to the front, so bringToFront has no effect on
        // overlay kinds.
        const bool activate = kind.executionStyle() == TaviSuiteCommandExecutionStyle::openUI && command.bringToFront;
        if (to.isRunning()) {
            // The file is written before the notification is posted, so the listener finds it when
            // it reacts.
            if (!enqueue(envelope))
                return false;
            TaviDistributedNotificationCenter::post(notificationName(to));
            if (activate)
                to.launch();
            return true;
        }
        // The launched target finds the file through its initial read; a
        // start that fails is reported as such.
        if (command.launchIfNeeded && to.isInstalled() && enqueue(envelope))
            return to.installedURL() && to.launch();
        return false;
    }

    if (const auto call = TaviSuiteCLIBridge::invocation(envelope)) {
        if (const auto executable = call->targetApp.cliExecutableURL()) {
            // The tool runs on a detached thread with a fixed 45 s limit. true is returned as soon
            // as the thread starts, whatever the tool then does.
            std::thread([executable = *executable, arguments = call->arguments] {
                TaviSuiteCLIBridge::runToolBlocking(executable, arguments, 45);
            }).detach();
            return true;
        }
    }
    // Reached when the kind has no command-line form or its tool is not found. A headless command
    // never launches its target.
    if (to.isRunning() && enqueue(envelope)) {
        TaviDistributedNotificationCenter::post(notificationName(to));
        return true;
    }
    return false;
}

// Same routing as send, but it waits and reports the route in the result. A tool run returns
// runCLI's result, a pending command gives liveDaemonSilentIPC, a started target gives guiLaunch,
// and anything else gives unavailable.
QCoro::Task<TaviSuiteCommandResult>
TaviSuiteCommandBus::execute(Command command, QStringList extraCLISearchDirectories, double timeoutSeconds) const
{
    const TaviSuiteCommandKind kind = command.kind;
    const TaviSuiteApp to = command.to;
    // Codes follow exit-status habits: 2 for a bad PID, 1 for a failed send, 127 when there is
    // neither a tool nor a running target.
    if (command.targetPID && *command.targetPID <= 1) {
        co_return busResult(false, 2, QStringLiteral("Invalid target PID."), TaviSuiteCommandTransport::unavailable(),
                            QStringLiteral("Invalid target process ID."),
                            QStringLiteral("Geçersiz hedef süreç kimliği."));
    }
    const TaviSuiteCommandEnvelope envelope = makeEnvelope(command);
    const QString app = to.rawValue();
    const QString kindName = kind.rawValue();

    if (kind.isHeadlessFeature()) {
        // runCLI gives nothing only when there is no invocation or no tool, which falls through to
        // the pending-command route. Any tool result, success or failure, is returned as it is.
        if (auto result =
                co_await TaviSuiteCLIBridge::runCLI(envelope, extraCLISearchDirectories, timeoutSeconds))
            co_return *result;
        if (to.isRunning()) {
            if (enqueue(envelope)) {
                TaviDistributedNotificationCenter::post(notificationName(to));
                co_return busResult(true, 0, QString(), TaviSuiteCommandTransport::liveDaemonSilentIPC(),
                                    QStringLiteral("Sent ") + kindName + QStringLiteral(" silently to running ") + app
                                        + QLatin1Char('.'),
                                    app + QStringLiteral(" arka plan işlemine sessizce iletildi."));
            }
            co_return busResult(false, 1, QStringLiteral("Failed to enqueue silent IPC command."),
                                TaviSuiteCommandTransport::liveDaemonSilentIPC(),
                                QStringLiteral("Failed to send command to ") + app + QLatin1Char('.'),
                                app + QStringLiteral(" uygulamasına komut gönderilemedi."));
        }
        co_return busResult(false, 127, app + QStringLiteral(" CLI is unavailable and ") + app
                                            + QStringLiteral(" is not running."),
                            TaviSuiteCommandTransport::unavailable(),
                            app + QStringLiteral(" CLI not found and app is not running in background."),
                            app + QStringLiteral(" CLI bulunamadı ve arka planda çalışmıyor."));
    }

    const bool activate = kind.executionStyle() == TaviSuiteCommandExecutionStyle::openUI && command.bringToFront;
    const QString dispatchedEN = QStringLiteral("Dispatched ") + kindName + QStringLiteral(" to ") + app
        + QLatin1Char('.');
    const QString dispatchedTR = app + QStringLiteral(" uygulamasına iletildi.");
    if (to.isRunning()) {
        if (enqueue(envelope)) {
            TaviDistributedNotificationCenter::post(notificationName(to));
            if (activate)
                to.launch();
            co_return busResult(true, 0, QString(), TaviSuiteCommandTransport::liveDaemonSilentIPC(), dispatchedEN,
                                dispatchedTR);
        }
    } else if (command.launchIfNeeded && to.isInstalled() && enqueue(envelope) && to.installedURL() && to.launch()) {
        co_return busResult(true, 0, QString(), TaviSuiteCommandTransport::guiLaunch(), dispatchedEN, dispatchedTR);
    }
    // Also reached when the target is running but its command file could not be written.
    co_return busResult(false, 1, app + QStringLiteral(" is not installed or unavailable."),
                        TaviSuiteCommandTransport::unavailable(), app + QStringLiteral(" is not installed."),
                        app + QStringLiteral(" kurulu değil."));
}
