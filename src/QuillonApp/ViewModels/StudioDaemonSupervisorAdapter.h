#pragma once

#include "QuillonApp/ViewModels/StudioDaemonSupervisor.h"
#include "QuillonCore/Services/TorDaemonSupervisor.h"

#include <QStringList>
#include <QThreadPool>

#include <memory>

// StudioDaemonSupervisor over a TorDaemonSupervisor of its own, whose signals it passes on with
// the launch they speak of (the supervisor emits none of a replaced daemon). The installation
// runs on a thread of its own; destroying the adapter waits for one still running (cancel it
// first).
class StudioDaemonSupervisorAdapter final : public StudioDaemonSupervisor
{
    Q_OBJECT

public:
    // An empty base directory: the product's folder. The search directories are searched first
    // for tor, the transports and brew.
    StudioDaemonSupervisorAdapter(const QString &baseDirectory, const QStringList &searchDirectories,
                                  QObject *parent = nullptr);
    ~StudioDaemonSupervisorAdapter() override;

    TorDaemonSupervisor &supervisor() { return m_supervisor; }

    RuntimePaths start(const TorSettings &settings) override;
    quint64 currentLaunch() const override;
    void stop() override;
    bool isRunning() const override;
    std::optional<QString> locateExecutable(Executable executable) const override;
    QCoro::Task<QString> installTorViaHomebrew(std::shared_ptr<TaviProcessCancellation> cancellation,
                                               std::function<void(const QString &)> onOutput) override;

private:
    TorDaemonSupervisor m_supervisor;
    // Runs the blocking installation; the destructor waits for it.
    std::unique_ptr<QThreadPool> m_installer;
};
