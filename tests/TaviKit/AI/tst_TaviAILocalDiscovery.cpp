// Local model discovery against two loopback model servers on ephemeral ports, one speaking
// Ollama's model list and one LM Studio's, and against a local process that floods its port.
#include "AICatalogTestData.h"
#include "QuillonTestEnvironment.h"
#include "TaviScriptedHttpServer.h"
#include "TaviKit/AI/TaviAIModelRegistry.h"
#include "TaviKit/Utilities/TaviWaitFor.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

using namespace AICatalogTestData;
using Reply = TaviScriptedHttpServer::Reply;
using namespace std::chrono_literals;

namespace {

// A catalogue that knows "ollama/llama3.2" by id and "qwen2.5-coder" only as an alias of
// "ollama/qwen2.5-coder:7b", and one LM Studio model.
QByteArray localCatalogue()
{
    // Llama gets an empty alias list, so it can be matched only by its prefixed id. The coder
    // model carries the alias "qwen2.5-coder". Ollama later reports that bare name, and
    // "ollama/qwen2.5-coder" is not an id here, so the alias is the only link to this entry.
    QJsonObject llama = with(localModel("ollama/llama3.2"), "displayName", "Llama 3.2 3B");
    llama["aliases"] = QJsonArray{};
    QJsonObject coder = with(localModel("ollama/qwen2.5-coder:7b"), "displayName", "Qwen2.5 Coder 7B");
    coder["aliases"] = QJsonArray{"qwen2.5-coder"};
    QJsonObject lm = with(localModel("lmstudio/qwen2.5-7b-instruct"), "displayName", "Qwen2.5 7B Instruct");
    return bytes(document({llama, coder, lm}));
}

// Wraps entries under "models", the shape the tests serve from Ollama's "/api/tags".
QByteArray ollamaTags(const QJsonArray &models)
{
    return bytes(QJsonObject{{"models", models}});
}

// Builds the list shape the tests serve from LM Studio's "/v1/models": entries sit under "data"
// beside "object": "list".
QByteArray lmStudioModels(const QJsonArray &data)
{
    return bytes(QJsonObject{{"object", "list"}, {"data", data}});
}

// Each test builds its own fixture and must call start() before anything else, because registry
// stays null until start() succeeds. Members are destroyed in reverse order, so the registry goes
// before the servers and the cache directory.
struct Fixture
{
    QuillonTestEnvironment env;
    QTemporaryDir cache;
    TaviScriptedHttpServer ollama;
    TaviScriptedHttpServer lmStudio;
    std::unique_ptr<TaviAIModelRegistry> registry;

    bool start()
    {
        // Fails if either scripted server cannot listen or the temporary directory could not be
        // created; every test checks this with QVERIFY.
        if (!ollama.start() || !lmStudio.start() || !cache.isValid())
            return false;
        // The catalogue file is written before the registry is constructed on the same cache
        // directory, and the registry later reports matches against it through loadCurrent().
        QFile models(cache.filePath("models.json"));
        // QFile::write returns -1 on error.
        if (!models.open(QIODevice::WriteOnly) || models.write(localCatalogue()) < 0)
            return false;
        models.close();
        registry = std::make_unique<TaviAIModelRegistry>(TaviAIModelRegistry::Options{
            .cacheDirectory = cache.path(), .bundledCatalog = [] { return QString(); }});
        return true;
    }
    // The Ollama base carries no path, while the LM Studio base ends in "/v1". The tests script
    // "/api/tags" and "/v1/models" on the servers to match these bases.
    QString ollamaBase() const { return ollama.url().toString(); }
    QString lmStudioBase() const { return lmStudio.url("/v1").toString(); }

    // Blocks in taviWaitFor until the discovery task finishes, then returns its list.
    QList<TaviAIDiscoveredLocalModel> discover(const QString &ollamaBase, const QString &lmStudioBase)
    {
        return taviWaitFor(registry->discoverLocalModels(ollamaBase, lmStudioBase));
    }
    QList<TaviAIDiscoveredLocalModel> discover() { return discover(ollamaBase(), lmStudioBase()); }
};

// The peak resident memory of this process so far (VmHWM), in bytes.
qint64 peakResidentBytes()
{
    // Linux only; returns 0 when the file cannot be opened or has no VmHWM line.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return 0;
}

// A process on 127.0.0.1 that answers each request with a model list that never ends, sent on
// a thread of its own as fast as the client takes it, until the client closes the connection.
class FloodingServer
{
public:
    // The zeroed address has port 0, so bind lets the kernel choose a free loopback port, and
    // getsockname reads that port back. If any step fails, m_port stays 0 and no thread is
    // started, which the test checks.
    FloodingServer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::listen(m_listener, 4) != 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    // m_stop is set before joining. serve() sees the flag within one 100 ms poll while idle, or
    // between sends while flooding. The listener is closed only after the join, so the thread
    // never uses a closed descriptor.
    ~FloodingServer()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_listener >= 0)
            ::close(m_listener);
    }
    quint16 port() const { return m_port; }
    // What the clients' connections took.
    qint64 bytesTaken() const { return m_taken; }

private:
    void serve()
    {
        // The header promises 10^12 bytes, and the body opens a JSON array that the filler never
        // closes, so a client can end the reply only by abandoning it.
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 1000000000000\r\n\r\n"
                                "{\"models\":[";
        // Spaces are JSON whitespace, so what has arrived so far always remains an unfinished but
        // well-formed prefix.
        const QByteArray filler(64 * 1024, ' ');
        while (!m_stop) {
            // The 100 ms timeout makes the loop recheck m_stop even when no client connects.
            pollfd waiting{.fd = m_listener, .events = POLLIN, .revents = 0};
            if (::poll(&waiting, 1, 100) <= 0)
                continue;
            const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            // Reads one chunk of the request and ignores it; the same flood is sent whatever path
            // was asked for.
            char request[4096];
            (void)::recv(client, request, sizeof request, 0);
            // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a
            // SIGPIPE that would kill the test process.
            bool open = ::send(client, head.constData(), size_t(head.size()), MSG_NOSIGNAL) > 0;
            while (open && !m_stop) {
                const ssize_t sent = ::send(client, filler.constData(), size_t(filler.size()), MSG_NOSIGNAL);
                // A send of 0 or -1, which happens once the client has closed or reset the
                // connection, ends this client, and the loop returns to accepting.
                open = sent > 0;
                if (open)
                    m_taken += sent;
            }
            ::close(client);
        }
    }

    int m_listener = -1;
    quint16 m_port = 0;
    // Written by the destructor on the test thread and read by the serving thread.
    std::atomic<bool> m_stop = false;
    // Written by the serving thread and read by bytesTaken() on the test thread.
    std::atomic<qint64> m_taken = 0;
    std::thread m_thread;
};

// Keeps the registry's order, so the comparisons below also check ordering.
QStringList idsOf(const QList<TaviAIDiscoveredLocalModel> &models)
{
    QStringList ids;
    for (const TaviAIDiscoveredLocalModel &model : models)
        ids << model.id;
    return ids;
}

} // namespace

// Every slot makes a fresh Fixture, so scripted replies, request counts and the cache never carry
// over between tests.
class TestTaviAILocalDiscovery : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void entriesMatchTheCatalogue()
    {
        Fixture f;
        QVERIFY(f.start());
        // 4683087332 does not fit in 32 bits, so it is given as a double; the size must still come
        // back as an exact qint64.
        f.ollama.setReply("/api/tags", Reply::json(200, ollamaTags({
            QJsonObject{{"name", "llama3.2"}, {"size", 2019393189}, {"digest", "a80c4f17acd5"}},
            QJsonObject{{"name", "qwen2.5-coder"}, {"size", 4683087332.0}},
            QJsonObject{{"name", "mistral"}},
        })));
        f.lmStudio.setReply("/v1/models", Reply::json(200, lmStudioModels({
            QJsonObject{{"id", "qwen2.5-7b-instruct"}, {"object", "model"}},
            QJsonObject{{"id", "llama3.2"}},
            QJsonObject{{"id", "phi-4"}},
        })));
        const QList<TaviAIDiscoveredLocalModel> found = f.discover();
        // All Ollama entries come first and then all LM Studio entries, each in the server's own
        // order, and unknown models are kept. Ids are always provider prefix plus the reported
        // name. That holds even when the match has another id, as with "ollama/qwen2.5-coder" and
        // its catalogue entry "ollama/qwen2.5-coder:7b".
        QCOMPARE(idsOf(found), (QStringList{"ollama/llama3.2", "ollama/qwen2.5-coder", "ollama/mistral",
                                            "lmstudio/qwen2.5-7b-instruct", "lmstudio/llama3.2", "lmstudio/phi-4"}));

        const TaviAIModelCatalogDocument catalog = f.registry->loadCurrent().document;
        // Matched by the prefixed id.
        QCOMPARE(found[0].displayName, QStringLiteral("Llama 3.2 3B"));
        QCOMPARE(found[0].catalogMatch, catalog.model("ollama/llama3.2"));
        QCOMPARE(found[0].providerId, QStringLiteral("ollama"));
        QCOMPARE(found[0].apiModelId, QStringLiteral("llama3.2"));
        QCOMPARE(found[0].sizeBytes, std::optional<qint64>(2019393189));
        // Matched by the bare name (an alias), not the prefixed one.
        QCOMPARE(found[1].displayName, QStringLiteral("Qwen2.5 Coder 7B"));
        QCOMPARE(found[1].catalogMatch->id, QStringLiteral("ollama/qwen2.5-coder:7b"));
        QCOMPARE(found[1].sizeBytes, std::optional<qint64>(4683087332));
        // Unknown to the catalogue.
        QCOMPARE(found[2].displayName, QStringLiteral("mistral (Ollama)"));
        QVERIFY(!found[2].catalogMatch);
        QVERIFY(!found[2].sizeBytes);
        // LM Studio: the prefixed id, then the bare id; never a size.
        QCOMPARE(found[3].displayName, QStringLiteral("Qwen2.5 7B Instruct"));
        QCOMPARE(found[3].providerId, QStringLiteral("lmstudio"));
        // The same catalogue entry can serve both servers, while the discovered id keeps the
        // "lmstudio/" prefix.
        QCOMPARE(found[4].displayName, QStringLiteral("Llama 3.2 3B")); // listed once per server
        QCOMPARE(found[4].catalogMatch, found[0].catalogMatch);
        QCOMPARE(found[5].displayName, QStringLiteral("phi-4 (LM Studio)"));
        for (qsizetype i = 3; i < found.size(); ++i)
            QVERIFY(!found[i].sizeBytes);
        // Confirms the model list was fetched with GET.
        QCOMPARE(f.ollama.lastRequest("/api/tags").method, QByteArray("GET"));
    }

    void baseURLsWithTrailingSlashes()
    {
        Fixture f;
        QVERIFY(f.start());
        f.ollama.setReply("/api/tags", Reply::json(200, ollamaTags({QJsonObject{{"name", "llama3.2"}}})));
        f.lmStudio.setReply("/v1/models", Reply::json(200, lmStudioModels({QJsonObject{{"id", "phi-4"}}})));
        const auto plain = f.discover();
        // One trailing slash on the Ollama base and two on the LM Studio base must give identical
        // results. Each path is counted twice below, so the slashed call reached the same paths
        // rather than doubled-slash ones.
        const auto slashed = f.discover(f.ollamaBase() + "/", f.lmStudioBase() + "//");
        QCOMPARE(slashed, plain);
        QCOMPARE(idsOf(plain), (QStringList{"ollama/llama3.2", "lmstudio/phi-4"}));
        QCOMPARE(f.ollama.requestCount("/api/tags"), 2);
        QCOMPARE(f.lmStudio.requestCount("/v1/models"), 2);
    }

    // Each row is served as the first of two Ollama entries. Non-numeric, null and out-of-range
    // sizes give no size. The largest qint64 survives exactly, 2.75 is cut to 2, and -5 is kept.
    // Entries whose name is empty, not text or absent are dropped one by one, while the rest of
    // the list survives.
    void oddSizesAndNames_data()
    {
        QTest::addColumn<QJsonObject>("entry");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<std::optional<qint64>>("size");
        QTest::newRow("no size") << QJsonObject{{"name", "a"}} << true << std::optional<qint64>();
        QTest::newRow("size as text") << QJsonObject{{"name", "a"}, {"size", "4 GB"}} << true << std::optional<qint64>();
        QTest::newRow("size null") << QJsonObject{{"name", "a"}, {"size", QJsonValue::Null}} << true
                                   << std::optional<qint64>();
        QTest::newRow("size beyond 64 bits") << QJsonObject{{"name", "a"}, {"size", 1e30}} << true
                                             << std::optional<qint64>();
        QTest::newRow("largest size") << QJsonObject{{"name", "a"}, {"size", QJsonValue(qint64(9223372036854775807))}}
                                      << true << std::optional<qint64>(9223372036854775807);
        QTest::newRow("fraction cut") << QJsonObject{{"name", "a"}, {"size", 2.75}} << true << std::optional<qint64>(2);
        QTest::newRow("negative size") << QJsonObject{{"name", "a"}, {"size", -5}} << true << std::optional<qint64>(-5);
        QTest::newRow("empty name") << QJsonObject{{"name", ""}, {"size", 1}} << false << std::optional<qint64>();
        QTest::newRow("name not text") << QJsonObject{{"name", 42}} << false << std::optional<qint64>();
        QTest::newRow("no name") << QJsonObject{{"model", "a"}} << false << std::optional<qint64>();
    }
    void oddSizesAndNames()
    {
        QFETCH(QJsonObject, entry);
        QFETCH(bool, listed);
        QFETCH(std::optional<qint64>, size);
        Fixture f;
        QVERIFY(f.start());
        f.ollama.setReply("/api/tags", Reply::json(200, ollamaTags({entry, QJsonObject{{"name", "last"}}})));
        // The LM Studio copy renames "name" to "id", so the same row exercises LM Studio's id
        // field. A row without "name" keeps only "model" and is dropped there too.
        QJsonObject lmEntry = entry;
        if (lmEntry.contains("name"))
            lmEntry["id"] = lmEntry.take("name");
        f.lmStudio.setReply("/v1/models", Reply::json(200, lmStudioModels({lmEntry})));
        const auto found = f.discover();
        if (!listed) {
            // LM Studio's list holds only the rejected entry, so only Ollama's "last" remains.
            QCOMPARE(idsOf(found), QStringList{"ollama/last"});
            return;
        }
        QCOMPARE(idsOf(found), (QStringList{"ollama/a", "ollama/last", "lmstudio/a"}));
        QCOMPARE(found.first().sizeBytes, size);
        // The last entry is "lmstudio/a", which has no size even when its row carried one.
        QVERIFY(!found.last().sizeBytes);
    }

    // Each reply is given to both servers, so bodies carry both "models" and "data". In the "an
    // entry not an object" row one valid entry sits beside a bad one and the whole result is still
    // empty. Unlike a bad name, a non-object entry discards the entire list.
    void unexpectedAnswersGiveNothing_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::newRow("garbage") << Reply::json(200, "<html>Ollama is running</html>");
        QTest::newRow("top-level array") << Reply::json(200, "[{\"name\":\"a\"}]");
        QTest::newRow("list not an array") << Reply::json(200, "{\"models\":{\"name\":\"a\"},\"data\":{\"id\":\"a\"}}");
        QTest::newRow("an entry not an object")
            << Reply::json(200, "{\"models\":[{\"name\":\"a\"},\"b\"],\"data\":[{\"id\":\"a\"},7]}");
        QTest::newRow("500 with a good body")
            << Reply::json(500, "{\"models\":[{\"name\":\"a\"}],\"data\":[{\"id\":\"a\"}]}");
        QTest::newRow("not HTTP") << Reply::notHttp();
        QTest::newRow("closed without an answer") << Reply::hangingUp();
        // The body is 4194304 spaces plus 24 bytes of JSON, just over 4 MiB.
        QTest::newRow("larger than 4 MiB")
            << Reply::json(200, "{\"models\":[],\"data\":[]" + QByteArray(4 * 1024 * 1024, ' ') + "}");
    }
    void unexpectedAnswersGiveNothing()
    {
        QFETCH(Reply, reply);
        Fixture f;
        QVERIFY(f.start());
        f.ollama.setReply("/api/tags", reply);
        f.lmStudio.setReply("/v1/models", reply);
        QCOMPARE(f.discover(), QList<TaviAIDiscoveredLocalModel>());
        // Each asked once, whatever happened to the request.
        QCOMPARE(f.ollama.requestCount("/api/tags"), 1);
        QCOMPARE(f.lmStudio.requestCount("/v1/models"), 1);
    }

    // The 1.4 s bound counts the time without a byte: a list that keeps coming is taken.
    void slowButSteadyAnswersAreTaken()
    {
        Fixture f;
        QVERIFY(f.start());
        Reply dripped = Reply::json(200, ollamaTags({QJsonObject{{"name", "llama3.2"}}}));
        // With body length L, pieces of L/5+1 bytes split it into at most five drips. Each 600 ms
        // pause stays under the 1.4 s silence bound, while the whole answer takes longer than that
        // bound.
        dripped.dripSize = dripped.body.size() / 5 + 1;
        dripped.pause = 600ms;
        f.ollama.setReply("/api/tags", dripped);
        f.lmStudio.setReply("/v1/models", Reply::json(200, lmStudioModels({QJsonObject{{"id", "phi-4"}}})));
        QElapsedTimer elapsed;
        elapsed.start();
        QCOMPARE(idsOf(f.discover()), (QStringList{"ollama/llama3.2", "lmstudio/phi-4"}));
        QVERIFY(elapsed.elapsed() > 1400);
    }

    // A local process on a model server's port that sends without end: the answer is dropped at
    // its size limit, the kit takes little more than that, and the other server is still asked.
    void floodingServerIsCutOff()
    {
        Fixture f;
        QVERIFY(f.start());
        // The flooding server stands in for Ollama through its own port, while LM Studio is still
        // scripted normally.
        FloodingServer flood;
        QVERIFY(flood.port() != 0);
        f.lmStudio.setReply("/v1/models", Reply::json(200, lmStudioModels({QJsonObject{{"id", "phi-4"}}})));
        // VmHWM only rises, so the later difference measures how far the peak grew during
        // discovery.
        const qint64 peakBefore = peakResidentBytes();
        QElapsedTimer elapsed;
        elapsed.start();
        QCOMPARE(idsOf(f.discover(QStringLiteral("http://127.0.0.1:%1").arg(flood.port()), f.lmStudioBase())),
                 QStringList{"lmstudio/phi-4"});
        // Bounds far above a normal run (a few MiB in a few milliseconds), to catch the flood.
        QVERIFY2(elapsed.elapsed() < 30000, qPrintable(QString::number(elapsed.elapsed())));
        QVERIFY2(flood.bytesTaken() < 64 * 1024 * 1024, qPrintable(QString::number(flood.bytesTaken())));
        QVERIFY2(peakResidentBytes() - peakBefore < 256 * 1024 * 1024,
                 qPrintable(QString::number(peakResidentBytes() - peakBefore)));
    }

    // A server that trickles its list without end holds the discovery only until the deadline.
    void tricklingServerEndsAtTheDeadline()
    {
        Fixture f;
        QVERIFY(f.start());
        // Replacing the registry with one that has a 2 s overall deadline destroys the one start()
        // made. The trickled body is 213 bytes at one byte per 100 ms. Every gap is far under the
        // silence bound, so only the deadline can stop it.
        f.registry = std::make_unique<TaviAIModelRegistry>(TaviAIModelRegistry::Options{
            .cacheDirectory = f.cache.path(), .bundledCatalog = [] { return QString(); }, .discoveryDeadline = 2s});
        Reply trickle = Reply::json(200, "{\"models\":[" + QByteArray(200, ' ') + "]}");
        trickle.dripSize = 1;
        trickle.pause = 100ms;
        f.ollama.setReply("/api/tags", trickle);
        f.lmStudio.setReply("/v1/models", Reply::json(200, lmStudioModels({QJsonObject{{"id", "phi-4"}}})));
        QElapsedTimer elapsed;
        elapsed.start();
        QCOMPARE(idsOf(f.discover()), QStringList{"lmstudio/phi-4"});
        // Well before the trickle (20 s) would have ended.
        QVERIFY2(elapsed.elapsed() < 15000, qPrintable(QString::number(elapsed.elapsed())));
    }

    void silentOllamaStillListsLMStudio()
    {
        Fixture f;
        QVERIFY(f.start());
        // The LM Studio answer must still arrive even though Ollama never replies.
        f.ollama.setReply("/api/tags", Reply::silence());
        f.lmStudio.setReply("/v1/models", Reply::json(200, lmStudioModels({QJsonObject{{"id", "phi-4"}}})));
        // The default bound: the Ollama request is given up after about 1.4 s.
        QCOMPARE(idsOf(f.discover()), QStringList{"lmstudio/phi-4"});
        QCOMPARE(f.ollama.requestCount("/api/tags"), 1);
    }

    void serversAreAskedOneAfterTheOther()
    {
        Fixture f;
        QVERIFY(f.start());
        // held keeps Ollama's answer back until release().
        Reply held = Reply::json(200, ollamaTags({QJsonObject{{"name", "llama3.2"}}}));
        held.held = true;
        f.ollama.setReply("/api/tags", held);
        f.lmStudio.setReply("/v1/models", Reply::json(200, lmStudioModels({QJsonObject{{"id", "phi-4"}}})));
        // The connected lambda records, at the moment LM Studio is first asked, whether Ollama had
        // already sent its reply.
        QSignalSpy ollamaAnswered(&f.ollama, &TaviScriptedHttpServer::replySent);
        bool askedAfterOllamaAnswered = false;
        connect(&f.lmStudio, &TaviScriptedHttpServer::requestReceived, this,
                [&] { askedAfterOllamaAnswered = ollamaAnswered.count() > 0; });
        QCoro::Task<QList<TaviAIDiscoveredLocalModel>> pending =
            f.registry->discoverLocalModels(f.ollamaBase(), f.lmStudioBase());
        // QTRY_COMPARE spins the event loop, which lets the pending discovery send its Ollama
        // request before the held answer is released.
        QTRY_COMPARE(f.ollama.requestCount("/api/tags"), 1);
        f.ollama.release();
        QCOMPARE(idsOf(taviWaitFor(std::move(pending))), (QStringList{"ollama/llama3.2", "lmstudio/phi-4"}));
        QVERIFY(askedAfterOllamaAnswered);
    }

    void refusedOrInvalidServersGiveNothing()
    {
        Fixture f;
        QVERIFY(f.start());
        // refusedUrl() names an address where nothing accepts connections. "not a url" and "::"
        // are not usable bases. The final count shows that none of these attempts reached either
        // scripted server.
        const QString refused = TaviScriptedHttpServer::refusedUrl().toString();
        QCOMPARE(f.discover(refused, refused + "/v1"), QList<TaviAIDiscoveredLocalModel>());
        QCOMPARE(f.discover("not a url", "::"), QList<TaviAIDiscoveredLocalModel>());
        QCOMPARE(f.ollama.requestCount() + f.lmStudio.requestCount(), 0);
    }
};

// Runs the tests under a QCoreApplication. Including the .moc file is needed because the Q_OBJECT
// test class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestTaviAILocalDiscovery)
#include "tst_TaviAILocalDiscovery.moc"
