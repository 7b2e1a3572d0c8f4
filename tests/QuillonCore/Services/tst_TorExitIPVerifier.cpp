/*
 * Exercises the Tor exit check from several sides: parsing of the check service's JSON, the
 * environment override of the check endpoint, the curl command line, the language of result notes,
 * and whole checks over both roads. The bridge road sends an HTTP request to a local port. The
 * curl road hands curl a SOCKS5 port. Every test that runs a check first points
 * BRIMSTEAD_TOR_CHECK_URL at a FakeTorCheckService, and init clears that variable before each
 * test. Failures are expected as TorExitVerifierError, matched on kind and, where the text is
 * stable, on detail.
 */
#include "FakeTorCheckService.h"
#include "QuillonCore/Services/HTTPToSOCKS5Bridge.h"
#include "Socks5DantedServer.h"
#include "QuillonCore/Services/TorExitIPVerifier.h"

#include "TaviKit/Utilities/TaviWaitFor.h"

#include <QCoro/QCoroTask>
#include <QTcpServer>
#include <QTest>

using namespace TorExitIPVerifier;

namespace {
// Listens on a loopback port the system picks, then returns it once the server has closed at the
// end of scope, so nothing listens there and a connection to it is refused.
quint16 closedPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// The two roads; English notes, and no country expected unless given.
Check bridgeRoad(int httpBridgePort, const QString &country = QStringLiteral("AUTO"),
                 TaviLanguage language = TaviLanguage::en)
{
    // Fields not named keep their Check defaults. useHTTPBridge selects the bridge road, and the
    // expected country code is what a Tor result reports as its exit country, as "DE" shows below.
    return {.httpBridgePort = httpBridgePort, .useHTTPBridge = true, .expectedCountryCode = country, .language = language};
}

// Without useHTTPBridge the check runs curl against socksPort, as the SOCKS5h note and the curl
// errors in the tests show.
Check curlRoad(int socksPort, const QString &country = QStringLiteral("AUTO"))
{
    return {.socksPort = socksPort, .expectedCountryCode = country, .language = TaviLanguage::en};
}

// Runs one check to its end on a nested event loop.
template<typename Fn>
void expectFailure(Fn &&check, TorExitVerifierError::Kind kind, const QString &detail = QString(), bool anyDetail = false)
{
    // The check is passed as a callable, so its task is made and awaited inside the try. A
    // returned result reaches QFAIL. anyDetail skips the detail for failures whose text depends on
    // the system, such as a refused connection.
    try {
        taviWaitFor(check());
        QFAIL("the check did not fail");
    } catch (const TorExitVerifierError &e) {
        QCOMPARE(e.kind(), kind);
        if (!anyDetail)
            QCOMPARE(e.detail(), detail);
    }
}
} // namespace

class TestTorExitIPVerifier : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Clearing the variable stops an override set by an earlier test from redirecting this one to
    // a service that no longer runs.
    void init() { qunsetenv("BRIMSTEAD_TOR_CHECK_URL"); }

    // Rows cover an accepted Tor answer with an unknown extra field and an accepted non-Tor
    // answer. The rejected rows are a missing IP, IsTor as a string rather than a bool, a JSON
    // array and an HTML page. isTor is only read for valid rows.
    void parse_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("isTor");
        QTest::newRow("tor") << QByteArray(R"({"IsTor":true,"IP":"1.2.3.4","Extra":1})") << true << true;
        QTest::newRow("not tor") << QByteArray(R"({"IsTor":false,"IP":"1.2.3.4"})") << true << false;
        QTest::newRow("IP missing") << QByteArray(R"({"IsTor":true})") << false << false;
        QTest::newRow("IsTor as text") << QByteArray(R"({"IsTor":"true","IP":"1.2.3.4"})") << false << false;
        QTest::newRow("array") << QByteArray("[]") << false << false;
        QTest::newRow("html") << QByteArray("<html>busy</html>") << false << false;
    }
    void parse()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, valid);
        QFETCH(bool, isTor);
        if (!valid) {
            // An unusable body must throw, not come back as a default non-Tor result.
            QVERIFY_THROWS_EXCEPTION(TorExitVerifierError, parseTorProjectResponse(body));
            return;
        }
        QCOMPARE(parseTorProjectResponse(body).isTor, isTor);
    }

    void endpointOverride_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("taken");
        QTest::newRow("https anywhere") << "https://check.example.net/api/ip" << true;
        QTest::newRow("http on loopback") << "http://127.0.0.1:4000/api/ip" << true;
        QTest::newRow("http on localhost") << "http://localhost:4000/api/ip" << true;
        QTest::newRow("plain http elsewhere") << "http://check.example.net/api/ip" << false;
        QTest::newRow("other scheme") << "file:///etc/passwd" << false;
        QTest::newRow("garbage") << "::::" << false;
    }
    void endpointOverride()
    {
        QFETCH(QString, value);
        QFETCH(bool, taken);
        qputenv("BRIMSTEAD_TOR_CHECK_URL", value.toUtf8());
        // A refused value must leave the default endpoint in force, not some other URL.
        QCOMPARE(checkEndpoint() == QUrl(value), taken);
        if (!taken)
            QCOMPARE(checkEndpoint(), defaultEndpoint());
    }

    void curlCommandLine()
    {
        // Under curl's own rules -q only disables the config file as the very first argument,
        // which is why its place is checked apart from the rest. --socks5-hostname makes the proxy
        // resolve the host name.
        const QStringList args = curlArguments(9150, QUrl("https://check.example.net/api/ip"));
        QCOMPARE(args.first(), QString("-q"));
        QCOMPARE(args.mid(1), (QStringList{"--silent", "--show-error", "--max-time", "18", "--noproxy", "",
                                           "--socks5-hostname", "127.0.0.1:9150", "https://check.example.net/api/ip"}));
    }

    void bridgeRoadReadsTheAnswer()
    {
        // For an http:// endpoint the proxy receives an absolute-form GET, which
        // the fake service answers itself.
        FakeTorCheckService service;
        QVERIFY(service.start());
        qputenv("BRIMSTEAD_TOR_CHECK_URL", service.endpoint().toUtf8());
        // The service's own port is given as the bridge port, so it receives the proxy request
        // directly. TaviLanguage::tr makes the note come out in Turkish.
        const TorLeakCheckResult r =
            taviWaitFor(verifyExitIP(bridgeRoad(service.serverPort(), "DE", TaviLanguage::tr)));
        QVERIFY(r.isUsingTor());
        QCOMPARE(r.exitIP(), QString("203.0.113.9"));
        QCOMPARE(r.exitCountry(), std::optional<QString>("DE"));
        QVERIFY(!r.dnsLeakSuspected());
        QCOMPARE(r.note(), QString("HTTP → SOCKS5h (0x03) üzerinden Tor çıkışı doğrulandı. Uzak DNS aktif — yerel DNS "
                                   "sızıntısı yok."));
        // Exactly one request is made, with the full URL in the request line and the product
        // User-Agent.
        QCOMPARE(service.requestHeads.size(), 1);
        QVERIFY(service.requestHeads[0].startsWith("GET " + service.endpoint().toUtf8() + " HTTP/1.1"));
        QVERIFY(service.requestHeads[0].contains("User-Agent: Quillon/1.0"));
    }

    void notTorIsAResultWithAWarning()
    {
        FakeTorCheckService service;
        QVERIFY(service.start());
        service.body = R"({"IsTor":false,"IP":"198.51.100.1"})";
        qputenv("BRIMSTEAD_TOR_CHECK_URL", service.endpoint().toUtf8());
        const auto r = taviWaitFor(verifyExitIP(bridgeRoad(service.serverPort())));
        QVERIFY(!r.isUsingTor());
        QVERIFY(r.dnsLeakSuspected());
        QVERIFY(!r.exitCountry());
        // A non-Tor answer is a result, not an error: it is flagged as a suspected DNS leak,
        // carries no country, and its warning names the endpoint's host, here 127.0.0.1.
        QCOMPARE(r.note(), QString("Warning: 127.0.0.1 reported this IP is NOT a Tor exit node!"));
    }

    // A verdict sentence shown later follows the interface language; a note of any other
    // origin stays as received.
    void noteFollowsTheLanguage_data()
    {
        QTest::addColumn<bool>("tor");
        QTest::addColumn<QString>("road");
        QTest::addColumn<TaviLanguage>("written");
        QTest::addColumn<TaviLanguage>("shown");
        QTest::newRow("Tor, bridge, en to tr") << true << "HTTP → SOCKS5h (0x03)" << TaviLanguage(TaviLanguage::en)
                                               << TaviLanguage(TaviLanguage::tr);
        QTest::newRow("Tor, curl, tr to en") << true << "SOCKS5h (0x03)" << TaviLanguage(TaviLanguage::tr)
                                             << TaviLanguage(TaviLanguage::en);
        QTest::newRow("not Tor, en to tr") << false << "SOCKS5h (0x03)" << TaviLanguage(TaviLanguage::en)
                                           << TaviLanguage(TaviLanguage::tr);
        QTest::newRow("not Tor, same language") << false << "HTTP → SOCKS5h (0x03)" << TaviLanguage(TaviLanguage::tr)
                                                << TaviLanguage(TaviLanguage::tr);
    }

    void noteFollowsTheLanguage()
    {
        QFETCH(bool, tor);
        QFETCH(QString, road);
        QFETCH(TaviLanguage, written);
        QFETCH(TaviLanguage, shown);
        // makeResult stores verdictNote(tor, road, written) as the note. localizedNote renders it
        // again in the shown language, and in the written language it gives back the stored note.
        const TorLeakCheckResult result = makeResult({tor, QStringLiteral("203.0.113.9")}, "AUTO", road, written);
        QCOMPARE(localizedNote(result, shown), verdictNote(tor, road, shown));
        QCOMPARE(localizedNote(result, written), result.note());

        // Arguments are the Tor flag, IP, no country, a leak flag opposite to the Tor flag, an
        // empty time and a note that is no verdict sentence. Such a note is passed through in any
        // language.
        const TorLeakCheckResult foreign(tor, QStringLiteral("203.0.113.9"), std::nullopt, !tor, QDateTime(),
                                         QStringLiteral("Exit is a Tor relay."));
        QCOMPARE(localizedNote(foreign, shown), QStringLiteral("Exit is a Tor relay."));
    }

    void bridgeRoadFailures()
    {
        FakeTorCheckService service;
        QVERIFY(service.start());
        service.status = 503;
        service.body = "<html>busy</html>";
        qputenv("BRIMSTEAD_TOR_CHECK_URL", service.endpoint().toUtf8());
        const quint16 port = service.serverPort();
        // On the bridge road an HTTP error status fails as a network failure with the status as
        // detail, not as an invalid response.
        expectFailure([&] { return verifyExitIP(bridgeRoad(port)); },
                      TorExitVerifierError::Kind::networkFailure, "HTTP 503");
        const quint16 nobody = closedPort();
        // Nothing listens on this port, so the connection fails. The system's wording is not
        // compared.
        expectFailure([&] { return verifyExitIP(bridgeRoad(nobody)); },
                      TorExitVerifierError::Kind::networkFailure, QString(), true);
    }

    // Both roads end to end through a real SOCKS5 server: curl with remote
    // name resolution, and the HTTP bridge with a CONNECT-less forward.
    void bothRoadsThroughARealSocksServer()
    {
        Socks5DantedServer socks;
        if (!socks.start())
            QFAIL(qPrintable("danted did not start: " + socks.log()));
        FakeTorCheckService service;
        QVERIFY(service.start());
        qputenv("BRIMSTEAD_TOR_CHECK_URL", service.endpoint().toUtf8());

        const auto viaCurl = taviWaitFor(verifyExitIP(curlRoad(socks.port(), "NL")));
        QVERIFY(viaCurl.isUsingTor());
        QCOMPARE(viaCurl.note(), QString("Verified Tor Exit via SOCKS5h (0x03). Remote DNS active — zero local DNS leak."));
        QCOMPARE(viaCurl.exitCountry(), std::optional<QString>("NL"));

        HTTPToSOCKS5Bridge bridge;
        QTcpServer probe;
        // The probe only finds a free port and is closed before the bridge binds that port.
        probe.listen(QHostAddress::LocalHost, 0);
        const int httpPort = probe.serverPort();
        probe.close();
        bridge.start(httpPort, socks.port());
        // The bridge starts asynchronously, so its running state is polled until it holds or the
        // default timeout ends.
        QTRY_VERIFY(bridge.isRunning());
        const auto viaBridge = taviWaitFor(verifyExitIP(bridgeRoad(httpPort)));
        QVERIFY(viaBridge.isUsingTor());
        QCOMPARE(viaBridge.exitIP(), QString("203.0.113.9"));
        // One request came from each road, both through danted to the same service.
        QCOMPARE(service.requestHeads.size(), 2);
        bridge.stop();

        // curl reads an error page as an unusable answer.
        service.status = 503;
        service.body = "<html>busy</html>";
        // On the curl road the same 503 page fails as invalidResponse, whereas the bridge road
        // above gives networkFailure with "HTTP 503".
        expectFailure([&] { return verifyExitIP(curlRoad(socks.port())); },
                      TorExitVerifierError::Kind::invalidResponse);
    }

    void curlRoadWithoutSocksServerFails()
    {
        const quint16 nobody = closedPort();
        try {
            taviWaitFor(verifyExitIP(curlRoad(nobody)));
            QFAIL("the check did not fail");
        } catch (const TorExitVerifierError &e) {
            QCOMPARE(e.kind(), TorExitVerifierError::Kind::networkFailure);
            // The English description puts curl's own error text after a fixed prefix.
            QVERIFY(e.description(TaviLanguage::en).startsWith("Tor exit check failed: curl: "));
        }
    }
};

// The event loop of a QCoreApplication is enough to drive the nested waits of taviWaitFor.
QTEST_GUILESS_MAIN(TestTorExitIPVerifier)
#include "tst_TorExitIPVerifier.moc"
