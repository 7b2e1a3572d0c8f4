#pragma once

#include "QuillonCore/Services/SystemSOCKSProxyStatus.h"
#include "TaviKit/Localization/TaviLanguage.h"
#include "QuillonCore/Services/TorProxyGuardSnapshot.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QThreadPool;

// Switches the desktop's system proxy to the local Tor daemon and puts it back afterwards,
// through the system's proxy tool (networksetup's verbs; on Linux our quillon-netconf, which
// maps them onto GNOME's proxy settings) and the default-route query. Before it changes
// anything it writes the crash-recovery marker "tor-proxy-guard.json" with the previous
// settings of every affected service and the writer's PID; the marker is consumed by a restore
// that worked: on switch-off, disconnect, quit, when the daemon dies (the kill switch) and at
// the next launch after a crash.
//
// The marker is the guard's only memory; every query runs the tools afresh. The synchronous
// operations block the calling thread while the tools run (each run has a time limit); the
// application calls the *Async forms, which run them one at a time on the guard's own worker
// thread and never on the GUI thread.
class SystemSOCKSProxyGuard
{
public:
    struct Options
    {
        QString networksetupPath;     // empty: the installed quillon-netconf
        QString routePath;            // empty: the installed quillon-netconf
        int toolTimeoutMs = 0;        // 0: kDefaultToolTimeoutMs
        QString notificationService;  // empty: org.freedesktop.Notifications
        QString desktopEntry;         // the application's desktop entry; empty: no kill-switch notification
    };

    static constexpr int kDefaultToolTimeoutMs = 15000;
    static const QString markerFileName; // "tor-proxy-guard.json"

    // Without a base directory the marker lives in the product directory
    // ($XDG_DATA_HOME/Brimstead/Quillon). Construction touches no file.
    SystemSOCKSProxyGuard();
    explicit SystemSOCKSProxyGuard(const std::optional<QString> &baseDirectory);
    SystemSOCKSProxyGuard(const std::optional<QString> &baseDirectory, const Options &options);
    ~SystemSOCKSProxyGuard();

    SystemSOCKSProxyGuard(const SystemSOCKSProxyGuard &) = delete;
    SystemSOCKSProxyGuard &operator=(const SystemSOCKSProxyGuard &) = delete;

    // Backs up every active service's settings exactly (a setting that cannot be read or kept
    // stops the switch before anything changes), writes the marker (an unreadable earlier one
    // is moved aside to "tor-proxy-guard.json.bak"), then points every active service at
    // 127.0.0.1 (SOCKS, and web and secure web when an HTTP port in 1024...65535 is given).
    // Throws SystemSOCKSProxyError or a file error (std::runtime_error); the returned
    // snapshot's `switchedServices` names the services whose switch worked.
    TorProxyGuardSnapshot enableSystemProxy(int socksPort, std::optional<int> httpPort = std::nullopt);
    TorProxyGuardSnapshot enableSystemSOCKS(int port);

    // Restores from the marker; the marker is removed only when the restore worked and the
    // settings read back as recorded.
    bool restoreIfNeeded();
    // Restores only when the marker's writer is gone (or is this very process).
    bool restoreStaleGuardOnLaunch();

    bool hasActiveGuardMarker() const;
    std::optional<TorProxyGuardSnapshot> readGuardMarker() const;

    std::optional<QString> detectPrimaryNetworkService() const;
    QStringList detectActiveNetworkServices() const;

    std::optional<SystemSOCKSProxyStatus> readCurrentSystemSOCKS(const QString &serviceName) const;
    std::optional<SystemSOCKSProxyStatus> readCurrentWebProxy(const QString &serviceName) const;
    std::optional<SystemSOCKSProxyStatus> readCurrentSecureWebProxy(const QString &serviceName) const;

    struct LiveState
    {
        bool isActive = false;
        std::optional<QString> serviceName;
        bool socksActive = false;
        bool httpActive = false;
        friend bool operator==(const LiveState &, const LiveState &) = default;
    };
    LiveState verifySystemProxyLive(int expectedSocksPort, std::optional<int> expectedHTTPPort = std::nullopt) const;

    // Logs, then posts the kill-switch desktop notification from the main thread and returns
    // at once. Nothing is posted when the application has no desktop identity
    // (Options::desktopEntry is empty, as in a command-line process).
    void postKillSwitchAlert(const QString &reason, TaviLanguage language) const;

    // The same operations off the GUI thread, one at a time.
    QCoro::Task<TorProxyGuardSnapshot> enableSystemProxyAsync(int socksPort, std::optional<int> httpPort = std::nullopt);
    QCoro::Task<bool> restoreIfNeededAsync();
    QCoro::Task<bool> restoreStaleGuardOnLaunchAsync();
    QCoro::Task<std::optional<QString>> detectPrimaryNetworkServiceAsync();
    // restoreIfNeeded() on the worker after every call submitted before it, blocking the calling
    // thread (without running its event loop) until it is done: the teardown at quit, which must
    // not leave a switch that is still in flight behind.
    bool restoreIfNeededAndWait();

    // Parsers of the tool's outputs.
    static SystemSOCKSProxyStatus parseNetworkSetupSOCKSStatus(const QString &output);
    static std::optional<QString> selectPrimaryNetworkService(const QString &listAllOutput);
    static std::optional<QString> mapDeviceToNetworkService(const QString &device, const QString &serviceOrderOutput);
    // "-getproxybypassdomains": one domain a line, or the tool's sentence for an empty list.
    static QStringList parseBypassDomains(const QString &output);
    // "-getproxymode": "Mode: <mode>"; nothing for an unknown mode.
    static std::optional<QString> parseProxyMode(const QString &output);
    // The service list of "-listallnetworkservices" without the header and disabled services.
    static QStringList filterServiceList(const QString &listAllOutput);

    QString markerPath() const { return m_markerPath; }
    QString networksetupPath() const { return m_networksetupPath; }
    QString routePath() const { return m_routePath; }

    // The installed quillon-netconf: beside the programs in ../libexec/quillon, else in the
    // install prefix chosen at build time.
    static QString defaultToolPath();

private:
    struct ToolRun;
    ToolRun runTool(const QString &path, const QStringList &arguments) const;
    ToolRun networksetup(const QStringList &arguments) const;

    std::optional<SystemSOCKSProxyStatus> readProxyStatus(const QString &flag, const QString &serviceName) const;
    // Throws when a setting cannot be read or kept exactly.
    TorServiceProxyBackup readBackup(const QString &serviceName) const;
    bool readsBackAsRecorded(const TorServiceProxyBackup &backup) const;
    // `changed` turns true once any command of the switch went through.
    void applyProxy(const QString &serviceName, int socksPort, std::optional<int> httpPort, bool &changed) const;
    bool restoreSnapshot(const TorProxyGuardSnapshot &snapshot) const;
    void writeMarker(const TorProxyGuardSnapshot &snapshot) const;
    void removeMarker() const;
    void moveUnreadableMarkerAside() const;
    bool isExecutable(const QString &path) const;

    QString m_markerPath;
    QString m_networksetupPath;
    QString m_routePath;
    int m_toolTimeoutMs;
    QString m_notificationService;
    QString m_desktopEntry;
    std::unique_ptr<QThreadPool> m_worker;
};
