#pragma once

#include "TaviKit/Utilities/TaviProcessCancellation.h"
#include "QuillonCore/Engine/TorControlProtocol.h"
#include "QuillonCore/Models/TorSettings.h"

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
// ends by itself when this process is gone, even after a crash.
class TorDaemonSupervisor
{
public:
    struct RuntimePaths {
        QString runtimeDirectory;
        QString dataDirectory;
        QString torrcFile;
        QString cookieAuthFile;
        bool operator==(const RuntimePaths &other) const = default;
    };

    // Without a folder, the product's folder (TorProductDirectory). Creates nothing.
    explicit TorDaemonSupervisor(const QString &baseDirectory = {});
    ~TorDaemonSupervisor();
    TorDaemonSupervisor(const TorDaemonSupervisor &) = delete;
    TorDaemonSupervisor &operator=(const TorDaemonSupervisor &) = delete;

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

    // Called on background threads (the output reader, the exit watcher);
    // receivers that touch the interface move to the main thread themselves.
    // Set them before the first start. None runs once the supervisor is
    // destroyed; do not destroy it from inside one of them.
    std::function<void(const TorControlProtocol::BootstrapStatus &)> onBootstrapProgress;
    std::function<void(const QString &line)> onLogLine;
    std::function<void(int status)> onUnexpectedTermination;

    // Folders searched for the executables before the usual ones (tests, a
    // private tor build).
    void setExtraSearchDirectories(const QStringList &directories);

    static std::optional<QString> locateTorBinary();
    static std::optional<QString> locateObfs4Binary();
    static std::optional<QString> locateSnowflakeBinary();
    static std::optional<QString> locateHomebrewBinary();

    // Runs "brew install tor" (blocking); returns the installed tor.
    QString installTorViaHomebrew(const std::shared_ptr<TaviProcessCancellation> &cancellation = {},
                                  const std::function<void(const QString &)> &onOutput = {});

private:
    struct Core;
    std::optional<QString> locate(const QStringList &names, const QStringList &folders) const;

    QString m_baseDirectory;
    QStringList m_extraSearchDirectories;
    std::shared_ptr<Core> m_core;
};
