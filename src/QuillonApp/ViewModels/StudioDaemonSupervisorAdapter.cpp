/*
 * Wraps a TorDaemonSupervisor. The constructor relays each of its three signals as the adapter's
 * own, tagged with the supervisor's launch number, and the synchronous calls forward straight
 * through. The blocking Homebrew installation runs on a private thread pool through
 * taviRunOnThreadPool. The destructor waits for that pool before the members go, because the job
 * uses m_supervisor.
 */
#include "QuillonApp/ViewModels/StudioDaemonSupervisorAdapter.h"

#include "TaviKit/Utilities/TaviThreadPoolTask.h"

StudioDaemonSupervisorAdapter::StudioDaemonSupervisorAdapter(const QString &baseDirectory,
                                                             const QStringList &searchDirectories, QObject *parent)
    : StudioDaemonSupervisor(parent)
    , m_supervisor(baseDirectory)
    , m_installer(std::make_unique<QThreadPool>())
{
    // These are set in the constructor, before any start or locate call can use them.
    m_supervisor.setExtraSearchDirectories(searchDirectories);
    // The supervisor speaks only of its latest launch, so that is the one to name.
    QObject::connect(&m_supervisor, &TorDaemonSupervisor::logLine, this,
                     [this](const QString &line) { Q_EMIT logLine(m_supervisor.launchNumber(), line); });
    QObject::connect(&m_supervisor, &TorDaemonSupervisor::bootstrapProgress, this,
                     [this](const TorControlProtocol::BootstrapStatus &status) {
                         Q_EMIT bootstrapProgress(m_supervisor.launchNumber(), status);
                     });
    QObject::connect(&m_supervisor, &TorDaemonSupervisor::unexpectedTermination, this,
                     [this](const TorDaemonExit &status) {
                         Q_EMIT unexpectedTermination(m_supervisor.launchNumber(), status);
                     });
}

StudioDaemonSupervisorAdapter::~StudioDaemonSupervisorAdapter()
{
    // Blocks until a running installation returns, since its lambda holds this and uses
    // m_supervisor.
    m_installer->waitForDone();
}

StudioDaemonSupervisor::RuntimePaths StudioDaemonSupervisorAdapter::start(const TorSettings &settings)
{
    return m_supervisor.start(settings);
}

quint64 StudioDaemonSupervisorAdapter::currentLaunch() const
{
    return m_supervisor.launchNumber();
}

void StudioDaemonSupervisorAdapter::stop()
{
    m_supervisor.stop();
}

bool StudioDaemonSupervisorAdapter::isRunning() const
{
    return m_supervisor.isRunning();
}

std::optional<QString> StudioDaemonSupervisorAdapter::locateExecutable(Executable executable) const
{
    return m_supervisor.locateExecutable(executable);
}

QCoro::Task<QString> StudioDaemonSupervisorAdapter::installTorViaHomebrew(
    std::shared_ptr<TaviProcessCancellation> cancellation, std::function<void(const QString &)> onOutput)
{
    // The shared cancellation and onOutput are captured by value for the job. The job's result or
    // exception reaches the caller through the returned task.
    return taviRunOnThreadPool<QString>(m_installer.get(), [this, cancellation, onOutput] {
        return m_supervisor.installTorViaHomebrew(cancellation, onOutput);
    });
}
