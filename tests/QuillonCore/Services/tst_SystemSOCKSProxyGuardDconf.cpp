// The guard and quillon-netconf on GNOME's own settings store: dconf on a session bus of this
// test's own (PrivateDconfSession), with the real dconf service, or a stand-in that refuses every
// change or answers none (a hung store). Every change the store commits is recorded, so a switch
// shows as what it is: one batch.
#include "PrivateDconfSession.h"
#include "QuillonSystemProbes.h"

#include "QuillonCore/Services/SystemSOCKSProxyError.h"
#include "QuillonCore/Services/SystemSOCKSProxyGuard.h"
#include "TaviKit/Utilities/TaviWaitFor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTest>

#include <memory>

namespace {

using QuillonSystemProbes::gsettings;
using QuillonSystemProbes::proxySettings;
using QuillonSystemProbes::resetProxySettings;
using Fault = PrivateDconfSession::Fault;

const QString kTool = QStringLiteral(QUILLON_BINARY_DIR "/libexec/quillon/quillon-netconf");

PrivateDconfSession *session = nullptr;

// The folder of each committed change ("/system/proxy/socks/"), once per change.
QStringList changedFolders()
{
    QStringList folders;
    for (const PrivateDconfSession::Change &c : std::as_const(session->changes))
        folders << (c.prefix.endsWith(QLatin1Char('/')) ? c.prefix : c.prefix.left(c.prefix.lastIndexOf(QLatin1Char('/')) + 1));
    return folders;
}

// Each schema written at most once: one batch.
bool isOneBatch(const QStringList &folders)
{
    return !folders.isEmpty() && QSet<QString>(folders.cbegin(), folders.cend()).size() == folders.size();
}

} // namespace

class tst_SystemSOCKSProxyGuardDconf : public QObject
{
    Q_OBJECT

    QTemporaryDir m_product;

    std::unique_ptr<SystemSOCKSProxyGuard> makeGuard() const
    {
        return std::make_unique<SystemSOCKSProxyGuard>(m_product.path());
    }

    // The user's own settings, which the switch replaces and every restore brings back.
    static void userSettings()
    {
        gsettings({"set", "org.gnome.system.proxy", "mode", "'manual'"});
        gsettings({"set", "org.gnome.system.proxy.http", "host", "'proxy.corp'"});
        gsettings({"set", "org.gnome.system.proxy.http", "port", "3128"});
        gsettings({"set", "org.gnome.system.proxy.ftp", "host", "'ftp.corp'"});
        gsettings({"set", "org.gnome.system.proxy.ftp", "port", "2121"});
        gsettings({"set", "org.gnome.system.proxy", "ignore-hosts", "['*.corp', 'localhost']"});
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(session && session->error().isEmpty(), session ? qPrintable(session->error()) : "no session");
        QVERIFY(QFileInfo(kTool).isExecutable());
    }

    void init()
    {
        QVERIFY(session->setFault(Fault::none));
        resetProxySettings();
        QFile::remove(m_product.filePath(SystemSOCKSProxyGuard::markerFileName));
        session->settle();
        session->changes.clear();
    }

    void cleanup() { QVERIFY(session->setFault(Fault::none)); }

    // A switch and its restore are one batch each (every schema written at most once), and the
    // store holds exactly what was there before once it is restored.
    void switchAndRestoreAreOneBatchEach()
    {
        userSettings();
        const QString before = proxySettings();
        session->settle();
        session->changes.clear();
        auto guard = makeGuard();

        const auto snapshot = guard->enableSystemProxy(9050, 8118);
        session->settle();
        QCOMPARE(snapshot.switchedServices, QStringList{SystemSOCKSProxyGuard::serviceName});
        QCOMPARE(gsettings({"get", "org.gnome.system.proxy.socks", "host"}), QString("'127.0.0.1'"));
        QCOMPARE(gsettings({"get", "org.gnome.system.proxy.https", "port"}), QString("8118"));
        // Committed before the call returned (the batch is synced), as one batch.
        const QStringList switched = changedFolders();
        QVERIFY2(isOneBatch(switched), qPrintable(switched.join(' ')));
        QVERIFY(switched.contains("/system/proxy/socks/"));

        session->changes.clear();
        QVERIFY(guard->restoreIfNeeded());
        session->settle();
        const QStringList restored = changedFolders();
        QVERIFY2(isOneBatch(restored), qPrintable(restored.join(' ')));
        QCOMPARE(proxySettings(), before);
        QVERIFY(!guard->hasActiveGuardMarker());
    }

    // quillon-netconf answers a verb with one batch of the same code, read back before it exits.
    void netconfVerbIsOneBatch_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("get");
        QTest::addColumn<QString>("output");
        QTest::newRow("server and port") << QStringList{"-setsocksfirewallproxy", "GNOME Proxy", "127.0.0.1", "9050"}
                                         << "-getsocksfirewallproxy"
                                         << "Enabled: No\nServer: 127.0.0.1\nPort: 9050\nAuthenticated Proxy Enabled: 0\n";
        QTest::newRow("state on, from no proxy") << QStringList{"-setwebproxystate", "GNOME Proxy", "on"} << "-getproxymode"
                                                 << "Mode: manual\n";
        QTest::newRow("bypass list") << QStringList{"-setproxybypassdomains", "GNOME Proxy", "localhost", "*.local"}
                                     << "-getproxybypassdomains" << "localhost\n*.local\n";
    }
    void netconfVerbIsOneBatch()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, get);
        QFETCH(QString, output);
        QProcess tool;
        tool.start(kTool, arguments);
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.exitCode(), 0);
        // The tool exits once the store has the change.
        session->settle();
        const QStringList folders = changedFolders();
        QCOMPARE(folders.size(), 1);
        tool.start(kTool, {get, "GNOME Proxy"});
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(QString::fromUtf8(tool.readAllStandardOutput()), output);
    }

    // A store that refuses: a switch changes nothing and keeps no marker; a restore keeps the
    // backup for the next try, which works once the store takes changes again.
    void refusingStore()
    {
        userSettings();
        const QString before = proxySettings();
        auto guard = makeGuard();

        QVERIFY(session->setFault(Fault::refuse));
        try {
            guard->enableSystemProxy(9050);
            QFAIL("enable should fail");
        } catch (const SystemSOCKSProxyError &e) {
            QVERIFY2(e.detail().startsWith("the GNOME settings did not take the change of "), qPrintable(e.detail()));
        }
        QVERIFY(!guard->hasActiveGuardMarker());
        QVERIFY(session->setFault(Fault::none));
        QCOMPARE(proxySettings(), before);

        guard->enableSystemProxy(9050);
        QVERIFY(session->setFault(Fault::refuse));
        const auto refused = guard->restore();
        QCOMPARE(refused.result, SystemSOCKSProxyGuard::RestoreOutcome::Result::failed);
        QVERIFY2(refused.failure.startsWith("the GNOME settings did not take the change of "), qPrintable(refused.failure));
        QVERIFY(guard->ownsGuardMarker());
        QCOMPARE(gsettings({"get", "org.gnome.system.proxy.socks", "port"}), QString("9050"));

        QVERIFY(session->setFault(Fault::none));
        QVERIFY(guard->restore().restored());
        QCOMPARE(proxySettings(), before);
    }

    // Quit with a store that answers nothing: the restore gives up at the deadline (5 s) and the
    // backup stays for the next launch, which restores it.
    void hungStoreAtQuitKeepsTheBackup()
    {
        userSettings();
        const QString before = proxySettings();
        auto guard = makeGuard();
        guard->enableSystemProxy(9050, 8118);

        QVERIFY(session->setFault(Fault::hang));
        QElapsedTimer quit;
        quit.start();
        QVERIFY(!guard->restoreIfNeededAndWait());
        // Well before the store's own call time-out (25 s), which the old teardown waited out
        // call after call.
        QVERIFY2(quit.elapsed() < 20000, qPrintable(QString::number(quit.elapsed())));
        QVERIFY(session->heldChanges() > 0);
        QVERIFY(guard->hasActiveGuardMarker());
        QVERIFY(session->setFault(Fault::none));
        guard.reset();

        // The next launch.
        QCOMPARE(makeGuard()->recoverOnLaunch().result, SystemSOCKSProxyGuard::LaunchRecovery::Result::restored);
        QCOMPARE(proxySettings(), before);
    }

    // Switches queued behind one the store holds are dropped by the restore that follows them:
    // they would be undone at once.
    void restoreDropsTheQueuedSwitches()
    {
        userSettings();
        const QString before = proxySettings();
        auto guard = makeGuard();
        QVERIFY(session->setFault(Fault::hang));
        QCoro::Task<TorProxyGuardSnapshot> running = guard->enableSystemProxyAsync(9050, 8118);
        QTRY_VERIFY(session->heldChanges() > 0);
        QCoro::Task<TorProxyGuardSnapshot> queued = guard->enableSystemProxyAsync(9150, std::nullopt);
        QCoro::Task<SystemSOCKSProxyGuard::RestoreOutcome> restore = guard->restoreIfNeededAsync();
        QVERIFY_THROWS_EXCEPTION(SystemSOCKSProxyGuard::Superseded, taviWaitFor(std::move(queued)));

        // The store gives up on the held change: the running switch fails and puts back what it
        // had; the restore finds nothing left.
        QVERIFY(session->setFault(Fault::none));
        QVERIFY_THROWS_EXCEPTION(SystemSOCKSProxyError, taviWaitFor(std::move(running)));
        QVERIFY(!taviWaitFor(std::move(restore)).restored());
        QVERIFY(!guard->hasActiveGuardMarker());
        QCOMPARE(proxySettings(), before);
    }

    // A query queued behind a switch (the view model refreshes the network service at any
    // time) changes nothing, so the switch still runs.
    void queryKeepsTheQueuedSwitch()
    {
        auto guard = makeGuard();
        QVERIFY(session->setFault(Fault::hang));
        QCoro::Task<TorProxyGuardSnapshot> running = guard->enableSystemProxyAsync(9050, std::nullopt);
        QTRY_VERIFY(session->heldChanges() > 0);
        QCoro::Task<TorProxyGuardSnapshot> queued = guard->enableSystemProxyAsync(9150, std::nullopt);
        QCoro::Task<std::optional<QString>> service = guard->detectPrimaryNetworkServiceAsync();

        QVERIFY(session->setFault(Fault::none));
        QVERIFY_THROWS_EXCEPTION(SystemSOCKSProxyError, taviWaitFor(std::move(running)));
        QCOMPARE(taviWaitFor(std::move(queued)).switchedServices, QStringList{SystemSOCKSProxyGuard::serviceName});
        QCOMPARE(taviWaitFor(std::move(service)), std::optional<QString>(SystemSOCKSProxyGuard::serviceName));
        QCOMPARE(gsettings({"get", "org.gnome.system.proxy.socks", "port"}), QString("9150"));
        QVERIFY(guard->restoreIfNeeded());
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    PrivateDconfSession dconf;
    session = &dconf;
    tst_SystemSOCKSProxyGuardDconf test;
    const int status = QTest::qExec(&test, argc, argv);
    session = nullptr;
    return status;
}

#include "tst_SystemSOCKSProxyGuardDconf.moc"
