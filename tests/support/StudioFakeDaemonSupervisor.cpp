/*
 * Stands in for the daemon supervisor without starting any process. start() first stops the
 * previous daemon, records the settings, may throw the set error, then bumps the launch number and
 * marks the daemon running. Signals are emitted on a new thread that is joined at once. Each
 * signal carries the launch it speaks of, which defaults to the current one. The executable table
 * is read and written under m_lock.
 */
#include "StudioFakeDaemonSupervisor.h"

#include "QuillonCore/Services/TorDaemonError.h"

#include <QDir>

#include <thread>

StudioFakeDaemonSupervisor::StudioFakeDaemonSupervisor(const QString &runtimeDirectory, QObject *parent)
    : StudioDaemonSupervisor(parent)
    , paths{runtimeDirectory, runtimeDirectory + QStringLiteral("/data"), runtimeDirectory + QStringLiteral("/torrc"),
            runtimeDirectory + QStringLiteral("/control_auth_cookie")}
{
    // This error is used once the scripted installations are used up.
    installs.setFallbackError(TorDaemonError::homebrewNotFound());
}

void StudioFakeDaemonSupervisor::setExecutable(Executable executable, const std::optional<QString> &path)
{
    std::lock_guard guard(m_lock);
    if (path)
        m_executables[executable] = *path;
    else
        m_executables.erase(executable);
}

StudioDaemonSupervisor::RuntimePaths StudioFakeDaemonSupervisor::start(const TorSettings &settings)
{
    // The stop comes first, so stops and onStop count even when startError is thrown. A failed
    // start leaves launch unchanged.
    stop();
    starts.append(settings);
    if (startError)
        std::rethrow_exception(startError);
    // Only the top folder is created; the data folder is not.
    QDir().mkpath(paths.runtimeDirectory);
    // The first successful start is launch 1.
    ++launch;
    running = true;
    return paths;
}

void StudioFakeDaemonSupervisor::stop()
{
    ++stops;
    running = false;
    if (onStop)
        onStop();
}

std::optional<QString> StudioFakeDaemonSupervisor::locateExecutable(Executable executable) const
{
    std::lock_guard guard(m_lock);
    const auto found = m_executables.find(executable);
    if (found == m_executables.end())
        return std::nullopt;
    return found->second;
}

QCoro::Task<QString> StudioFakeDaemonSupervisor::installTorViaHomebrew(std::shared_ptr<TaviProcessCancellation> cancellation,
                                                                       std::function<void(const QString &)> onOutput)
{
    installCancellation = std::move(cancellation);
    installOutput = std::move(onOutput);
    return installs.play();
}

void StudioFakeDaemonSupervisor::emitInstallOutputFromThread(const QStringList &chunks)
{
    // Works on a copy of the handler. join() returns only after every chunk has been handed over,
    // which also keeps the captured references valid.
    const std::function<void(const QString &)> output = installOutput;
    if (!output)
        return;
    std::thread thread([&chunks, &output] {
        for (const QString &chunk : chunks)
            output(chunk);
    });
    thread.join();
}

void StudioFakeDaemonSupervisor::emitFromThread(const std::function<void(StudioFakeDaemonSupervisor &)> &emitting)
{
    // Capturing by reference is fine, because the thread is joined before the function returns.
    std::thread thread([this, &emitting] { emitting(*this); });
    thread.join();
}

void StudioFakeDaemonSupervisor::emitLogLinesFromThread(const QStringList &lines, std::optional<quint64> of)
{
    // launch is read now, on the calling thread. Events for an earlier launch need `of`; for
    // example, pass 2 after a third start.
    const quint64 speaksOf = of.value_or(launch);
    emitFromThread([&lines, speaksOf](StudioFakeDaemonSupervisor &s) {
        for (const QString &line : lines)
            Q_EMIT s.logLine(speaksOf, line);
    });
}

void StudioFakeDaemonSupervisor::emitBootstrapFromThread(int progress, const QString &summary, std::optional<quint64> of)
{
    const quint64 speaksOf = of.value_or(launch);
    emitFromThread([progress, &summary, speaksOf](StudioFakeDaemonSupervisor &s) {
        const TorControlProtocol::BootstrapStatus status(progress, QStringLiteral("bootstrapping"), summary);
        // The line comes before the progress. For example, 50 and "x" give "Bootstrapped 50%
        // (bootstrapping): x".
        Q_EMIT s.logLine(speaksOf, QStringLiteral("Bootstrapped %1% (bootstrapping): %2").arg(progress).arg(summary));
        Q_EMIT s.bootstrapProgress(speaksOf, status);
    });
}

void StudioFakeDaemonSupervisor::emitUnexpectedTerminationFromThread(int exitCode, std::optional<quint64> of)
{
    emitUnexpectedTerminationFromThread(TorDaemonExit::exitCode(exitCode), of);
}

void StudioFakeDaemonSupervisor::emitUnexpectedTerminationFromThread(TorDaemonExit status, std::optional<quint64> of)
{
    const quint64 speaksOf = of.value_or(launch);
    emitFromThread([status, speaksOf](StudioFakeDaemonSupervisor &s) {
        // A termination reported for an earlier launch leaves the current daemon running.
        if (speaksOf == s.launch)
            s.running = false;
        Q_EMIT s.unexpectedTermination(speaksOf, status);
    });
}
