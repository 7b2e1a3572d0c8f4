/*
 * Tests TorControlClient against TorEngineScriptedControlPort, a local server that logs each
 * command line it receives and answers from a queue of Reply values or from a responder callback.
 * Fixture writes a cookie file that the server also holds, and attach() connects. After attach,
 * the server's first three commands are the SAFECOOKIE handshake, which is why most checks look at
 * commands().mid(3). Cases cover refusals before any I/O, authentication failures, command-line
 * checks, replies split across reads or over the size cap, late replies, one exchange at a time,
 * and cancellation. ConfluxPool plays tor's circuit list so the conflux cleanup after an exit
 * change can be traced round by round.
 */
#include "QuillonCore/Engine/TorConfigValidationError.h"
#include "TaviKit/Utilities/TaviWaitFor.h"
#include "QuillonCore/Engine/TorControlClient.h"
#include "TorEngineScriptedControlPort.h"
#include "TorEngineTestDaemon.h"

#include <QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using Reply = TorEngineScriptedControlPort::Reply;
using AuthMode = TorEngineScriptedControlPort::AuthMode;

namespace {

// Same pattern as errorOf, but for TorControlClientError. A TorConfigValidationError still escapes
// it, which refusedCommands catches by hand.
template<typename F>
std::optional<TorControlClientError> clientErrorOf(F &&f)
{
    try {
        f();
    } catch (const TorControlClientError &e) {
        return e;
    }
    return std::nullopt;
}

// Builds a Reply whose chunks the server sends as separate pieces, so the client sees the reply
// cut at those byte boundaries.
Reply split(QList<QByteArray> chunks)
{
    Reply reply;
    reply.chunks = std::move(chunks);
    return reply;
}

// A scripted control port with its cookie file, and a client attached to it.
struct Fixture
{
    QTemporaryDir dir;
    // 32 cookie bytes. The server is constructed with the same bytes, so a handshake using
    // cookieFile succeeds.
    QByteArray cookie = QByteArray(32, '\x5a');
    // Initialised after dir because members are built in declaration order; placing dir below this
    // line would read the path of an unbuilt QTemporaryDir.
    QString cookieFile = dir.path() + "/control_auth_cookie";
    TorEngineScriptedControlPort server{cookie};
    TorControlClient client;

    // Writes the cookie so attach() can read it. Tests that need a missing or empty cookie use
    // other paths under dir.
    Fixture()
    {
        QFile file(cookieFile);
        if (file.open(QIODevice::WriteOnly))
            file.write(cookie);
    }

    // Connects with a 3.0 timeout and the default ownership, then waits. Any TorControlClientError
    // thrown reaches the caller.
    void attach() { taviWaitFor(client.connect(server.port(), cookieFile, 3.0)); }
};

// Tor's circuits as an exit change leaves them, and what tor does when a conflux leg closes: a
// leg of a set still being built is built again (through the exit the set had) while another leg
// of the set lives and the set has tries left.
class ConfluxPool
{
public:
    struct Circuit
    {
        QString id;
        QString line; // without the id
        QString set;  // conflux set, or empty
        bool linked = false;
    };
    QList<Circuit> circuits;
    QHash<QString, int> triesLeft; // per set being built
    // Rebuilt legs get ids starting at 100 and rising by one, and the expected CLOSECIRCUIT
    // numbers in the data rows depend on this.
    int nextID = 100;

    void add(const QString &id, const QString &line, const QString &set = {}, bool linked = false)
    {
        circuits.append(Circuit{id, line, set, linked});
    }

    // Answers the listing and CLOSECIRCUIT and returns nullopt for every other command. That
    // nullopt is how the SETCONF reaches the server's own handling in the conflux tests.
    std::optional<Reply> answer(const QString &command)
    {
        if (command == "GETINFO circuit-status") {
            // Builds a 250+ data block with one line per circuit, the id then the rest, plus
            // CONFLUX_ID when the circuit belongs to a set. The block ends with a lone dot and 250
            // OK.
            QByteArray text = "250+circuit-status=\r\n";
            for (const Circuit &c : circuits) {
                text += (c.id + ' ' + c.line).toUtf8();
                if (!c.set.isEmpty())
                    text += " CONFLUX_ID=" + c.set.toUtf8();
                text += "\r\n";
            }
            return Reply{{text + ".\r\n250 OK\r\n"}};
        }
        if (command.startsWith("CLOSECIRCUIT ")) {
            // 13 is the length of "CLOSECIRCUIT ", so what remains is the circuit id.
            const QString id = command.mid(13);
            const auto found = std::find_if(circuits.begin(), circuits.end(), [&](const Circuit &c) { return c.id == id; });
            if (found == circuits.end())
                return Reply{{"552 Unknown circuit \"" + id.toUtf8() + "\"\r\n"}};
            const Circuit closed = *found;
            circuits.erase(found);
            // Checked after the erase, so a sibling means another leg of the same set is still
            // listed.
            const bool siblings = std::any_of(circuits.cbegin(), circuits.cend(),
                                              [&](const Circuit &c) { return c.set == closed.set; });
            // Only an unlinked leg of a named set, with a living sibling and tries left, is
            // rebuilt. With tries 1, closing 31 finds 32, adds leg 100 and drops tries to 0;
            // closing 32 then finds 100 but adds nothing.
            if (!closed.set.isEmpty() && !closed.linked && siblings && triesLeft.value(closed.set) > 0) {
                --triesLeft[closed.set];
                add(QString::number(nextID++), "LAUNCHED BUILD_FLAGS=NEED_CAPACITY PURPOSE=CONFLUX_UNLINKED", closed.set);
            }
            return Reply{};
        }
        return std::nullopt;
    }
};

} // namespace

class TestTorControlClient : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void refusesBadPortsBeforeReadingTheCookie_data()
    {
        QTest::addColumn<int>("port");
        QTest::newRow("1023") << 1023;
        QTest::newRow("65536") << 65536;
        QTest::newRow("0") << 0;
    }

    // The cookie path does not exist, so getting invalidPort rather than missingCookieFile shows
    // the port is checked before the cookie is read.
    void refusesBadPortsBeforeReadingTheCookie()
    {
        QFETCH(int, port);
        TorControlClient client;
        const auto error = clientErrorOf([&] { taviWaitFor(client.connect(port, "/nonexistent/cookie", 1.0)); });
        QCOMPARE(error, TorControlClientError::invalidPort(port));
        // The description is a fixed prefix followed by the port number.
        QCOMPARE(error->description(), "Invalid Tor ControlPort: " + QString::number(port));
        QVERIFY(!client.isReady());
    }

    void refusesMissingOrEmptyCookies()
    {
        Fixture f;
        const QString missing = f.dir.path() + "/missing";
        // A missing file and a zero-byte file both give missingCookieFile, and the server log
        // stays empty, so no command is sent until the cookie has been read.
        QCOMPARE(clientErrorOf([&] { taviWaitFor(f.client.connect(f.server.port(), missing, 1.0)); }),
                 TorControlClientError::missingCookieFile(missing));
        const QString empty = f.dir.path() + "/empty";
        // Opening for writing creates a zero-byte file, and the temporary QFile closes it at the
        // end of the statement.
        QFile(empty).open(QIODevice::WriteOnly);
        QCOMPARE(clientErrorOf([&] { taviWaitFor(f.client.connect(f.server.port(), empty, 1.0)); }),
                 TorControlClientError::missingCookieFile(empty));
        QVERIFY(f.server.commands().isEmpty());
    }

    void reportsRefusedConnections()
    {
        Fixture f;
        // The test relies on nothing listening on the port freePort returns, so the connect is
        // refused and surfaces as connectionFailed.
        const quint16 closedPort = TorEngineTestDaemon::freePort();
        const auto error = clientErrorOf([&] { taviWaitFor(f.client.connect(closedPort, f.cookieFile, 3.0)); });
        QVERIFY(error);
        QCOMPARE(error->kind(), TorControlClientError::Kind::connectionFailed);
        QVERIFY(!f.client.isReady());
    }

    void authenticatesWithSafeCookie()
    {
        Fixture f;
        f.attach();
        QVERIFY(f.client.isReady());
        const QStringList commands = f.server.commands();
        // Exactly three commands: PROTOCOLINFO, AUTHCHALLENGE with a client nonce, and
        // AUTHENTICATE.
        QCOMPARE(commands.size(), 3);
        QCOMPARE(commands.at(0), QString("PROTOCOLINFO 1"));
        QVERIFY(commands.at(1).startsWith("AUTHCHALLENGE SAFECOOKIE "));
        // 25 is the length of "AUTHCHALLENGE SAFECOOKIE "; the remaining 64 characters are a
        // 32-byte nonce in hex.
        QCOMPARE(commands.at(1).size(), 25 + 64);
        QVERIFY(commands.at(2).startsWith("AUTHENTICATE "));
        // The cookie itself never goes on the wire.
        QVERIFY(!commands.join('\n').contains(QString::fromLatin1(f.cookie.toHex()), Qt::CaseInsensitive));
    }

    // An owning connection takes ownership after AUTHENTICATE and resets the process check the
    // daemon was started with; a refusal or no answer leaves a working connection all the same.
    void ownership_data()
    {
        QTest::addColumn<TorControlClient::Ownership>("ownership");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("sent");
        const QStringList both{"TAKEOWNERSHIP", "RESETCONF __OwningControllerProcess"};
        // Shared ownership sends nothing after AUTHENTICATE. Owned sends TAKEOWNERSHIP, and only
        // after a 250 answer does it send RESETCONF __OwningControllerProcess.
        QTest::newRow("shared") << TorControlClient::Ownership::shared << QByteArray() << QStringList();
        QTest::newRow("owned") << TorControlClient::Ownership::owned << QByteArray("250 OK\r\n") << both;
        // A 510 refusal stops the sequence before RESETCONF, yet connect still succeeds.
        QTest::newRow("owned, refused") << TorControlClient::Ownership::owned
                                        << QByteArray("510 Unrecognized command \"TAKEOWNERSHIP\"\r\n")
                                        << QStringList{"TAKEOWNERSHIP"};
        // "late" is a marker handled by the test: the 250 OK is held past connect's 0.5 timeout
        // and released afterwards.
        QTest::newRow("owned, answered late") << TorControlClient::Ownership::owned << QByteArray("late")
                                              << QStringList{"TAKEOWNERSHIP"};
    }
    void ownership()
    {
        QFETCH(TorControlClient::Ownership, ownership);
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, sent);
        Fixture f;
        const bool late = answer == "late";
        Reply reply = split({late ? QByteArray("250 OK\r\n") : answer});
        // heldFrom 0 holds the reply from its first chunk, so TAKEOWNERSHIP gets no answer in
        // time.
        if (late)
            reply.heldFrom = 0;
        // Only TAKEOWNERSHIP is scripted. Returning nullopt leaves the handshake and the later
        // GETINFO to the server's queue and defaults.
        f.server.setResponder([&](const QString &command) -> std::optional<Reply> {
            if (command == "TAKEOWNERSHIP")
                return reply;
            return std::nullopt;
        });
        taviWaitFor(f.client.connect(f.server.port(), f.cookieFile, 0.5, ownership));
        QVERIFY(f.client.isReady());
        QCOMPARE(f.server.commands().mid(3), sent);
        // In the late case, QTRY waits until the server holds both the stale 250 OK and the
        // traffic reply, then releases them together. The client must drop the stale reply and
        // match the traffic one to its GETINFO, giving 1 and 2.
        f.server.enqueue("250-traffic/read=1\r\n250-traffic/written=2\r\n250 OK\r\n");
        auto traffic = f.client.fetchTrafficCounters();
        if (late) {
            QTRY_COMPARE(f.server.heldReplies(), 2);
            f.server.releaseHeld();
        }
        QCOMPARE(taviWaitFor(std::move(traffic)), (TorControlClient::TrafficCounters{1, 2}));
    }

    void authenticationFailures_data()
    {
        QTest::addColumn<AuthMode>("mode");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<int>("commandsSent");
        // With wrongServerHash, the server's AUTHCHALLENGE answer does not verify, so the client
        // stops after two commands and never sends AUTHENTICATE.
        QTest::newRow("daemon does not know the cookie")
            << AuthMode::wrongServerHash << "The control port could not prove it knows the control cookie." << 2;
        // Without SAFECOOKIE in the PROTOCOLINFO answer, nothing beyond PROTOCOLINFO is sent.
        QTest::newRow("no SAFECOOKIE") << AuthMode::withoutSafeCookie
                                       << "The control port does not offer SAFECOOKIE authentication." << 1;
        // A refused AUTHENTICATE is reported with the server's own status line as the detail.
        QTest::newRow("AUTHENTICATE refused")
            << AuthMode::refuseAuthenticate
            << "515 Authentication failed: Safe cookie response did not match expected value." << 3;
    }

    void authenticationFailures()
    {
        QFETCH(AuthMode, mode);
        QFETCH(QString, detail);
        QFETCH(int, commandsSent);
        Fixture f;
        f.server.setAuthMode(mode);
        QCOMPARE(clientErrorOf([&] { f.attach(); }), TorControlClientError::authenticationFailed(detail));
        QVERIFY(!f.client.isReady());
        QCOMPARE(f.server.commands().size(), commandsSent);
        // The client closes the socket after an authentication failure, and QTRY waits for the
        // server to see that close.
        QTRY_COMPARE(f.server.closedConnections(), 1);
        // After a failed connect, calls fail with notConnected and send nothing.
        QCOMPARE(clientErrorOf([&] { taviWaitFor(f.client.fetchCircuits()); }), TorControlClientError::notConnected());
    }

    void commandLines()
    {
        Fixture f;
        // Before attach, sendCommand fails with notConnected.
        QCOMPARE(clientErrorOf([&] { taviWaitFor(f.client.sendCommand("GETINFO version", 1.0)); }),
                 TorControlClientError::notConnected());
        f.attach();
        taviWaitFor(f.client.sendCommand("GETINFO circuit-status", 1.0));
        // A single trailing CR LF or LF is stripped, and the command is sent as usual.
        taviWaitFor(f.client.sendCommand("GETINFO circuit-status\r\n", 1.0));
        taviWaitFor(f.client.sendCommand("GETINFO version\n", 1.0));
        // A line break followed by more text is refused whole. Neither part is sent, and the
        // client stays connected.
        const QString injected = "GETINFO version\r\nSIGNAL HALT";
        QCOMPARE(clientErrorOf([&] { taviWaitFor(f.client.sendCommand(injected, 1.0)); }),
                 TorControlClientError::invalidCommand(injected));
        QCOMPARE(f.server.commands().mid(3),
                 QStringList({"GETINFO circuit-status", "GETINFO circuit-status", "GETINFO version"}));
        QVERIFY(f.client.isReady());
    }

    void refusedCommands()
    {
        Fixture f;
        f.attach();
        // Queued replies are used in order, one per command below, and the command list at the end
        // pins which command got which reply.
        f.server.enqueue("552 Unrecognized key \"circuit-status\"\r\n");
        f.server.enqueue("250-traffic/read=1024\r\n250 OK\r\n");
        f.server.enqueue("552 refused\r\n");
        f.server.enqueue("553 Unable to set option\r\n");
        f.server.enqueue("250 OK\r\n");
        f.server.enqueue("551 Internal error\r\n");

        // A 552 for circuit-status gives an empty list, not an error.
        QVERIFY(taviWaitFor(f.client.fetchCircuits()).isEmpty());
        // When traffic/written is absent from the reply, it defaults to 0.
        QCOMPARE(taviWaitFor(f.client.fetchTrafficCounters()), (TorControlClient::TrafficCounters{1024, 0}));
        const auto newnym = clientErrorOf([&] { taviWaitFor(f.client.signalNewIdentity()); });
        // commandFailed keeps the status code and the raw reply line, CR LF included.
        QCOMPARE(newnym, TorControlClientError::commandFailed(552, "552 refused\r\n"));
        QVERIFY(newnym->description().startsWith("Tor ControlPort error 552: 552 refused"));
        // setExitCountry normalises "de" to {DE} and sends ExitNodes and StrictNodes in a single
        // SETCONF.
        QCOMPARE(clientErrorOf([&] { taviWaitFor(f.client.setExitCountry("de", true)); }),
                 TorControlClientError::commandFailed(553, "553 Unable to set option\r\n"));
        // An invalid code throws TorConfigValidationError before anything is sent, so the next
        // queued 250 OK answers the AUTO change.
        try {
            taviWaitFor(f.client.setExitCountry("xyz", false));
            QFAIL("an invalid code was accepted");
        } catch (const TorConfigValidationError &e) {
            QCOMPARE(e, TorConfigValidationError::invalidExitCountryCode("xyz"));
        }
        // AUTO clears ExitNodes and sends StrictNodes=0 even though strict was passed as true.
        taviWaitFor(f.client.setExitCountry("AUTO", true));
        // A 551 for the bootstrap phase gives nullopt and leaves the connection up.
        QVERIFY(!taviWaitFor(f.client.fetchBootstrapStatus()));
        QVERIFY(f.client.isReady());
        QCOMPARE(f.server.commands().mid(3),
                 QStringList({"GETINFO circuit-status", "GETINFO traffic/read traffic/written", "SIGNAL NEWNYM",
                              "SETCONF ExitNodes={DE} StrictNodes=1", "SETCONF ExitNodes= StrictNodes=0",
                              "GETINFO status/bootstrap-phase"}));
    }

    // After a change of exit country the conflux sets tor was still building are closed (tor
    // builds their legs again through the old exit); linked sets, ordinary circuits and a change
    // to AUTO are left to tor.
    void exitChangeClosesTheConfluxSetsBeingBuilt_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("tries");           // tor's tries left per set being built
        QTest::addColumn<QStringList>("commands"); // after the SETCONF
        QTest::addColumn<QStringList>("left");
        const QString listing = "GETINFO circuit-status";
        // all lists every circuit id added in the test body; kept drops 31 and 32, the legs of the
        // set being built.
        const QStringList all{"20", "21", "31", "32", "40", "50"};
        const QStringList kept{"20", "21", "40", "50"};
        // With tries 1, closing 31 makes the pool rebuild leg 100. The next listing finds 100 and
        // closes it, and the final listing shows no unlinked leg.
        QTest::newRow("until tor builds no more legs")
            << "nl" << 1
            << QStringList{listing, "CLOSECIRCUIT 31", "CLOSECIRCUIT 32", listing, "CLOSECIRCUIT 100", listing} << kept;
        // With tries 0, no leg is rebuilt, so one round of closes and one check listing end the
        // cleanup.
        QTest::newRow("tor out of tries at once")
            << "NL" << 0 << QStringList{listing, "CLOSECIRCUIT 31", "CLOSECIRCUIT 32", listing} << kept;
        // With endless tries, closing each first leg rebuilds one more, so each round closes the
        // two legs added in the round before. Round r closes 98+2r and 99+2r, for example 100 and
        // 101 in round 1.
        QStringList endless{listing};
        for (int round = 0; round < TorControlClient::maximumConfluxCloseRounds; ++round) {
            if (round == 0)
                endless << "CLOSECIRCUIT 31" << "CLOSECIRCUIT 32";
            else
                endless << QString("CLOSECIRCUIT %1").arg(98 + 2 * round) << QString("CLOSECIRCUIT %1").arg(99 + 2 * round);
            endless << listing;
        }
        // The two legs added in the last round survive. With the limit R, their ids are 100+2(R-1)
        // and the next one.
        const int last = 100 + 2 * (TorControlClient::maximumConfluxCloseRounds - 1);
        QTest::newRow("a tor that never stops: a limited number of rounds")
            << "NL" << 1000 << endless << (kept + QStringList{QString::number(last), QString::number(last + 1)});
        // AUTO sends only the SETCONF: no listing follows, and every circuit is left in place.
        QTest::newRow("automatic: every exit allowed") << "AUTO" << 1 << QStringList{} << all;
    }

    void exitChangeClosesTheConfluxSetsBeingBuilt()
    {
        QFETCH(QString, code);
        QFETCH(int, tries);
        QFETCH(QStringList, commands);
        QFETCH(QStringList, left);
        Fixture f;
        f.attach();
        ConfluxPool tor;
        // A linked set carrying streams from before (tor gives it no new ones), a set that was
        // being built when the exit changed (tor built both legs again at once), a general circuit
        // and a circuit of the onion-service kind.
        tor.add("20", "BUILT $A~a,$B~b,$C~c BUILD_FLAGS=NEED_CAPACITY PURPOSE=CONFLUX_LINKED", "LINKEDSET", true);
        tor.add("21", "BUILT $D~d,$B~b,$C~c BUILD_FLAGS=NEED_CAPACITY PURPOSE=CONFLUX_LINKED", "LINKEDSET", true);
        tor.add("31", "LAUNCHED BUILD_FLAGS=NEED_CAPACITY PURPOSE=CONFLUX_UNLINKED", "BUILDINGSET");
        tor.add("32", "EXTENDED $A~a BUILD_FLAGS=NEED_CAPACITY PURPOSE=CONFLUX_UNLINKED", "BUILDINGSET");
        tor.add("40", "BUILT $A~a,$B~b,$C~c PURPOSE=GENERAL");
        tor.add("50", "BUILT $A~a,$B~b,$D~d PURPOSE=HS_VANGUARDS");
        tor.triesLeft.insert("BUILDINGSET", tries);
        // Every command goes to the pool; the SETCONF gets nullopt there and is answered by the
        // server.
        f.server.setResponder([&tor](const QString &command) { return tor.answer(command); });

        taviWaitFor(f.client.setExitCountry(code, false));
        QVERIFY(f.client.isReady());
        const QStringList sent = f.server.commands().mid(3);
        QVERIFY(sent.first().startsWith("SETCONF ExitNodes="));
        // The commands after the SETCONF must match the row exactly, so an extra or missing
        // listing or close fails.
        QCOMPARE(sent.mid(1), commands);
        QStringList ids;
        for (const ConfluxPool::Circuit &c : tor.circuits)
            ids << c.id;
        QCOMPARE(ids, left);
    }

    // The closing is best effort: a leg gone meanwhile, a refused listing or a connection
    // lost after tor took the change do not fail the change.
    void exitChangeClosingNeverFailsTheChange()
    {
        Fixture f;
        f.attach();
        // Replies are queued in command order: SETCONF, a listing with legs 7 and 8 of set S, a
        // 552 because 7 is gone, 250 for 8, then a refused second listing.
        f.server.enqueue("250 OK\r\n"); // SETCONF
        f.server.enqueue("250+circuit-status=\r\n7 LAUNCHED PURPOSE=CONFLUX_UNLINKED CONFLUX_ID=S\r\n"
                         "8 LAUNCHED PURPOSE=CONFLUX_UNLINKED CONFLUX_ID=S\r\n.\r\n250 OK\r\n");
        f.server.enqueue("552 Unknown circuit \"7\"\r\n");
        f.server.enqueue("250 OK\r\n");
        f.server.enqueue("552 Unrecognized key \"circuit-status\"\r\n");
        // Neither the 552 close nor the refused listing makes setExitCountry throw.
        taviWaitFor(f.client.setExitCountry("DE", true));
        QCOMPARE(f.server.commands().mid(3), QStringList({"SETCONF ExitNodes={DE} StrictNodes=1", "GETINFO circuit-status",
                                                          "CLOSECIRCUIT 7", "CLOSECIRCUIT 8", "GETINFO circuit-status"}));

        f.server.enqueue("250 OK\r\n");
        // The listing is cut mid-line and the server then closes. The change still returns without
        // throwing, but the client is no longer ready.
        Reply cut{{"250+circuit-status=\r\n7 LAUN"}};
        cut.closeAfter = true;
        f.server.enqueue(cut);
        taviWaitFor(f.client.setExitCountry("NL", false));
        QVERIFY(!f.client.isReady());
    }

    void repliesSplitAcrossReads()
    {
        Fixture f;
        f.attach();
        // In UTF-8, é takes two bytes, so cafe.left(4) ends after the first of them. The nickname
        // decodes correctly only if bytes are joined before they are decoded.
        const QByteArray cafe = "caf\xc3\xa9";
        // Other cuts fall between CR and LF, inside the end line, and inside a number, where "10"
        // then "24" must read as 1024.
        f.server.enqueue(split({"250+circuit-status=\r\n7 BUILT $A~alpha,$B~", cafe.left(4),
                                cafe.mid(4) + ",$C~gamma PURPOSE=GENERAL\r", "\n.\r\n250 O", "K\r\n"}));
        f.server.enqueue(split({"250-status/bootstrap-phase=NOTICE BOOTSTRAP PROGRESS=45 TAG=loading ",
                                "SUMMARY=\"Loading data\"\r\n", "250 OK\r\n"}));
        f.server.enqueue(split({"250+stream-status=\r\n12 SUCCEEDED 7 example.org:443\r\n.\r", "\n250 OK\r\n"}));
        f.server.enqueue(split({"250-traffic/read=10", "24\r\n250-traffic/written=2048\r\n250 OK\r\n"}));

        const QList<TorCircuit> circuits = taviWaitFor(f.client.fetchCircuits());
        QCOMPARE(circuits.size(), 1);
        // hops.at(1) is the middle hop; exitHop() below is the last one.
        QCOMPARE(circuits.first().hops.at(1).nickname, QString::fromUtf8(cafe));
        QCOMPARE(circuits.first().exitHop()->nickname, QString("gamma"));
        // BootstrapStatus holds PROGRESS, TAG and SUMMARY, with SUMMARY's quotes removed.
        QCOMPARE(taviWaitFor(f.client.fetchBootstrapStatus()),
                 std::optional(TorControlProtocol::BootstrapStatus(45, "loading", "Loading data")));
        QCOMPARE(taviWaitFor(f.client.fetchStreams()),
                 QList<TorStream>{TorStream("12", "SUCCEEDED", "7", "example.org:443")});
        QCOMPARE(taviWaitFor(f.client.fetchTrafficCounters()), (TorControlClient::TrafficCounters{1024, 2048}));
    }

    // A long data block arriving in many small pieces, cut anywhere (inside
    // CR LF, inside a character, inside the end line).
    void longReplyInManyPieces()
    {
        Fixture f;
        f.attach();
        QByteArray whole = "250+circuit-status=\r\n";
        for (int i = 1; i <= 20; ++i)
            whole += QByteArray::number(i) + " BUILT $A~alpha,$B~caf\xc3\xa9,$C~gamma" + QByteArray::number(i)
                     + " PURPOSE=GENERAL\r\n";
        whole += ".\r\n250 OK\r\n";
        QList<QByteArray> pieces;
        const int sizes[] = {1, 7, 2, 29, 3, 13};
        // Piece sizes cycle through 1, 7, 2, 29, 3 and 13, each piece starting where the last one
        // ended, so cuts land at shifting offsets. The n++ in the step moves the cycle on after
        // each piece.
        for (qsizetype at = 0, n = 0; at < whole.size(); at += sizes[n++ % 6])
            pieces << whole.mid(at, sizes[n % 6]);
        // More than 50 pieces guarantees many cuts across the 20 lines.
        QVERIFY(pieces.size() > 50);
        f.server.enqueue(split(pieces));

        const QList<TorCircuit> circuits = taviWaitFor(f.client.fetchCircuits());
        QCOMPARE(circuits.size(), 20);
        QCOMPARE(circuits.last().id, QString("20"));
        QCOMPARE(circuits.last().hops.at(1).nickname, QString::fromUtf8("caf\xc3\xa9"));
        QCOMPARE(circuits.last().exitHop()->nickname, QString("gamma20"));
        QVERIFY(f.client.isReady());
    }

    // A busy tor's circuit-status runs to megabytes: it is read whole.
    void busyCircuitStatus()
    {
        Fixture f;
        f.attach();
        QByteArray whole = "250+circuit-status=\r\n";
        // 12000 lines of roughly 240 bytes each come to well over 2 MiB, as the QVERIFY below
        // confirms, so maximumReplyBytes must lie above this size.
        const int count = 12000;
        for (int i = 1; i <= count; ++i)
            whole += QByteArray::number(1000 + i) + " BUILT $" + QByteArray(40, 'A') + "~guard," + "$" + QByteArray(40, 'B')
                     + "~middle,$" + QByteArray(40, 'C') + "~exit BUILD_FLAGS=NEED_CAPACITY PURPOSE=GENERAL "
                     + "TIME_CREATED=2025-03-01T12:00:00.000000\r\n";
        whole += ".\r\n250 OK\r\n";
        QVERIFY(whole.size() > 2 * 1024 * 1024);
        f.server.enqueue(whole);
        const QList<TorCircuit> circuits = taviWaitFor(f.client.fetchCircuits());
        QCOMPARE(circuits.size(), count);
        QCOMPARE(circuits.last().exitHop()->nickname, QString("exit"));
    }

    // A reply over the cap fails its own command only: the rest of it is dropped as it comes,
    // and the next command gets its own reply on the same connection.
    void oversizedReplyFailsOnlyItsCommand()
    {
        Fixture f;
        f.attach();
        // Exactly at the cap is accepted.
        const QByteArray head = "250 ";
        // "250 " plus the filler plus CR LF totals exactly maximumReplyBytes.
        f.server.enqueue(head + QByteArray(TorControlClient::maximumReplyBytes - head.size() - 2, 'x') + "\r\n");
        QCOMPARE(taviWaitFor(f.client.sendCommand("GETINFO big", 30.0)).statusCode, 250);
        // One byte more, its end line still to come in a later piece.
        const QByteArray over = "250-" + QByteArray(TorControlClient::maximumReplyBytes - 3, 'y');
        // The oversized reply continues with more lines and its final 250 OK, and the client must
        // skip all of it to find the traffic reply.
        f.server.enqueue(split({over.left(1000), over.mid(1000), "\r\n250-more\r\n", "250 OK\r\n"}));
        f.server.enqueue("250-traffic/read=7\r\n250-traffic/written=8\r\n250 OK\r\n");
        // The error is connectionFailed with this message, yet the socket stays open, as
        // closedConnections 0 below shows.
        QCOMPARE(clientErrorOf([&] { taviWaitFor(f.client.sendCommand("GETINFO bigger", 30.0)); }),
                 TorControlClientError::connectionFailed("Reply exceeded maximum safe buffer size"));
        QVERIFY(f.client.isReady());
        QCOMPARE(taviWaitFor(f.client.fetchTrafficCounters()), (TorControlClient::TrafficCounters{7, 8}));
        QCOMPARE(f.server.closedConnections(), 0);
    }

    // The daemon closing the connection is a transport failure: the connection is gone.
    void daemonClosingEndsTheConnection_data()
    {
        QTest::addColumn<Reply>("reply");
        Reply cutShort = split({"250-traffic/read=1\r\n"});
        cutShort.closeAfter = true;
        QTest::newRow("closed mid-reply") << cutShort;
        Reply closedSilently = split({});
        closedSilently.closeAfter = true;
        QTest::newRow("closed without a reply") << closedSilently;
    }
    void daemonClosingEndsTheConnection()
    {
        QFETCH(Reply, reply);
        Fixture f;
        f.attach();
        f.server.enqueue(reply);
        // Both rows report the same connectionFailed text and leave the client not ready.
        QCOMPARE(clientErrorOf([&] { taviWaitFor(f.client.sendCommand("SIGNAL NEWNYM", 5.0)); }),
                 TorControlClientError::connectionFailed("Connection closed before the reply was complete"));
        QVERIFY(!f.client.isReady());
        QTRY_COMPARE(f.server.closedConnections(), 1);
        // Later calls fail with notConnected; the client does not reconnect by itself.
        QCOMPARE(clientErrorOf([&] { taviWaitFor(f.client.fetchStreams()); }), TorControlClientError::notConnected());
    }

    // A daemon that stalls: the command times out but the connection stays. Its late reply,
    // whenever it comes (while idle, or behind the next command), is dropped before the next
    // command's reply, which answers that command.
    void lateRepliesAreDropped_data()
    {
        QTest::addColumn<QList<QByteArray>>("late");
        QTest::addColumn<qsizetype>("inTime");
        QTest::addColumn<bool>("arrivesWhileIdle");
        const QList<QByteArray> whole{"250 OK\r\n"};
        // cutEndLine sends its first chunk in time (inTime 1) and holds the rest. dataBlock holds
        // a piece whose 250 OK sits inside the data block, which must not be taken as the end of
        // the reply.
        const QList<QByteArray> cutEndLine{"250-circuit-status=1 BUILT\r\n250 O", "K\r\n"};
        const QList<QByteArray> dataBlock{"250+circuit-status=\r\n1 BUILT\r\n", "250 OK\r\n.\r\n250 OK\r\n"};
        // inTime 0 holds the whole reply from its first byte.
        QTest::newRow("whole, behind the next command") << whole << qsizetype(0) << false;
        QTest::newRow("whole, while idle") << whole << qsizetype(0) << true;
        QTest::newRow("end line cut, behind the next command") << cutEndLine << qsizetype(1) << false;
        QTest::newRow("data block cut, while idle") << dataBlock << qsizetype(1) << true;
    }
    void lateRepliesAreDropped()
    {
        QFETCH(QList<QByteArray>, late);
        QFETCH(qsizetype, inTime);
        QFETCH(bool, arrivesWhileIdle);
        Fixture f;
        f.attach();
        Reply stalled = split(late);
        stalled.heldFrom = inTime;
        f.server.enqueue(stalled);
        f.server.enqueue("250-traffic/read=7\r\n250-traffic/written=8\r\n250 OK\r\n");

        // A held reply makes the 0.3 timeout fire, and timeout() leaves the connection ready.
        QCOMPARE(clientErrorOf([&] { taviWaitFor(f.client.sendCommand("GETINFO circuit-status", 0.3)); }),
                 TorControlClientError::timeout());
        QVERIFY(f.client.isReady());
        // In the idle case, the late bytes are released and given 50 ms to arrive before the next
        // command is sent.
        if (arrivesWhileIdle) {
            f.server.releaseHeld();
            QTest::qWait(50);
        }
        auto traffic = f.client.fetchTrafficCounters();
        // Otherwise the next command goes out first, and the server holds both replies until they
        // are released together.
        if (!arrivesWhileIdle) {
            QTRY_COMPARE(f.server.heldReplies(), 2);
            f.server.releaseHeld();
        }
        // The traffic reply must still be matched to the traffic command, giving 7 and 8.
        QCOMPARE(taviWaitFor(std::move(traffic)), (TorControlClient::TrafficCounters{7, 8}));
        QVERIFY(f.client.isReady());
        QCOMPARE(f.server.closedConnections(), 0);
    }

    void overlappingCallsRunOneExchangeAtATime()
    {
        Fixture f;
        f.attach();
        f.server.enqueue(split({"250-circuit-status=1 BUILT $A~a,$B~b,$C~c\r\n", "250 OK\r\n"}));
        f.server.enqueue(split({"250-stream-status=5 NEW 1 a.example:80\r\n", "250 OK\r\n"}));
        f.server.enqueue(split({"250-traffic/read=3\r\n", "250-traffic/written=4\r\n250 OK\r\n"}));
        f.server.enqueue(split({"250 OK\r\n"}));

        // Started together, as the view model's telemetry poll does.
        auto circuits = f.client.fetchCircuits();
        auto streams = f.client.fetchStreams();
        auto traffic = f.client.fetchTrafficCounters();
        auto newnym = f.client.signalNewIdentity();
        // The tasks are awaited out of order, and each still gets the reply queued in its own
        // sending order.
        QCOMPARE(taviWaitFor(std::move(traffic)), (TorControlClient::TrafficCounters{3, 4}));
        QCOMPARE(taviWaitFor(std::move(streams)), QList<TorStream>{TorStream("5", "NEW", "1", "a.example:80")});
        QCOMPARE(taviWaitFor(std::move(circuits)).first().hops.size(), 3);
        taviWaitFor(std::move(newnym));
        // The server never had more than one unanswered command, so overlapping calls queue rather
        // than pipeline.
        QCOMPARE(f.server.mostPipelined(), 1);
    }

    void relayAddressAndCountry()
    {
        Fixture f;
        const QString fp = "$0123456789ABCDEF0123456789ABCDEF01234567";
        // Refused before anything is sent, even before attaching.
        QCOMPARE(clientErrorOf([&] { taviWaitFor(f.client.fetchRelayAddress("$ABC")); }),
                 TorControlClientError::invalidCommand("GETINFO ns/id/$ABC"));
        // An address containing a space, and a fingerprint passed as an address, are refused the
        // same way.
        QCOMPARE(clientErrorOf([&] { taviWaitFor(f.client.fetchCountryCode("1.2.3.4 circuit-status")); }),
                 TorControlClientError::invalidCommand("GETINFO ip-to-country/1.2.3.4 circuit-status"));
        QCOMPARE(clientErrorOf([&] { taviWaitFor(f.client.fetchCountryCode(fp)); }),
                 TorControlClientError::invalidCommand("GETINFO ip-to-country/" + fp));
        // A well-formed fingerprint gets past the check and only then fails with notConnected.
        QCOMPARE(clientErrorOf([&] { taviWaitFor(f.client.fetchRelayAddress(fp)); }),
                 TorControlClientError::notConnected());

        f.attach();
        // The address is read from the r line, the field after the date and time.
        f.server.enqueue("250+ns/id/0123456789ABCDEF0123456789ABCDEF01234567=\r\n"
                         "r alpha qqqq AAAA 2024-05-01 12:00:00 198.51.100.7 9001 0\r\ns Running\r\n.\r\n250 OK\r\n");
        f.server.enqueue("250-ip-to-country/198.51.100.7=de\r\n250 OK\r\n");
        f.server.enqueue("552 Unrecognized key \"ns/id/0123456789ABCDEF0123456789ABCDEF01234567\"\r\n");
        f.server.enqueue("551 GeoIP data not loaded\r\n");
        // The "~alpha" suffix is dropped before the query, as the sent commands show.
        QCOMPARE(taviWaitFor(f.client.fetchRelayAddress(fp + "~alpha")), std::optional<QString>("198.51.100.7"));
        QCOMPARE(taviWaitFor(f.client.fetchCountryCode("198.51.100.7")), std::optional<QString>("de"));
        // A 552 for ns/id and a 551 for ip-to-country both give nullopt rather than errors.
        QCOMPARE(taviWaitFor(f.client.fetchRelayAddress(fp)), std::optional<QString>());
        QCOMPARE(taviWaitFor(f.client.fetchCountryCode("198.51.100.7")), std::optional<QString>());
        QVERIFY(f.client.isReady());
        QCOMPARE(f.server.commands().mid(3),
                 QStringList({"GETINFO ns/id/0123456789ABCDEF0123456789ABCDEF01234567",
                              "GETINFO ip-to-country/198.51.100.7",
                              "GETINFO ns/id/0123456789ABCDEF0123456789ABCDEF01234567",
                              "GETINFO ip-to-country/198.51.100.7"}));
    }

    void disconnectCancelsPendingCalls()
    {
        Fixture f;
        // Disconnecting a client that never connected leaves it not ready and throws nothing.
        f.client.disconnect(); // idle: nothing happens
        QVERIFY(!f.client.isReady());
        f.attach();
        Reply slow;
        // silent means the server never answers this command.
        slow.silent = true;
        f.server.enqueue(slow);
        auto pending = f.client.fetchCircuits();
        auto queued = f.client.fetchStreams();
        // Four commands means the fetchCircuits GETINFO is on the wire while fetchStreams waits
        // its turn.
        QTRY_COMPARE(f.server.commands().size(), 4);
        f.client.disconnect();
        // The exchange in progress ends as "Connection cancelled"; the queued call, which never
        // started, ends with notConnected.
        QCOMPARE(clientErrorOf([&] { taviWaitFor(std::move(pending)); }),
                 TorControlClientError::connectionFailed("Connection cancelled"));
        QCOMPARE(clientErrorOf([&] { taviWaitFor(std::move(queued)); }), TorControlClientError::notConnected());
        QVERIFY(!f.client.isReady());

        // The client attaches again afterwards.
        f.attach();
        QVERIFY(f.client.isReady());
    }

    void destroyingTheClientEndsEveryPendingCall()
    {
        // The exchange in progress waits on a silent daemon, a call and a re-attach wait for
        // their turn: all end when the client goes, before its destructor returns, so no
        // caller is left suspended.
        QTemporaryDir dir;
        const QByteArray cookie(32, '\x5a');
        const QString cookieFile = dir.path() + "/control_auth_cookie";
        QFile file(cookieFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(cookie);
        file.close();
        TorEngineScriptedControlPort server(cookie);
        auto client = std::make_unique<TorControlClient>();
        taviWaitFor(client->connect(server.port(), cookieFile, 3.0));
        Reply silent;
        silent.silent = true;
        server.enqueue(silent);
        auto pending = client->fetchCircuits();
        auto queued = client->fetchStreams();
        auto reattach = client->connect(server.port(), cookieFile, 3.0);
        QTRY_COMPARE(server.commands().size(), 4);

        // Destroying the client must complete all three tasks at once, so isReady holds right away
        // without running the event loop.
        client.reset();
        QVERIFY(pending.isReady());
        QVERIFY(queued.isReady());
        QVERIFY(reattach.isReady());
        QCOMPARE(clientErrorOf([&] { taviWaitFor(std::move(pending)); }),
                 TorControlClientError::connectionFailed("Connection cancelled"));
        QCOMPARE(clientErrorOf([&] { taviWaitFor(std::move(queued)); }), TorControlClientError::notConnected());
        // The waiting re-attach ends as cancelled, like the exchange in progress, and not as
        // notConnected.
        QCOMPARE(clientErrorOf([&] { taviWaitFor(std::move(reattach)); }),
                 TorControlClientError::connectionFailed("Connection cancelled"));
    }
};

QTEST_GUILESS_MAIN(TestTorControlClient)
#include "tst_TorControlClient.moc"
