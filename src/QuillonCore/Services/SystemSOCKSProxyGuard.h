#pragma once

#include "QuillonCore/Services/SystemSOCKSProxyStatus.h"
#include "TaviKit/Localization/TaviLanguage.h"
#include "QuillonCore/Services/TorProxyGuardSnapshot.h"

#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <stdexcept>

// Switches the desktop's system proxy to the local Tor daemon and puts it back afterwards. On
// Linux the system proxy is GNOME's proxy settings, one network service named `serviceName`,
// read and written in-process through GIO (TorGnomeProxySettings): a whole switch or restore is
// one batch that the settings store confirms (g_settings_sync) and that is read back exactly.
// quillon-netconf answers networksetup's verbs on the same code for scripts and users.
//
// Before it changes anything the guard writes the crash-recovery marker "tor-proxy-guard.json"
// (mode 0600, in a folder of mode 0700) with the previous settings and the writer's PID and
// start time; the marker is consumed by a restore that worked: on switch-off, disconnect, quit,
// when the daemon dies (the kill switch) and at the next launch after a crash. A restore acts
// only on a marker written by this process or by one that is gone: another running Quillon's
// marker is left to it.
//
// Only a backup Quillon wrote is ever used: a regular file (opened without following links) of
// this user, writable by nobody else, in this user's private folder, whose writer is this
// process, a process that has ended, or a running Quillon (its PID, start time and program). Any
// other file (a link, another user's file, one that names a running process that is not Quillon)
// is never put into GNOME's settings nor carried into a new backup: the launch and the next
// switch move it aside ("tor-proxy-guard.json.bak") with a warning.
//
// The marker is the guard's only memory; every query reads the settings afresh. The synchronous
// operations block the calling thread while the settings store works; the application calls
// the *Async forms, which run one at a time, in call order, on the guard's own worker thread.
// A restore drops the switches queued before it that have not started (they would be undone at
// once); their tasks end with Superseded.
class SystemSOCKSProxyGuard
{
public:
    struct Options
    {
        QString notificationService;  // empty: org.freedesktop.Notifications
        QString desktopEntry;         // the application's desktop entry; empty: no kill-switch notification
        int quitRestoreDeadlineMs = 0; // restoreIfNeededAndWait()'s limit; 0: kDefaultQuitRestoreDeadlineMs
    };

    // The outcome of a restore.
    struct RestoreOutcome
    {
        enum class Result {
            restored,         // the settings read back as recorded; the marker is gone
            nothingToRestore, // no marker, or one that cannot be read
            leftToItsOwner,   // the marker belongs to another running process
            failed,           // the store refused or did not keep it; the marker stays
        };
        Result result = Result::nothingToRestore;
        QString failure; // failed: what went wrong

        bool restored() const { return result == Result::restored; }
        friend bool operator==(const RestoreOutcome &, const RestoreOutcome &) = default;
    };

    // What the launch found of an earlier run.
    struct LaunchRecovery
    {
        enum class Result {
            nothingToRecover,
            restored,       // an earlier run's switch was put back
            leftToItsOwner, // another running process owns the marker
            movedAside,     // the marker could not be read; it now lives at `detail`
            notQuillons,    // the marker is not a backup Quillon wrote; it now lives at `detail`
            failed,         // the restore failed (`detail`); this process now owns the backup
        };
        Result result = Result::nothingToRecover;
        QString detail;
        friend bool operator==(const LaunchRecovery &, const LaunchRecovery &) = default;
    };

    // The error of a switch dropped by a later restore before it started.
    class Superseded : public std::runtime_error
    {
    public:
        Superseded();
    };

    static constexpr int kDefaultQuitRestoreDeadlineMs = 5000;
    static const QString markerFileName; // "tor-proxy-guard.json"
    static const QString serviceName;    // "GNOME Proxy"

    // Without a base directory the marker lives in the product directory
    // ($XDG_DATA_HOME/Brimstead/Quillon). Construction touches no file.
    SystemSOCKSProxyGuard();
    explicit SystemSOCKSProxyGuard(const std::optional<QString> &baseDirectory);
    SystemSOCKSProxyGuard(const std::optional<QString> &baseDirectory, const Options &options);
    // Waits for a call still running, at most the quit deadline (or until the deadline given to
    // restoreIfNeededAndWait()); one that the settings store keeps longer is left to finish (or
    // not) on its own thread.
    ~SystemSOCKSProxyGuard();

    SystemSOCKSProxyGuard(const SystemSOCKSProxyGuard &) = delete;
    SystemSOCKSProxyGuard &operator=(const SystemSOCKSProxyGuard &) = delete;

    // Backs up every active service's settings exactly (a setting that cannot be read or kept
    // stops the switch before anything changes), writes the marker, then points the services at
    // 127.0.0.1 in one batch: SOCKS, and web and secure web when an HTTP port in 1024...65535 is
    // given. No other proxy is left to carry traffic around Tor: without such a port the web
    // and secure web proxies are cleared, and the FTP proxy always is. The backup is what GNOME holds now, unless this process switched already (then
    // the settings from before its first switch are kept); an earlier marker of anyone else is
    // moved aside to "tor-proxy-guard.json.bak", and one of another running Quillon stops the
    // switch. Throws SystemSOCKSProxyError or a file error (std::runtime_error); the returned
    // snapshot's `switchedServices` names the services whose switch worked.
    TorProxyGuardSnapshot enableSystemProxy(int socksPort, std::optional<int> httpPort = std::nullopt);
    TorProxyGuardSnapshot enableSystemSOCKS(int port);

    // Restores from a marker of this process or of one that is gone; the marker is removed only
    // when the settings read back as recorded.
    RestoreOutcome restore();
    bool restoreIfNeeded() { return restore().restored(); }
    // The launch: an unreadable marker, or one Quillon did not write, is moved aside; one whose
    // writer is gone (or is this process) is restored, and when that fails this process takes
    // the backup over.
    LaunchRecovery recoverOnLaunch();
    bool restoreStaleGuardOnLaunch() { return recoverOnLaunch().result == LaunchRecovery::Result::restored; }

    // The marker file exists, readable or not, whoever wrote it.
    bool hasActiveGuardMarker() const;
    // A readable marker written by this very process (its PID and start time).
    bool ownsGuardMarker() const;
    // The marker when it is a file only this user can have written and decodes, whoever wrote it.
    std::optional<TorProxyGuardSnapshot> readGuardMarker() const;

    // `serviceName` when GNOME's proxy schema is installed.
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

    // The same operations on the worker, one at a time.
    QCoro::Task<TorProxyGuardSnapshot> enableSystemProxyAsync(int socksPort, std::optional<int> httpPort = std::nullopt);
    QCoro::Task<RestoreOutcome> restoreIfNeededAsync();
    QCoro::Task<LaunchRecovery> recoverOnLaunchAsync();
    QCoro::Task<std::optional<QString>> detectPrimaryNetworkServiceAsync();
    // restore() on the worker after every call submitted before it (switches that have not
    // started are dropped), blocking the calling thread (without running its event loop) until
    // it is done or `deadline` has passed: the teardown at quit. Past the deadline the marker
    // stays for the next launch and false is returned; the guard's destructor then waits for
    // the call the settings store still holds no longer than the same deadline, so that the
    // whole teardown keeps to it. Without a deadline: the quit deadline from now.
    bool restoreIfNeededAndWait();
    bool restoreIfNeededAndWait(QDeadlineTimer deadline);

    // Parsers of networksetup's (and quillon-netconf's) outputs.
    static SystemSOCKSProxyStatus parseNetworkSetupSOCKSStatus(const QString &output);
    static std::optional<QString> selectPrimaryNetworkService(const QString &listAllOutput);
    static std::optional<QString> mapDeviceToNetworkService(const QString &device, const QString &serviceOrderOutput);
    // "-getproxybypassdomains": one domain a line, or the tool's sentence for an empty list.
    static QStringList parseBypassDomains(const QString &output);
    // "-getproxymode": "Mode: <mode>"; nothing for an unknown mode.
    static std::optional<QString> parseProxyMode(const QString &output);
    // The service list of "-listallnetworkservices" without the header and disabled services.
    static QStringList filterServiceList(const QString &listAllOutput);

    QString markerPath() const;

private:
    struct Core;
    class Worker;
    // A restore drops the switches queued before it; a query changes nothing.
    enum class CallRole { query, switchOn, restore };
    template <typename T, typename Work>
    QCoro::Task<T> submit(CallRole role, Work work);

    std::shared_ptr<Core> m_core;
    std::unique_ptr<Worker> m_worker;
};
