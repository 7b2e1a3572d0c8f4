#pragma once

#include "TaviKit/Utilities/TaviProcessCancellation.h"
#include "QuillonCore/Engine/TorControlProtocol.h"
#include "QuillonCore/Models/TorDaemonExit.h"
#include "QuillonCore/Models/TorSettings.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class TaviAppLogger;
class TorChildProcess;

// Owns the local tor process: lays out the runtime folder, writes the torrc,
// launches tor, reads its output line by line, stops it on request and reports
// a daemon that ends by itself.
//
// tor is started with __OwningControllerProcess set to this process, so it
// ends by itself when this process is gone, even after a crash (tor checks
// every 15 s). The Studio's control connection then takes ownership
// (TAKEOWNERSHIP, and RESETCONF __OwningControllerProcess, see
// TorControlClient::Ownership): from then on tor ends the moment that
// connection closes, so a killed Quillon frees the ports at once.
//
// tor's output and its end are read on background threads; the signals carry
// them to the thread this object lives in, in the order they happened. None is
// emitted once the object is destroyed, nor for a daemon that a later start()
// has replaced: every signal speaks of the latest launch.
class TorDaemonSupervisor : public QObject
{
    Q_OBJECT

public:
    struct RuntimePaths {
        QString runtimeDirectory;
        QString dataDirectory;
        QString torrcFile;
        QString cookieAuthFile;
        bool operator==(const RuntimePaths &other) const = default;
    };

    // Without a folder, the product's folder (TorProductDirectory). Creates nothing.
    explicit TorDaemonSupervisor(const QString &baseDirectory = {}, QObject *parent = nullptr);
    // Leaves a running daemon running (it ends with this process).
    ~TorDaemonSupervisor() override;

    QString baseDirectory() const { return m_baseDirectory; }
    RuntimePaths runtimePaths() const;

    // Launches tor with the settings' torrc; returns once it is launched.
    // Throws TorDaemonError, TorConfigValidationError, or std::runtime_error
    // for a folder or file that cannot be written.
    RuntimePaths start(const TorSettings &settings);
    // Ends the daemon: SIGTERM, then SIGKILL after 1.5 s. Never reports the
    // stopped daemon's exit as unexpected.
    void stop();

    bool isRunning() const;
    std::optional<qint64> runningPID() const;
    // How many daemons start() has launched (0 before the first): the number of
    // the launch the signals speak of.
    quint64 launchNumber() const;

    // Folders searched for the executables before the usual ones (tests, a
    // private tor build).
    void setExtraSearchDirectories(const QStringList &directories);
    QStringList extraSearchDirectories() const { return m_extraSearchDirectories; }

    enum class Executable { tor, obfs4, snowflake, homebrew };
    // The executable as start() and installTorViaHomebrew() find it: this
    // supervisor's extra search folders, then the usual ones. obfs4 is
    // obfs4proxy, else lyrebird.
    std::optional<QString> locateExecutable(Executable executable) const;

    // The same searches without extra folders.
    static std::optional<QString> locateTorBinary();
    static std::optional<QString> locateObfs4Binary();
    static std::optional<QString> locateSnowflakeBinary();
    static std::optional<QString> locateHomebrewBinary();

    // Runs "brew install tor" (blocking); returns the installed tor.
    QString installTorViaHomebrew(const std::shared_ptr<TaviProcessCancellation> &cancellation = {},
                                  const std::function<void(const QString &)> &onOutput = {});

Q_SIGNALS:
    // Every non-blank line tor writes, standard output and standard error; not
    // the lines of a daemon that a later start() replaced.
    void logLine(const QString &line);
    // A "Bootstrapped N% (tag): summary" line, right after its logLine.
    void bootstrapProgress(const TorControlProtocol::BootstrapStatus &status);
    // The daemon ended by itself, after its last logLine: its exit code, or the
    // signal that killed it. Not emitted for a daemon that stop() or a later
    // start() ended, nor once a later start() has launched another.
    void unexpectedTermination(const TorDaemonExit &status);

private:
    struct Core;

    QString m_baseDirectory;
    QStringList m_extraSearchDirectories;
    std::shared_ptr<Core> m_core;
};
