// The Studio view model's state: construction, the environment refresh, the settings reload,
// language, derived values, toasts and the shutdown at quit, over recording fakes on virtual
// time (the settings store and the telemetry bus are the real ones, in a private folder).
#include "StudioConnectionSteps.h"
#include "StudioViewModelFixture.h"
#include "StudioTestValues.h"
#include "StudioViewModelProbe.h"

#include "QuillonCore/Models/TorExitCountry.h"
#include "TaviKit/Localization/TaviLanguage.h"
#include "TaviKit/Suite/TaviLiveActivityTile.h"

#include <QDir>
#include <QFile>
#include <QJSEngine>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTest>

namespace {

using StudioTestValues::state;

using Executable = StudioDaemonSupervisor::Executable;

// Expected toast text after a stale marker is restored, in English and in Turkish.
const QString kRecoveredEN = QStringLiteral("Recovered system SOCKS proxy after previous unexpected exit.");
const QString kRecoveredTR = QStringLiteral("Önceki beklenmedik kapanma sonrası sistem SOCKS ayarı geri yüklendi.");

// Every signal the view model emits, by name, in order.
class SignalLog : public QObject
{
    Q_OBJECT

public:
    // Connects every signal declared by the object's most-derived class to record; starting at
    // methodOffset skips QObject's own and any base class's signals.
    explicit SignalLog(QObject &object)
    {
        const QMetaObject *meta = object.metaObject();
        // The slot is looked up as a QMetaMethod so that it can be paired with each signal method.
        // It takes no arguments, so it accepts signals of any signature.
        const QMetaMethod record = metaObject()->method(metaObject()->indexOfSlot("record()"));
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() == QMetaMethod::Signal)
                QObject::connect(&object, method, this, record);
        }
    }
    QStringList emitted() const { return m_names; }

public Q_SLOTS:
    // senderSignalIndex indexes the sender's meta object, so the recorded name is the emitting
    // signal's. Arguments are ignored, and repeated emissions are each recorded, in order.
    void record() { m_names << QString::fromLatin1(sender()->metaObject()->method(senderSignalIndex()).name()); }

private:
    QStringList m_names;
};

// A circuit of `hops` hops with fingerprints derived from its id.
TorCircuit circuit(const QString &id, const QString &status, int hops, const QString &purpose = "GENERAL")
{
    // Starts with no hops; every hop is appended below.
    TorCircuit c(id, status, {}, purpose, std::nullopt);
    // Hop 0 is the guard, hop 1 the middle relay and every later hop an exit (qMin(i, 2)). For
    // example, circuit("7", …, 3) gives fingerprints "$70A…", "$71A…" and "$72A…", each padded
    // with 'A' to 40 characters, and names relay70, relay71 and relay72.
    const TorRelayRole roles[] = {TorRelayRole::guard, TorRelayRole::middle, TorRelayRole::exit};
    for (int i = 0; i < hops; ++i)
        c.hops.append(TorRelayHop("$" + QString("%1%2").arg(id).arg(i).leftJustified(40, 'A'), "relay" + id + QString::number(i),
                                  roles[qMin(i, 2)]));
    return c;
}

TorTrafficSnapshot rates(double down, double up)
{
    // Byte totals are zero and the timestamp is fixed, so two snapshots built with the same rates
    // compare equal.
    return TorTrafficSnapshot(0, 0, down, up, QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
}

} // namespace

class TestTorStudioViewModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // MARK: Construction

    void constructionWithoutTor()
    {
        // The fixture installs no tor by default, so construction ends in the missing-binary
        // state. It also shows the guard being asked to restore a stale marker before the
        // detection, and that no live tile is written.
        StudioViewModelFixture f;
        TorStudioViewModel &vm = f.make();
        QCOMPARE(vm.connectionState(), TorConnectionState::makeMissingBinary());
        QCOMPARE(vm.torBinaryPath(), std::optional<QString>());
        QCOMPARE(vm.homebrewBinaryPath(), std::optional<QString>());
        QCOMPARE(vm.selectedTab(), TorStudioTab(TorStudioTab::circuitMap));
        QCOMPARE(vm.language(), TaviLanguage::current());
        QCOMPARE(vm.settings(), TorSettings());
        QCOMPARE(vm.trafficSnapshot(), TorTrafficSnapshot(0, 0, 0, 0, f.clock.now()));
        QVERIFY(vm.trafficHistory().isEmpty());
        QVERIFY(!vm.toastMessage());
        QVERIFY(!vm.isSystemSOCKSActive());
        QCOMPARE(vm.activeNetworkServiceName(), std::optional<QString>("Wired connection 1"));
        QCOMPARE(f.proxyGuard.calls, QStringList({"restoreStale", "detect"}));
        QVERIFY(f.supervisor.starts.isEmpty());
        QVERIFY(f.controlPort.calls.isEmpty());
        QVERIFY(!QFile::exists(f.liveTilePath()));

        // Once tor is there, a refresh ends the missing state.
        f.installTor();
        // The fixture's installTor puts tor at /opt/quillon-test/bin/tor, as the next check
        // expects.
        vm.refreshEnvironment();
        QCOMPARE(vm.connectionState(), TorConnectionState::makeStopped());
        QCOMPARE(vm.torBinaryPath(), std::optional<QString>("/opt/quillon-test/bin/tor"));
    }

    void constructionLoadsTheSettingsAndFindsTheExecutables()
    {
        // The saved settings and the located executables (tor, brew, obfs4 as lyrebird, snowflake)
        // are all read at construction, not later.
        StudioViewModelFixture f;
        TorSettings saved;
        saved.exitCountryCode = "NL";
        saved.socksPort = 9250;
        f.saveSettings(saved);
        f.installTor("/srv/tor");
        f.supervisor.setExecutable(Executable::homebrew, "/home/linuxbrew/.linuxbrew/bin/brew");
        f.supervisor.setExecutable(Executable::obfs4, "/usr/bin/lyrebird");
        f.supervisor.setExecutable(Executable::snowflake, "/usr/bin/snowflake-client");
        TorStudioViewModel &vm = f.make();
        QCOMPARE(vm.settings(), saved);
        QCOMPARE(vm.connectionState(), TorConnectionState::makeStopped());
        QCOMPARE(vm.torBinaryPath(), std::optional<QString>("/srv/tor"));
        QCOMPARE(vm.homebrewBinaryPath(), std::optional<QString>("/home/linuxbrew/.linuxbrew/bin/brew"));
        QCOMPARE(vm.obfs4BinaryPath(), std::optional<QString>("/usr/bin/lyrebird"));
        QCOMPARE(vm.snowflakeBinaryPath(), std::optional<QString>("/usr/bin/snowflake-client"));
    }

    // A marker left by an earlier run that is gone is restored with a toast; one of a live
    // process is left alone and is not this process's switch; an unreadable one is moved aside
    // with a warning; a restore the settings store refuses shows an error banner and the backup
    // becomes this process's (the switch shows it as on; it is tried again later).
    void proxyMarkerOnLaunch_data()
    {
        // markerLeft is whether the guard's marker still exists after construction. Only a live
        // owner's marker and a refused restore leave it in place.
        QTest::addColumn<QString>("marker"); // none, stale, live, unreadable, refused
        QTest::addColumn<bool>("turkish");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("banner");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("markerLeft");
        QTest::newRow("no marker") << "none" << false << QString() << QString() << false << false;
        QTest::newRow("stale marker") << "stale" << false << kRecoveredEN << QString() << false << false;
        QTest::newRow("stale marker, Turkish") << "stale" << true << kRecoveredTR << QString() << false << false;
        QTest::newRow("marker of a live process") << "live" << false << QString() << QString() << false << true;
        QTest::newRow("unreadable marker")
            << "unreadable" << false << QString()
            << "The GNOME proxy backup of an earlier run (tor-proxy-guard.json) could not be read and was moved to "
               "/product/tor-proxy-guard.json.bak. Check the GNOME proxy settings: they may still point at Tor."
            << false << false;
        QTest::newRow("unreadable marker, Turkish")
            << "unreadable" << true << QString()
            << "Önceki bir çalışmanın GNOME vekil yedeği (tor-proxy-guard.json) okunamadı ve "
               "/product/tor-proxy-guard.json.bak konumuna taşındı. GNOME vekil ayarlarını denetleyin: hâlâ Tor'u "
               "gösteriyor olabilirler."
            << false << false;
        // The refused restore is the only row where the switch reads as on, since the backup the
        // store would not restore now counts as this process's.
        QTest::newRow("restore refused")
            << "refused" << false << QString()
            << "Could not restore the GNOME proxy settings an earlier run of Quillon left pointing at Tor: the settings "
               "store refused the change. Apps that follow them stay offline; Quillon keeps trying to restore them."
            << true << true;
    }
    void proxyMarkerOnLaunch()
    {
        QFETCH(QString, marker);
        QFETCH(bool, turkish);
        QFETCH(QString, toast);
        QFETCH(QString, banner);
        QFETCH(bool, active);
        QFETCH(bool, markerLeft);
        StudioViewModelFixture f;
        TaviLanguage::setCurrent(turkish ? TaviLanguage::tr : TaviLanguage::en);
        // Maps each marker kind onto the fixture's guard: present unless "none", owner alive only
        // for "live", unreadable only for "unreadable", and restore working unless "refused".
        f.proxyGuard.markerPresent = marker != QLatin1String("none");
        f.proxyGuard.markerOwnerAlive = marker == QLatin1String("live");
        f.proxyGuard.markerUnreadable = marker == QLatin1String("unreadable");
        f.proxyGuard.restoreWorks = marker != QLatin1String("refused");
        TorStudioViewModel &vm = f.make();
        QCOMPARE(vm.toastMessage().value_or(QString()), toast);
        // Even the recovery toast is shown in the normal style, not as an error.
        QVERIFY(!vm.toastIsError());
        QCOMPARE(vm.killSwitchAlertBanner().value_or(QString()), banner);
        QCOMPARE(vm.isSystemSOCKSActive(), active);
        QCOMPARE(f.proxyGuard.markerPresent, markerLeft);
        if (!toast.isEmpty()) {
            // A toast lasts 3.6 seconds of virtual time, after which it is gone.
            f.advance(3.6);
            QVERIFY(!vm.toastMessage());
        }
        // The language is process-wide (setCurrent is stored), so it is reset here for the rows
        // and tests that follow.
        TaviLanguage::setCurrent(TaviLanguage::en);
    }

    // The recovery and the detection run in the guard's order; the switch follows the marker
    // once they have run.
    void recoveryInFlightDuringConstruction()
    {
        StudioViewModelFixture f;
        f.proxyGuard.markerPresent = true;
        // The gate holds every guard call made while it is shut. Construction makes two such
        // calls, the recovery and the detection, both counted below.
        f.proxyGuard.hold = std::make_shared<StudioFakeGate>();
        TorStudioViewModel &vm = f.make();
        // Until the recovery runs, the marker is still on disk and the switch follows it.
        QVERIFY(vm.isSystemSOCKSActive()); // the marker is still there
        QVERIFY(!vm.toastMessage());
        QVERIFY(!vm.activeNetworkServiceName());
        QCOMPARE(f.proxyGuard.hold->waitingCount(), 2);
        // Opening the gate lets both held calls finish; their results are in place when open
        // returns, since no events are processed before the checks.
        f.proxyGuard.hold->open();
        QVERIFY(!vm.isSystemSOCKSActive());
        QCOMPARE(vm.toastMessage(), std::optional<QString>(kRecoveredEN));
        QCOMPARE(vm.activeNetworkServiceName(), std::optional<QString>("Wired connection 1"));
    }

    // MARK: Environment

    void refreshEnvironment_data()
    {
        // The rows encode the rule: with no tor, a stopped, missing or error state becomes
        // missing; with tor, missing becomes stopped and an error stays; an active state
        // (bootstrapping, connected, reconnecting) is kept even when tor disappears. state() turns
        // these names into connection states.
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("torPresent");
        QTest::addColumn<QString>("after");
        QTest::newRow("stopped, tor") << "stopped" << true << "stopped";
        QTest::newRow("stopped, no tor") << "stopped" << false << "missing";
        QTest::newRow("missing, tor") << "missing" << true << "stopped";
        QTest::newRow("missing, no tor") << "missing" << false << "missing";
        QTest::newRow("error, tor") << "error" << true << "error";
        QTest::newRow("error, no tor") << "error" << false << "missing";
        QTest::newRow("bootstrapping, no tor") << "boot:40" << false << "boot:40";
        QTest::newRow("connected, no tor") << "connected" << false << "connected";
        QTest::newRow("reconnecting, no tor") << "reconnecting" << false << "reconnecting";
    }
    void refreshEnvironment()
    {
        QFETCH(QString, before);
        QFETCH(bool, torPresent);
        QFETCH(QString, after);
        StudioViewModelFixture f;
        f.installTor();
        TorStudioViewModel &vm = f.make();
        StudioViewModelProbe::setConnectionState(vm, state(before));
        // Changes what the supervisor reports for tor between construction and the refresh, so the
        // refresh alone decides the outcome.
        f.supervisor.setExecutable(Executable::tor, torPresent ? std::optional<QString>("/usr/sbin/tor") : std::nullopt);
        vm.refreshEnvironment();
        QCOMPARE(vm.connectionState(), state(after));
        QCOMPARE(vm.torBinaryPath(), torPresent ? std::optional<QString>("/usr/sbin/tor") : std::nullopt);
        // A refresh never publishes a live tile, whatever the state.
        QVERIFY(!QFile::exists(f.liveTilePath()));
    }

    void refreshReadsTheMarkerAndTheNetworkService()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = f.make();
        // The marker and the primary service are read again on each refresh, so both changes after
        // construction show up; an absent service gives no name.
        f.proxyGuard.markerPresent = true;
        f.proxyGuard.primaryService = QStringLiteral("Wi-Fi");
        vm.refreshEnvironment();
        QVERIFY(vm.isSystemSOCKSActive());
        QCOMPARE(vm.activeNetworkServiceName(), std::optional<QString>("Wi-Fi"));
        f.proxyGuard.markerPresent = false;
        f.proxyGuard.primaryService.reset();
        vm.refreshEnvironment();
        QVERIFY(!vm.isSystemSOCKSActive());
        QCOMPARE(vm.activeNetworkServiceName(), std::optional<QString>());
    }

    // Only the newest refresh's detection lands.
    void olderDetectionDoesNotLand()
    {
        StudioViewModelFixture f;
        f.proxyGuard.primaryService.reset();
        TorStudioViewModel &vm = f.make();
        // The gate is shut after construction, so only the two refreshes' detections are held by
        // it.
        f.proxyGuard.hold = std::make_shared<StudioFakeGate>();
        vm.refreshEnvironment();
        vm.refreshEnvironment();
        // The service is changed while both detections are held; they report it only when
        // released.
        f.proxyGuard.primaryService = QStringLiteral("Wi-Fi");
        QSignalSpy changes(&vm, &TorStudioViewModel::activeNetworkServiceNameChanged);
        f.proxyGuard.hold->open();
        // The name must change exactly once, although two detections were released.
        QCOMPARE(changes.count(), 1);
        QCOMPARE(vm.activeNetworkServiceName(), std::optional<QString>("Wi-Fi"));
        // The detection only reads the guard's service; it does not change it.
        QCOMPARE(f.proxyGuard.primaryService, std::optional<QString>("Wi-Fi"));
    }

    // MARK: Settings file

    void unchangedReloadEmitsNothing()
    {
        StudioViewModelFixture f;
        TorSettings saved;
        saved.exitCountryCode = "DE";
        f.saveSettings(saved);
        TorStudioViewModel &vm = f.make();
        SignalLog log(vm);
        // Reloading a file identical to what is loaded must emit no signal at all.
        vm.reloadSettingsFromDisk();
        QCOMPARE(log.emitted(), QStringList());

        saved.exitCountryCode = "NL";
        f.saveSettings(saved);
        vm.reloadSettingsFromDisk();
        QCOMPARE(vm.settings().exitCountryCode, QString("NL"));
        QCOMPARE(vm.currentExitCountry().code, QString("NL"));
        // A changed exit country changes the settings and the compact menu-bar label, which shows
        // the exit code, and nothing else. The reload also makes no control-port call.
        QCOMPARE(log.emitted(), QStringList({"settingsChanged", "menuBarCompactLabelChanged"}));
        QVERIFY(f.controlPort.calls.isEmpty());
    }

    // A settings file that cannot be read: the defaults are used and a lasting warning says so
    // (not a toast that goes); it follows the language, stays with the file's own content kept,
    // and goes once a reload reads the file again.
    void unreadableSettingsFileWarns()
    {
        StudioViewModelFixture f;
        TaviLanguage::setCurrent(TaviLanguage::en);
        const QString path = f.productDirectory() + "/settings.json";
        QVERIFY(QDir().mkpath(f.productDirectory()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Truncated JSON with a string where a number belongs, so the file cannot be parsed.
        file.write("{\"socksPort\": \"not a number\"");
        file.close();

        TorStudioViewModel &vm = f.make();
        QCOMPARE(vm.settings(), TorSettings());
        const QString english = "Quillon could not read its settings file " + path
                                + " and is using the default settings. The file is kept, and copied to " + path
                                + ".bak before the settings are next saved.";
        // The warning names the file and the .bak copy that will be made before the next save.
        QCOMPARE(vm.settingsFileWarning(), std::optional<QString>(english));
        // The QML property is a plain string with the same text.
        QCOMPARE(vm.property("settingsFileWarning").toString(), english);
        QVERIFY(!vm.toastMessage());
        // Unlike a toast, the warning is still there after a minute of virtual time.
        f.advance(60);
        QCOMPARE(vm.settingsFileWarning(), std::optional<QString>(english));

        QSignalSpy changes(&vm, &TorStudioViewModel::settingsFileWarningChanged);
        // The warning is rebuilt in the new language and notified once.
        vm.setLanguage(TaviLanguage::tr);
        QCOMPARE(changes.count(), 1);
        QVERIFY(vm.settingsFileWarning()->startsWith("Quillon ayar dosyası " + path + " okunamadı"));
        vm.setLanguage(TaviLanguage::en);

        // An unchanged, still unreadable file keeps it; a good one ends it.
        vm.reloadSettingsFromDisk();
        // The switch back to English was the second change; the reload of the same unreadable file
        // adds none and keeps the text.
        QCOMPARE(changes.count(), 2);
        QCOMPARE(vm.settingsFileWarning(), std::optional<QString>(english));
        TorSettings fixed;
        fixed.exitCountryCode = "CH";
        f.saveSettings(fixed);
        vm.reloadSettingsFromDisk();
        // A readable file clears the warning (third change), and the property reads as an empty
        // string.
        QCOMPARE(changes.count(), 3);
        QVERIFY(!vm.settingsFileWarning());
        QCOMPARE(vm.property("settingsFileWarning").toString(), QString());
        QCOMPARE(vm.settings().exitCountryCode, QString("CH"));
    }

    // The warning says where the unreadable file will be kept and ends once the save that keeps
    // it is done (it would otherwise go on announcing a copy that exists). A second hand edit
    // that breaks the file again is kept beside the first, under the name the warning gives.
    void unreadableSettingsWarningEndsOnceTheFileIsKept()
    {
        StudioViewModelFixture f;
        TaviLanguage::setCurrent(TaviLanguage::en);
        const QString path = f.productDirectory() + "/settings.json";
        QVERIFY(QDir().mkpath(f.productDirectory()));
        // Overwrites the settings file with the given bytes, truncating what was there.
        const auto handEdit = [&path](const QByteArray &bytes) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
        };
        // Returns the file's bytes, or empty bytes when it cannot be opened.
        const auto kept = [](const QString &place) {
            QFile file(place);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const auto warning = [&path](const QString &place) {
            return "Quillon could not read its settings file " + path
                + " and is using the default settings. The file is kept, and copied to " + place
                + " before the settings are next saved.";
        };
        // Truncated JSON, so the file cannot be parsed on launch.
        const QByteArray firstEdit = R"({"bridgeMode":"custom","customBridgeLines":["obfs4 192.0.2.1:443 AAAA"],)";
        handEdit(firstEdit);
        TorStudioViewModel &vm = f.make();
        QCOMPARE(vm.settingsFileWarning(), std::optional<QString>(warning(path + ".bak")));

        QSignalSpy changes(&vm, &TorStudioViewModel::settingsFileWarningChanged);
        // Changing any setting saves. The save first copies the unreadable file to .bak unchanged
        // and then ends the warning, with one notification.
        vm.setKillSwitchAlertEnabled(false);
        QCOMPARE(kept(path + ".bak"), firstEdit);
        QVERIFY(!vm.settingsFileWarning());
        QCOMPARE(vm.property("settingsFileWarning").toString(), QString());
        QCOMPARE(changes.count(), 1);

        // The port is a string, so this file cannot be read either. .bak is taken by the first
        // edit, so the warning now names .bak.2.
        const QByteArray secondEdit = R"({"settingsSchemaVersion":2,"socksPort":"9050"})";
        handEdit(secondEdit);
        vm.reloadSettingsFromDisk();
        QCOMPARE(vm.settingsFileWarning(), std::optional<QString>(warning(path + ".bak.2")));
        vm.setLanguage(TaviLanguage::tr);
        QVERIFY(vm.settingsFileWarning()->contains(" korunuyor ve ayarlar bir sonraki kayıtta önce " + path + ".bak.2"));
        vm.setLanguage(TaviLanguage::en);
        // The next save keeps the second edit in .bak.2, leaves .bak untouched and writes a
        // settings.json that parses again, holding the new value.
        vm.setStartInMenuBarOnly(true);
        QVERIFY(!vm.settingsFileWarning());
        QCOMPARE(kept(path + ".bak.2"), secondEdit);
        QCOMPARE(kept(path + ".bak"), firstEdit);
        QVERIFY(TorSettings::fromJsonData(kept(path)));
        QCOMPARE(vm.settings().startInMenuBarOnly, true);
    }

    // MARK: Language

    void languageSwitch()
    {
        StudioViewModelFixture f;
        TaviLanguage::setCurrent(TaviLanguage::en);
        TorStudioViewModel &vm = f.make();
        QSignalSpy changes(&vm, &TorStudioViewModel::languageChanged);
        // t returns the text for the current language, here the English one.
        QCOMPARE(vm.t("Disconnect", "Bağlantıyı Kes"), QString("Disconnect"));
        vm.setLanguage(TaviLanguage::tr);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(vm.language(), TaviLanguage(TaviLanguage::tr));
        QCOMPARE(TaviLanguage::current(), TaviLanguage(TaviLanguage::tr)); // stored
        QCOMPARE(vm.t("Disconnect", "Bağlantıyı Kes"), QString("Bağlantıyı Kes"));
        // A two-language toast shows the text of the language current when it is shown.
        vm.showToast("Copied Exit IP to clipboard.", "Çıkış IP panoya kopyalandı.", false);
        QCOMPARE(vm.toastMessage(), std::optional<QString>("Çıkış IP panoya kopyalandı."));

        // The kit's language menu changes it too.
        TaviLanguage::setCurrent(TaviLanguage::de);
        // A change made through TaviLanguage directly reaches the view model and is notified as
        // the second change.
        QCOMPARE(vm.language(), TaviLanguage(TaviLanguage::de));
        QCOMPARE(changes.count(), 2);

        // The QML form takes codes only.
        vm.setProperty("language", "xx");
        // An unknown code is ignored; the language stays German.
        QCOMPARE(vm.languageCode(), QString("de"));
        // A known code sets the language and stores it process-wide, giving the third change.
        vm.setProperty("language", "en");
        QCOMPARE(vm.language(), TaviLanguage(TaviLanguage::en));
        QCOMPARE(TaviLanguage::current(), TaviLanguage(TaviLanguage::en));
        QCOMPARE(changes.count(), 3);
    }

    // MARK: Derived values

    void featuredCircuit_data()
    {
        // The rows give the choice order: the selected id if it is present; else a BUILT (in any
        // case) circuit with purpose GENERAL (case-sensitive) and three hops; else a built circuit
        // with hops; else any circuit with hops; else none.
        QTest::addColumn<QList<TorCircuit>>("circuits");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("featured");
        const TorCircuit built3 = circuit("1", "BUILT", 3);
        QTest::newRow("selected id") << QList<TorCircuit>{built3, circuit("2", "LAUNCHED", 1)} << "2" << "2";
        QTest::newRow("selected id missing falls back") << QList<TorCircuit>{built3} << "9" << "1";
        QTest::newRow("general with three hops first")
            << QList<TorCircuit>{circuit("1", "BUILT", 2), circuit("2", "BUILT", 3)} << "" << "2";
        QTest::newRow("built with hops")
            << QList<TorCircuit>{circuit("1", "BUILT", 3, "HS_CLIENT_REND"), circuit("2", "LAUNCHED", 3)} << "" << "1";
        QTest::newRow("any with hops") << QList<TorCircuit>{circuit("1", "BUILT", 0), circuit("2", "LAUNCHED", 1)} << ""
                                       << "2";
        QTest::newRow("lower-case built") << QList<TorCircuit>{circuit("1", "LAUNCHED", 3), circuit("2", "built", 3)} << ""
                                          << "2";
        QTest::newRow("purpose is case-sensitive")
            << QList<TorCircuit>{circuit("1", "BUILT", 3, "general"), circuit("2", "BUILT", 3)} << "" << "2";
        QTest::newRow("no hops anywhere") << QList<TorCircuit>{circuit("1", "BUILT", 0)} << "" << "";
        QTest::newRow("none") << QList<TorCircuit>{} << "" << "";
    }
    void featuredCircuit()
    {
        QFETCH(QList<TorCircuit>, circuits);
        QFETCH(QString, selected);
        QFETCH(QString, featured);
        StudioViewModelFixture f;
        TorStudioViewModel &vm = f.make();
        QSignalSpy featuredChanges(&vm, &TorStudioViewModel::featuredCircuitChanged);
        StudioViewModelProbe::setCircuits(vm, circuits);
        vm.setSelectedCircuitID(selected.isEmpty() ? std::nullopt : std::optional<QString>(selected));
        const std::optional<TorCircuit> found = vm.featuredCircuit();
        QCOMPARE(found ? found->id : QString(), featured);
        const std::optional<TorCircuit> published = vm.property("featuredCircuit").value<std::optional<TorCircuit>>();
        QCOMPARE(published ? published->id : QString(), featured);
        // One notification for setting a non-empty list and one for a non-empty selection. In the
        // fallback row the featured id stays "1", yet the selection still notifies.
        QCOMPARE(featuredChanges.count(), int(!circuits.isEmpty()) + int(!selected.isEmpty()));
    }

    // The drawn circuit follows the chosen exit country and the exits' countries as they become
    // known: a leftover circuit through the previous exit stands back once the new one's is known.
    void featuredCircuitFollowsTheChosenCountry()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = f.make();
        // Both circuits are built three-hop circuits of the same purpose; previous was created
        // later than chosen.
        TorCircuit previous = circuit("1", "BUILT", 3, "CONFLUX_LINKED");
        previous.timeCreated = "2026-03-01T12:05:00";
        TorCircuit chosen = circuit("2", "BUILT", 3, "CONFLUX_LINKED");
        chosen.timeCreated = "2026-03-01T12:00:00";
        TorSettings settings = vm.settings();
        settings.exitCountryCode = "NL";
        StudioViewModelProbe::setSettings(vm, settings);
        StudioViewModelProbe::setCircuits(vm, {previous, chosen});
        // With no exit country known, the newer circuit is drawn.
        QCOMPARE(vm.featuredCircuit()->id, QString("1")); // no country known yet: the newest

        QSignalSpy featuredChanges(&vm, &TorStudioViewModel::featuredCircuitChanged);
        // Knowing only that the previous exit is in another country does not move the drawing,
        // since the chosen circuit's exit is still unknown.
        StudioViewModelProbe::setHopCountries(vm, {{previous.exitHop()->fingerprint, "de"}});
        QCOMPARE(featuredChanges.count(), 0); // the drawn circuit stays
        // The lower-case "nl" matches the chosen code NL, so the circuit through it is drawn.
        StudioViewModelProbe::setHopCountries(vm, {{previous.exitHop()->fingerprint, "de"}, {chosen.exitHop()->fingerprint, "nl"}});
        QCOMPARE(featuredChanges.count(), 1);
        QCOMPARE(vm.featuredCircuit()->id, QString("2"));

        // With automatic exit selection the newer circuit is drawn again.
        settings.exitCountryCode = "AUTO";
        StudioViewModelProbe::setSettings(vm, settings);
        QCOMPARE(featuredChanges.count(), 2);
        QCOMPARE(vm.featuredCircuit()->id, QString("1"));
        // Settings that do not affect the exit country leave the drawn circuit and its signal
        // alone.
        settings.strictExitNodes = !settings.strictExitNodes;
        StudioViewModelProbe::setSettings(vm, settings);
        QCOMPARE(featuredChanges.count(), 2);
    }

    void builtCircuitsAcceptAnyCase()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = f.make();
        // A circuit counts as built when its status is "built" in any case and it has at least one
        // hop; the BUILT circuit without hops is left out.
        StudioViewModelProbe::setCircuits(
            vm, {circuit("1", "built", 3), circuit("2", "LAUNCHED", 3), circuit("3", "BUILT", 0), circuit("4", "Built", 1)});
        QStringList ids;
        for (const TorCircuit &c : vm.builtCircuits())
            ids << c.id;
        QCOMPARE(ids, QStringList({"1", "4"}));
        QCOMPARE(vm.property("builtCircuits").value<QList<TorCircuit>>().size(), 2);
    }

    void menuBarCompactLabel_data()
    {
        // Bootstrapping shows the percentage. Connected shows flag and code while the summed rate
        // is below 1000 B/s: 600 + 399.9 = 999.9 gives the code, 600 + 400 = 1000 gives "1.0 KB/s"
        // and 2,500,000 gives "2.5 MB/s". A NaN rate shows the code. A code outside the catalogue
        // is upper-cased. Reconnecting shows an ellipsis, and the other states show nothing.
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("exitCode");
        QTest::addColumn<double>("down");
        QTest::addColumn<double>("up");
        QTest::addColumn<QString>("label");
        const QString de = TorExitCountry::find("DE").flag;
        QTest::newRow("bootstrapping 5") << "boot:5" << "DE" << 0.0 << 0.0 << "5%";
        QTest::newRow("bootstrapping 42") << "boot:42" << "DE" << 5000.0 << 0.0 << "42%";
        QTest::newRow("connected, 999.9 B/s") << "connected" << "DE" << 600.0 << 399.9 << de + " DE";
        QTest::newRow("connected, 1000 B/s") << "connected" << "DE" << 600.0 << 400.0 << de + " 1.0 KB/s";
        QTest::newRow("connected, MB/s") << "connected" << "DE" << 2'500'000.0 << 0.0 << de + " 2.5 MB/s";
        QTest::newRow("connected, automatic") << "connected" << "AUTO" << 0.0 << 0.0
                                              << TorExitCountry::find("AUTO").flag + " AUTO";
        QTest::newRow("connected, code outside the catalogue") << "connected" << "br" << 0.0 << 0.0
                                                               << TorExitCountry::find("BR").flag + " BR";
        QTest::newRow("connected, no rate") << "connected" << "DE" << qQNaN() << 0.0 << de + " DE";
        QTest::newRow("reconnecting") << "reconnecting" << "DE" << 5000.0 << 0.0 << QString::fromUtf8("\u2026");
        QTest::newRow("stopped") << "stopped" << "DE" << 5000.0 << 0.0 << "";
        QTest::newRow("missing tor") << "missing" << "DE" << 5000.0 << 0.0 << "";
        QTest::newRow("error") << "error" << "DE" << 5000.0 << 0.0 << "";
    }
    void menuBarCompactLabel()
    {
        QFETCH(QString, connection);
        QFETCH(QString, exitCode);
        QFETCH(double, down);
        QFETCH(double, up);
        QFETCH(QString, label);
        StudioViewModelFixture f;
        TorStudioViewModel &vm = f.make();
        TorSettings settings = vm.settings();
        settings.exitCountryCode = exitCode;
        StudioViewModelProbe::setSettings(vm, settings);
        StudioViewModelProbe::setConnectionState(vm, state(connection));
        StudioViewModelProbe::setTrafficSnapshot(vm, rates(down, up));
        QCOMPARE(vm.menuBarCompactLabel(), label.isEmpty() ? std::nullopt : std::optional<QString>(label));
        // An absent label reads as an empty string through the property.
        QCOMPARE(vm.property("menuBarCompactLabel").value<std::optional<QString>>().value_or(QString()), label);
    }

    // Derived values notify with their sources.
    void derivedValuesNotifyWithTheirSources()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = f.make();
        SignalLog log(vm);
        // A connection-state change also notifies the compact label and the exit switch.
        StudioViewModelProbe::setConnectionState(vm, TorConnectionState::makeConnected());
        StudioViewModelProbe::setTrafficSnapshot(vm, rates(2000, 0));
        // A snapshot equal to the current one emits nothing, so the second traffic change is
        // missing from the log.
        StudioViewModelProbe::setTrafficSnapshot(vm, rates(2000, 0)); // same: nothing
        StudioViewModelProbe::setCircuits(vm, {circuit("1", "BUILT", 3)});
        vm.setSelectedCircuitID(QString("1"));
        QCOMPARE(log.emitted(),
                 QStringList({"connectionStateChanged", "menuBarCompactLabelChanged", "exitSwitchChanged",
                              "trafficSnapshotChanged", "menuBarCompactLabelChanged", "circuitsChanged",
                              "featuredCircuitChanged", "selectedCircuitIDChanged", "featuredCircuitChanged"}));
        // The app profiles list has seven entries, read directly or through the property.
        QCOMPARE(vm.appProfiles().size(), 7);
        QCOMPARE(vm.property("appProfiles").value<QList<TorAppProfile>>().size(), 7);
    }

    void shownPortsFollowTheConnection()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = f.make();
        const StudioPorts applied{9350, 9351, 8318, 9353};
        StudioViewModelProbe::setAppliedPorts(vm, applied);
        // While stopped, the shown ports come from the settings, not from the applied ones.
        QCOMPARE(vm.shownPorts(), StudioPorts::fromSettings(vm.settings()));
        StudioViewModelProbe::setConnectionState(vm, TorConnectionState::makeBootstrapping(5, "Starting"));
        // Once the connection is active, the ports applied to the running tor are shown.
        QCOMPARE(vm.shownPorts(), applied);
        QCOMPARE(vm.property("appliedPorts").value<std::optional<StudioPorts>>().value_or(StudioPorts()).socksPort, qint64(9350));
        StudioViewModelProbe::setHopCountries(vm, {{"$AAAA", "de"}});
        QCOMPARE(vm.property("hopCountries").value<StudioHopCountry::Map>(), (StudioHopCountry::Map{{"$AAAA", "de"}}));
    }

    // MARK: Toasts

    // A newer toast replaces the older at once and gets its own full 3.6 s.
    void toastReplacementTiming()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = f.make();
        // The second toast replaces the first at 1.0 s and ends 3.6 s later, at 4.6 s. At 3.6 s,
        // when the first would have ended, it is still shown; it is still there after 3.599 s of
        // its own and gone at exactly 3.6 s.
        vm.showToast("first", false);
        f.advance(1.0);
        vm.showToast("second", true);
        QCOMPARE(vm.toastMessage(), std::optional<QString>("second"));
        QVERIFY(vm.toastIsError());
        f.advance(2.6); // the first toast's time is up: the second stays
        QCOMPARE(vm.toastMessage(), std::optional<QString>("second"));
        f.advance(0.999);
        QCOMPARE(vm.toastMessage(), std::optional<QString>("second"));
        f.advance(0.001);
        QVERIFY(!vm.toastMessage());
        // Only the message clears when the time is up; the error style changes with the next
        // toast.
        QVERIFY(vm.toastIsError()); // the style stays until the next toast
        vm.showToast("third", false);
        QVERIFY(!vm.toastIsError());
    }

    void sameToastAgainRestartsItsTime()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = f.make();
        QSignalSpy changes(&vm, &TorStudioViewModel::toastMessageChanged);
        // Showing the same text again restarts its 3.6 s without a change signal. After 3.0 + 3.0
        // s it is still shown, and it goes 3.6 s after the second show, which gives two changes:
        // shown and hidden.
        vm.showToast("Ports saved.", false);
        f.advance(3.0);
        vm.showToast("Ports saved.", false);
        f.advance(3.0);
        QCOMPARE(vm.toastMessage(), std::optional<QString>("Ports saved."));
        QCOMPARE(changes.count(), 1);
        f.advance(0.6);
        QVERIFY(!vm.toastMessage());
        QCOMPARE(changes.count(), 2);
    }

    // MARK: Quit

    void shutdownWithNothingRunningStillStopsRestoresAndClears()
    {
        StudioViewModelFixture f;
        f.installTor();
        TorStudioViewModel &vm = f.make();
        // Set after construction, so the marker looks like one left by this process's switch,
        // which the shutdown must restore.
        f.proxyGuard.markerPresent = true; // left by a switch still on
        const TaviLiveActivityTile tile(TaviSuiteApp::quillon, f.clock.now(), 1, "Tor Onion Tunnel", "Tor Onion Tüneli",
                                        "x", std::nullopt, std::nullopt, std::nullopt,
                                        TaviLiveActivityTile::Tone::success, 74);
        f.telemetryBus.publishLiveTile(tile, false);
        QVERIFY(QFile::exists(f.liveTilePath()));
        const quint64 generation = vm.connectionGeneration();
        // The construction's guard calls are cleared so that only the shutdown's calls are
        // checked.
        f.proxyGuard.calls.clear();

        SignalLog log(vm);
        vm.shutdownSynchronously();
        // Even with nothing running, the bridge and tor are each stopped once, the proxy is
        // restored by waiting on the guard, the tile is deleted and the connection generation is
        // advanced.
        QCOMPARE(f.httpBridge.stops, 1);
        QCOMPARE(f.supervisor.stops, 1);
        QCOMPARE(f.proxyGuard.calls, QStringList({"restoreAndWait"}));
        QVERIFY(!f.proxyGuard.markerPresent);
        QVERIFY(!QFile::exists(f.liveTilePath()));
        QVERIFY(vm.connectionGeneration() > generation);
        QVERIFY(StudioViewModelProbe::isShutDown(vm));
        f.processEvents(); // the bridge's statistics are delivered later, as usual
        // The log was attached before the shutdown; events processed afterwards still produce no
        // signal.
        QCOMPARE(log.emitted(), QStringList());
        QVERIFY(!vm.toastMessage());
        // The control connection is closed as well, so that no call of a task waits on it.
        QCOMPARE(f.controlPort.calls, QStringList({"disconnect"}));

        // Once: a second call does nothing.
        vm.shutdownSynchronously();
        // A repeated shutdown stops nothing and restores nothing again.
        QCOMPARE(f.supervisor.stops, 1);
        QCOMPARE(f.proxyGuard.calls, QStringList({"restoreAndWait"}));
    }

    // Every task the view model started has ended when the shutdown returns, whatever it was
    // waiting for: a call on the control port, the proxy guard's worker, an exit check, a sleep.
    void shutdownEndsEveryTask_data()
    {
        QTest::addColumn<QString>("waitsOn");
        for (const char *row : {"attach", "bootstrap poll", "telemetry poll", "new identity", "relay country",
                                "exit country", "proxy guard", "exit check", "toast", "telemetry pause",
                                "everything at once"})
            QTest::newRow(row) << QString::fromLatin1(row);
    }
    // Each row holds one call (pushHeld) so that a task stays waiting on it; "everything at once"
    // holds several. The toast row waits on the toast's sleep on the virtual clock. Rows without
    // their own branch only connect fully and rely on the tasks a connection keeps running.
    void shutdownEndsEveryTask()
    {
        QFETCH(QString, waitsOn);
        using namespace StudioConnectionSteps;
        StudioViewModelFixture f;
        const bool all = waitsOn == "everything at once";
        if (waitsOn == "proxy guard" || all)
            f.proxyGuard.hold = std::make_shared<StudioFakeGate>(); // the launch's recovery and detection wait
        TorStudioViewModel &vm = ready(f);
        if (waitsOn == "attach") {
            f.controlPort.connects.pushHeld({});
            vm.connect();
        } else if (waitsOn == "bootstrap poll") {
            f.controlPort.bootstrapStatuses.pushHeld(progress(40));
            vm.connect();
        } else if (waitsOn != "proxy guard" && waitsOn != "toast") {
            if (waitsOn == "telemetry poll")
                f.controlPort.circuits.pushHeld({});
            if (waitsOn == "relay country" || all) {
                f.controlPort.circuits.setFallback({circuit("7", "BUILT", 3)});
                f.controlPort.relayAddresses.pushHeld(QStringLiteral("127.0.0.7"));
            }
            QVERIFY(connectFully(f));
            if (waitsOn == "new identity" || all) {
                f.controlPort.newIdentities.pushHeld({});
                vm.requestNewIdentity();
            }
            if (waitsOn == "exit country" || all) {
                f.controlPort.exitCountries.pushHeld({});
                vm.selectExitCountry("DE");
            }
            if (waitsOn == "exit check" || all) {
                f.exitVerifier.results.pushHeld(TorLeakCheckResult(true, "203.0.113.7", std::nullopt, false,
                                                                   f.clock.now(), "ok"));
                vm.runLeakCheck(false);
            }
        }
        if (waitsOn == "toast" || all)
            vm.showToast("Ports saved.", false);
        f.processEvents();
        // The shutdown is only tested when at least one task is actually running.
        QVERIFY(vm.runningTasks() > 0);

        // Bounded by one minute. Afterwards no task runs and no held call, pending sleep or guard
        // waiter is left.
        vm.shutdownSynchronously(std::chrono::minutes(1));
        QCOMPARE(vm.runningTasks(), 0);
        QCOMPARE(f.controlPort.connects.waitingCalls() + f.controlPort.bootstrapStatuses.waitingCalls()
                     + f.controlPort.circuits.waitingCalls() + f.controlPort.newIdentities.waitingCalls()
                     + f.controlPort.exitCountries.waitingCalls() + f.controlPort.relayAddresses.waitingCalls()
                     + f.exitVerifier.results.waitingCalls(),
                 0);
        QCOMPARE(f.clock.pendingSleeps(), 0);
        QVERIFY(!f.proxyGuard.hold || f.proxyGuard.hold->waitingCount() == 0);
    }

    // MARK: Properties

    void everyPropertyIsReadableAndNotifies()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = f.make();
        // A leak-check result is set so that its optional property holds a value to read.
        StudioViewModelProbe::setLeakCheckResult(vm, TorLeakCheckResult(true, "203.0.113.7", "DE", false,
                                                                        f.clock.now(), "ok"));
        const QMetaObject *meta = vm.metaObject();
        QStringList writable;
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            QVERIFY2(property.hasNotifySignal(), property.name());
            QVERIFY2(property.read(&vm).isValid(), property.name());
            if (property.isWritable())
                writable << property.name();
        }
        // Exactly these five properties are writable, in the order the meta object lists them.
        QCOMPARE(writable, QStringList({"selectedTab", "language", "killSwitchAlertBanner", "exitSwitchFailure",
                                        "selectedCircuitID"}));
        QCOMPARE(vm.property("leakCheckResult").value<std::optional<TorLeakCheckResult>>()->exitIP(), QString("203.0.113.7"));
        const QVariant traffic = vm.property("trafficSnapshot");
        // The traffic snapshot is exposed as the snapshot type itself, not wrapped in an optional.
        QCOMPARE(traffic.metaType(), QMetaType::fromType<TorTrafficSnapshot>());
        QCOMPARE(static_cast<const TorTrafficSnapshot *>(traffic.constData())->bytesRead(), quint64(0));
        // Default settings have SOCKS port 9150 and the automatic exit country.
        QCOMPARE(vm.property("settings").value<TorSettings>().socksPort, 9150);
        QCOMPARE(vm.property("currentExitCountry").value<TorExitCountry>().code, QString("AUTO"));
    }

    // What a QML view sees: the properties it binds to, the writable ones and the actions; the
    // records as the typed values of their properties.
    void readAndCalledFromJavaScript()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = f.make();
        StudioViewModelProbe::setConnectionState(vm, TorConnectionState::makeConnected());
        StudioViewModelProbe::setCircuits(vm, {circuit("7", "BUILT", 3)});
        QJSEngine engine;
        // C++ ownership keeps the engine from deleting the view model, which belongs to the
        // fixture.
        QJSEngine::setObjectOwnership(&vm, QJSEngine::CppOwnership);
        engine.globalObject().setProperty("viewModel", engine.newQObject(&vm));
        // Evaluates a script, logs any JavaScript error with the script, and returns the result as
        // a QVariant.
        const auto run = [&engine](const QString &script) {
            const QJSValue value = engine.evaluate(script);
            if (value.isError())
                qWarning() << script << value.toString();
            return value.toVariant();
        };
        QCOMPARE(vm.property("connectionState").value<TorConnectionState>().kind(), TorConnectionState::connected);
        QCOMPARE(run("viewModel.isConnected && viewModel.isActive").toBool(), true);
        QCOMPARE(vm.property("featuredCircuit").value<std::optional<TorCircuit>>()->hops.at(2).role,
                 TorRelayRole(TorRelayRole::exit));
        QCOMPARE(vm.property("builtCircuits").value<QList<TorCircuit>>().size(), 1);
        QCOMPARE(vm.property("settings").value<TorSettings>().exitCountryCode, QString("AUTO"));
        QCOMPARE(run("viewModel.toastMessage ? 'shown' : 'none'").toString(), QString("none"));
        QCOMPARE(run("viewModel.t('Disconnect', 'Bağlantıyı Kes')").toString(), QString("Disconnect"));
        // Both showToast forms are callable from JavaScript: one text with a style, and two
        // language texts with a style.
        run("viewModel.showToast('Ports saved.', false)");
        QCOMPARE(vm.toastMessage(), std::optional<QString>("Ports saved."));
        run("viewModel.showToast('Failed', 'Başarısız', true)");
        QCOMPARE(vm.toastMessage(), std::optional<QString>("Failed"));
        QVERIFY(vm.toastIsError());
        // A tab can be set from its name as a string.
        run("viewModel.selectedTab = 'streamsTraffic'");
        QCOMPARE(vm.selectedTab(), TorStudioTab(TorStudioTab::streamsTraffic));
        vm.setProperty("selectedCircuitID", QVariant::fromValue(std::optional<QString>("7")));
        QCOMPARE(vm.selectedCircuitID(), std::optional<QString>("7"));
        QCOMPARE(run("typeof viewModel.updateBridgeConfiguration").toString(), QString("function"));
        // handleURLCommand is not exposed to JavaScript.
        QCOMPARE(run("typeof viewModel.handleURLCommand").toString(), QString("undefined"));
    }

    void qmlWrites()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = f.make();
        QSignalSpy tabs(&vm, &TorStudioViewModel::selectedTabChanged);
        vm.setProperty("selectedTab", "bridgesLogs");
        QCOMPARE(vm.selectedTab(), TorStudioTab(TorStudioTab::bridgesLogs));
        // Tab names are case-sensitive, so "BridgesLogs" is ignored. Setting the current tab again
        // does not notify, which leaves a single change.
        vm.setProperty("selectedTab", "BridgesLogs");
        vm.setProperty("selectedTab", "bridgesLogs");
        QCOMPARE(vm.selectedTab(), TorStudioTab(TorStudioTab::bridgesLogs));
        QCOMPARE(tabs.count(), 1);

        StudioViewModelProbe::setConnectionState(vm, TorConnectionState::makeBootstrapping(45, "Loading"));
        const TorConnectionState connection = vm.property("connectionState").value<TorConnectionState>();
        QCOMPARE(connection, TorConnectionState::makeBootstrapping(45, "Loading"));
        // Bootstrapping counts as active but not as connected.
        QVERIFY(vm.property("isActive").toBool());
        QVERIFY(!vm.property("isConnected").toBool());

        StudioViewModelProbe::setCircuits(vm, {circuit("7", "BUILT", 3)});
        vm.setProperty("selectedCircuitID", QVariant::fromValue(std::optional<QString>("7")));
        QCOMPARE(vm.selectedCircuitID(), std::optional<QString>("7"));
        // An empty optional clears the selection.
        vm.setProperty("selectedCircuitID", QVariant::fromValue(std::optional<QString>()));
        QCOMPARE(vm.selectedCircuitID(), std::optional<QString>());
        QCOMPARE(vm.property("circuits").value<QList<TorCircuit>>().first().hops.size(), 3);

        vm.setKillSwitchAlertBanner(QString("Kill-Switch Triggered"));
        QCOMPARE(vm.property("killSwitchAlertBanner").toString(), QString("Kill-Switch Triggered"));
        // Writing an empty string clears the banner to no value.
        vm.setProperty("killSwitchAlertBanner", "");
        QCOMPARE(vm.killSwitchAlertBanner(), std::optional<QString>());
    }
};

QTEST_GUILESS_MAIN(TestTorStudioViewModel)
#include "tst_TorStudioViewModel.moc"
