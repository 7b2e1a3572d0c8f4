// The guard against real GNOME proxy settings: in-process through GIO on the keyfile backend
// inside a private XDG_CONFIG_HOME, checked with the real gsettings command. (The dconf store,
// refusing or hung, is tst_SystemSOCKSProxyGuardDconf's.)
#include "FakeNotificationServer.h"
#include "PrivateFolderLinks.h"
#include "QuillonTestEnvironment.h"
#include "RunningTwinProcess.h"
#include "QuillonCore/Services/SystemSOCKSProxyError.h"
#include "QuillonCore/Services/SystemSOCKSProxyGuard.h"
#include "TaviKit/Utilities/TaviWaitFor.h"
#include "QuillonCore/Platform/TorProcessStartTime.h"
#include "TaviKit/Utilities/TaviAppLogger.h"

#include <QDBusConnection>
#include <QDir>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The one service name every snapshot, live check, marker and error message in these tests is
// expected to carry, since the GNOME backend treats the whole proxy schema as a single service.
const QString kService = QStringLiteral("GNOME Proxy");

// "child key value": child is empty for the base schema, value in GVariant text.
using Assignments = QStringList;

// Runs the real gsettings tool and returns its trimmed output, so results compare as GVariant text
// such as 'manual' or 9050 without the trailing newline. On a timeout of 30 seconds or a non-zero
// exit it logs stderr and still returns whatever stdout held, so a failed call shows up in a later
// comparison.
QString gsettings(const QStringList &arguments)
{
    QProcess p;
    p.start(QStringLiteral("gsettings"), arguments);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        qWarning() << "gsettings" << arguments << p.readAllStandardError();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QString schema(const QString &child)
{
    // Maps an empty child to the base schema and any other child to a subschema, for example
    // "socks" gives org.gnome.system.proxy.socks.
    return child.isEmpty() ? QStringLiteral("org.gnome.system.proxy") : QStringLiteral("org.gnome.system.proxy.") + child;
}

QString get(const QString &child, const QString &key)
{
    return gsettings({QStringLiteral("get"), schema(child), key});
}

void apply(const Assignments &assignments)
{
    // Each entry is split on spaces into child, key and value, then the value's pieces are joined
    // back. For " ignore-hosts ['*.corp', 'localhost']" the leading space yields an empty child
    // (base schema), key ignore-hosts, and the rejoined value "['*.corp', 'localhost']".
    for (const QString &a : assignments) {
        const QStringList parts = a.split(QLatin1Char(' '));
        gsettings({QStringLiteral("set"), schema(parts.at(0)), parts.at(1), parts.mid(2).join(QLatin1Char(' '))});
    }
}

// Every key of the proxy schemas, the whole state that a restore must bring back.
QString allSettings()
{
    // The recursive listing covers the base schema and its children, so comparing two listings
    // checks every proxy key at once.
    return gsettings({QStringLiteral("list-recursively"), QStringLiteral("org.gnome.system.proxy")});
}

// Sets environment variables for one scope.
class ScopedEnvironment
{
public:
    // Records, for each name, whether it was set and its old value before overwriting it, so the
    // destructor can restore or unset it when the scope ends.
    explicit ScopedEnvironment(const QList<QPair<QByteArray, QByteArray>> &values)
    {
        for (const auto &[name, value] : values) {
            m_saved.append({name, qEnvironmentVariableIsSet(name.constData()), qgetenv(name.constData())});
            qputenv(name.constData(), value);
        }
    }
    ~ScopedEnvironment()
    {
        for (const auto &s : m_saved) {
            if (s.wasSet)
                qputenv(s.name.constData(), s.value);
            else
                qunsetenv(s.name.constData());
        }
    }

private:
    // One saved variable: wasSet separates an unset variable from one set to an empty value, which
    // the destructor handles differently.
    struct Saved
    {
        QByteArray name;
        bool wasSet;
        QByteArray value;
    };
    QList<Saved> m_saved;
};

} // namespace

// Each slot starts from a fresh QuillonTestEnvironment, whose root holds the guard folder, and
// drives a SystemSOCKSProxyGuard against the keyfile store. Settings are applied and read back
// through the gsettings tool so the checks see what the desktop would see.
class tst_SystemSOCKSProxyGuard : public QObject
{
    Q_OBJECT

    std::unique_ptr<QuillonTestEnvironment> m_env;

    std::unique_ptr<SystemSOCKSProxyGuard> makeGuard() const
    {
        // Every call builds a new guard on the same folder, so a second guard finds the marker an
        // earlier one left; recoveryOnLaunch uses this to play a later launch.
        return std::make_unique<SystemSOCKSProxyGuard>(m_env->root() + QStringLiteral("/guard"));
    }
    QJsonObject markerJson(const SystemSOCKSProxyGuard &guard) const
    {
        // Returns an empty object when the marker cannot be opened or is not a JSON object, so
        // callers can still insert fields into it.
        QFile f(guard.markerPath());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(f.readAll()).object();
    }
    void writeMarkerJson(const SystemSOCKSProxyGuard &guard, const QJsonObject &o) const
    {
        QFile f(guard.markerPath());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QJsonDocument(o).toJson());
    }

    // Proxy hosts and ports filled in while the mode is 'none', plus a bypass list. Entries with a
    // leading space set keys of the base schema.
    static Assignments dormantHosts()
    {
        return {" mode 'none'", "socks host 'socks.corp'", "socks port 1080", "http host 'proxy.corp'", "http port 3128",
                "https host 'proxy.corp'", "https port 3129", "ftp host 'ftp.corp'", "ftp port 2121",
                " ignore-hosts ['*.corp', 'localhost']"};
    }
private slots:
    void initTestCase()
    {
        // The whole suite needs the keyfile backend so the in-process guard and the gsettings tool
        // read and write the same store.
        QCOMPARE(qgetenv("GSETTINGS_BACKEND"), QByteArray("keyfile"));
    }
    // A new environment per test keeps markers and settings from leaking between rows.
    void init() { m_env = std::make_unique<QuillonTestEnvironment>(); }
    void cleanup() { m_env.reset(); }

    // Rows give the starting settings, the bridge port (0 passes no bridge) and the web proxy host
    // expected while switched.
    void enableThenRestoreExactly_data()
    {
        QTest::addColumn<Assignments>("initial");
        QTest::addColumn<int>("httpPort"); // 0: no HTTP bridge
        QTest::addColumn<QString>("httpHostWhileEnabled");
        // An empty assignment list leaves the schema at its defaults.
        QTest::newRow("desktop defaults, with the HTTP bridge") << Assignments() << 8118 << "'127.0.0.1'";
        // Dormant hosts would carry traffic once the mode turns manual, so they are cleared.
        QTest::newRow("dormant hosts, SOCKS only") << dormantHosts() << 0 << "''";
        // A web or FTP proxy in use would carry traffic around Tor: cleared when no HTTP bridge
        // takes its place, also for a bridge port the web proxies cannot be pointed at.
        const Assignments companyProxy{" mode 'manual'", "http host 'proxy.corp'", "http port 3128", "https host '10.1.2.3'",
                                       "https port 3129", "ftp host 'proxy.corp'", "ftp port 3128",
                                       "http use-authentication true", " ignore-hosts @as []"};
        // Ports 80 and 70000 fall outside 1024 to 65535, so the web proxies are cleared just as
        // with no bridge.
        QTest::newRow("manual web proxy, SOCKS only") << companyProxy << 0 << "''";
        QTest::newRow("manual web proxy, bridge on a port below 1024") << companyProxy << 80 << "''";
        QTest::newRow("manual web proxy, bridge port out of range") << companyProxy << 70000 << "''";
        QTest::newRow("manual web proxy, with the HTTP bridge") << companyProxy << 8118 << "'127.0.0.1'";
        QTest::newRow("automatic configuration, with the HTTP bridge")
            << Assignments{" mode 'auto'", " autoconfig-url 'http://wpad.corp/proxy.pac'", "socks host 'socks.corp'",
                           "socks port 1080"}
            << 8118 << "'127.0.0.1'";
        // Every value that is safe to hand back is kept exactly, whatever its form.
        QTest::newRow("host names and bypass entries outside ASCII")
            << Assignments{" mode 'manual'", "socks host 'proxy.bücher.de'", "socks port 1080", "ftp host 'fe80::1%lo'",
                           "ftp port 21", " ignore-hosts ['*.bücher.de', 'intranet host', '<local>']"}
            << 8118 << "'127.0.0.1'";
    }
    void enableThenRestoreExactly()
    {
        QFETCH(Assignments, initial);
        QFETCH(int, httpPort);
        QFETCH(QString, httpHostWhileEnabled);
        apply(initial);
        // Captured after the row's settings are applied, so the final comparison checks that the
        // restore brings back exactly these values.
        const QString before = allSettings();
        const QString modeBefore = get("", "mode");
        auto guard = makeGuard();

        // A port of 0 becomes nullopt, asking for a SOCKS-only switch.
        const auto snapshot = guard->enableSystemProxy(9050, httpPort ? std::optional<int>(httpPort) : std::nullopt);
        QCOMPARE(snapshot.switchedServices, QStringList{kService});
        QCOMPARE(snapshot.serviceName, kService);
        QVERIFY(guard->hasActiveGuardMarker());

        QCOMPARE(get("", "mode"), QStringLiteral("'manual'"));
        QCOMPARE(get("socks", "host"), QStringLiteral("'127.0.0.1'"));
        QCOMPARE(get("socks", "port"), QStringLiteral("9050"));
        // While switched, the bypass list holds only local addresses, whatever the user had
        // before.
        QCOMPARE(get("", "ignore-hosts"), QStringLiteral("['localhost', '127.0.0.1', '::1', '*.local']"));
        // The web proxies point at the bridge or nowhere; the FTP proxy nowhere.
        const bool bridge = httpPort >= 1024 && httpPort <= 65535;
        QCOMPARE(get("http", "host"), httpHostWhileEnabled);
        QCOMPARE(get("https", "host"), httpHostWhileEnabled);
        for (const char *kind : {"http", "https"})
            QCOMPARE(get(kind, "port"), bridge ? QString::number(httpPort) : QStringLiteral("0"));
        QCOMPARE(get("ftp", "host"), QStringLiteral("''"));
        QCOMPARE(get("ftp", "port"), QStringLiteral("0"));
        const auto live = guard->verifySystemProxyLive(9050, httpPort ? std::optional<int>(httpPort) : std::nullopt);
        // The last field follows bridge, so a port outside the valid range is not reported as a
        // live bridge.
        QCOMPARE(live, (SystemSOCKSProxyGuard::LiveState{true, kService, true, bridge}));

        // The backup holds what the user had, mode and bypass list included.
        const auto marker = guard->readGuardMarker();
        QVERIFY(marker && marker->services && marker->services->size() == 1);
        const TorServiceProxyBackup &backup = marker->services->first();
        // gsettings prints the mode quoted, e.g. 'none'; mid(1, size - 2) strips the quotes to
        // none, the form the backup stores.
        QCOMPARE(backup.proxyMode, std::optional<QString>(modeBefore.mid(1, modeBefore.size() - 2)));
        QVERIFY(backup.bypassDomains.has_value());
        // The marker names this process and its start time, which later restores use to decide
        // whose backup it is.
        QCOMPARE(marker->ownerPID, qint32(::getpid()));
        QCOMPARE(marker->ownerStartTime, TorProcessStartTime::ofCurrentProcess());

        QVERIFY(guard->restoreIfNeeded());
        QVERIFY(!guard->hasActiveGuardMarker());
        // The full recursive listing must match byte for byte, mode and bypass list included.
        QCOMPARE(allSettings(), before);
        // A second restore finds no marker and reports false.
        QVERIFY(!guard->restoreIfNeeded()); // nothing left to restore
    }

    void secondEnableKeepsTheSettingsFromBeforeTor()
    {
        apply(dormantHosts());
        const QString before = allSettings();
        auto guard = makeGuard();
        guard->enableSystemProxy(9050);
        const auto first = guard->readGuardMarker();
        // The second enable, on another SOCKS port and with a bridge, must not back up the
        // already-switched settings.
        const auto second = guard->enableSystemProxy(9150, 8118);
        QVERIFY(first);
        // Equal services mean the backup still holds the settings from before the first switch,
        // which is what the final restore brings back.
        QCOMPARE(second.services, first->services);
        QCOMPARE(second.appliedPort, 9150);
        QCOMPARE(second.appliedHTTPPort, std::optional<int>(8118));
        QCOMPARE(get("socks", "port"), QStringLiteral("9150"));
        QCOMPARE(get("https", "port"), QStringLiteral("8118"));
        QVERIFY(guard->restoreIfNeeded());
        QCOMPARE(allSettings(), before);
    }

    // At launch and at every other restore (disconnect, switch-off, kill switch, quit), only a
    // marker of this process or of one that is gone is restored; a running Quillon keeps its own.
    // A marker that names a running process that is not a Quillon (or without the start time
    // that would tell) was not written by Quillon: nothing of it is restored, and the launch
    // moves it aside.
    void recoveryOnLaunch_data()
    {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("outcome"); // restored, left to its owner, not Quillon's
        QTest::addColumn<bool>("atLaunch");
        // Each owner case runs twice, through recoverOnLaunch and through restore, because the two
        // report foreign markers differently.
        for (const bool atLaunch : {true, false}) {
            const char *when = atLaunch ? "launch: " : "restore: ";
            QTest::addRow("%swriter has exited", when) << "dead" << "restored" << atLaunch;
            QTest::addRow("%sanother Quillon still running", when) << "twin" << "left to its owner" << atLaunch;
            QTest::addRow("%sa running process that is not Quillon", when) << "live" << "not Quillon's" << atLaunch;
            // The PID is alive but its start time differs from the recorded one, so the PID was
            // reused and the writer is gone: restored.
            QTest::addRow("%swriter's PID now names another process", when) << "live, other start time" << "restored" << atLaunch;
            QTest::addRow("%srunning process named without start time", when) << "live, no start time" << "not Quillon's" << atLaunch;
            QTest::addRow("%sthis very process", when) << "self" << "restored" << atLaunch;
            // PID 0 names no process, so the marker counts as left by a run that is gone.
            QTest::addRow("%sPID 0", when) << "zero" << "restored" << atLaunch;
        }
    }
    void recoveryOnLaunch()
    {
        QFETCH(QString, owner);
        QFETCH(QString, outcome);
        QFETCH(bool, atLaunch);
        apply(dormantHosts());
        const QString before = allSettings();
        // A guard that is dropped at once leaves its marker and switched settings behind, like a
        // crashed run.
        makeGuard()->enableSystemProxy(9050);

        QProcess child;
        std::unique_ptr<RunningTwinProcess> twin;
        qint64 pid = 0;
        // -1 means the ownerStartTime key is removed from the marker rather than written.
        qint64 startTime = -1; // none recorded
        if (owner == QLatin1String("dead")) {
            child.start(QStringLiteral("true"), {});
            QVERIFY(child.waitForStarted());
            pid = child.processId();
            QVERIFY(child.waitForFinished()); // exited and reaped: nobody has this PID now
            // Any non-negative value works here; the PID no longer exists, so the start time is
            // never compared.
            startTime = 1;
        } else if (owner.startsWith(QLatin1String("live")) || owner == QLatin1String("twin")) {
            if (owner == QLatin1String("twin")) {
                twin = std::make_unique<RunningTwinProcess>();
                pid = twin->pid();
            } else {
                child.start(QStringLiteral("sleep"), {QStringLiteral("60")});
                QVERIFY(child.waitForStarted());
                pid = child.processId();
            }
            QVERIFY(pid > 0);
            const std::optional<qint64> started = TorProcessStartTime::of(pid);
            QVERIFY(started);
            startTime = *started;
            // Shifting the real start time by one makes the recorded owner look like an earlier
            // process that held the same PID.
            if (owner.endsWith(QLatin1String("other start time")))
                ++startTime;
            if (owner.endsWith(QLatin1String("no start time")))
                startTime = -1;
        } else if (owner == QLatin1String("self")) {
            pid = ::getpid();
            startTime = TorProcessStartTime::ofCurrentProcess().value_or(-1);
        }

        // The next launch: a new guard finds the marker the crashed run left.
        auto guard = makeGuard();
        QJsonObject marker = markerJson(*guard);
        // Only the owner fields are rewritten; the backed-up services stay as the enable wrote
        // them.
        marker.insert(QStringLiteral("ownerPID"), pid);
        if (startTime >= 0)
            marker.insert(QStringLiteral("ownerStartTime"), startTime);
        else
            marker.remove(QStringLiteral("ownerStartTime"));
        writeMarkerJson(*guard, marker);

        const bool restored = outcome == QLatin1String("restored");
        const bool foreign = outcome == QLatin1String("not Quillon's");
        if (atLaunch) {
            using Result = SystemSOCKSProxyGuard::LaunchRecovery::Result;
            const auto recovery = guard->recoverOnLaunch();
            // Expected mapping: restored rows give restored, foreign rows give notQuillons, and
            // the twin gives leftToItsOwner.
            QCOMPARE(recovery.result, restored ? Result::restored : foreign ? Result::notQuillons : Result::leftToItsOwner);
            if (foreign) {
                // A foreign marker is moved aside at launch to the .bak path, which the detail
                // reports and which must exist.
                QCOMPARE(recovery.detail, guard->markerPath() + QStringLiteral(".bak"));
                QVERIFY(QFileInfo::exists(recovery.detail));
            }
        } else {
            using Result = SystemSOCKSProxyGuard::RestoreOutcome::Result;
            // Outside launch a foreign marker is not restored and not moved, so it reads as
            // nothingToRestore.
            QCOMPARE(guard->restore().result,
                     restored ? Result::restored : foreign ? Result::nothingToRestore : Result::leftToItsOwner);
        }
        // The marker stays unless it was restored or moved aside at launch; for example the
        // "restore:" row with a live non-app process keeps it active.
        QCOMPARE(guard->hasActiveGuardMarker(), !restored && !(foreign && atLaunch));
        // False in every row: restored or moved-aside markers are gone, and the rest name another
        // process.
        QCOMPARE(guard->ownsGuardMarker(), false);
        if (restored)
            QCOMPARE(allSettings(), before);
        else
            QCOMPARE(get("socks", "host"), QStringLiteral("'127.0.0.1'"));

        // Kills the sleep child; in the dead row it has already exited and this is skipped.
        if (child.state() != QProcess::NotRunning) {
            child.kill();
            child.waitForFinished();
        }
    }

    // Without a settings store that keeps the values (GSettings' memory backend) nothing is
    // switched, and a restore keeps the backup for the next try.
    void storeWithoutBackendChangesNothing()
    {
        apply(dormantHosts());
        const QString before = allSettings();
        auto guard = makeGuard();
        {
            // The memory backend applies to the guard in this process; once the scope ends the
            // gsettings tool again reads the keyfile store.
            ScopedEnvironment memory(QList<QPair<QByteArray, QByteArray>>{{"GSETTINGS_BACKEND", "memory"}});
            try {
                guard->enableSystemProxy(9050, 8118);
                QFAIL("enable should fail");
            } catch (const SystemSOCKSProxyError &e) {
                // The failure is reported before anything is written: no marker, and the keyfile
                // settings unchanged.
                QCOMPARE(e.kind(), SystemSOCKSProxyError::Kind::commandFailed);
                QVERIFY2(e.description(TaviLanguage::en).startsWith("System proxy settings failed: no GNOME settings backend "
                                                                    "is available"),
                         qPrintable(e.description(TaviLanguage::en)));
            }
            QVERIFY(!guard->hasActiveGuardMarker());
        }
        QCOMPARE(allSettings(), before);

        // A real switch in the keyfile store, made so the next restore has something to fail on.
        guard->enableSystemProxy(9050);
        {
            ScopedEnvironment memory(QList<QPair<QByteArray, QByteArray>>{{"GSETTINGS_BACKEND", "memory"}});
            // With no usable backend the restore fails and the guard keeps owning the marker, so
            // the backup survives for a retry.
            const auto outcome = guard->restore();
            QCOMPARE(outcome.result, SystemSOCKSProxyGuard::RestoreOutcome::Result::failed);
            QVERIFY2(outcome.failure.startsWith("no GNOME settings backend is available"), qPrintable(outcome.failure));
            QVERIFY(guard->ownsGuardMarker());
        }
        // Back on the keyfile backend the retry restores and removes the marker.
        QVERIFY(guard->restoreIfNeeded());
        QVERIFY(!guard->hasActiveGuardMarker());
        QCOMPARE(allSettings(), before);
    }

    // A launch whose restore of a crashed run's switch fails takes the backup over: it is this
    // process's to retry now, and a later launch restores it once this process is gone.
    void failedLaunchRestoreTakesTheBackupOver()
    {
        apply(dormantHosts());
        const QString before = allSettings();
        auto guard = makeGuard();
        guard->enableSystemProxy(9050);
        QJsonObject marker = markerJson(*guard);
        // Owner PID 0 makes the marker look left by a run that is gone, so this guard no longer
        // owns it and a launch will try to restore it.
        marker.insert(QStringLiteral("ownerPID"), 0);
        writeMarkerJson(*guard, marker);
        QVERIFY(!guard->ownsGuardMarker());
        {
            ScopedEnvironment memory(QList<QPair<QByteArray, QByteArray>>{{"GSETTINGS_BACKEND", "memory"}});
            // The launch restore fails under the memory backend, with the backend message as
            // detail.
            const auto recovery = guard->recoverOnLaunch();
            QCOMPARE(recovery.result, SystemSOCKSProxyGuard::LaunchRecovery::Result::failed);
            QVERIFY2(recovery.detail.startsWith("no GNOME settings backend is available"), qPrintable(recovery.detail));
        }
        // After the failed launch restore this process owns the marker, keeping the backup for its
        // own later retry.
        QVERIFY(guard->ownsGuardMarker());
        const auto adopted = guard->readGuardMarker();
        QVERIFY(adopted);
        QCOMPARE(adopted->ownerPID, qint32(::getpid()));
        // Only the owner changes on adoption; the services equal those decoded from the marker
        // written before the launch.
        QCOMPARE(adopted->services, TorProxyGuardSnapshot::decode(QJsonDocument(marker).toJson())->services);
        QVERIFY(guard->restoreIfNeeded());
        QCOMPARE(allSettings(), before);
    }

    void olderMarkerStillRestores()
    {
        auto guard = makeGuard();
        guard->enableSystemProxy(9050, 8118);
        // The form written before the per-service list, bypass list, mode and start time.
        writeMarkerJson(*guard, QJsonObject{{"serviceName", kService}, {"wasEnabled", true}, {"previousServer", "socks.corp"},
                                            {"previousPort", 1080}, {"appliedPort", 9050}, {"ownerPID", 0},
                                            {"appliedAt", "2025-01-31T12:00:00Z"}});
        // The older marker has only SOCKS fields; restoring it brings back the SOCKS host and port
        // and leaves the web proxy hosts empty.
        QVERIFY(guard->restoreIfNeeded());
        QCOMPARE(get("socks", "host"), QStringLiteral("'socks.corp'"));
        QCOMPARE(get("socks", "port"), QStringLiteral("1080"));
        QCOMPARE(get("http", "host"), QStringLiteral("''"));
        QCOMPARE(get("https", "host"), QStringLiteral("''"));
        QVERIFY(!guard->hasActiveGuardMarker());
    }

    void valueThatCannotBeKeptRefusesToSwitch_data()
    {
        QTest::addColumn<Assignments>("initial");
        QTest::addColumn<QString>("message");
        // Each row sets a value the guard refuses to back up; the message names the value, its
        // kind and the service.
        QTest::newRow("URL as host") << Assignments{"http host 'http://proxy.corp'", "http port 3128"}
                                     << "the web proxy server 'http://proxy.corp' of 'GNOME Proxy' cannot be kept";
        QTest::newRow("spaced host") << Assignments{"socks host 'socks corp'", "socks port 1080"}
                                     << "the SOCKS proxy server 'socks corp' of 'GNOME Proxy' cannot be kept";
        QTest::newRow("option in the bypass list") << Assignments{" ignore-hosts ['localhost', '-x']"}
                                                   << "the bypass entry '-x' of 'GNOME Proxy' cannot be kept";
        // The trailing space inside the host is what makes this value unusable.
        QTest::newRow("host the tool cannot list") << Assignments{"ftp host 'ftp.corp '", "ftp port 21"}
                                                   << "the FTP proxy server 'ftp.corp ' of 'GNOME Proxy' cannot be kept";
    }
    void valueThatCannotBeKeptRefusesToSwitch()
    {
        QFETCH(Assignments, initial);
        QFETCH(QString, message);
        apply(initial);
        const QString before = allSettings();
        auto guard = makeGuard();
        try {
            guard->enableSystemProxy(9050, 8118);
            QFAIL("enable should fail");
        } catch (const SystemSOCKSProxyError &e) {
            QCOMPARE(e.kind(), SystemSOCKSProxyError::Kind::commandFailed);
            // Only the prefix is checked, so the detail may go on after the named value.
            QVERIFY2(e.detail().startsWith(message), qPrintable(e.detail()));
        }
        QVERIFY(!guard->hasActiveGuardMarker());
        // A refused switch leaves no marker and no changed setting.
        QCOMPARE(allSettings(), before);
    }

    void unreadableMarkerIsMovedAsideByTheNextEnable()
    {
        apply(dormantHosts());
        auto guard = makeGuard();
        guard->enableSystemProxy(9050);
        QJsonObject marker = markerJson(*guard);
        // An appliedAt with fractional seconds makes the marker unreadable to the guard, as the
        // later checks rely on.
        marker.insert(QStringLiteral("appliedAt"), QStringLiteral("2025-01-31T12:00:00.5Z"));
        writeMarkerJson(*guard, marker);
        QFile damaged(guard->markerPath());
        QVERIFY(damaged.open(QIODevice::ReadOnly));
        // The exact bytes are kept to prove the moved-aside copy is the same file, not a rewrite.
        const QByteArray damagedBytes = damaged.readAll();
        damaged.close();

        // The next enable cannot tell what was there before Tor; the unreadable file, which may
        // still say it, is kept beside the new marker instead of being overwritten.
        guard->enableSystemProxy(9150);
        // The new enable writes a readable marker after moving the unreadable one to .bak.
        QVERIFY(guard->readGuardMarker());
        QFile aside(guard->markerPath() + QStringLiteral(".bak"));
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), damagedBytes);
        aside.close();
        // Only the last five warnings are searched, so this check must follow the enable closely.
        const auto entries = TaviAppLogger::shared(QStringLiteral("Quillon")).recentEntries(5, TaviLogLevel::warn);
        QVERIFY(std::any_of(entries.cbegin(), entries.cend(), [&](const TaviLogEntry &entry) {
            return entry.category == QLatin1String("proxy-guard")
                && entry.message == QStringLiteral("The proxy backup %1 could not be read; moved it to %1.bak.")
                                        .arg(guard->markerPath());
        }));

        // A second one goes beside the first.
        writeMarkerJson(*guard, QJsonObject{{"serviceName", kService}});
        guard->enableSystemProxy(9050);
        QVERIFY(QFileInfo::exists(guard->markerPath() + QStringLiteral(".bak.2")));
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), damagedBytes);
    }

    // A restore cannot tell what an unreadable marker held and leaves it; the launch moves it
    // aside (it no longer counts as a switched proxy) and says where it went.
    void unreadableMarkerAtRestoreAndAtLaunch_data()
    {
        QTest::addColumn<QByteArray>("content");
        // Empty content keeps the fractional-seconds marker written above; other rows overwrite
        // the file with broken JSON.
        QTest::newRow("fractional seconds") << QByteArray();
        QTest::newRow("garbage") << QByteArray("{\"serviceName\": 5, garbage");
    }
    void unreadableMarkerAtRestoreAndAtLaunch()
    {
        QFETCH(QByteArray, content);
        auto guard = makeGuard();
        guard->enableSystemProxy(9050);
        QJsonObject marker = markerJson(*guard);
        marker.insert(QStringLiteral("appliedAt"), QStringLiteral("2025-01-31T12:00:00.5Z"));
        writeMarkerJson(*guard, marker);
        // Broken JSON replaces the marker only for rows that give content.
        if (!content.isEmpty()) {
            QFile f(guard->markerPath());
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(content);
        }
        QVERIFY(!guard->readGuardMarker());
        QVERIFY(!guard->ownsGuardMarker());
        // restore treats an unreadable marker as nothing to restore and leaves both the file and
        // the switched settings.
        QCOMPARE(guard->restore().result, SystemSOCKSProxyGuard::RestoreOutcome::Result::nothingToRestore);
        QVERIFY(guard->hasActiveGuardMarker());
        QCOMPARE(get("socks", "host"), QStringLiteral("'127.0.0.1'"));

        // Launch recovery moves the unreadable marker to .bak, so it no longer counts as active.
        const auto recovery = guard->recoverOnLaunch();
        QCOMPARE(recovery.result, SystemSOCKSProxyGuard::LaunchRecovery::Result::movedAside);
        QCOMPARE(recovery.detail, guard->markerPath() + QStringLiteral(".bak"));
        QVERIFY(!guard->hasActiveGuardMarker());
        QVERIFY(QFileInfo::exists(recovery.detail));
        // A second launch finds nothing, since the marker was moved.
        QCOMPARE(guard->recoverOnLaunch().result, SystemSOCKSProxyGuard::LaunchRecovery::Result::nothingToRecover);
    }

    // The backup names the user's proxies: written 0600 in a folder of mode 0700, whatever the
    // umask, also when the folder existed with a wider mode.
    void markerIsPrivate_data()
    {
        QTest::addColumn<bool>("folderExists");
        QTest::newRow("new folder") << false;
        QTest::newRow("existing open folder") << true;
    }
    void markerIsPrivate()
    {
        QFETCH(bool, folderExists);
        const QString folder = m_env->root() + QStringLiteral("/guard");
        // umask 0 means any mode wider than wanted would show through, so the 0600 and 0700 checks
        // prove the guard sets them itself.
        const mode_t saved = ::umask(0);
        if (folderExists) {
            QVERIFY(QDir().mkpath(folder));
            // In Qt's permission flags 0x7777 sets read, write and execute for owner, user, group
            // and other.
            QVERIFY(QFile::setPermissions(folder, QFileDevice::Permissions(0x7777)));
        }
        auto guard = makeGuard();
        guard->enableSystemProxy(9050);
        // Rewriting the marker must keep its private mode.
        guard->enableSystemProxy(9150); // rewritten in place
        ::umask(saved);
        struct stat file{};
        struct stat dir{};
        QCOMPARE(::stat(QFile::encodeName(guard->markerPath()).constData(), &file), 0);
        QCOMPARE(::stat(QFile::encodeName(folder).constData(), &dir), 0);
        // Masking with 07777 also compares the setuid, setgid and sticky bits, which must be
        // clear.
        QCOMPARE(file.st_mode & 07777, mode_t(0600));
        QCOMPARE(dir.st_mode & 07777, mode_t(0700));
        QVERIFY(guard->restoreIfNeeded());
    }

    // A link in the marker folder's place: the user's own link leads to the folder that is made
    // private and holds the backup, which counts as Quillon's and is restored. A link to another
    // user's (sticky) folder, or one that leads nowhere, fails the switch before any setting
    // changes, saying why; the folder it names keeps its mode and its files (a backup found there
    // is not moved about either).
    void aLinkInTheFolderPlace_data()
    {
        QTest::addColumn<PrivateFolderLinks::Kind>("link");
        QTest::addColumn<bool>("markerThere");
        // One row per link kind from PrivateFolderLinks, none with a marker already there.
        for (const PrivateFolderLinks::Row &row : PrivateFolderLinks::rows)
            QTest::newRow(row.name) << row.kind << false;
        QTest::newRow("a link to another user's folder, a marker there")
            << PrivateFolderLinks::Kind::toOtherUsersFolder << true;
    }
    void aLinkInTheFolderPlace()
    {
        QFETCH(PrivateFolderLinks::Kind, link);
        QFETCH(bool, markerThere);
        apply(dormantHosts());
        const QString before = allSettings();
        auto guard = makeGuard();
        // The folder holding the marker, where the link is placed.
        const QString folder = QFileInfo(guard->markerPath()).absolutePath();
        const PrivateFolderLinks::Made made = PrivateFolderLinks::make(link, folder, m_env->root());
        const QString marker = made.target + QStringLiteral("/tor-proxy-guard.json");
        if (markerThere) {
            // The marker can only be planted in a target folder under the test root.
            if (!made.target.startsWith(m_env->root()))
                QSKIP("another user's folder here is not the test's own");
            QFile file(marker);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("{}");
            file.close();
            // Owner-only permissions, so the planted marker is private in a way the guard would
            // accept.
            QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        }
        QString error;
        try {
            // Any std::exception is caught and its text kept, so the non-followed rows can check
            // the message.
            guard->enableSystemProxy(9050);
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
        // A followed link counts as the user's own folder: made private, holding the marker, owned
        // by this process and restorable.
        if (made.followed) {
            QCOMPARE(error, QString());
            QCOMPARE(PrivateFolderLinks::modeOf(made.target), 0700);
            QVERIFY(QFileInfo(marker).isFile());
            QVERIFY(guard->readGuardMarker());
            QVERIFY(guard->ownsGuardMarker());
            QVERIFY(guard->restoreIfNeeded());
            QCOMPARE(allSettings(), before);
            return;
        }
        // The error names the link target and why it is refused: another user's folder or a target
        // that does not exist.
        const QString reason = link == PrivateFolderLinks::Kind::toOtherUsersFolder
                                   ? QStringLiteral("which belongs to the user ") + made.owner
                                   : QStringLiteral("which does not exist");
        QVERIFY2(error.endsWith(QStringLiteral(" private: is a symbolic link to %1, %2").arg(made.target, reason)),
                 qPrintable(error));
        QCOMPARE(allSettings(), before);
        // The target's mode is untouched on refusal.
        QCOMPARE(PrivateFolderLinks::modeOf(made.target), made.mode);
        QCOMPARE(QFileInfo::exists(marker), markerThere);
        // A negative mode means the target does not exist; otherwise its listing must hold only
        // the planted marker, or nothing.
        if (made.target.startsWith(m_env->root()) && made.mode >= 0)
            QCOMPARE(QDir(made.target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                     markerThere ? QStringList{QFileInfo(marker).fileName()} : QStringList());
    }

    void asyncFormsDeliverResultsAndErrors()
    {
        apply(dormantHosts());
        const QString before = allSettings();
        auto guard = makeGuard();
        // taviWaitFor blocks until the async result is ready, then returns it or rethrows its
        // error.
        QCOMPARE(taviWaitFor(guard->detectPrimaryNetworkServiceAsync()), std::optional<QString>(kService));
        const auto snapshot = taviWaitFor(guard->enableSystemProxyAsync(9050));
        QCOMPARE(snapshot.switchedServices, QStringList{kService});
        QVERIFY(taviWaitFor(guard->restoreIfNeededAsync()).restored());
        QCOMPARE(allSettings(), before);
        // The memory backend stays set until the test returns.
        ScopedEnvironment noBackend(QList<QPair<QByteArray, QByteArray>>{{"GSETTINGS_BACKEND", "memory"}});
        // The async enable delivers the backend failure as the same exception the blocking form
        // throws.
        QVERIFY_THROWS_EXCEPTION(SystemSOCKSProxyError, taviWaitFor(guard->enableSystemProxyAsync(9050)));
    }

    // The teardown's restore runs after a switch still in flight (or drops it before it
    // starts), so nothing stays switched.
    void restoreAndWaitFollowsASwitchInFlight()
    {
        apply(dormantHosts());
        const QString before = allSettings();
        auto guard = makeGuard();
        // The switch is started but not waited for, so the restore below may run while it is still
        // in flight.
        auto inFlight = guard->enableSystemProxyAsync(9050, 8118);
        // Either the restore ran after the switch and returned true, or the switch was dropped
        // before it began and no marker exists.
        QVERIFY(guard->restoreIfNeededAndWait() || !guard->hasActiveGuardMarker());
        QVERIFY(!guard->hasActiveGuardMarker());
        QCOMPARE(allSettings(), before);
        try {
            // The in-flight switch either completes with its services or ends as Superseded; both
            // are accepted.
            QCOMPARE(taviWaitFor(std::move(inFlight)).switchedServices, QStringList{kService});
        } catch (const SystemSOCKSProxyGuard::Superseded &) {
        }
        // Nothing is left for a second restore.
        QVERIFY(!guard->restoreIfNeededAndWait());
    }

    void killSwitchAlertReachesTheNotificationServer()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no session bus");
        // Under a name of its own, so that tests running side by side on one bus do not meet.
        const QString name = QStringLiteral("org.freedesktop.Notifications.QuillonTest%1").arg(::getpid());
        FakeNotificationServer server;
        QVERIFY(server.serve(name));

        SystemSOCKSProxyGuard::Options o;
        o.notificationService = name;

        // Without a desktop identity (a command-line process) only the log line is written.
        SystemSOCKSProxyGuard headless(m_env->root() + QStringLiteral("/guard"), o);
        headless.postKillSwitchAlert(QStringLiteral("exit code 1"), TaviLanguage::en);
        // Only the second guard is built with a desktop entry.
        o.desktopEntry = QStringLiteral("com.brimstead.quillon");
        SystemSOCKSProxyGuard guard(m_env->root() + QStringLiteral("/guard"), o);
        guard.postKillSwitchAlert(QStringLiteral("exit code 9"), TaviLanguage::tr);

        // QTRY_COMPARE polls while the event loop runs, so the one call from the second guard has
        // time to arrive.
        QTRY_COMPARE(server.calls.size(), 1);
        const auto &call = server.calls.first();
        QCOMPARE(call.appName, QStringLiteral("Quillon"));
        // Summary and body are in the language passed to postKillSwitchAlert, with the reason
        // placed inside the body.
        QCOMPARE(call.summary, QStringLiteral("Quillon Kill-Switch Uyarısı"));
        QCOMPARE(call.body, QStringLiteral("Tor motoru beklenmedik şekilde durdu (exit code 9). "
                                           "Sızıntıyı önlemek için sistem proxy ayarı geri yüklendi."));
        // Urgency 2 is the critical level of the desktop notification hints.
        QCOMPARE(call.hints.value(QStringLiteral("urgency")).toInt(), 2);
        QCOMPARE(call.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("com.brimstead.quillon"));
        // Only the prefix of the identifier is fixed; the rest varies per alert.
        QVERIFY(call.hints.value(QStringLiteral("x-brimstead-identifier")).toString().startsWith(
            QStringLiteral("com.brimstead.quillon.killswitch.")));

    }
};

// Builds the test main, which runs the private slots in order with init and cleanup around each.
QTEST_MAIN(tst_SystemSOCKSProxyGuard)
#include "tst_SystemSOCKSProxyGuard.moc"
