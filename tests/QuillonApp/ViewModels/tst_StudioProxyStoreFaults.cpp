// The Studio view model over the production proxy guard on GNOME's own settings store (dconf on
// a session bus of the test's own, PrivateDconfSession) when things go wrong: a backup another
// running Quillon owns, an unreadable backup, a store that refuses the launch's restore, and a
// store that hangs at quit.
#include "PrivateDconfSession.h"
#include "QuillonSystemProbes.h"

#include "QuillonApp/Presenters/ConnectionHeroCard.h"
#include "QuillonApp/ViewModels/TorStudioServices.h"
#include "QuillonApp/ViewModels/TorStudioViewModel.h"
#include "QuillonCore/Platform/TorProcessStartTime.h"
#include "QuillonCore/Services/SystemSOCKSProxyGuard.h"
#include "TaviKit/Utilities/TaviWaitFor.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

using QuillonSystemProbes::gsettings;
using QuillonSystemProbes::proxySettings;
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
        for (const char *child : {"", ".socks", ".http", ".https", ".ftp"})
            gsettings({"reset-recursively", QStringLiteral("org.gnome.system.proxy") + QLatin1String(child)});
        gsettings({"set", "org.gnome.system.proxy.socks", "host", "'socks.example.internal'"});
        gsettings({"set", "org.gnome.system.proxy.socks", "port", "1080"});
        m_before = proxySettings();
    }

    void cleanup() { QVERIFY(session->setFault(Fault::none)); }

    // A second Quillon (its owner alive) never restores, nor deletes, the first one's backup:
    // not at launch, not when it disconnects, not when it quits.
    void backupOfAnotherRunningQuillonIsLeftAlone()
    {
        QProcess other;
        other.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        QVERIFY(other.waitForStarted());
        switchedBy(other.processId());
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
        other.kill();
        other.waitForFinished();

        // Once that Quillon is gone, the next launch restores it.
        TorStudioServices s = services();
        auto vm = std::make_unique<TorStudioViewModel>(s);
        QTRY_COMPARE(vm->toastMessage().value_or(QString()),
                     QString("Recovered system SOCKS proxy after previous unexpected exit."));
        QCOMPARE(proxySettings(), m_before);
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

    // Quit while the store answers nothing: the teardown ends at the restore's deadline with
    // the backup kept, and the next launch restores it.
    void hungStoreAtQuitEndsWithinTheDeadline()
    {
        {
            TorStudioServices s = services();
            auto vm = std::make_unique<TorStudioViewModel>(s);
            taviWaitFor(s.proxyGuard->enableSystemProxyAsync(9050, std::nullopt));
            QVERIFY(s.proxyGuard->ownsGuardMarker());
            QVERIFY(session->setFault(Fault::hang));
            QElapsedTimer quit;
            quit.start();
            vm->shutdownSynchronously();
            // Before even one call of the old teardown could have run out of time.
            QVERIFY2(quit.elapsed() < 20000, qPrintable(QString::number(quit.elapsed())));
            QVERIFY(session->heldChanges() > 0);
            QVERIFY(QFile::exists(markerPath()));
            vm.reset();
            QVERIFY(session->setFault(Fault::none));
        }
        TorStudioServices s = services();
        auto vm = std::make_unique<TorStudioViewModel>(s);
        QTRY_COMPARE(vm->toastMessage().value_or(QString()),
                     QString("Recovered system SOCKS proxy after previous unexpected exit."));
        QCOMPARE(proxySettings(), m_before);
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
