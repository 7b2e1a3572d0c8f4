// The Studio view model's telemetry: the live tile on the real telemetry bus, the session
// counters, single polls and the polling loop. Polls go through the real TorControlClient to a
// scripted control port on loopback; the loop's pauses run on virtual time.
#include "StudioViewModelFixture.h"
#include "StudioTestValues.h"
#include "StudioViewModelProbe.h"
#include "TaviSuiteTestFiles.h"
#include "TorEngineScriptedControlPort.h"

#include "QuillonCore/Models/TorExitCountry.h"
#include "TaviKit/Suite/TaviLiveActivityTile.h"
#include "TaviKit/Utilities/TaviWaitFor.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

using StudioTestValues::state;
using StudioTestValues::leakResult;
using StudioTestValues::readLiveTile;

using Reply = TorEngineScriptedControlPort::Reply;

// Five relay fingerprints in tor's form: a "$" then 40 characters. Each repeats a different
// letter, so commands sent for one relay can be counted apart from the others. The ns/id lookups
// send them without the "$".
const QString kFingerprintA = "$" + QString(40, 'A');
const QString kFingerprintB = "$" + QString(40, 'B');
const QString kFingerprintC = "$" + QString(40, 'C');
const QString kFingerprintD = "$" + QString(40, 'D');
const QString kFingerprintE = "$" + QString(40, 'E');

// Builds a BUILT, GENERAL circuit with `hops` hops. Hop i gets fingerprint "$" plus 40 copies of
// the digit i and the name "relay" plus i. The first hop is the guard, the last is the exit, and
// the rest are middles. For example, circuit("7", 3) gives a guard $000…, a middle $111… and an
// exit $222…. With one hop, that hop is a guard, because i == 0 is tested first.
TorCircuit circuit(const QString &id, int hops)
{
    TorCircuit c(id, "BUILT", {}, "GENERAL", std::nullopt);
    for (int i = 0; i < hops; ++i)
        c.hops.append(TorRelayHop("$" + QString(40, QChar('0' + i)), "relay" + QString::number(i),
                                  i == 0 ? TorRelayRole::guard : (i == hops - 1 ? TorRelayRole::exit : TorRelayRole::middle)));
    return c;
}

// When the tile was last published, in the whole seconds the file keeps.
qint64 tileSecond(const StudioViewModelFixture &f)
{
    // Gives -1 when no tile file can be read, so comparing against a real epoch second fails
    // instead of passing by chance.
    const std::optional<TaviLiveActivityTile> tile = readLiveTile(f.liveTilePath());
    return tile ? tile->timestamp.toSecsSinceEpoch() : -1;
}

// A control port that answers the poll's and the relay lookups' GETINFO keys from its fields,
// whatever order they come in, and counts the lookups.
class ScriptedTor
{
public:
    // Data lines returned for circuit-status and stream-status. An empty list gets the single-line
    // reply with an empty value (see listing).
    QStringList circuitLines;
    QStringList streamLines;
    // Byte counters returned for traffic/read and traffic/written, both of which come in one
    // command.
    quint64 read = 0;
    quint64 written = 0;
    // Fingerprint (40 digits) → address; address → country as tor reports it.
    QHash<QString, QString> addresses;
    QHash<QString, QString> countries;
    // The key whose reply is cut short (the connection closes), once.
    QString failOnce;

    ScriptedTor()
    {
        // Every command the port receives goes through answer(). A nullopt from answer() means
        // this class gives no reply of its own for that command.
        port.setResponder([this](const QString &command) { return answer(command); });
    }

    // Attaches the view model's production control port.
    void attach(StudioControlPortAdapter &controlPort, const QString &folder)
    {
        // The cookie file is written into the given folder before connecting, so the client reads
        // the same bytes the scripted port was built with. taviWaitFor blocks until the connect
        // call finishes.
        const QString cookieFile = folder + "/control_auth_cookie";
        TaviSuiteTestFiles::writeFile(cookieFile, cookie);
        taviWaitFor(controlPort.connect(port.port(), cookieFile, 3.0));
    }

    // Counts exact matches among every command the port has recorded, not prefixes.
    int commandCount(const QString &command) const { return int(port.commands().count(command)); }
    int lookupCount() const
    {
        // A relay whose address is known costs two lookups (ns/id, then ip-to-country). A relay
        // with no consensus entry costs only the ns/id one.
        int count = 0;
        // The bool adds 0 or 1.
        for (const QString &command : port.commands())
            count += command.startsWith("GETINFO ns/id/") || command.startsWith("GETINFO ip-to-country/");
        return count;
    }

private:
    static Reply listing(const QString &key, const QStringList &lines)
    {
        // tor's single-line form: "250-key=" with an empty value, then "250 OK".
        if (lines.isEmpty())
            return Reply{{("250-" + key + "=\r\n250 OK\r\n").toUtf8()}};
        // tor's data form: "250+key=", the lines, a lone "." ending the data, then "250 OK".
        return Reply{{("250+" + key + "=\r\n" + lines.join("\r\n") + "\r\n.\r\n250 OK\r\n").toUtf8()}};
    }

    std::optional<Reply> answer(const QString &command)
    {
        // Drops the "GETINFO " prefix. The poll asks for both traffic keys in one command, which
        // is why the key tested below is the pair "traffic/read traffic/written".
        const QString key = command.mid(QStringLiteral("GETINFO ").size());
        // failOnce matches by prefix, so "traffic/read" matches the combined traffic key. Clearing
        // it before replying makes the failure one-shot. The reply opens a data block that never
        // ends, and closeAfter drops the connection, so the client sees an incomplete reply.
        if (!failOnce.isEmpty() && key.startsWith(failOnce)) {
            failOnce.clear();
            Reply cut{{("250+" + key + "=\r\n").toUtf8()}};
            cut.closeAfter = true;
            return cut;
        }
        if (key == "circuit-status")
            return listing(key, circuitLines);
        if (key == "stream-status")
            return listing(key, streamLines);
        if (key == "traffic/read traffic/written")
            return Reply{{QStringLiteral("250-traffic/read=%1\r\n250-traffic/written=%2\r\n250 OK\r\n")
                              .arg(read)
                              .arg(written)
                              .toUtf8()}};
        if (key.startsWith("ns/id/")) {
            const QString fingerprint = key.mid(6);
            if (!addresses.contains(fingerprint))
                return Reply{{("552 Unrecognized key \"" + key + "\"\r\n").toUtf8()}};
            // A router status "r" line with the mapped address in the slot where tor puts the
            // relay's IP, followed by an "s" line and the data terminator.
            return Reply{{("250+" + key + "=\r\nr relay qqqq AAAA 2025-03-01 12:00:00 " + addresses.value(fingerprint)
                           + " 9001 0\r\ns Fast Running\r\n.\r\n250 OK\r\n")
                              .toUtf8()}};
        }
        if (key.startsWith("ip-to-country/")) {
            // mid(14) drops "ip-to-country/".
            const QString address = key.mid(14);
            return Reply{{("250-" + key + "=" + countries.value(address, "??") + "\r\n250 OK\r\n").toUtf8()}};
        }
        // Any other command gets no reply from this class.
        return std::nullopt;
    }

    // Must be declared before port, because port is built from it and members are initialised in
    // declaration order.
    QByteArray cookie = QByteArray(32, '\x42');

public:
    // Public so the tests and attach() can reach port() and commands().
    TorEngineScriptedControlPort port{cookie};
};

// A view model attached through the real control client to a scripted tor, connected.
struct LiveTelemetry
{
    // Declared first, so the fixture is built before tor and destroyed after it.
    StudioViewModelFixture f;
    ScriptedTor tor;
    TorStudioViewModel *vm = nullptr;

    LiveTelemetry()
    {
        // The production control port is swapped in before make(), so the view model is built on
        // it. The state is then forced to connected with control attached, so polls go out without
        // a real tor start.
        StudioControlPortAdapter &controlPort = f.useProductionControlPort();
        vm = &f.make();
        tor.attach(controlPort, f.environment.root());
        StudioViewModelProbe::setConnectionState(*vm, TorConnectionState::makeConnected());
        StudioViewModelProbe::markControlAttached(*vm);
    }

    // The control client may not go while a relay lookup is still waiting for its reply.
    ~LiveTelemetry()
    {
        const auto settled = [this] {
            for (const TorCircuit &c : vm->circuits()) {
                for (const TorRelayHop &hop : c.hops) {
                    if (!vm->hopCountries().contains(hop.fingerprint))
                        return false;
                }
            }
            return true;
        };
        // Waits up to 30 s of wall time. A QVERIFY failure in a destructor only records the
        // failure and returns.
        QVERIFY(QTest::qWaitFor(settled, 30000));
    }

    // One poll, blocking until its future finishes. Relay lookups it starts can still be running
    // afterwards.
    void poll() { taviWaitFor(StudioViewModelProbe::pollOnce(*vm)); }
};

QStringList telemetryLogLines(const StudioViewModelFixture &f)
{
    // Keeps only log lines whose text starts with "telemetry: ".
    return f.logLines().filter(QRegularExpression("^telemetry: "));
}

} // namespace

// A Qt Test class: each private slot is a test, and a slot named X_data supplies the rows that X
// reads with QFETCH.
class TestStudioTelemetry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // MARK: Live tile

    void liveTile_data()
    {
        // A state name handed to state(), such as "boot:45", "connected" or "error".
        QTest::addColumn<QString>("connection");
        QTest::addColumn<bool>("turkish");
        QTest::addColumn<QString>("exitCode");
        QTest::addColumn<QString>("leak"); // "", "tor", "notTor"
        QTest::addColumn<int>("hops");     // of the one circuit; 0: no circuit
        QTest::addColumn<int>("appliedSocks"); // 0: none applied
        // Total bytes per second. liveTile splits it 60/40 between download and upload, so the
        // tile's rate is the sum again: 1000 shows "1.0 KB/s" and 2,500,000 shows "2.5 MB/s".
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("titleEN");
        QTest::addColumn<QString>("titleTR");
        QTest::addColumn<QString>("primary");
        QTest::addColumn<QString>("secondary");
        QTest::addColumn<double>("progress"); // -1: none
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("tone");
        QTest::addColumn<int>("priority");

        // Flag and code are taken from TorExitCountry itself, so the rows follow that table
        // instead of a literal flag.
        const QString de = TorExitCountry::find("DE").flag + " DE";
        // A middle dot with a space on each side, joining the parts of each metric.
        const QString dot = QString::fromUtf8(" \u00B7 ");
        const QString shield = "shield.lefthalf.filled";
        const QString alert = "exclamationmark.shield.fill";
        const QString tunnelEN = "Tor Onion Tunnel";
        const QString tunnelTR = "Tor Onion Tüneli";
        // While bootstrapping, the primary metric is the percent and the progress is the fraction:
        // 45 gives "45%" and 0.45. The secondary metric is the exit country and the priority is
        // 72.
        QTest::newRow("bootstrapping at 45") << "boot:45" << false << "DE" << "" << 0 << 0 << 0.0 << "Tor Connecting"
                                             << "Tor Bağlanıyor" << "45%" << de << 0.45 << shield << "active" << 72;
        QTest::newRow("bootstrapping, Turkish") << "boot:5" << true << "DE" << "" << 0 << 0 << 0.0 << "Tor Connecting"
                                                << "Tor Bağlanıyor" << "5%" << de << 0.05 << shield << "active" << 72;
        // With no circuit, no leak check and no applied ports, the secondary metric still reads "3
        // hops" and the SOCKS port 9150. Priority is 74 in every non-error row.
        QTest::newRow("connected, nothing checked, no circuit")
            << "connected" << false << "DE" << "" << 0 << 0 << 1000.0 << tunnelEN << tunnelTR << de + dot + "1.0 KB/s"
            << "3 hops" + dot + "SOCKS :9150" << -1.0 << shield << "success" << 74;
        // A leak check replaces the SOCKS port with the checked IP. A result that is not through
        // Tor switches the tone from success to warning.
        QTest::newRow("connected, exit verified") << "connected" << false << "DE" << "tor" << 0 << 0 << 0.0 << tunnelEN
                                                  << tunnelTR << de + dot + "0 B/s" << "3 hops" + dot + "203.0.113.7"
                                                  << -1.0 << shield << "success" << 74;
        QTest::newRow("connected, traffic not through Tor")
            << "connected" << false << "DE" << "notTor" << 0 << 0 << 0.0 << tunnelEN << tunnelTR << de + dot + "0 B/s"
            << "3 hops" + dot + "198.51.100.9" << -1.0 << shield << "warning" << 74;
        // The hop count comes from the one circuit when there is one: 4 hops here.
        QTest::newRow("connected, featured circuit of 4 hops")
            << "connected" << false << "DE" << "" << 4 << 0 << 0.0 << tunnelEN << tunnelTR << de + dot + "0 B/s"
            << "4 hops" + dot + "SOCKS :9150" << -1.0 << shield << "success" << 74;
        // Applied ports replace the SOCKS port shown, 9350 instead of 9150.
        QTest::newRow("connected on the applied ports")
            << "connected" << false << "DE" << "" << 0 << 9350 << 0.0 << tunnelEN << tunnelTR << de + dot + "0 B/s"
            << "3 hops" + dot + "SOCKS :9350" << -1.0 << shield << "success" << 74;
        // Reconnecting keeps the connected tile. The automatic exit uses the AUTO entry's flag,
        // and 2.5 MB/s is 2,500,000 bytes per second.
        QTest::newRow("reconnecting, automatic exit")
            << "reconnecting" << true << "AUTO" << "" << 0 << 0 << 2'500'000.0 << tunnelEN << tunnelTR
            << TorExitCountry::find("AUTO").flag + " AUTO" + dot + "2.5 MB/s" << "3 hops" + dot + "SOCKS :9150" << -1.0
            << shield << "success" << 74;
        // In error, the circuit, leak result and exit country do not show. The priority rises to
        // 85 and the alert symbol is used. The Turkish row expects Turkish metrics but the same
        // two titles, since the tile carries both.
        QTest::newRow("error") << "error" << false << "DE" << "tor" << 3 << 0 << 0.0 << "Tor Shield Alert"
                               << "Tor Kalkan Uyarısı" << "Dropped" << "Check Quillon" << -1.0 << alert << "danger" << 85;
        QTest::newRow("error, Turkish") << "error" << true << "DE" << "" << 0 << 0 << 0.0 << "Tor Shield Alert"
                                        << "Tor Kalkan Uyarısı" << "Kesildi" << "Quillon'u kontrol et" << -1.0 << alert
                                        << "danger" << 85;
    }
    void liveTile()
    {
        QFETCH(QString, connection);
        QFETCH(bool, turkish);
        QFETCH(QString, exitCode);
        QFETCH(QString, leak);
        QFETCH(int, hops);
        QFETCH(int, appliedSocks);
        QFETCH(double, rate);
        QFETCH(QString, titleEN);
        QFETCH(QString, titleTR);
        QFETCH(QString, primary);
        QFETCH(QString, secondary);
        QFETCH(double, progress);
        QFETCH(QString, symbol);
        QFETCH(QString, tone);
        QFETCH(int, priority);

        StudioViewModelFixture f;
        TorStudioViewModel &vm = f.make();
        // The language decides only the metrics' wording. Both titles are checked in every row.
        vm.setLanguage(turkish ? TaviLanguage::tr : TaviLanguage::en);
        TorSettings settings = vm.settings();
        settings.exitCountryCode = exitCode;
        StudioViewModelProbe::setSettings(vm, settings);
        StudioViewModelProbe::setConnectionState(vm, state(connection));
        // Counters stay 0; only the rates vary. For example, rate 1000 gives 600 bytes per second
        // down and 400 up.
        StudioViewModelProbe::setTrafficSnapshot(vm, TorTrafficSnapshot(0, 0, rate * 0.6, rate * 0.4, f.clock.now()));
        if (hops > 0)
            StudioViewModelProbe::setCircuits(vm, {circuit("7", hops)});
        if (!leak.isEmpty())
            StudioViewModelProbe::setLeakCheckResult(
                vm, leakResult(leak == "tor", leak == "tor" ? "203.0.113.7" : "198.51.100.9"));
        if (appliedSocks)
            StudioViewModelProbe::setAppliedPorts(vm, StudioPorts{appliedSocks, 9351, 8318, 9353});

        // Publishing writes the tile file. The test reads the tile back from that file instead of
        // from the view model.
        StudioViewModelProbe::publishLiveTile(vm);
        const std::optional<TaviLiveActivityTile> tile = readLiveTile(f.liveTilePath());
        QVERIFY(tile);
        QCOMPARE(tile->app, TaviSuiteApp(TaviSuiteApp::quillon));
        // The timestamp is the fixture clock's virtual time, not the wall clock.
        QCOMPARE(tile->timestamp, f.clock.now());
        QCOMPARE(tile->senderPID, qint32(QCoreApplication::applicationPid()));
        QCOMPARE(tile->titleEN, titleEN);
        QCOMPARE(tile->titleTR, titleTR);
        QCOMPARE(tile->primaryMetric, primary);
        QCOMPARE(tile->secondaryMetric, std::optional<QString>(secondary));
        // A row progress below 0 means the tile carries no progress at all.
        QCOMPARE(tile->progress, progress < 0 ? std::nullopt : std::optional<double>(progress));
        QCOMPARE(tile->symbolName, symbol);
        QCOMPARE(TaviLiveActivityTile::toneToRaw(tile->tone), tone);
        QCOMPARE(tile->priority, qint64(priority));
        // Puts the language back to English once the checks have passed. A failing QCOMPARE
        // returns before reaching this line.
        vm.setLanguage(TaviLanguage::en);
    }

    // Stopped and missing tor publish no tile: the file goes.
    void liveTileRemovedWhenNotRunning_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::newRow("stopped") << "stopped";
        QTest::newRow("missing tor") << "missing";
    }
    void liveTileRemovedWhenNotRunning()
    {
        QFETCH(QString, connection);
        StudioViewModelFixture f;
        TorStudioViewModel &vm = f.make();
        // A tile is published while connected first, so its absence afterwards shows the publish
        // removed the file rather than never writing it.
        StudioViewModelProbe::setConnectionState(vm, state("connected"));
        StudioViewModelProbe::publishLiveTile(vm);
        QVERIFY(QFile::exists(f.liveTilePath()));
        StudioViewModelProbe::setConnectionState(vm, state(connection));
        StudioViewModelProbe::publishLiveTile(vm);
        QVERIFY(!QFile::exists(f.liveTilePath()));
    }

    void noTileAfterShutdown()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = f.make();
        StudioViewModelProbe::setConnectionState(vm, state("connected"));
        // After a synchronous shutdown a publish while still connected writes no file.
        vm.shutdownSynchronously();
        StudioViewModelProbe::publishLiveTile(vm);
        QVERIFY(!QFile::exists(f.liveTilePath()));
    }

    // MARK: Session counters

    void resetMakesTheNextPollAFirstSample()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = f.make();
        StudioViewModelProbe::setConnectionState(vm, state("connected"));
        // The fake port answers polls from this queue in order: {1000, 500} for the first poll and
        // {4000, 1100} for the one after the reset.
        f.controlPort.trafficCounters.push({1000, 500});
        f.controlPort.trafficCounters.push({4000, 1100});
        taviWaitFor(StudioViewModelProbe::pollOnce(vm));
        f.advance(5);
        StudioViewModelProbe::resetSessionCounters(vm);
        // The reset zeroes the counters and rates and stamps the snapshot with the current virtual
        // time.
        QCOMPARE(vm.trafficSnapshot(), TorTrafficSnapshot(0, 0, 0, 0, f.clock.now()));
        QVERIFY(vm.trafficHistory().isEmpty());

        f.advance(1.5);
        taviWaitFor(StudioViewModelProbe::pollOnce(vm));
        // Without the reset, this poll would produce rates against the {1000, 500} sample 6.5 s
        // earlier. After it, the counters are taken with zero rates, as a first sample.
        QCOMPARE(vm.trafficSnapshot(), TorTrafficSnapshot(4000, 1100, 0, 0, f.clock.now()));
        QCOMPARE(vm.trafficHistory().size(), 1);
    }

    // MARK: One poll, through the real control client

    void rates_data()
    {
        QTest::addColumn<quint64>("read0");
        QTest::addColumn<quint64>("written0");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<quint64>("read1");
        QTest::addColumn<quint64>("written1");
        QTest::addColumn<double>("download");
        QTest::addColumn<double>("upload");
        // (4000 − 1000) / 1.5 = 2000 and (1100 − 500) / 1.5 = 400.
        QTest::newRow("1.5 s apart") << quint64(1000) << quint64(500) << 1.5 << quint64(4000) << quint64(1100) << 2000.0
                                     << 400.0;
        // The 0.1 s gap is raised to 0.25 s: 1000 / 0.25 = 4000 and 500 / 0.25 = 2000.
        QTest::newRow("0.1 s apart counts as 0.25 s")
            << quint64(0) << quint64(0) << 0.1 << quint64(1000) << quint64(500) << 4000.0 << 2000.0;
        // No time between samples also counts as 0.25 s: 250 / 0.25 = 1000.
        QTest::newRow("the same moment counts as 0.25 s")
            << quint64(0) << quint64(0) << 0.0 << quint64(250) << quint64(0) << 1000.0 << 0.0;
        // A counter that falls gives rate 0 instead of a negative one. Written still gives (700 −
        // 100) / 1.5 = 400.
        QTest::newRow("read went down") << quint64(5000) << quint64(100) << 1.5 << quint64(4000) << quint64(700) << 0.0
                                        << 400.0;
        // Counters above 2^32 keep their full value: (9e9 − 5e9) / 2 = 2e9.
        QTest::newRow("beyond 32 bits") << quint64(5'000'000'000) << quint64(0) << 2.0 << quint64(9'000'000'000)
                                        << quint64(0) << 2'000'000'000.0 << 0.0;
    }
    void rates()
    {
        QFETCH(quint64, read0);
        QFETCH(quint64, written0);
        QFETCH(double, seconds);
        QFETCH(quint64, read1);
        QFETCH(quint64, written1);
        QFETCH(double, download);
        QFETCH(double, upload);
        // The counters reach the view model as text parsed by the real control client from the
        // scripted replies.
        LiveTelemetry live;
        TorStudioViewModel &vm = *live.vm;

        // The first sample after a reset has no rate.
        live.tor.read = read0;
        live.tor.written = written0;
        live.poll();
        QCOMPARE(vm.trafficSnapshot(), TorTrafficSnapshot(read0, written0, 0, 0, live.f.clock.now()));
        QCOMPARE(vm.trafficHistory().size(), 1);

        live.f.clock.advanceSeconds(seconds);
        live.tor.read = read1;
        live.tor.written = written1;
        live.poll();
        // Snapshot equality covers both counters, both rates and the timestamp.
        QCOMPARE(vm.trafficSnapshot(), TorTrafficSnapshot(read1, written1, download, upload, live.f.clock.now()));
        QCOMPARE(vm.trafficHistory().size(), 2);
        QCOMPARE(vm.trafficHistory().last(), vm.trafficSnapshot());
    }

    void selectionAfterAPoll_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QStringList>("circuitLines");
        QTest::addColumn<QString>("after");
        // A circuit-status line body in tor's form: state, then the three hops as
        // fingerprint~name, then the purpose. Each row prefixes it with a circuit id.
        const QString path = " BUILT " + kFingerprintA + "~a," + kFingerprintB + "~b," + kFingerprintC + "~c PURPOSE=GENERAL";
        QTest::newRow("still listed: kept") << "7" << QStringList{"7" + path, "8" + path} << "7";
        QTest::newRow("gone: cleared") << "7" << QStringList{"8" + path} << "";
        QTest::newRow("empty list: cleared") << "7" << QStringList{} << "";
        QTest::newRow("none stays none") << "" << QStringList{"7" + path} << "";
    }
    void selectionAfterAPoll()
    {
        QFETCH(QString, selected);
        QFETCH(QStringList, circuitLines);
        QFETCH(QString, after);
        LiveTelemetry live;
        TorStudioViewModel &vm = *live.vm;
        live.tor.circuitLines = circuitLines;
        // Stream 12, SUCCEEDED, on circuit 7, to example.org:443.
        live.tor.streamLines = {"12 SUCCEEDED 7 example.org:443"};
        if (!selected.isEmpty())
            vm.setSelectedCircuitID(selected);
        live.poll();
        QCOMPARE(vm.circuits().size(), circuitLines.size());
        QCOMPARE(vm.streams().size(), 1);
        QCOMPARE(vm.streams().first().targetHostPort, QString("example.org:443"));
        // The selection survives a poll only if its id is still among the polled circuits.
        // Otherwise it becomes nullopt, and no selection stays none.
        QCOMPARE(vm.selectedCircuitID(), after.isEmpty() ? std::nullopt : std::optional<QString>(after));
    }

    // A request that fails skips the whole poll: nothing changes and one debug line says why.
    void oneFailedFetchChangesNothing_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::newRow("circuits") << "circuit-status";
        QTest::newRow("streams") << "stream-status";
        QTest::newRow("counters") << "traffic/read";
    }
    void oneFailedFetchChangesNothing()
    {
        QFETCH(QString, failing);
        LiveTelemetry live;
        TorStudioViewModel &vm = *live.vm;
        // The same circuit line without a purpose field.
        const QString path = " BUILT " + kFingerprintA + "~a," + kFingerprintB + "~b," + kFingerprintC + "~c";
        live.tor.circuitLines = {"7" + path};
        live.tor.streamLines = {"12 SUCCEEDED 7 example.org:443"};
        live.tor.read = 1000;
        live.tor.written = 100;
        vm.setSelectedCircuitID(QString("7"));
        live.poll();
        const QList<TorCircuit> circuits = vm.circuits();
        const QList<TorStream> streams = vm.streams();
        const TorTrafficSnapshot snapshot = vm.trafficSnapshot();
        // A clean poll writes no telemetry line, so the one expected below comes only from the
        // failing poll.
        QVERIFY(telemetryLogLines(live.f).isEmpty());

        // Every scripted answer differs from the first poll, so applying any part of the failed
        // poll would show in the checks below.
        live.tor.circuitLines = {"8" + path};
        live.tor.streamLines = {};
        live.tor.read = 9000;
        // Matched by prefix: "traffic/read" also catches the combined "traffic/read
        // traffic/written" command.
        live.tor.failOnce = failing;
        live.f.clock.advanceSeconds(1.5);
        // The spies are made after the first poll, so they count only what the failing poll emits.
        QSignalSpy circuitChanges(&vm, &TorStudioViewModel::circuitsChanged);
        QSignalSpy trafficChanges(&vm, &TorStudioViewModel::trafficSnapshotChanged);
        live.poll();
        QCOMPARE(vm.circuits(), circuits);
        QCOMPARE(vm.streams(), streams);
        QCOMPARE(vm.selectedCircuitID(), std::optional<QString>("7"));
        QCOMPARE(vm.trafficSnapshot(), snapshot);
        // History still holds only the first sample, so the failed poll added none.
        QCOMPARE(vm.trafficHistory().size(), 1);
        QCOMPARE(circuitChanges.count(), 0);
        QCOMPARE(trafficChanges.count(), 0);
        // Exactly one line: the poll-skipped reason wrapping the client's error for the cut reply.
        QCOMPARE(telemetryLogLines(live.f),
                 QStringList{"telemetry: Telemetry poll skipped: Tor ControlPort connection failed: "
                             "Connection closed before the reply was complete"});
    }

    // Each relay's country is asked for once: its address, then the address's country (one tor
    // cannot place is asked again only once its pause is over, see below).
    void oneCountryLookupPerFingerprint()
    {
        LiveTelemetry live;
        TorStudioViewModel &vm = *live.vm;
        // Strips the leading "$", giving the form the ns/id command carries.
        const auto bare = [](const QString &fingerprint) { return fingerprint.mid(1); };
        live.tor.addresses = {{bare(kFingerprintA), "198.51.100.1"},
                              {bare(kFingerprintB), "198.51.100.2"},
                              {bare(kFingerprintD), "198.51.100.4"}};
        live.tor.countries = {{"198.51.100.1", "de"}, {"198.51.100.2", "nl"}, {"198.51.100.4", "??"}};
        live.tor.circuitLines = {"7 BUILT " + kFingerprintA + "~a," + kFingerprintB + "~b," + kFingerprintC + "~c"};
        live.poll();
        // C has no consensus entry: unknown, without asking for a country.
        const StudioHopCountry::Map first{{kFingerprintA, "de"}, {kFingerprintB, "nl"}, {kFingerprintC, "??"}};
        QTRY_COMPARE_WITH_TIMEOUT(vm.hopCountries(), first, 60000);
        // Lookups so far are A: 2, B: 2, and C: 1 (ns/id only), for 5.
        QCOMPARE(live.tor.lookupCount(), 5);

        // The same relays again, and two new ones beside one known.
        live.tor.circuitLines << "8 BUILT " + kFingerprintA + "~a," + kFingerprintD + "~d," + kFingerprintE + "~e";
        // Two polls in a row with the clock unchanged. The second must not start duplicate
        // lookups, which the per-fingerprint counts of 1 below confirm.
        live.poll();
        live.poll();
        StudioHopCountry::Map second = first;
        // D is unknown through GeoIP, and E is unknown for lack of a consensus entry.
        second.insert(kFingerprintD, "??");
        second.insert(kFingerprintE, "??");
        QTRY_COMPARE_WITH_TIMEOUT(vm.hopCountries(), second, 60000);
        for (const QString &fingerprint : {kFingerprintA, kFingerprintB, kFingerprintC, kFingerprintD, kFingerprintE})
            QCOMPARE(live.tor.commandCount("GETINFO ns/id/" + bare(fingerprint)), 1);
        QCOMPARE(live.tor.commandCount("GETINFO ip-to-country/198.51.100.1"), 1);
        QCOMPARE(live.tor.commandCount("GETINFO ip-to-country/198.51.100.4"), 1);
        // The three extra lookups are D's ns/id and country and E's ns/id; A is not asked again,
        // giving 5 + 3 = 8.
        QCOMPARE(live.tor.lookupCount(), 8);
        // lookup() turns tor's lower-case "de" into the code "DE".
        QCOMPARE(StudioHopCountry::lookup(vm.hopCountries(), kFingerprintA).code, QString("DE"));
    }

    // A relay tor cannot place yet (early in a connection it may have no consensus entry or no
    // GeoIP answer for it) is asked again at a later poll once its pause is over, the pause
    // doubling while the answer stays unknown, until its country is known.
    void unknownCountryIsAskedAgainLater_data()
    {
        QTest::addColumn<bool>("addressKnown"); // tor had the address but could not place it
        QTest::newRow("no consensus entry yet") << false;
        QTest::newRow("GeoIP could not place it yet") << true;
    }
    void unknownCountryIsAskedAgainLater()
    {
        QFETCH(bool, addressKnown);
        LiveTelemetry live;
        TorStudioViewModel &vm = *live.vm;
        const QString bare = kFingerprintA.mid(1);
        // The address lookup whose count tracks how often relay A is asked.
        const QString ask = "GETINFO ns/id/" + bare;
        if (addressKnown)
            live.tor.addresses = {{bare, "198.51.100.1"}};
        live.tor.circuitLines = {"7 BUILT " + kFingerprintA + "~a"};
        const StudioHopCountry::Map unknown{{kFingerprintA, "??"}};
        // A poll at a virtual time. The control connection runs its commands in turn, so each
        // further poll waits behind the lookup steps already asked for: after two more, a lookup
        // the first one started (address, then country) has its answer.
        const auto pollAfter = [&](double seconds) {
            // Moves virtual time once, then runs three polls at that same moment.
            live.f.clock.advanceSeconds(seconds);
            for (int poll = 0; poll < 3; ++poll)
                live.poll();
        };

        pollAfter(0);
        QTRY_COMPARE_WITH_TIMEOUT(vm.hopCountries(), unknown, 60000);
        QCOMPARE(live.tor.commandCount(ask), 1);
        // At 2.9 s the 3 s pause is not over, so there is no new ask.
        pollAfter(2.9);
        QCOMPARE(live.tor.commandCount(ask), 1);
        // At 3.0 s the pause ends and the relay is asked a second time.
        pollAfter(0.1);
        QTRY_COMPARE_WITH_TIMEOUT(live.tor.commandCount(ask), 2, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(vm.hopCountries(), unknown, 60000);
        // The pause is now 6 s from 3.0 s: at 8.9 s still no ask, and 9.0 s comes next.
        pollAfter(5.9); // twice the pause now
        QCOMPARE(live.tor.commandCount(ask), 2);

        // tor can now place the relay, so the third ask at 9.0 s gets "de".
        live.tor.addresses = {{bare, "198.51.100.1"}};
        live.tor.countries = {{"198.51.100.1", "de"}};
        pollAfter(0.1);
        QTRY_COMPARE_WITH_TIMEOUT(vm.hopCountries(), (StudioHopCountry::Map{{kFingerprintA, "de"}}), 60000);
        QCOMPARE(live.tor.commandCount(ask), 3);
        QCOMPARE(StudioHopCountry::lookup(vm.hopCountries(), kFingerprintA).code, QString("DE"));
        // Known: not asked again.
        pollAfter(600);
        QCOMPARE(live.tor.commandCount(ask), 3);
    }

    // MARK: The loop

    // The loop keeps the newest 60 samples: after the 61st the first is the second ever taken.
    void historyKeepsTheNewest60()
    {
        LiveTelemetry live;
        TorStudioViewModel &vm = *live.vm;
        // The loop's first poll goes out at once. tor.read is still 0, so sample 1 has 0 bytes
        // read.
        StudioViewModelProbe::startTelemetryPolling(vm);
        QTRY_COMPARE_WITH_TIMEOUT(vm.trafficHistory().size(), 1, 60000); // the first poll goes out at start
        // Each round sets the next counter value and then runs the loop's 1.5 s pause on virtual
        // time. Sample n reads n × 1000.
        for (quint64 sample = 2; sample <= 62; ++sample) {
            live.tor.read = sample * 1000;
            live.f.advance(1.5);
            // Waits until that round's poll has landed before checking or moving on.
            QTRY_COMPARE_WITH_TIMEOUT(vm.trafficSnapshot().bytesRead(), sample * 1000, 60000);
            if (sample == 61) {
                QCOMPARE(vm.trafficHistory().size(), 60);
                // Sample 1 (0 bytes) has been dropped, so sample 2 (2000) is now the oldest.
                QCOMPARE(vm.trafficHistory().first().bytesRead(), quint64(2000));
            }
        }
        QCOMPARE(vm.trafficHistory().size(), 60);
        QCOMPARE(vm.trafficHistory().first().bytesRead(), quint64(3000));
        QCOMPARE(vm.trafficHistory().last().bytesRead(), quint64(62000));
        // The last two samples are 61000 and 62000, 1.5 s apart.
        QCOMPARE(vm.trafficSnapshot().downloadBytesPerSec(), 1000 / 1.5);
    }

    void loopPollsEveryPeriodAndRepublishesTheTile()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = f.make();
        StudioViewModelProbe::setConnectionState(vm, state("connected"));
        f.attachControl(vm);
        StudioViewModelProbe::startTelemetryPolling(vm);
        // One poll is three fetches in this order, made at the moment the loop starts.
        QCOMPARE(f.controlPort.calls, QStringList({"fetchCircuits", "fetchStreams", "fetchTrafficCounters"}));
        // The tile is republished after each poll. It is compared in whole seconds, the precision
        // the file keeps.
        QCOMPARE(tileSecond(f), f.clock.now().toSecsSinceEpoch());

        // The period is 1.5 s: at 1.499 s no new poll has gone out, and at 1.5 s the next three
        // fetches have.
        f.advance(1.499);
        QCOMPARE(f.controlPort.calls.size(), 3);
        f.advance(0.001);
        QCOMPARE(f.controlPort.calls.size(), 6);
        QCOMPARE(tileSecond(f), f.clock.now().toSecsSinceEpoch());

        // A failed poll republishes the tile all the same.
        f.controlPort.streams.pushError(TorControlClientError::timeout());
        f.advance(1.5);
        QCOMPARE(f.controlPort.calls.size(), 9);
        QCOMPARE(tileSecond(f), f.clock.now().toSecsSinceEpoch());
        QCOMPARE(f.logLines().filter("Telemetry poll skipped").size(), 1);
    }

    void startingTwiceLeavesOneLoop()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = f.make();
        StudioViewModelProbe::setConnectionState(vm, state("connected"));
        f.attachControl(vm);
        StudioViewModelProbe::startTelemetryPolling(vm);
        StudioViewModelProbe::startTelemetryPolling(vm);
        // Each start polls at once, so two starts give 2 circuit fetches. Later periods add one
        // each, so only one loop remains.
        QCOMPARE(f.controlPort.circuits.calls(), 2);
        f.advance(1.5);
        QCOMPARE(f.controlPort.circuits.calls(), 3);
        f.advance(1.5);
        QCOMPARE(f.controlPort.circuits.calls(), 4);
    }

    // The loop ends at its next round once the connection is no longer active.
    void loopEndsWithTheConnection_data()
    {
        QTest::addColumn<QString>("after");
        QTest::newRow("stopped") << "stopped";
        QTest::newRow("error") << "error";
        QTest::newRow("missing tor") << "missing";
    }
    void loopEndsWithTheConnection()
    {
        QFETCH(QString, after);
        StudioViewModelFixture f;
        TorStudioViewModel &vm = f.make();
        // Bootstrapping counts as an active connection, so the loop starts and polls.
        StudioViewModelProbe::setConnectionState(vm, state("boot:40"));
        f.attachControl(vm);
        StudioViewModelProbe::startTelemetryPolling(vm);
        QCOMPARE(f.controlPort.circuits.calls(), 1);
        QVERIFY(QFile::exists(f.liveTilePath())); // republished after the last poll
        StudioViewModelProbe::setConnectionState(vm, state(after));
        // The first 1.5 s wakes the loop, which sees the inactive state and ends without polling.
        // The next 30 s confirm nothing else runs.
        f.advance(1.5);
        f.advance(30);
        QCOMPARE(f.controlPort.circuits.calls(), 1);
        // No pause left waiting on the clock shows the loop has ended rather than sleeping.
        QCOMPARE(f.clock.pendingSleeps(), 0);
    }

    // MARK: Races

    // A poll that answers after its connection ended writes nothing.
    void pollAnsweringAfterDisconnectLandsNothing()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = f.make();
        StudioViewModelProbe::setConnectionState(vm, state("connected"));
        // The circuit fetch is held open at the gate until opened, while the counters answer at
        // once.
        const auto gate = f.controlPort.circuits.pushHeld({circuit("7", 3)});
        f.controlPort.trafficCounters.push({5000, 600});
        f.attachControl(vm);
        StudioViewModelProbe::startTelemetryPolling(vm);
        // The poll is now blocked waiting on the held circuit fetch.
        QCOMPARE(gate->waitingCount(), 1);

        // A new connection generation marks the held poll as belonging to an older connection.
        StudioViewModelProbe::advanceConnectionGeneration(vm);
        StudioViewModelProbe::setConnectionState(vm, state("stopped"));
        gate->open();
        // Delivers the late reply. Its circuits, counters and tile must all be dropped, and no
        // relay lookup may start for its hops.
        f.processEvents();
        QVERIFY(vm.circuits().isEmpty());
        QVERIFY(vm.trafficHistory().isEmpty());
        QCOMPARE(vm.trafficSnapshot().bytesRead(), quint64(0));
        QVERIFY(vm.hopCountries().isEmpty());
        QVERIFY(!f.controlPort.calls.contains(QStringLiteral("fetchRelayAddress ") + circuit("7", 3).hops.first().fingerprint));
        QVERIFY(!QFile::exists(f.liveTilePath()));
        f.advance(1.5);
        // The stopped state also ends the loop: no second circuit fetch after a period.
        QCOMPARE(f.controlPort.circuits.calls(), 1);
    }

    // A country lookup cut off by the end of its connection is made again on the next one.
    void lookupCutOffIsMadeAgain()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = f.make();
        StudioViewModelProbe::setConnectionState(vm, state("connected"));
        const TorCircuit oneHop = circuit("7", 1);
        const QString fingerprint = oneHop.hops.first().fingerprint;
        // Every poll returns the same one-hop circuit, and every country lookup answers "se".
        f.controlPort.circuits.setFallback({oneHop});
        // The first address lookup is held. The poll finishes without waiting for it.
        const auto gate = f.controlPort.relayAddresses.pushHeld(QString("198.51.100.1"));
        f.controlPort.countryCodes.setFallback(QString("se"));
        taviWaitFor(StudioViewModelProbe::pollOnce(vm));
        StudioViewModelProbe::advanceConnectionGeneration(vm);
        gate->open();
        // The address arrives for an older generation, so no country is stored and the relay stays
        // unasked, not known.
        QVERIFY(vm.hopCountries().isEmpty());

        // Later address lookups answer at once.
        f.controlPort.relayAddresses.setFallback(QString("198.51.100.1"));
        taviWaitFor(StudioViewModelProbe::pollOnce(vm));
        QCOMPARE(vm.hopCountries(), (StudioHopCountry::Map{{fingerprint, "se"}}));
        // The address is asked again on the new generation (2 calls). The country is asked only
        // once, after that second address.
        QCOMPARE(f.controlPort.relayAddresses.calls(), 2);
        QCOMPARE(f.controlPort.countryCodes.calls(), 1);
    }
};

// Builds a main that creates a QCoreApplication and runs the test slots without a GUI. The moc
// include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestStudioTelemetry)
#include "tst_StudioTelemetry.moc"
