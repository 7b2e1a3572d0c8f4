#pragma once

// moc cannot read the standard library's concepts that the script's coroutine header brings.
#ifndef Q_MOC_RUN
#include "StudioFakeScript.h"
#endif

#include "QuillonApp/ViewModels/StudioDaemonSupervisor.h"

#include <QList>
#include <QStringList>

#include <atomic>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <optional>

// A recording daemon supervisor: start() records the settings and "runs" a daemon (no
// process) with the next launch number, stop() ends it; the signals are emitted from a thread
// of the test's choosing, as the real supervisor's reader threads do, for the current launch
// unless the test names an earlier one.
class StudioFakeDaemonSupervisor final : public StudioDaemonSupervisor
{
    Q_OBJECT

public:
    // start() returns runtime paths in this folder (cookie: <folder>/control_auth_cookie; the
    // fake never writes it).
    explicit StudioFakeDaemonSupervisor(const QString &runtimeDirectory, QObject *parent = nullptr);

    // What locateExecutable() finds; nothing by default.
    void setExecutable(Executable executable, const std::optional<QString> &path);

    // Thrown by every start() while set (after the stop that start() does first).
    std::exception_ptr startError;
    QList<TorSettings> starts;
    int stops = 0;
    std::atomic<bool> running{false};
    std::atomic<quint64> launch{0};
    RuntimePaths paths;
    // What each installation answers (held at a gate while brew "runs"); once used up it throws
    // TorDaemonError::homebrewNotFound(). The latest call's cancellation and output handler
    // are kept so that the test can cancel or write output.
    StudioFakeScript<QString> installs;
    std::shared_ptr<TaviProcessCancellation> installCancellation;
    std::function<void(const QString &)> installOutput;
    // Called by every stop() (the fixture ends the exit checks that ran through the daemon).
    std::function<void()> onStop;

    RuntimePaths start(const TorSettings &settings) override;
    quint64 currentLaunch() const override { return launch; }
    void stop() override;
    bool isRunning() const override { return running; }
    std::optional<QString> locateExecutable(Executable executable) const override;
    QCoro::Task<QString> installTorViaHomebrew(std::shared_ptr<TaviProcessCancellation> cancellation,
                                               std::function<void(const QString &)> onOutput) override;
    // Hands the chunks to the latest installation's output handler from another thread, as the
    // process runner does.
    void emitInstallOutputFromThread(const QStringList &chunks);

    // Runs `emitting` on a new thread and joins it: what it emits reaches the view model through
    // its queued connections, in order, once the test's thread processes events.
    void emitFromThread(const std::function<void(StudioFakeDaemonSupervisor &)> &emitting);
    // `of`: the launch the events speak of; none: the current one.
    void emitLogLinesFromThread(const QStringList &lines, std::optional<quint64> of = std::nullopt);
    // A "Bootstrapped" line, then the progress.
    void emitBootstrapFromThread(int progress, const QString &summary, std::optional<quint64> of = std::nullopt);
    // Also marks the daemon as no longer running, as the real one is by then.
    void emitUnexpectedTerminationFromThread(int exitCode, std::optional<quint64> of = std::nullopt);
    void emitUnexpectedTerminationFromThread(TorDaemonExit status, std::optional<quint64> of = std::nullopt);

private:
    mutable std::mutex m_lock;
    std::map<Executable, QString> m_executables;
};
