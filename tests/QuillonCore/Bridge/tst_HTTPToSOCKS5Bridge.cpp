/*
 * Drives HTTPToSOCKS5Bridge end to end over real loopback sockets. Each test starts a bridge on a
 * free port aimed at a scripted SOCKS5 peer, a danted server or an unused port. It then plays a
 * raw HTTP client with the BridgeLoopbackSockets helpers and checks the bytes returned, what the
 * SOCKS side and the BridgeLoopbackOrigin server received, and the bridge's counters and
 * statsChanged signal. Limits are changed through limits()/setLimits() before start. QTRY_ macros
 * spin the event loop so queued statistics reach the test thread.
 */
#include "BridgeLoopbackOrigin.h"
#include "BridgeLoopbackSockets.h"
#include "QuillonCore/Services/HTTPToSOCKS5Bridge.h"
#include "QuillonTestEnvironment.h"
#include "Socks5DantedServer.h"
#include "Socks5ScriptedPeer.h"
#include "TaviKit/Utilities/TaviAppLogger.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <mutex>
#include <optional>

using namespace BridgeLoopbackSockets;

// Lets a whole Socks5ScriptedPeer::Script travel in a data column of failureAnswers.
Q_DECLARE_METATYPE(Socks5ScriptedPeer::Script)

namespace {

// The bridge's replies, compared byte for byte, so any change to their status lines or headers
// must be matched here.
const QByteArray established("HTTP/1.1 200 Connection Established\r\nProxy-Agent: Quillon\r\n\r\n");
const QByteArray answer400("HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n");
const QByteArray answer431("HTTP/1.1 431 Request Header Fields Too Large\r\nConnection: close\r\n\r\n");
const QByteArray answer502("HTTP/1.1 502 Bad Gateway\r\nConnection: close\r\n\r\n");

// Turns hex text into the raw SOCKS bytes a scripted peer sends or is expected to receive.
QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

// Starts the bridge on a free port (another test may take a port between our
// probe and the bind, so try a few).
int startOnFreePort(HTTPToSOCKS5Bridge &bridge, int socksPort)
{
    // Five tries: start throws HTTPBridgeError when the probed port was taken in the meantime, and
    // the loop then probes again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int port = freePort();
        try {
            bridge.start(port, socksPort);
            return port;
        } catch (const HTTPBridgeError &) {
        }
    }
    // 0 means all five tries failed; every caller checks port > 0.
    return 0;
}

int startWithHeadLimit(HTTPToSOCKS5Bridge &bridge, int socksPort, std::chrono::milliseconds headTimeout)
{
    // Starts from the current limits so only headTimeout changes and the other limits keep their
    // values.
    auto limits = bridge.limits();
    limits.headTimeout = headTimeout;
    bridge.setLimits(limits);
    return startOnFreePort(bridge, socksPort);
}

QByteArray connectHead(std::uint16_t port)
{
    return "CONNECT 127.0.0.1:" + QByteArray::number(port) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

// One client exchange: send, then read until the bridge ends the connection.
QByteArray exchange(int bridgePort, const QByteArray &request, bool halfClose = false)
{
    // On a failed connect, a marker text is returned in place of an answer, so the caller's
    // comparison fails and shows it.
    const int fd = connectToLoopback(std::uint16_t(bridgePort));
    if (fd < 0)
        return "connect failed";
    sendAll(fd, request);
    // Shuts down only the sending side; the read below still gets the bridge's answer.
    if (halfClose)
        shutdownWrite(fd);
    // This blocks the calling thread, which in most tests owns the bridge, so the bridge serves
    // the connection without that thread's event loop running.
    const QByteArray answer = readUntilEnd(fd);
    closeSocket(fd);
    return answer;
}

// The statistics signal as the bridge emitted it, and whether it ever came
// on another thread than the one the bridge lives in.
struct StatsRecorder
{
    using Stats = std::tuple<bool, int, int>;

    // m_context is the receiver, so the connection ends when the recorder is destroyed. The owner
    // thread is captured here, so attach must come after any moveToThread.
    void attach(HTTPToSOCKS5Bridge &bridge)
    {
        // Direct: the receiver runs on whichever thread emits.
        QObject::connect(
            &bridge, &HTTPToSOCKS5Bridge::statsChanged, &m_context,
            [this, owner = bridge.thread()](bool running, int active, int total) {
                // Emissions may come from any thread while the test thread reads, so both sides
                // take this lock.
                std::lock_guard lock(m_lock);
                if (QThread::currentThread() != owner)
                    m_offThread = true;
                m_calls << Stats(running, active, total);
            },
            Qt::DirectConnection);
    }
    QList<Stats> calls() const
    {
        std::lock_guard lock(m_lock);
        // Returns a copy made under the lock, so the caller can look at it without holding the
        // lock.
        return m_calls;
    }
    Stats last() const
    {
        const QList<Stats> all = calls();
        // With no emission yet, the result is a value-initialised tuple (false, 0, 0), the same
        // values a stopped, unused bridge reports.
        return all.isEmpty() ? Stats() : all.last();
    }
    bool offThread() const
    {
        std::lock_guard lock(m_lock);
        return m_offThread;
    }

private:
    // A plain QObject that only bounds the connection's lifetime; the DirectConnection means it
    // never has to process events.
    QObject m_context;
    mutable std::mutex m_lock;
    QList<Stats> m_calls;
    // Sticky: one off-thread emission sets it, and nothing clears it.
    bool m_offThread = false;
};

} // namespace

// Each slot builds its own bridge, peers and origin, so no state carries over between tests except
// the shared logger and the test environment.
class tst_HTTPToSOCKS5Bridge : public QObject
{
    Q_OBJECT

    // The bridge's log lines go to a private data folder.
    QuillonTestEnvironment m_environment;

private slots:
    void freshBridge()
    {
        // A bridge that was never started reports the default ports 8118 and 9150 and zero counts.
        HTTPToSOCKS5Bridge bridge;
        StatsRecorder stats;
        stats.attach(bridge);
        QCOMPARE(bridge.isRunning(), false);
        QCOMPARE(bridge.activeConnectionCount(), 0);
        QCOMPARE(bridge.totalHandledConnections(), 0);
        QCOMPARE(bridge.listenPort(), 8118);
        QCOMPARE(bridge.socksPort(), 9150);
        // stop on a bridge that never started still emits once, with running false and zero
        // counts.
        bridge.stop();
        QCOMPARE(stats.calls(), (QList<StatsRecorder::Stats>{{false, 0, 0}}));
    }

    void startRejectsPorts_data()
    {
        // reported is the port named in the error: an HTTP port below 1024 or a SOCKS port above
        // 65535 is rejected.
        QTest::addColumn<int>("httpPort");
        QTest::addColumn<int>("socksPort");
        QTest::addColumn<int>("reported");
        QTest::newRow("http 80") << 80 << 9150 << 80;
        QTest::newRow("http 1023") << 1023 << 9150 << 1023;
        QTest::newRow("socks 70000") << 8118 << 70000 << 70000;
        QTest::newRow("socks 65536") << 8118 << 65536 << 65536;
    }

    void startRejectsPorts()
    {
        QFETCH(int, httpPort);
        QFETCH(int, socksPort);
        QFETCH(int, reported);
        HTTPToSOCKS5Bridge bridge;
        // The bridge is running first, so the test also shows that a rejected restart leaves it
        // stopped.
        QVERIFY(startOnFreePort(bridge, 9150) > 0);
        QVERIFY(bridge.isRunning());
        try {
            bridge.start(httpPort, socksPort);
            QFAIL("start accepted a bad port");
        } catch (const HTTPBridgeError &error) {
            // The error carries the bad port, and its English and Turkish texts both embed it.
            QCOMPARE(error, HTTPBridgeError::invalidPort(reported));
            QCOMPARE(error.description(TaviLanguage::en), QStringLiteral("Invalid HTTP bridge port %1.").arg(reported));
            QCOMPARE(error.description(TaviLanguage::tr), QStringLiteral("Geçersiz HTTP köprü portu %1.").arg(reported));
        }
        QCOMPARE(bridge.isRunning(), false);
    }

    // Loopback only, and a port already taken is refused rather than shared.
    void listenerIsExclusiveAndLoopbackOnly()
    {
        HTTPToSOCKS5Bridge first;
        const int port = startOnFreePort(first, 9150);
        QVERIFY(port > 0);
        HTTPToSOCKS5Bridge second;
        try {
            // Another bridge on a port already listening must fail with listenerFailed, not share
            // the port.
            second.start(port, 9150);
            QFAIL("a second listener shared the port");
        } catch (const HTTPBridgeError &error) {
            QCOMPARE(error.kind(), HTTPBridgeError::Kind::listenerFailed);
            QVERIFY(error.description(TaviLanguage::en).startsWith("Failed to start HTTP-to-SOCKS5 bridge: "));
            QVERIFY(error.description(TaviLanguage::tr).startsWith("HTTP → SOCKS5 köprüsü başlatılamadı: "));
        }
        QCOMPARE(second.isRunning(), false);
        QCOMPARE(connectTo("127.0.0.2", std::uint16_t(port)), -1);
        // The listening message must be among the last five entries of the shared "Quillon" log,
        // tagged bridge and info.
        const auto entries = TaviAppLogger::shared(QStringLiteral("Quillon")).recentEntries(5);
        QVERIFY(std::any_of(entries.begin(), entries.end(), [&](const TaviLogEntry &entry) {
            return entry.category == "bridge" && entry.level == TaviLogLevel::info
                   && entry.message == QStringLiteral("HTTP-to-SOCKS5 bridge listening on 127.0.0.1:%1 -> SOCKS5 :9150").arg(port);
        }));
        // The first bridge still accepts after the second failed to start.
        const int fd = connectToLoopback(std::uint16_t(port));
        QVERIFY(fd >= 0);
        closeSocket(fd);
    }

    void failureAnswers_data()
    {
        QTest::addColumn<Socks5ScriptedPeer::Script>("script");
        QTest::addColumn<bool>("socksListening");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("answer");

        // A default Script, used by the rows whose failure happens before the SOCKS side is
        // reached.
        const Socks5ScriptedPeer::Script ok;
        // The target port is never contacted: every row fails first, at the head or at the SOCKS
        // step.
        const QByteArray connect = connectHead(80);

        // 32769 bytes with no blank line is one past the head limit and gets 431.
        QTest::newRow("head above 32768 bytes") << ok << true << QByteArray(32769, 'a') << answer431;
        // The start is 14 bytes; padding with 32768 - 14 - 4 = 32750 bytes and the 4-byte
        // "\r\n\r\n" makes the head exactly 32768. That size is still parsed, and the bogus
        // request line then gets 400.
        QByteArray atLimit = "BOGUS\r\nX-Pad: ";
        atLimit += QByteArray(32768 - atLimit.size() - 4, 'p') + "\r\n\r\n";
        QTest::newRow("head of exactly 32768 bytes is parsed") << ok << true << atLimit << answer400;
        // A request line with only a method and a target, no version.
        QTest::newRow("two-piece request line") << ok << true << QByteArray("GET /\r\nHost: h\r\n\r\n") << answer400;
        QTest::newRow("bare LF in head")
            << ok << true << QByteArray("GET http://h/ HTTP/1.1\r\nX: 1\nHost: h\r\n\r\n") << answer400;
        QTest::newRow("256-byte host")
            << ok << true << "CONNECT " + QByteArray(256, 'a') + ":443 HTTP/1.1\r\n\r\n" << answer400;

        // Builds a Script from hex texts for the peer's method selection and its connect reply.
        auto script = [](const char *method, const char *reply) {
            Socks5ScriptedPeer::Script s;
            s.methodSelection = QByteArray::fromHex(method);
            s.connectReply = QByteArray::fromHex(reply);
            return s;
        };
        // Each SOCKS-side failure below, whatever its cause, gives the client the same 502.
        QTest::newRow("username/password selected") << script("0502", "") << true << connect << answer502;
        QTest::newRow("no acceptable method") << script("05FF", "") << true << connect << answer502;
        QTest::newRow("host unreachable")
            << script("0500", "05040001000000000000") << true << connect << answer502;
        QTest::newRow("wrong version in reply")
            << script("0500", "04000001000000000000") << true << connect << answer502;
        // Only four bytes of the reply, then the peer ends the stream.
        Socks5ScriptedPeer::Script cut = script("0500", "05000001");
        cut.endAfterAnswer = true;
        QTest::newRow("reply cut short by end of stream") << cut << true << connect << answer502;
        Socks5ScriptedPeer::Script silent;
        // The peer never answers, so only the 300 ms upstream limit set in failureAnswers ends the
        // exchange.
        silent.answer = false;
        QTest::newRow("no reply within the time limit") << silent << true << connect << answer502;
        // A free port is probed but nothing listens on it, so the SOCKS connect itself fails.
        QTest::newRow("nothing listening on the SOCKS port") << ok << false << connect << answer502;
    }

    void failureAnswers()
    {
        QFETCH(Socks5ScriptedPeer::Script, script);
        QFETCH(bool, socksListening);
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, answer);

        Socks5ScriptedPeer peer(script);
        HTTPToSOCKS5Bridge bridge;
        auto limits = bridge.limits();
        // Shortened so the silent-peer row takes 300 ms instead of the default wait.
        limits.upstreamTimeout = std::chrono::milliseconds(300);
        bridge.setLimits(limits);
        const int port = startOnFreePort(bridge, socksListening ? peer.port() : freePort());
        QVERIFY(port > 0);
        QCOMPARE(exchange(port, request), answer);
        // The count may drop only after the client has read the reply, so it is polled.
        QTRY_COMPARE(bridge.activeConnectionCount(), 0);
    }

    // CONNECT: the SOCKS reply of each address type arrives in pieces with
    // extra bytes behind it; the client sent its first bytes right behind the
    // CONNECT head. Both must arrive, in order.
    void connectTunnel_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QList<int>>("pieces");
        QTest::addColumn<QByteArray>("afterReply");

        // An empty pieces list lets the peer send the reply in one write.
        QTest::newRow("ipv4, one write") << hex("050000017F0000011F90") << QList<int>() << QByteArray();
        QTest::newRow("ipv4, byte by byte") << hex("050000017F0000011F90")
                                            << QList<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1} << QByteArray("EXTRA");
        QTest::newRow("domain, split inside the name") << hex("0500000309") + "localhost" + hex("0050")
                                                       << QList<int>{3, 4, 5} << QByteArray("after");
        QTest::newRow("ipv6, split inside the address") << hex("0500000420010DB8000000000000000000000001") + hex("01BB")
                                                        << QList<int>{2, 9, 7} << QByteArray("x");
    }

    void connectTunnel()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QList<int>, pieces);
        QFETCH(QByteArray, afterReply);

        BridgeLoopbackOrigin origin;
        Socks5ScriptedPeer::Script script;
        script.connectReply = reply;
        script.pieces = pieces;
        script.afterReply = afterReply;
        Socks5ScriptedPeer peer(script);
        HTTPToSOCKS5Bridge bridge;
        const int port = startOnFreePort(bridge, peer.port());
        QVERIFY(port > 0);

        const QByteArray early = "GET /inside HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        // The bridge must pass the bytes behind the SOCKS reply to the client right after its own
        // 200 head, before the origin's response. It must also forward the request the client sent
        // behind the CONNECT head.
        QCOMPARE(exchange(port, connectHead(origin.port()) + early), established + afterReply + origin.response());
        // The early request reaches the origin exactly once and unchanged.
        QCOMPARE(origin.requests(), QList<QByteArray>{early});
        QCOMPARE(peer.connectRequests(),
                 QList<QByteArray>{hex("0501000309") + "127.0.0.1" + QByteArray(1, char(origin.port() >> 8))
                                   + QByteArray(1, char(origin.port() & 0xFF))});
    }

    // A plain request goes out in origin form with its body; the destination
    // is named as a domain (address type 3) even when it is an address.
    void forwardRequest()
    {
        BridgeLoopbackOrigin origin;
        Socks5ScriptedPeer peer;
        HTTPToSOCKS5Bridge bridge;
        const int port = startOnFreePort(bridge, peer.port());
        QVERIFY(port > 0);

        // Part of the body comes with the head; the rest, large enough to be
        // moved by splice, follows once the tunnel stands.
        QByteArray rest(1024 * 1024, Qt::Uninitialized);
        // Period 253 with a shift every 1000 bytes, so a repeated, dropped or reordered chunk does
        // not line up with the expected body.
        for (qsizetype i = 0; i < rest.size(); ++i)
            rest[i] = char((i * 13 + i / 1000) % 253);
        // Content-Length covers the 5 bytes of "first" plus the 1048576 sent later: 1048581.
        const QByteArray length = QByteArray::number(5 + rest.size());
        const QByteArray target = "http://127.0.0.1:" + QByteArray::number(origin.port()) + "/form?q=1";
        const int fd = connectToLoopback(std::uint16_t(port));
        // A proxy-form request: an absolute target and a Proxy-Connection header, with the first
        // body bytes in the same send.
        QVERIFY(sendAll(fd, "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nProxy-Connection: keep-alive\r\n"
                            "Content-Length: " + length + "\r\n\r\nfirst"));
        // Waits for the SOCKS connect, so the rest of the body goes through the open tunnel rather
        // than arriving with the head.
        QTRY_COMPARE(peer.connectRequests().size(), 1);
        QVERIFY(sendAll(fd, rest));
        QCOMPARE(readUntilEnd(fd), origin.response());
        closeSocket(fd);

        // The origin gets origin form: the path and query only, Proxy-Connection dropped,
        // Connection: close added after the other headers, and the body intact.
        QCOMPARE(origin.requests(),
                 QList<QByteArray>{"POST /form?q=1 HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + length
                                   + "\r\nConnection: close\r\n\r\nfirst" + rest});
        // Only the start of the SOCKS request is checked; its length is 9 even though the target
        // is an IPv4 address.
        QCOMPARE(peer.connectRequests().value(0).left(5), hex("0501000309"));
    }

    // A client that shuts down its sending side after the request still gets
    // the whole answer, and the origin sees the end of the request stream.
    void halfClose_data()
    {
        QTest::addColumn<bool>("throughDanted");
        QTest::newRow("scripted SOCKS5 peer") << false;
        QTest::newRow("danted") << true;
    }

    void halfClose()
    {
        QFETCH(bool, throughDanted);
        BridgeLoopbackOrigin::Options options;
        // Large enough that the relay moves it by splice; a pattern, so that
        // reordered or repeated chunks show.
        options.body.resize(4 * 1024 * 1024);
        // Period 251 with a shift every 4096 bytes, for the same reason as in forwardRequest.
        for (qsizetype i = 0; i < options.body.size(); ++i)
            options.body[i] = char((i * 7 + i / 4096) % 251);
        // The origin answers only after its request stream ends, so the response arrives only if
        // the bridge passes the client's write shutdown on upstream.
        options.answerAfterClientEnd = true;
        BridgeLoopbackOrigin origin(options);
        Socks5ScriptedPeer peer;
        // Built in both rows but started only for danted; a failed start prints its log.
        Socks5DantedServer danted;
        if (throughDanted)
            QVERIFY2(danted.start(), qPrintable(danted.log()));
        HTTPToSOCKS5Bridge bridge;
        const int port = startOnFreePort(bridge, throughDanted ? danted.port() : peer.port());
        QVERIFY(port > 0);

        const QByteArray request = "GET http://127.0.0.1:" + QByteArray::number(origin.port())
                                   + "/big HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        // halfClose true: the client shuts its writing side right after the request.
        QCOMPARE(exchange(port, request, true), origin.response());
        QCOMPARE(origin.requests().size(), 1);
        QVERIFY(origin.requests().value(0).startsWith("GET /big HTTP/1.1\r\n"));
        QTRY_COMPARE(bridge.activeConnectionCount(), 0);
    }

    // Counters and the statistics signal, which only ever comes on the
    // bridge's own (here: the main) thread.
    void counters()
    {
        BridgeLoopbackOrigin origin;
        Socks5ScriptedPeer peer;
        HTTPToSOCKS5Bridge bridge;
        StatsRecorder stats;
        stats.attach(bridge);
        const int port = startOnFreePort(bridge, peer.port());
        QVERIFY(port > 0);

        const QByteArray request = "GET http://127.0.0.1:" + QByteArray::number(origin.port())
                                   + "/ HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        // Four forwarded requests and one malformed head: a request answered with 400 still counts
        // as handled, giving 5.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(exchange(port, request), origin.response());
        QCOMPARE(exchange(port, "nonsense\r\n\r\n"), answer400);

        QTRY_COMPARE(bridge.activeConnectionCount(), 0);
        QCOMPARE(bridge.totalHandledConnections(), 5);
        // Polled, because the statistics reach the test thread as events only while QTRY spins the
        // loop.
        QTRY_COMPARE(stats.last(), std::tuple(true, 0, 5));
        QVERIFY(!stats.offThread());

        bridge.stop();
        // No polling: stop reports running false before it returns and keeps the total of 5.
        QCOMPARE(stats.last(), std::tuple(false, 0, 5));
        QCOMPARE(bridge.totalHandledConnections(), 5);
    }

    // A bridge that lives in a worker thread reports there, also for the
    // changes its relay threads make.
    void statisticsOnTheOwnersThread()
    {
        BridgeLoopbackOrigin origin;
        Socks5ScriptedPeer peer;
        QThread owner;
        owner.start();
        // On the heap so it can be deleted on its own thread with deleteLater before that thread
        // ends.
        auto *bridge = new HTTPToSOCKS5Bridge;
        bridge->moveToThread(&owner);
        StatsRecorder stats;
        // Attached after moveToThread, so the owner the recorder checks against is the worker
        // thread.
        stats.attach(*bridge);
        // Runs the callable on the worker and blocks until it returns; from the worker itself this
        // call would deadlock.
        auto onOwner = [bridge](auto call) { QMetaObject::invokeMethod(bridge, call, Qt::BlockingQueuedConnection); };

        int port = 0;
        // start runs on the worker, so the bridge's sockets and timers belong to that thread.
        onOwner([&] { port = startOnFreePort(*bridge, peer.port()); });
        QVERIFY(port > 0);
        const QByteArray request = "GET http://127.0.0.1:" + QByteArray::number(origin.port())
                                   + "/ HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        QCOMPARE(exchange(port, request), origin.response());
        QTRY_COMPARE(stats.last(), std::tuple(true, 0, 1));
        onOwner([&] { bridge->stop(); });
        // The blocking call means stop's emission has already happened, so last() is read
        // directly.
        QCOMPARE(stats.last(), std::tuple(false, 0, 1));
        QVERIFY(!stats.offThread());

        // Queues the deletion, then ends the worker and waits for it to finish.
        bridge->deleteLater();
        owner.quit();
        owner.wait();
    }

    // Changes that come in quick succession while the owner's thread is
    // free reach it merged, not one emission each; the last emission still
    // carries the final values, and later changes are reported again.
    void statisticsMergeQuickChanges()
    {
        HTTPToSOCKS5Bridge bridge;
        StatsRecorder stats;
        stats.attach(bridge);
        // Aimed at a free port, as no client here sends a head; connections only open and close.
        const int port = startOnFreePort(bridge, freePort());
        QVERIFY(port > 0);
        // Emissions from start are left out of the count below.
        const qsizetype before = stats.calls().size();

        constexpr int clients = 20;
        for (int i = 1; i <= clients; ++i) {
            // qWaitFor looks again every few milliseconds, and handles the
            // owner's events meanwhile.
            const int fd = connectToLoopback(std::uint16_t(port));
            // Each client is counted before it closes and gone before the next connects, so 20
            // clients make 40 changes: one count up and one count down each.
            QVERIFY(QTest::qWaitFor([&] { return bridge.totalHandledConnections() == i; }));
            closeSocket(fd);
            QVERIFY(QTest::qWaitFor([&] { return bridge.activeConnectionCount() == 0; }));
        }
        QTRY_COMPARE(stats.last(), std::tuple(true, 0, clients));
        const qsizetype emissions = stats.calls().size() - before;
        // emissions * 2 <= 2 * clients means at most 20 emissions for the 40 changes, at most one
        // per two changes.
        QVERIFY2(emissions * 2 <= 2 * clients,
                 qPrintable(QStringLiteral("%1 emissions for %2 changes").arg(emissions).arg(2 * clients)));

        // One more client after the burst must still be reported, first as (true, 1, 21) and then
        // as (true, 0, 21).
        const int fd = connectToLoopback(std::uint16_t(port));
        QTRY_COMPARE(stats.last(), std::tuple(true, 1, clients + 1));
        closeSocket(fd);
        QTRY_COMPARE(stats.last(), std::tuple(true, 0, clients + 1));
        QVERIFY(!stats.offThread());
    }

    void headTimeLimit()
    {
        Socks5ScriptedPeer peer;
        HTTPToSOCKS5Bridge bridge;
        // With a 200 ms head limit, a head still open after that time is dropped.
        const int port = startWithHeadLimit(bridge, peer.port(), std::chrono::milliseconds(200));
        QVERIFY(port > 0);
        const int fd = connectToLoopback(std::uint16_t(port));
        QVERIFY(sendAll(fd, "GET http://127.0.0.1/ HT"));
        // The connection counts as handled even though its head never ended.
        QTRY_COMPARE(bridge.totalHandledConnections(), 1);
        // Dropped without any answer: no status line, just end of stream.
        QCOMPARE(readUntilEnd(fd), QByteArray());
        QTRY_COMPARE(bridge.activeConnectionCount(), 0);
        closeSocket(fd);
        // The SOCKS peer is never contacted for an unfinished head.
        QCOMPARE(peer.connectRequests().size(), 0);
    }

    // The head's time limit ends with the head: a SOCKS server slower than
    // that limit still has the upstream limit to answer in.
    void upstreamPhaseOutlastsHeadLimit()
    {
        BridgeLoopbackOrigin origin;
        Socks5ScriptedPeer::Script script;
        script.pieces = QList<int>(12, 1);   // method selection and reply a byte at a time, a moment apart
        Socks5ScriptedPeer peer(script);
        HTTPToSOCKS5Bridge bridge;
        // The head limit is 150 ms; the byte-by-byte SOCKS exchange may take longer, and must
        // still end in a working tunnel.
        const int port = startWithHeadLimit(bridge, peer.port(), std::chrono::milliseconds(150));
        QVERIFY(port > 0);

        const QByteArray early = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        // The script sends nothing after its reply, so the client sees only the 200 head and the
        // origin's response.
        QCOMPARE(exchange(port, connectHead(origin.port()) + early), established + origin.response());
    }

    // Past the cap the bridge stops accepting; a waiting client is served as
    // soon as a slot frees up.
    void clientCap()
    {
        BridgeLoopbackOrigin origin;
        Socks5ScriptedPeer peer;
        HTTPToSOCKS5Bridge bridge;
        auto limits = bridge.limits();
        // At most two clients served at once.
        limits.maxClients = 2;
        bridge.setLimits(limits);
        const int port = startOnFreePort(bridge, peer.port());
        QVERIFY(port > 0);

        const int idle1 = connectToLoopback(std::uint16_t(port));
        const int idle2 = connectToLoopback(std::uint16_t(port));
        // The two idle clients hold both slots without sending anything.
        QTRY_COMPARE(bridge.activeConnectionCount(), 2);
        // The TCP connect succeeds through the listen backlog even though the bridge does not
        // accept it yet.
        const int waiting = connectToLoopback(std::uint16_t(port));
        QVERIFY(waiting >= 0);
        const QByteArray early = "GET / HTTP/1.1\r\nHost: x\r\n\r\n";
        QVERIFY(sendAll(waiting, connectHead(origin.port()) + early));
        // After 100 ms the total is still 2, which shows the third client has not been accepted.
        QTest::qWait(100);
        QCOMPARE(bridge.totalHandledConnections(), 2);

        closeSocket(idle1);
        // Closing one idle client frees a slot, and the waiting CONNECT with its request behind it
        // is then served in full.
        QCOMPARE(readUntilEnd(waiting), established + origin.response());
        // By the time the read ends, the third client has been counted, so no polling is needed.
        QCOMPARE(bridge.totalHandledConnections(), 3);
        closeSocket(waiting);
        closeSocket(idle2);
        QTRY_COMPARE(bridge.activeConnectionCount(), 0);
    }

    // A second start, and stop, end every open tunnel but keep the total.
    void restartEndsTunnels()
    {
        BridgeLoopbackOrigin origin;
        Socks5ScriptedPeer peer;
        HTTPToSOCKS5Bridge bridge;
        const int port = startOnFreePort(bridge, peer.port());
        QVERIFY(port > 0);

        const int tunnel = connectToLoopback(std::uint16_t(port));
        QVERIFY(sendAll(tunnel, connectHead(origin.port())));
        // Reads exactly the 200 head, so the tunnel is known to be open before the restart.
        QCOMPARE(readExactly(tunnel, int(established.size())), established);
        QCOMPARE(bridge.activeConnectionCount(), 1);

        // Starting again on the same bridge, on a new port, ends the open tunnel.
        QVERIFY(startOnFreePort(bridge, peer.port()) > 0);
        // The old tunnel ends without a byte after the 200 head.
        QCOMPARE(readUntilEnd(tunnel), QByteArray());
        closeSocket(tunnel);
        // Checked directly: the restart has already closed the tunnel and lowered the count.
        QCOMPARE(bridge.activeConnectionCount(), 0);
        QCOMPARE(bridge.totalHandledConnections(), 1);
        QVERIFY(bridge.isRunning());
        bridge.stop();
        QVERIFY(!bridge.isRunning());
    }

    // curl as the client, danted as the SOCKS5 server, our origin behind it.
    void curlThroughDanted_data()
    {
        QTest::addColumn<bool>("tunnel");
        QTest::newRow("forward") << false;
        QTest::newRow("CONNECT tunnel") << true;
    }

    void curlThroughDanted()
    {
        QFETCH(bool, tunnel);
        BridgeLoopbackOrigin origin;
        Socks5DantedServer danted;
        QVERIFY2(danted.start(), qPrintable(danted.log()));
        HTTPToSOCKS5Bridge bridge;
        const int port = startOnFreePort(bridge, danted.port());
        QVERIFY(port > 0);

        const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
        // The test fails where curl is not installed.
        QVERIFY(!curl.isEmpty());
        // -q skips any curl config file and -sS prints only errors, so empty stderr means no
        // error. --max-time 20 stays inside the 30 s wait below.
        QStringList arguments{QStringLiteral("-q"), QStringLiteral("-sS"), QStringLiteral("--max-time"),
                              QStringLiteral("20"), QStringLiteral("-x"),
                              QStringLiteral("http://127.0.0.1:%1").arg(port)};
        // --proxytunnel makes curl send a CONNECT even for a plain http URL.
        if (tunnel)
            arguments << QStringLiteral("--proxytunnel");
        arguments << QStringLiteral("http://127.0.0.1:%1/through?x=1").arg(origin.port());
        QProcess process;
        process.start(curl, arguments);
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.readAllStandardError(), QByteArray());
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(process.readAllStandardOutput(), QByteArray("hello from origin"));
        QCOMPARE(origin.requests().size(), 1);
        QVERIFY(origin.requests().value(0).startsWith("GET /through?x=1 HTTP/1.1\r\n"));
        // Connection: close is added only on the forward path; through the tunnel curl's own
        // request passes unchanged.
        QCOMPARE(origin.requests().value(0).contains("Connection: close\r\n"), !tunnel);
    }
};

// Runs all private slots under a QCoreApplication; the .moc include is needed for the Q_OBJECT
// class in this .cpp.
QTEST_GUILESS_MAIN(tst_HTTPToSOCKS5Bridge)
#include "tst_HTTPToSOCKS5Bridge.moc"
