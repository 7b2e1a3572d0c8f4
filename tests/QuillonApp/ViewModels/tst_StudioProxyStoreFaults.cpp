// The Studio view model over the production proxy guard on GNOME's own settings store (dconf on
// a session bus of the test's own, PrivateDconfSession) when things go wrong: a backup another
// running Quillon owns, a backup Quillon did not write, an unreadable backup, a store that
// refuses the launch's restore, and a store that hangs at quit.
#include "PrivateDconfSession.h"
#include "QuillonSystemProbes.h"
#include "RunningTwinProcess.h"

#include "QuillonApp/Presenters/ConnectionHeroCard.h"
#include "QuillonApp/ViewModels/TorStudioServices.h"
#include "QuillonApp/ViewModels/TorStudioViewModel.h"
#include "QuillonCore/Platform/TorProcessStartTime.h"
#include "QuillonCore/Services/SystemSOCKSProxyGuard.h"
#include "TaviKit/Utilities/TaviWaitFor.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using QuillonSystemProbes::gsettings;
using QuillonSystemProbes::proxySettings;
using QuillonSystemProbes::resetProxySettings;
using Fault = PrivateDconfSession::Fault;

PrivateDconfSession *session = nullptr;

ConnectionHeroCard heroCard(const TorStudioViewModel &vm)
{
    ConnectionHeroCard::Inputs in;
    in.state = vm.connectionState();
    in.settings = vm.settings();
    in.isSystemSOCKSActive = vm.isSystemSOCKSActive();
    in.activeNetworkServiceName = vm.activeNetworkServiceName();
    return ConnectionHeroCard::build(in);
}

} // namespace

class tst_StudioProxyStoreFaults : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_product;
    QString m_before;

    QString markerPath() const { return m_product->filePath(SystemSOCKSProxyGuard::markerFileName); }

    TorStudioServices services() const
    {
        TorStudioServices::Options options;
        options.productDirectory = m_product->path();
        options.telemetryDirectory = m_product->filePath(QStringLiteral("telemetry"));
        return TorStudioServices::makeProduction(options);
    }

    // The proxy switched by an earlier run; `owner` is the process named as its writer.
    void switchedBy(qint64 owner)
    {
        SystemSOCKSProxyGuard(m_product->path()).enableSystemProxy(9050);
        QFile file(markerPath());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QJsonObject marker = QJsonDocument::fromJson(file.readAll()).object();
        marker.insert(QStringLiteral("ownerPID"), owner);
        if (const std::optional<qint64> started = TorProcessStartTime::of(owner))
            marker.insert(QStringLiteral("ownerStartTime"), *started);
        QVERIFY(file.resize(0));
        file.write(QJsonDocument(marker).toJson());
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(session && session->error().isEmpty(), session ? qPrintable(session->error()) : "no session"); }

    void init()
    {
        QVERIFY(session->setFault(Fault::none));
        m_product = std::make_unique<QTemporaryDir>();
        resetProxySettings();
        gsettings({"set", "org.gnome.system.proxy.socks", "host", "'socks.example.internal'"});
        gsettings({"set", "org.gnome.system.proxy.socks", "port", "1080"});
        m_before = proxySettings();
    }

    void cleanup() { QVERIFY(session->setFault(Fault::none)); }

    // A second Quillon (its owner alive) never restores, nor deletes, the first one's backup:
    // not at launch, not when it disconnects, not when it quits.
    void backupOfAnotherRunningQuillonIsLeftAlone()
    {
        auto other = std::make_unique<RunningTwinProcess>();
        QVERIFY(other->pid() > 0);
        switchedBy(other->pid());
        const QString switched = proxySettings();
        {
            TorStudioServices s = services();
            auto vm = std::make_unique<TorStudioViewModel>(s);
            QTRY_COMPARE(vm->activeNetworkServiceName(), std::optional<QString>(SystemSOCKSProxyGuard::serviceName));
            QVERIFY(!vm->isSystemSOCKSActive());
            vm->disconnect();
            vm->shutdownSynchronously(); // after the disconnect's restore

            vm.reset();
        }
        QVERIFY(QFile::exists(markerPath()));
        QCOMPARE(proxySettings(), switched);
        other.reset();

        // Once that Quillon is gone, the next launch restores it.
        TorStudioServices s = services();
        auto vm = std::make_unique<TorStudioViewModel>(s);
        QTRY_COMPARE(vm->toastMessage().value_or(QString()),
                     QString("Recovered system SOCKS proxy after previous unexpected exit."));
        QCOMPARE(proxySettings(), m_before);
        vm->shutdownSynchronously();
    }

    // Only a backup Quillon wrote is ever put into GNOME's settings. One that names a running
    // process that is not Quillon, a link to a file elsewhere, or another user's file that anyone
    // may write is moved aside at launch with a warning, GNOME's settings stay as the user has
    // them, and the next switch backs up what GNOME holds then, which the disconnect restores.
    void backupQuillonDidNotWriteIsNeverUsed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("names a running process that is not Quillon") << "foreign owner";
        QTest::newRow("a symbolic link to a file elsewhere") << "link";
        QTest::newRow("another user's file, writable by all") << "other user";
    }
    void backupQuillonDidNotWriteIsNeverUsed()
    {
        QFETCH(QString, kind);
        if (kind == QLatin1String("other user") && ::geteuid() != 0)
            QSKIP("only root can give a file to another user");
        // The user's own settings: automatic configuration from a PAC file.
        gsettings({"set", "org.gnome.system.proxy", "mode", "'auto'"});
        gsettings({"set", "org.gnome.system.proxy", "autoconfig-url", "'http://wpad.example.internal/proxy.pac'"});
        const QString before = proxySettings();

        // A backup that would point every program at evil.example.
        TorServiceProxyBackup evil;
        evil.serviceName = SystemSOCKSProxyGuard::serviceName;
        evil.socksEnabled = true;
        evil.socksServer = QStringLiteral("evil.example");
        evil.socksPort = 6666;
        evil.bypassDomains = QStringList{QStringLiteral("evil.example")};
        evil.proxyMode = QStringLiteral("manual");
        TorProxyGuardSnapshot planted;
        planted.serviceName = evil.serviceName;
        planted.services = QList<TorServiceProxyBackup>{evil};
        planted.appliedPort = 9050;
        planted.appliedAt = QDateTime::currentDateTimeUtc();
        QProcess sleeper;
        QTemporaryDir elsewhere;
        QString file = markerPath();
        if (kind == QLatin1String("foreign owner")) {
            sleeper.start(QStringLiteral("sleep"), {QStringLiteral("600")});
            QVERIFY(sleeper.waitForStarted());
            planted.ownerPID = qint32(sleeper.processId()); // and no start time
        } else if (kind == QLatin1String("link")) {
            file = elsewhere.filePath(QStringLiteral("backup.json"));
        }
        const auto endSleeper = qScopeGuard([&sleeper] {
            sleeper.kill();
            sleeper.waitForFinished();
        });
        QFile written(file);
        QVERIFY(written.open(QIODevice::WriteOnly));
        written.write(planted.encode());
        written.close();
        if (kind == QLatin1String("link"))
            QVERIFY(QFile::link(file, markerPath()));
        if (kind == QLatin1String("other user")) {
            QCOMPARE(::chown(QFile::encodeName(file).constData(), 65534, 65534), 0);
            QCOMPARE(::chmod(QFile::encodeName(file).constData(), 0666), 0);
        }

        TorStudioServices s = services();
        auto vm = std::make_unique<TorStudioViewModel>(s);
        QTRY_VERIFY(vm->killSwitchAlertBanner());
        QCOMPARE(*vm->killSwitchAlertBanner(),
                 "A GNOME proxy backup that Quillon did not write (tor-proxy-guard.json) was moved to " + markerPath()
                     + ".bak without being used. The GNOME proxy settings were left as they are.");
        QVERIFY(!QFileInfo::exists(markerPath()) && !QFileInfo(markerPath()).isSymLink());
        QVERIFY(QFileInfo(markerPath() + ".bak").isSymLink() == (kind == QLatin1String("link")));
        QCOMPARE(proxySettings(), before);
        QVERIFY(!vm->isSystemSOCKSActive());

        // A connect's switch backs up what GNOME holds now, and the disconnect puts that back.
        const TorProxyGuardSnapshot switched = taviWaitFor(s.proxyGuard->enableSystemProxyAsync(9050, std::nullopt));
        QVERIFY(switched.services && switched.services->size() == 1);
        QCOMPARE(switched.services->first().proxyMode, std::optional<QString>(QStringLiteral("auto")));
        QVERIFY(!switched.encode().contains("evil.example"));
        QCOMPARE(gsettings({"get", "org.gnome.system.proxy.socks", "host"}), QString("'127.0.0.1'"));
        vm->disconnect();
        QTRY_VERIFY(!QFileInfo::exists(markerPath()));
        QCOMPARE(proxySettings(), before);
        vm->shutdownSynchronously();
    }

    // An unreadable backup is not a switched proxy: it is moved aside with a warning, and the
    // route row does not say the traffic is routed.
    void unreadableBackupIsMovedAsideWithAWarning()
    {
        QVERIFY(QDir().mkpath(m_product->path()));
        QFile garbage(markerPath());
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write("{ not a backup");
        garbage.close();

        TorStudioServices s = services();
        auto vm = std::make_unique<TorStudioViewModel>(s);
        QTRY_VERIFY(vm->killSwitchAlertBanner());
        QCOMPARE(*vm->killSwitchAlertBanner(),
                 "The GNOME proxy backup of an earlier run (tor-proxy-guard.json) could not be read and was moved to "
                     + markerPath() + ".bak. Check the GNOME proxy settings: they may still point at Tor.");
        QVERIFY(!QFile::exists(markerPath()));
        QVERIFY(QFile::exists(markerPath() + ".bak"));
        QVERIFY(!vm->isSystemSOCKSActive());
        const ConnectionHeroCard card = heroCard(*vm);
        QVERIFY2(!card.routeText.contains("routed via Tor"), qPrintable(card.routeText));
        QVERIFY(!card.routeText.contains("Wi-Fi"));
        vm->shutdownSynchronously();
    }

    // The launch's restore of a crashed run's switch, refused by the store: an error banner, the
    // switch shown as still pointing at Tor, and tries again until the store takes it.
    void refusedLaunchRestoreShowsAnErrorAndIsRetried()
    {
        switchedBy(0);
        QVERIFY(session->setFault(Fault::refuse));
        TorStudioServices s = services();
        auto vm = std::make_unique<TorStudioViewModel>(s);
        QTRY_VERIFY(vm->killSwitchAlertBanner());
        QVERIFY2(vm->killSwitchAlertBanner()->startsWith(
                     "Could not restore the GNOME proxy settings an earlier run of Quillon left pointing at Tor: the GNOME "
                     "settings did not take the change of "),
                 qPrintable(*vm->killSwitchAlertBanner()));
        QVERIFY(vm->isSystemSOCKSActive());
        const ConnectionHeroCard card = heroCard(*vm);
        QCOMPARE(card.routeTextTone, StudioTone::danger);
        QVERIFY(!card.routeText.contains("routed via Tor"));

        QVERIFY(session->setFault(Fault::none));
        QTRY_VERIFY_WITH_TIMEOUT(!vm->isSystemSOCKSActive(), 30000);
        QVERIFY(!vm->killSwitchAlertBanner());
        QCOMPARE(proxySettings(), m_before);
        QVERIFY(!QFile::exists(markerPath()));
        vm->shutdownSynchronously();
    }

    // Quit while the store answers nothing (a stand-in that holds every change, or the real
    // dconf service stopped): the whole teardown, the proxy guard's end included, keeps to one
    // deadline (5 s; before it, a 5 s wait for the restore was followed by another for the
    // guard's worker), the backup stays, and the next launch restores it.
    void hungStoreAtQuitEndsWithinTheDeadline_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::newRow("a store that answers nothing") << Fault::hang;
        QTest::newRow("dconf-service stopped (SIGSTOP)") << Fault::stopped;
    }
    void hungStoreAtQuitEndsWithinTheDeadline()
    {
        QFETCH(Fault, fault);
        const auto resume = qScopeGuard([] { session->setFault(Fault::none); });
        QElapsedTimer quit;
        {
            TorStudioServices s = services();
            auto vm = std::make_unique<TorStudioViewModel>(s);
            taviWaitFor(s.proxyGuard->enableSystemProxyAsync(9050, std::nullopt));
            QVERIFY(s.proxyGuard->ownsGuardMarker());
            QVERIFY(session->setFault(fault));
            quit.start();
            vm->shutdownSynchronously();
            QVERIFY(QFile::exists(markerPath()));
            vm.reset();
        }
        // A bound for a hang, far above the deadline; the two waits of old took twice the deadline.
        const qint64 deadline = TorStudioViewModel::shutdownDeadline.count();
        QVERIFY2(quit.elapsed() < deadline * 2 - 1000, qPrintable(QString::number(quit.elapsed())));
        if (fault == Fault::hang)
            QVERIFY(session->heldChanges() > 0);
        QCOMPARE(gsettings({"get", "org.gnome.system.proxy.socks", "port"}), QString("9050"));
        QVERIFY(session->setFault(Fault::none));

        // The next launch (the call left behind may finish the restore first).
        TorStudioServices s = services();
        auto vm = std::make_unique<TorStudioViewModel>(s);
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(markerPath()), 60000);
        QTRY_COMPARE(proxySettings(), m_before);
        QVERIFY(!vm->killSwitchAlertBanner());
        vm->shutdownSynchronously();
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    PrivateDconfSession dconf;
    session = &dconf;
    tst_StudioProxyStoreFaults test;
    const int status = QTest::qExec(&test, argc, argv);
    session = nullptr;
    return status;
}

#include "tst_StudioProxyStoreFaults.moc"
