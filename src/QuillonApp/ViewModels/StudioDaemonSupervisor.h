#pragma once

#include "QuillonCore/Engine/TorControlProtocol.h"
#include "QuillonCore/Models/TorSettings.h"
#include "QuillonCore/Services/TorDaemonSupervisor.h"
#include "TaviKit/Utilities/TaviProcessCancellation.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

// The local tor process, shaped like TorDaemonSupervisor (see there for what each call does and
// throws). Every successful start() launches daemon number currentLaunch() (1, 2, ...); each
// signal names the launch it speaks of, so the view model can drop a late event of a daemon it
// has replaced. The signals may be emitted on any thread; the view model receives them through
// queued connections, in the order they were emitted. Production: StudioDaemonSupervisorAdapter.
class StudioDaemonSupervisor : public QObject
{
    Q_OBJECT

public:
    using RuntimePaths = TorDaemonSupervisor::RuntimePaths;
    using Executable = TorDaemonSupervisor::Executable;

    using QObject::QObject;

    virtual RuntimePaths start(const TorSettings &settings) = 0;
    // The number of the latest launch; 0 before the first.
    virtual quint64 currentLaunch() const = 0;
    // Blocks while tor ends (SIGTERM, SIGKILL after 1.5 s).
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    // The executable as start() and installTorViaHomebrew() find it.
    virtual std::optional<QString> locateExecutable(Executable executable) const = 0;
    // Runs "brew install tor" off the caller's thread and resumes the caller (on its thread)
    // with the installed tor's path, or throws what the supervisor's installation threw
    // (TorDaemonError, TaviProcessError::cancelled once `cancellation` was cancelled). onOutput
    // is called on the runner's threads with each chunk of output.
    virtual QCoro::Task<QString> installTorViaHomebrew(std::shared_ptr<TaviProcessCancellation> cancellation,
                                                       std::function<void(const QString &)> onOutput) = 0;

Q_SIGNALS:
    void logLine(quint64 launch, const QString &line);
    void bootstrapProgress(quint64 launch, const TorControlProtocol::BootstrapStatus &status);
    // The daemon ended by itself: its exit code, or the signal that killed it.
    void unexpectedTermination(quint64 launch, const TorDaemonExit &status);
};
