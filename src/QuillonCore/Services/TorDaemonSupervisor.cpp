#include "QuillonCore/Services/TorDaemonSupervisor.h"

#include "TaviKit/Platform/TaviAtomicFile.h"
#include "TaviKit/Utilities/TaviAppLogger.h"
#include "TaviKit/Utilities/TaviBinaryLocator.h"
#include "TaviKit/Utilities/TaviProcessRunner.h"
#include "QuillonCore/Platform/TorChildProcess.h"
#include "QuillonCore/Engine/TorConfigGenerator.h"
#include "QuillonCore/Services/TorDaemonError.h"
#include "QuillonCore/Services/TorFolderError.h"
#include "QuillonCore/Services/TorProductDirectory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QPointer>

#include <csignal>
#include <mutex>
#include <stdexcept>
#include <unistd.h>

namespace {
const QStringList kTorFolders = {QStringLiteral("/opt/homebrew/bin"), QStringLiteral("/usr/local/bin"),
                                 QStringLiteral("/opt/local/bin")};
const QStringList kBrewFolders = {QStringLiteral("/opt/homebrew/bin"), QStringLiteral("/usr/local/bin")};

constexpr int kStopGraceMs = 1500;
constexpr int kStopPollMs = 40;

TaviAppLogger &logger()
{
    return TaviAppLogger::shared(QStringLiteral("Quillon"));
}

std::optional<QString> locateIn(const QStringList &names, const QStringList &folders)
{
    for (const QString &name : names) {
        if (auto found = TaviBinaryLocator::locate(name, folders))
            return found;
    }
    return std::nullopt;
}

QStringList executableNames(TorDaemonSupervisor::Executable executable)
{
    switch (executable) {
    case TorDaemonSupervisor::Executable::tor:
        return {QStringLiteral("tor")};
    case TorDaemonSupervisor::Executable::obfs4:
        return {QStringLiteral("obfs4proxy"), QStringLiteral("lyrebird")};
    case TorDaemonSupervisor::Executable::snowflake:
        return {QStringLiteral("snowflake-client")};
    case TorDaemonSupervisor::Executable::homebrew:
        return {QStringLiteral("brew")};
    }
    return {};
}

const QStringList &executableFolders(TorDaemonSupervisor::Executable executable)
{
    return executable == TorDaemonSupervisor::Executable::homebrew ? kBrewFolders : kTorFolders;
}
} // namespace

// The part of the supervisor that the reader threads reach; they hold it
// weakly and hand what they read to the owner's thread as queued calls.
struct TorDaemonSupervisor::Core {
    explicit Core(TorDaemonSupervisor *owner) : owner(owner) {}

    TorDaemonSupervisor *const owner;
    mutable std::mutex lock;
    std::shared_ptr<TorChildProcess> process;
    bool intentionalStop = false;
    // Counts the launches; a line or an exit queued for an earlier one is not
    // reported.
    quint64 launches = 0;
    // Held while a reader thread queues a call to the owner; once `released`
    // is set (the owner is being destroyed) nothing more is queued, and what
    // was queued is discarded with the owner.
    std::mutex delivery;
    bool released = false;

    template <typename Call>
    void queue(Call call)
    {
        QMetaObject::invokeMethod(owner, std::move(call), Qt::QueuedConnection);
    }

    quint64 launchCount() const
    {
        std::lock_guard guard(lock);
        return launches;
    }

    // `launch`: the number of the launch whose output this is.
    void handleLine(quint64 launch, const QString &line)
    {
        std::lock_guard deliveryGuard(delivery);
        if (released)
            return;
        const std::optional<TorControlProtocol::BootstrapStatus> status = TorControlProtocol::parseBootstrapPhase(line);
        if (status) {
            logger().log(TaviLogLevel::info, QStringLiteral("bootstrap"),
                         QStringLiteral("Tor bootstrap %1% (%2): %3")
                             .arg(QString::number(status->progress), status->tag, status->summary));
        } else if (line.contains(QLatin1String("[err]")) || line.contains(QLatin1String("[warn]"))) {
            logger().log(TaviLogLevel::warn, QStringLiteral("daemon"), line);
        }
        queue([owner = owner, launch, line, status] {
            if (owner->m_core->launchCount() != launch)
                return;
            // A receiver may delete the supervisor from its slot.
            const QPointer<TorDaemonSupervisor> alive(owner);
            Q_EMIT owner->logLine(line);
            if (status && alive)
                Q_EMIT owner->bootstrapProgress(*status);
        });
    }

    // `ended` comes from the process itself and is compared under the lock
    // that start() holds until it has recorded the process, so an exit
    // reported while launch() is still returning finds its process.
    void handleExit(const TorChildProcess *ended, TorDaemonExit status)
    {
        std::lock_guard deliveryGuard(delivery);
        if (released)
            return;
        bool wasCurrent = false;
        bool intentional = false;
        quint64 launch = 0;
        {
            std::lock_guard guard(lock);
            wasCurrent = process.get() == ended;
            if (wasCurrent)
                process.reset();
            intentional = intentionalStop;
            launch = launches;
        }
        if (!wasCurrent || intentional)
            return;
        logger().log(TaviLogLevel::error, QStringLiteral("daemon"),
                     (status.kind == TorDaemonExit::Kind::signal ? QStringLiteral("Tor daemon was ended by signal ")
                                                                 : QStringLiteral("Tor daemon exited unexpectedly with status "))
                         + QString::number(status.number));
        queue([owner = owner, launch, status] {
            if (owner->m_core->launchCount() == launch)
                Q_EMIT owner->unexpectedTermination(status);
        });
    }
};

TorDaemonSupervisor::TorDaemonSupervisor(const QString &baseDirectory, QObject *parent)
    : QObject(parent)
    , m_baseDirectory(baseDirectory.isEmpty() ? TorProductDirectory::path() : baseDirectory)
    , m_core(std::make_shared<Core>(this))
{
}

// The reader threads hold the core weakly: once the supervisor is gone they
// stop delivering, and the daemon runs on until its owner process ends. A
// reader that is queueing a call finishes first; QObject's destructor then
// drops every call still queued, so no signal follows the supervisor's end.
TorDaemonSupervisor::~TorDaemonSupervisor()
{
    std::lock_guard deliveryGuard(m_core->delivery);
    m_core->released = true;
}

TorDaemonSupervisor::RuntimePaths TorDaemonSupervisor::runtimePaths() const
{
    const QString runtime = QDir(m_baseDirectory).filePath(QStringLiteral("runtime"));
    return RuntimePaths{runtime, runtime + QStringLiteral("/data"), runtime + QStringLiteral("/torrc"),
                        runtime + QStringLiteral("/control_auth_cookie")};
}

void TorDaemonSupervisor::setExtraSearchDirectories(const QStringList &directories)
{
    m_extraSearchDirectories = directories;
}

std::optional<QString> TorDaemonSupervisor::locateExecutable(Executable executable) const
{
    return locateIn(executableNames(executable), m_extraSearchDirectories + executableFolders(executable));
}

std::optional<QString> TorDaemonSupervisor::locateTorBinary()
{
    return locateIn(executableNames(Executable::tor), executableFolders(Executable::tor));
}

std::optional<QString> TorDaemonSupervisor::locateObfs4Binary()
{
    return locateIn(executableNames(Executable::obfs4), executableFolders(Executable::obfs4));
}

std::optional<QString> TorDaemonSupervisor::locateSnowflakeBinary()
{
    return locateIn(executableNames(Executable::snowflake), executableFolders(Executable::snowflake));
}

std::optional<QString> TorDaemonSupervisor::locateHomebrewBinary()
{
    return locateIn(executableNames(Executable::homebrew), executableFolders(Executable::homebrew));
}

TorDaemonSupervisor::RuntimePaths TorDaemonSupervisor::start(const TorSettings &settings)
{
    stop();

    const std::optional<QString> tor = locateExecutable(Executable::tor);
    if (!tor)
        throw TorDaemonError::binaryNotFound();

    const RuntimePaths paths = runtimePaths();
    // The product's folder is its owner's alone (the settings hold private bridge lines).
    TorProductDirectory::makePrivate(m_baseDirectory);
    for (const QString &folder : {paths.runtimeDirectory, paths.dataDirectory}) {
        if (!QDir().mkpath(folder))
            throw TorFolderError::notCreated(folder, QString());
    }
    QFile::setPermissions(paths.dataDirectory, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::remove(paths.cookieAuthFile);

    const std::optional<QString> obfs4 = locateExecutable(Executable::obfs4);
    const std::optional<QString> snowflake = locateExecutable(Executable::snowflake);

    const QString torrc =
        TorConfigGenerator::generateTorrc(settings, paths.dataDirectory, paths.cookieAuthFile, obfs4, snowflake);

    // The torrc may hold private bridge lines: mode 0600 from its first byte. A write that
    // fails (a full disk) is reported as such; tor is never started on an empty torrc.
    if (const std::optional<QString> error = TaviAtomicFile::write(paths.torrcFile, torrc.toUtf8(), TaviAtomicFile::ownerOnly))
        throw std::runtime_error(QStringLiteral("Could not write %1: %2").arg(paths.torrcFile, *error).toStdString());

    logger().log(TaviLogLevel::info, QStringLiteral("daemon"), QStringLiteral("Using tor at ") + *tor);

    // tor watches this process and exits when it is gone.
    const QStringList arguments = {QStringLiteral("-f"), paths.torrcFile, QStringLiteral("__OwningControllerProcess"),
                                   QString::number(::getpid())};

    std::weak_ptr<Core> weakCore = m_core;
    TorChildProcess::Handlers handlers;
    // Only start() counts launches, on this thread: this one will be the next.
    const quint64 launch = m_core->launchCount() + 1;
    handlers.onLine = [weakCore, launch](TorChildProcess::Stream, const QString &line) {
        if (auto core = weakCore.lock())
            core->handleLine(launch, line);
    };
    handlers.onExit = [weakCore](const TorChildProcess &ended, int status, bool bySignal) {
        if (auto core = weakCore.lock())
            core->handleExit(&ended, bySignal ? TorDaemonExit::signal(status) : TorDaemonExit::exitCode(status));
    };

    QString launchError;
    qint64 pid = 0;
    {
        // Hold the lock across the launch: a daemon that ends at once is
        // reported on its reader thread, possibly before launch() returns, and
        // that report must find the process already recorded.
        std::lock_guard guard(m_core->lock);
        auto process = TorChildProcess::launch(*tor, arguments, paths.runtimeDirectory, std::move(handlers), &launchError);
        if (!process) {
            m_core->process.reset();
            throw TorDaemonError::launchFailed(launchError);
        }
        pid = process->pid();
        m_core->process = process;
        m_core->intentionalStop = false;
        ++m_core->launches;
    }

    logger().log(TaviLogLevel::info, QStringLiteral("daemon"),
                 QStringLiteral("Started Tor daemon PID %1 on SOCKS :%2, Control :%3")
                     .arg(QString::number(pid), QString::number(settings.socksPort),
                          QString::number(settings.controlPort)));
    return paths;
}

void TorDaemonSupervisor::stop()
{
    std::shared_ptr<TorChildProcess> process;
    {
        std::lock_guard guard(m_core->lock);
        m_core->intentionalStop = true;
        process = std::move(m_core->process);
        m_core->process.reset();
    }
    if (!process || !process->isRunning())
        return;

    const qint64 pid = process->pid();
    process->sendSignal(SIGTERM);
    int waited = 0;
    while (!process->waitForExit(kStopPollMs)) {
        waited += kStopPollMs;
        if (waited >= kStopGraceMs) {
            process->sendSignal(SIGKILL);
            break;
        }
    }
    logger().log(TaviLogLevel::info, QStringLiteral("daemon"), QStringLiteral("Stopped Tor daemon PID ") + QString::number(pid));
}

quint64 TorDaemonSupervisor::launchNumber() const
{
    return m_core->launchCount();
}

bool TorDaemonSupervisor::isRunning() const
{
    std::lock_guard guard(m_core->lock);
    return m_core->process && m_core->process->isRunning();
}

std::optional<qint64> TorDaemonSupervisor::runningPID() const
{
    std::lock_guard guard(m_core->lock);
    if (m_core->process && m_core->process->isRunning())
        return m_core->process->pid();
    return std::nullopt;
}

QString TorDaemonSupervisor::installTorViaHomebrew(const std::shared_ptr<TaviProcessCancellation> &cancellation,
                                                   const std::function<void(const QString &)> &onOutput)
{
    const std::optional<QString> brew = locateExecutable(Executable::homebrew);
    if (!brew)
        throw TorDaemonError::homebrewNotFound();
    logger().log(TaviLogLevel::info, QStringLiteral("installer"),
                 QStringLiteral("Starting guided Homebrew Tor installation via ") + *brew);

    const TaviProcessResult result = TaviProcessRunner::run({
        .executable = *brew,
        .arguments = {QStringLiteral("install"), QStringLiteral("tor")},
        .environment = {{QStringLiteral("HOMEBREW_NO_AUTO_UPDATE"), QStringLiteral("1")}},
        .cancellation = cancellation,
        .onOutput = onOutput,
    });
    if (result.exitCode != 0 || result.terminatedBySignal) {
        const QString text = result.stderrString().trimmed();
        logger().log(TaviLogLevel::error, QStringLiteral("installer"),
                     QStringLiteral("Homebrew install tor failed (exit %1): %2").arg(QString::number(result.exitCode), text));
        throw TorDaemonError::homebrewInstallFailed(text.isEmpty() ? QStringLiteral("exit ") + QString::number(result.exitCode)
                                                                   : text);
    }
    const std::optional<QString> tor = locateExecutable(Executable::tor);
    if (!tor)
        throw TorDaemonError::binaryNotFound();
    logger().log(TaviLogLevel::info, QStringLiteral("installer"), QStringLiteral("Tor installed successfully at ") + *tor);
    return *tor;
}
