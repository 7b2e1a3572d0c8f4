// The model registry against a loopback catalogue server that counts requests: the minimum
// age, ETags and 304s, what is stored and what a failure leaves alone, and where the
// catalogue comes from without a cache.
#include "AICatalogTestData.h"
#include "QuillonTestEnvironment.h"
#include "TaviScriptedHttpServer.h"
#include "TaviKit/AI/TaviAIModelRegistry.h"
#include "TaviKit/Platform/TaviUserDefaults.h"
#include "TaviKit/Utilities/TaviAppLogger.h"
#include "TaviKit/Utilities/TaviISO8601.h"
#include "TaviKit/Utilities/TaviWaitFor.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace AICatalogTestData;
using Reply = TaviScriptedHttpServer::Reply;
using namespace std::chrono_literals;

namespace {

// The one path the fixture server answers and the registry is pointed at; every request count and
// last-request check in these tests is taken for it.
const QByteArray kPath = "/api/v1/ai/models.json";

// Builds a catalogue with a single model "openai/<version>" and the given catalogVersion, so a
// test can tell which answer was accepted by its version alone; ttl feeds the document's minimum
// age in seconds.
QByteArray catalogue(const QString &version, qint64 ttl = 60,
                     const QString &updatedAt = QStringLiteral("2025-01-01T00:00:00Z"))
{
    return bytes(document({model("openai/" + version)}, version, ttl, updatedAt));
}

// A negative argument gives a stamp in the future, which the freshness table uses for a clock that
// ran ahead.
QString stampSecondsAgo(qint64 seconds)
{
    return TaviISO8601::format(QDateTime::currentDateTimeUtc().addSecs(-seconds));
}

// Sets lastSyncedAt and lastCheckedAt to the same stamp and a sourceUrl unlike the fixture's, so a
// test can see which fields a sync rewrites (sourceUrl becomes the fixture URL, lastSyncedAt may
// stay behind lastCheckedAt).
QByteArray metaFile(const QString &lastCheckedAt, const std::optional<QString> &etag = std::nullopt,
                    const QString &version = QStringLiteral("v1"))
{
    TaviAIModelSyncMeta meta{.etag = etag,
                             .lastSyncedAt = lastCheckedAt,
                             .lastCheckedAt = lastCheckedAt,
                             .sourceUrl = "https://old.example.invalid/models.json",
                             .catalogVersion = version,
                             .origin = TaviAICatalogOrigin::remote};
    // toJson yields an optional; these helpers dereference it directly.
    return *meta.toJson();
}

// Creates the parent directories first, so a cache can be seeded before the registry has made its
// directory; true only when every byte was written.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// An unopenable file reads as the "<missing>" marker rather than as empty bytes, so a comparison
// against expected content fails instead of matching an empty file.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The dot-named temporary files left in the cache directory.
QStringList leftovers(const QString &directory)
{
    // QDir::Hidden is needed because the temporary names start with a dot; tests expect this list
    // empty after every write, which shows each temporary file was renamed or removed.
    return QDir(directory).entryList({".*.tmp"}, QDir::Files | QDir::Hidden);
}

// A registry on the fixture's server and cache directory, without a shipped catalogue.
struct Fixture
{
    QuillonTestEnvironment env;
    TaviScriptedHttpServer server;
    // Declared after env on purpose: members initialise in declaration order, and this one reads
    // env.dataHome().
    QString directory = env.dataHome() + "/Brimstead/AI";

    QString url() const { return server.url(kPath).toString(); }
    QString modelsFile() const { return directory + "/models.json"; }
    QString metaPath() const { return directory + "/sync-meta.json"; }

    TaviAIModelRegistry::Options options() const
    {
        // The bundled source returns an empty path, meaning no shipped catalogue, so with no cache
        // the registry falls back to its built-in "fallback" document; an empty std::function
        // instead selects the shipped resource (see catalogueWithoutACache).
        return {.cacheDirectory = directory, .remoteURLOverride = url(), .bundledCatalog = [] { return QString(); }};
    }
    // QVERIFY here returns only from this helper; the failure is still recorded, but the calling
    // test carries on.
    void cache(const QByteArray &models, const std::optional<QByteArray> &meta) const
    {
        QVERIFY(writeFile(modelsFile(), models));
        if (meta)
            QVERIFY(writeFile(metaPath(), *meta));
    }
};

// Drives the coroutine to completion and hands back its SyncResult, so each test reads like
// sequential code.
TaviAIModelRegistry::SyncResult sync(TaviAIModelRegistry &registry, bool force)
{
    return taviWaitFor(registry.syncIfNeeded(force));
}

} // namespace

class TestTaviAIModelRegistry : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Worked cases of the minimum age: with ttl 60 a check 200 s old is still fresh and one 301 s
    // old is not, so a floor above 60 s applies; with ttl 900 the ttl decides, 600 s fresh and 901
    // s stale. Forcing asks regardless, a future stamp counts as fresh and an unparsable one as
    // stale.
    void freshnessGate_data()
    {
        QTest::addColumn<QString>("lastCheckedAt");
        QTest::addColumn<qint64>("ttl");
        QTest::addColumn<bool>("force");
        QTest::addColumn<bool>("asks");
        QTest::newRow("ttl 60, 200 s ago") << stampSecondsAgo(200) << qint64(60) << false << false;
        QTest::newRow("ttl 60, 200 s ago, forced") << stampSecondsAgo(200) << qint64(60) << true << true;
        QTest::newRow("ttl 60, 301 s ago") << stampSecondsAgo(301) << qint64(60) << false << true;
        QTest::newRow("ttl 900, 600 s ago") << stampSecondsAgo(600) << qint64(900) << false << false;
        QTest::newRow("ttl 900, 901 s ago") << stampSecondsAgo(901) << qint64(900) << false << true;
        QTest::newRow("checked in the future") << stampSecondsAgo(-3600) << qint64(60) << false << false;
        QTest::newRow("unparsable check") << "yesterday" << qint64(60) << false << true;
    }
    void freshnessGate()
    {
        QFETCH(QString, lastCheckedAt);
        QFETCH(qint64, ttl);
        QFETCH(bool, force);
        QFETCH(bool, asks);
        Fixture f;
        QVERIFY(f.server.start());
        // A 304 leaves the cache as it was, so every row, asked or not, must end with updated
        // false and version v1.
        f.server.setReply(kPath, Reply{.status = 304});
        f.cache(catalogue("v1", ttl), metaFile(lastCheckedAt, "\"e1\""));
        TaviAIModelRegistry registry(f.options());
        const auto result = sync(registry, force);
        QCOMPARE(f.server.requestCount(kPath), asks ? 1 : 0);
        QVERIFY(!result.updated);
        QCOMPARE(result.document.catalogVersion, QStringLiteral("v1"));
    }

    void requestHeaders()
    {
        Fixture f;
        QVERIFY(f.server.start());
        f.server.setReply(kPath, Reply{.status = 304});
        // 1000 s is past the minimum age for ttl 60, so the unforced sync does send a request.
        f.cache(catalogue("v1"), metaFile(stampSecondsAgo(1000), "\"e1\""));
        TaviAIModelRegistry registry(f.options());
        sync(registry, false);
        auto request = f.server.lastRequest(kPath);
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.header("If-None-Match"), QByteArray("\"e1\""));
        QCOMPARE(request.header("Accept"), QByteArray("application/json"));
        QCOMPARE(request.header("User-Agent"), QByteArray("TaviKit-AICatalog/1.0"));
        // Forced: within the minimum age (the 304 just stamped it) and without the ETag.
        sync(registry, true);
        // Two requests show that force passed the gate even though the first 304 had just
        // restamped lastCheckedAt.
        QCOMPARE(f.server.requestCount(kPath), 2);
        QVERIFY(!f.server.lastRequest(kPath).hasHeader("If-None-Match"));
    }

    void notModifiedRewritesOnlyTheMeta()
    {
        Fixture f;
        QVERIFY(f.server.start());
        f.server.setHandler(kPath, [](const TaviScriptedHttpServer::Request &request) {
            // The 304 comes back only when the stored ETag is sent; any other request gets a 500,
            // so a not-modified result also proves If-None-Match went out.
            return request.header("If-None-Match") == "\"e1\"" ? Reply{.status = 304} : Reply::json(500, "{}");
        });
        const QByteArray cached = catalogue("v1");
        const QString checked = stampSecondsAgo(1000);
        f.cache(cached, metaFile(checked, "\"e1\""));
        TaviAIModelRegistry registry(f.options());
        // Snapshot taken before the sync so the returned document can be compared with what the
        // cache already held.
        const TaviAIModelRegistry::CurrentCatalog before = registry.loadCurrent();

        const auto result = sync(registry, false);
        QVERIFY(!result.updated);
        QCOMPARE(result.document, before.document);
        QCOMPARE(result.meta.etag, std::optional<QString>("\"e1\""));
        // Nothing new arrived, so lastSyncedAt keeps the old stamp while lastCheckedAt moves to
        // now and sourceUrl becomes the fixture URL.
        QCOMPARE(result.meta.lastSyncedAt, std::optional<QString>(checked));
        QCOMPARE(result.meta.origin, TaviAICatalogOrigin(TaviAICatalogOrigin::remote));
        QCOMPARE(result.meta.sourceUrl, f.url());
        QVERIFY(result.meta.lastCheckedAt != checked);
        // Within 60 s of now is the tolerance for "just stamped".
        QVERIFY(TaviISO8601::parse(*result.meta.lastCheckedAt)->secsTo(QDateTime::currentDateTimeUtc()) < 60);

        // models.json must be byte-identical after a 304; only sync-meta.json is rewritten.
        QCOMPARE(readFile(f.modelsFile()), cached);
        QCOMPARE(TaviAIModelSyncMeta::decode(readFile(f.metaPath())), result.meta);
        QCOMPARE(registry.loadCurrent().meta, result.meta);
        QVERIFY(leftovers(f.directory).isEmpty());
    }

    void acceptedCatalogueIsStoredAsSent()
    {
        Fixture f;
        QVERIFY(f.server.start());
        // The server's own layout, kept byte for byte.
        const QByteArray body = "\n  " + catalogue("v2").replace(",", ", ") + "  \n";
        // A weak ETag, with its W/ prefix and quotes, must come back verbatim in the meta.
        f.server.setReply(kPath, Reply::json(200, body).withHeader("ETag", "W/\"v2\""));
        TaviAIModelRegistry registry(f.options());
        QCOMPARE(registry.cacheDirectory(), f.env.dataHome() + "/Brimstead/AI");
        // Constructing the registry creates no directory.
        QVERIFY(!QFileInfo::exists(f.directory)); // nothing until the first write

        const auto result = sync(registry, false);
        QVERIFY(result.updated);
        QCOMPARE(result.document.catalogVersion, QStringLiteral("v2"));
        QCOMPARE(readFile(f.modelsFile()), body);
        const QByteArray metaText = readFile(f.metaPath());
        // The meta is indented JSON with keys in sorted order, catalogVersion before etag, and the
        // ETag's inner quotes escaped.
        QVERIFY(metaText.startsWith("{\n    \"catalogVersion\": \"v2\",\n    \"etag\": \"W/\\\"v2\\\"\",\n"));
        const TaviAIModelSyncMeta meta = TaviAIModelSyncMeta::decode(metaText);
        QCOMPARE(meta, result.meta);
        QCOMPARE(meta.origin, TaviAICatalogOrigin(TaviAICatalogOrigin::remote));
        // After a 200 both stamps are set to the same moment.
        QCOMPARE(meta.lastSyncedAt, meta.lastCheckedAt);
        QCOMPARE(meta.sourceUrl, f.url());
        QVERIFY(leftovers(f.directory).isEmpty());

        // Within the minimum age the server is not asked again.
        QVERIFY(!sync(registry, false).updated);
        // Still one request: the 200 just stamped lastCheckedAt, so the unforced sync stopped at
        // the gate.
        QCOMPARE(f.server.requestCount(kPath), 1);

        // A later run starts from the cache.
        TaviAIModelRegistry later(f.options());
        const auto current = later.loadCurrent();
        QCOMPARE(current.document, result.document);
        QCOMPARE(current.meta, result.meta);

        // A newer answer replaces the stored file.
        const QByteArray newer = catalogue("v3");
        f.server.setReply(kPath, Reply::json(200, newer).withHeader("ETag", "\"v3\""));
        // Forced because the meta written a moment ago would otherwise keep the gate closed.
        QVERIFY(sync(later, true).updated);
        QCOMPARE(readFile(f.modelsFile()), newer);
        QCOMPARE(TaviAIModelSyncMeta::decode(readFile(f.metaPath())).etag, std::optional<QString>("\"v3\""));
        QVERIFY(leftovers(f.directory).isEmpty());
    }

    // Each row is an answer that must not replace the cache; refused marks the row where no
    // connection is possible at all.
    void failuresChangeNothing_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<bool>("refused");
        QTest::newRow("500") << Reply::json(500, catalogue("v9")) << false;
        QTest::newRow("404") << Reply::json(404, "{}") << false;
        QTest::newRow("garbage body") << Reply::json(200, "<html>not json</html>") << false;
        // Valid JSON but no models: rejected like a broken body.
        QTest::newRow("empty model list") << Reply::json(200, bytes(document({}, "v9"))) << false;
        QTest::newRow("a model without aliases")
            << Reply::json(200, bytes(document({with(model("openai/v9"), "aliases", QJsonValue::Undefined)}, "v9")))
            << false;
        QTest::newRow("not HTTP") << Reply::notHttp() << false;
        QTest::newRow("closed without an answer") << Reply::hangingUp() << false;
        // The connection closes after 40 body bytes, leaving the JSON truncated.
        QTest::newRow("body broken off") << Reply{.body = catalogue("v9"), .closeAfterBodyBytes = 40} << false;
        QTest::newRow("larger than 8 MiB")
            << Reply::json(200, catalogue("v9").replace("{", "{" + QByteArray(8 * 1024 * 1024, ' '))) << false;
        QTest::newRow("silent") << Reply::silence() << false;
        // The reply is never served here; the registry is pointed at a URL that refuses
        // connections.
        QTest::newRow("refused") << Reply{} << true;
    }
    void failuresChangeNothing()
    {
        QFETCH(Reply, reply);
        QFETCH(bool, refused);
        Fixture f;
        QVERIFY(f.server.start());
        f.server.setReply(kPath, reply);
        const QByteArray cached = catalogue("v1");
        const QByteArray meta = metaFile(stampSecondsAgo(1000), "\"e1\"");
        f.cache(cached, meta);
        TaviAIModelRegistry::Options options = f.options();
        // A short time-out only where the server falls silent, and still long enough for the
        // request to reach it first on a busy machine.
        if (QByteArray(QTest::currentDataTag()) == "silent")
            options.fetchTimeout = 1000ms;
        if (refused)
            options.remoteURLOverride = TaviScriptedHttpServer::refusedUrl().toString() + QString::fromLatin1(kPath);
        TaviAIModelRegistry registry(options);
        const TaviAIModelRegistry::CurrentCatalog before = registry.loadCurrent();

        const auto result = sync(registry, false);
        QVERIFY(!result.updated);
        QCOMPARE(result.document, before.document);
        QCOMPARE(result.meta, before.meta);
        QCOMPARE(registry.loadCurrent().meta, before.meta);
        QCOMPARE(readFile(f.modelsFile()), cached);
        // A byte-equal meta shows lastCheckedAt was not restamped after the failure.
        QCOMPARE(readFile(f.metaPath()), meta);
        QVERIFY(leftovers(f.directory).isEmpty());
        // Asked once, whatever happened to the request.
        const int asked = f.server.requestCount(kPath);
        // The refused row never reaches the server, so its count is 0; every other row's request
        // arrives exactly once.
        QCOMPARE(asked, refused ? 0 : 1);
        // Nothing was stamped, so the next call asks again at once.
        if (!refused) {
            sync(registry, false);
            // Two requests confirm the unstamped meta left the gate open.
            QCOMPARE(f.server.requestCount(kPath), 2);
        }
    }

    // The 8 s bound counts the time without a byte: a catalogue that keeps coming over a slow
    // link is taken, not dropped and fetched again at every refresh.
    void slowButSteadyCatalogueIsTaken()
    {
        Fixture f;
        QVERIFY(f.server.start());
        Reply dripped = Reply::json(200, catalogue("v2"));
        // About ten chunks: a 500-byte body, for instance, goes out as nine of 51 bytes and one of
        // 41; paced 1 s apart the whole transfer outlasts 8 s (the test expects over 9 s) while no
        // single gap comes close.
        dripped.dripSize = dripped.body.size() / 10 + 1;
        dripped.pause = 1000ms;
        f.server.setReply(kPath, dripped);
        TaviAIModelRegistry registry(f.options());
        QElapsedTimer elapsed;
        elapsed.start();
        const auto result = sync(registry, false);
        QVERIFY(elapsed.elapsed() > 9000);
        QVERIFY(result.updated);
        QCOMPARE(result.document.catalogVersion, QStringLiteral("v2"));
        QCOMPARE(f.server.requestCount(kPath), 1);
    }

    void etagKeptOrEmptied()
    {
        Fixture f;
        QVERIFY(f.server.start());
        // No ETag header: the previous one stays. (Qt drops a header whose value is empty, so an
        // empty ETag from the server reads as none and keeps the previous one too.)
        f.cache(catalogue("v1"), metaFile(stampSecondsAgo(1000), "\"e1\""));
        // A 200 carrying no ETag header.
        f.server.setReply(kPath, Reply::json(200, catalogue("v2")));
        {
            TaviAIModelRegistry registry(f.options());
            const auto result = sync(registry, false);
            QVERIFY(result.updated);
            // The meta keeps the previous "\"e1\"" both in the result and on disk.
            QCOMPARE(result.meta.etag, std::optional<QString>("\"e1\""));
            QCOMPARE(TaviAIModelSyncMeta::decode(readFile(f.metaPath())).etag, std::optional<QString>("\"e1\""));
        }
        // A stored empty ETag: once the minimum age has passed, an unforced sync sends no
        // If-None-Match.
        TaviAIModelSyncMeta emptied = TaviAIModelSyncMeta::decode(readFile(f.metaPath()));
        // An empty but present ETag, which is a different state from none.
        emptied.etag = "";
        // Backdated so the unforced sync gets past the gate.
        emptied.lastCheckedAt = stampSecondsAgo(1000);
        QVERIFY(writeFile(f.metaPath(), *emptied.toJson()));
        TaviAIModelRegistry registry(f.options());
        f.server.setReply(kPath, Reply{.status = 304});
        const auto result = sync(registry, false);
        // Two counts one request from each registry on the shared server.
        QCOMPARE(f.server.requestCount(kPath), 2);
        QVERIFY(!f.server.lastRequest(kPath).hasHeader("If-None-Match"));
        // After the 304 the stored empty ETag is kept as is, not turned into none.
        QCOMPARE(result.meta.etag, std::optional<QString>(""));
    }

    void unwritableCatalogueLeavesTheMetaAlone()
    {
        Fixture f;
        QVERIFY(f.server.start());
        // Writing models.json now fails because a directory occupies its path.
        QVERIFY(QDir().mkpath(f.modelsFile())); // a directory where models.json belongs
        const QByteArray meta = metaFile(stampSecondsAgo(1000), "\"e1\"");
        QVERIFY(writeFile(f.metaPath(), meta));
        f.server.setReply(kPath, Reply::json(200, catalogue("v2")).withHeader("ETag", "\"v2\""));
        TaviAIModelRegistry registry(f.options());
        const auto result = sync(registry, true);
        // Memory takes the catalogue; the disk keeps what it had, the old ETag beside nothing new.
        QVERIFY(result.updated);
        QCOMPARE(registry.loadCurrent().document.catalogVersion, QStringLiteral("v2"));
        QCOMPARE(readFile(f.metaPath()), meta);
        // The failed write left the directory in place.
        QVERIFY(QFileInfo(f.modelsFile()).isDir());
        QVERIFY(leftovers(f.directory).isEmpty());
    }

    void catalogueWithoutACache_data()
    {
        QTest::addColumn<QString>("resource"); // "": none; "broken": a file that does not decode
        QTest::addColumn<QString>("catalogVersion");
        QTest::newRow("no resource") << "" << "fallback";
        QTest::newRow("broken resource") << "broken" << "fallback";
        QTest::newRow("shipped resource") << "shipped" << "2025.01-bundled";
    }
    void catalogueWithoutACache()
    {
        QFETCH(QString, resource);
        QFETCH(QString, catalogVersion);
        Fixture f;
        QTemporaryDir dir;
        const QString broken = dir.filePath("broken.json");
        // Truncated JSON with no closing brace, a file that cannot decode.
        QVERIFY(writeFile(broken, "{\"schemaVersion\": 1"));
        TaviAIModelRegistry::Options options = f.options();
        // Padded with spaces and a newline; the meta shows it trimmed. No server is started here
        // because loadCurrent makes no request.
        options.remoteURLOverride = "  https://catalogue.example.invalid/models.json \n";
        if (resource == "broken")
            options.bundledCatalog = [broken] { return broken; };
        else if (resource == "shipped")
            options.bundledCatalog = {};
        TaviAIModelRegistry registry(options);
        // Cut to the whole second, so the fallback's updatedAt passes the later check even if its
        // stamp drops sub-second digits.
        const QDateTime before = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
        const auto current = registry.loadCurrent();
        QCOMPARE(current.document.catalogVersion, catalogVersion);
        QCOMPARE(current.meta.catalogVersion, std::optional<QString>(catalogVersion));
        QCOMPARE(current.meta.origin, TaviAICatalogOrigin(TaviAICatalogOrigin::bundled));
        QCOMPARE(current.meta.sourceUrl, QStringLiteral("https://catalogue.example.invalid/models.json"));
        // A catalogue not fetched carries no ETag and no stamps.
        QVERIFY(!current.meta.etag && !current.meta.lastCheckedAt && !current.meta.lastSyncedAt);
        if (catalogVersion == "fallback") {
            // The fallback's values: 21600 s (six hours) as ttl, schema 1, the built-in URL as
            // source, no models or providers, and a stamp of about now.
            QCOMPARE(current.document.ttlSeconds, qint64(21600));
            QCOMPARE(current.document.schemaVersion, qint64(1));
            QCOMPARE(current.document.source, TaviAIModelRegistry::defaultCatalogURL());
            QVERIFY(current.document.models.isEmpty() && current.document.providers.isEmpty());
            QVERIFY(*TaviISO8601::parse(current.document.updatedAt) >= before);
        } else {
            QVERIFY(!current.document.models.isEmpty());
        }
        // Loading from a bundled or fallback source writes nothing, not even the directory.
        QVERIFY(!QFileInfo::exists(f.directory));
    }

    void cacheStates()
    {
        Fixture f;
        // models.json without sync-meta.json: the cached catalogue, origin localCache.
        f.cache(catalogue("v1"), std::nullopt);
        {
            TaviAIModelRegistry registry(f.options());
            const auto current = registry.loadCurrent();
            QCOMPARE(current.document.catalogVersion, QStringLiteral("v1"));
            // Without a meta, only sourceUrl, catalogVersion and origin localCache are filled.
            QCOMPARE(current.meta, (TaviAIModelSyncMeta{.sourceUrl = f.url(), .catalogVersion = "v1",
                                                        .origin = TaviAICatalogOrigin::localCache}));
        }
        // A bad meta counts as none.
        QVERIFY(writeFile(f.metaPath(), "{\"origin\":\"remote\"}"));
        QCOMPARE(TaviAIModelRegistry(f.options()).loadCurrent().meta.origin,
                 TaviAICatalogOrigin(TaviAICatalogOrigin::localCache));
        // A cached catalogue without models: the stored meta is dropped.
        f.cache(bytes(document({}, "empty")), metaFile(stampSecondsAgo(10), "\"e1\""));
        const auto fallback = TaviAIModelRegistry(f.options()).loadCurrent();
        QCOMPARE(fallback.document.catalogVersion, QStringLiteral("fallback"));
        QCOMPARE(fallback.meta.origin, TaviAICatalogOrigin(TaviAICatalogOrigin::bundled));
        QVERIFY(!fallback.meta.etag);
        // The disk is read once: later changes are not seen by the same registry.
        TaviAIModelRegistry registry(f.options());
        // This first load sees the empty catalogue and settles on the fallback; the v5 written
        // next is never read by this registry.
        registry.loadCurrent();
        f.cache(catalogue("v5"), std::nullopt);
        QCOMPARE(registry.loadCurrent().document.catalogVersion, QStringLiteral("fallback"));
    }

    // Order of sources: a non-blank override from code, then the environment variable, then the
    // user default, then the built-in URL, each trimmed. Plain http from the environment or user
    // default is taken only to loopback; a refused value goes to the built-in URL, not to the next
    // source, as in "plain http elsewhere" where the https user default is passed over.
    void catalogueURL_data()
    {
        QTest::addColumn<QString>("override");
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QString>("userDefault");
        QTest::addColumn<QString>("resolved");
        const QString builtIn = TaviAIModelRegistry::defaultCatalogURL();
        QTest::newRow("nothing") << QString() << "" << "" << builtIn;
        // The override from code is taken even in plain http to a non-loopback host.
        QTest::newRow("override") << " http://10.0.0.5/m.json " << "https://env/m.json" << "" << "http://10.0.0.5/m.json";
        QTest::newRow("blank override, environment") << "   " << " https://env.example/m.json\n" << "https://def/m.json"
                                                     << "https://env.example/m.json";
        QTest::newRow("user default") << QString() << "  " << "https://def.example/m.json" << "https://def.example/m.json";
        QTest::newRow("loopback http") << QString() << "http://127.0.0.1:8080/m.json" << "" << "http://127.0.0.1:8080/m.json";
        QTest::newRow("plain http elsewhere") << QString() << "http://catalogue.example/m.json" << "https://def/m.json"
                                              << builtIn;
        QTest::newRow("user default in plain http") << QString() << "" << "http://def.example/m.json" << builtIn;
    }
    void catalogueURL()
    {
        QFETCH(QString, override);
        QFETCH(QString, environment);
        QFETCH(QString, userDefault);
        QFETCH(QString, resolved);
        QuillonTestEnvironment env;
        const QByteArray variable = TaviAIModelRegistry::catalogURLEnvironmentVariable().toLatin1();
        // An empty column unsets the variable so a value from the outer environment cannot leak
        // into the row.
        if (environment.isEmpty())
            qunsetenv(variable.constData());
        else
            qputenv(variable.constData(), environment.toUtf8());
        if (!userDefault.isEmpty())
            TaviUserDefaults::setValue(TaviAIModelRegistry::catalogURLDefaultsKey(), userDefault);
        // A null QString stands for no override at all, while "   " is an override that is blank
        // and is skipped.
        const std::optional<QString> given = override.isNull() ? std::nullopt : std::optional(override);
        QCOMPARE(TaviAIModelRegistry::resolvedCatalogURL(given), resolved);
        qunsetenv(variable.constData());
    }

    // A catalogue URL from outside the program that is refused is named in the log, once.
    void refusedCatalogueURLIsLogged()
    {
        Fixture f;
        QTemporaryDir logs;
        TaviAppLogger logger("AI catalogue test", logs.path(), 1 << 20, 1, {});
        const QByteArray variable = TaviAIModelRegistry::catalogURLEnvironmentVariable().toLatin1();
        // Plain http to a host that is not loopback, which the registry refuses.
        qputenv(variable.constData(), "http://catalogue.example/m.json");
        TaviAIModelRegistry::Options options = f.options();
        // Without an override the environment variable is consulted.
        options.remoteURLOverride.reset();
        options.logger = &logger;
        // A catalogue checked a moment ago: the sync stops at the freshness gate, nothing is sent.
        f.cache(catalogue("v1"), metaFile(stampSecondsAgo(10)));
        TaviAIModelRegistry registry(options);
        // Loading and then syncing both resolve the URL, yet the log holds one entry.
        registry.loadCurrent();
        QVERIFY(!sync(registry, false).updated);
        qunsetenv(variable.constData());
        const QList<TaviLogEntry> entries = logger.recentEntries(10);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().level, TaviLogLevel::warn);
        QCOMPARE(entries.first().message,
                 QStringLiteral("Refused the AI model catalogue URL \"http://catalogue.example/m.json\" from the "
                                "environment variable BRIMSTEAD_AI_MODELS_URL (plain http is taken only to this "
                                "machine); using ")
                     + TaviAIModelRegistry::defaultCatalogURL());
    }

    void olderCatalogueIsTakenAndNoted()
    {
        Fixture f;
        QVERIFY(f.server.start());
        QTemporaryDir logs;
        TaviAppLogger logger("AI catalogue test", logs.path(), 1 << 20, 1, {});
        // The cache holds v5 dated June; the server answers with v4 dated March, an older
        // catalogue.
        f.cache(catalogue("v5", 60, "2025-06-01T00:00:00Z"), metaFile(stampSecondsAgo(1000), "\"e5\"", "v5"));
        f.server.setReply(kPath, Reply::json(200, catalogue("v4", 60, "2025-03-01T00:00:00Z")));
        TaviAIModelRegistry::Options options = f.options();
        options.logger = &logger;
        TaviAIModelRegistry registry(options);
        const auto result = sync(registry, false);
        // The older catalogue is still accepted; the warning names both versions.
        QVERIFY(result.updated);
        QCOMPARE(result.document.catalogVersion, QStringLiteral("v4"));
        const QList<TaviLogEntry> entries = logger.recentEntries(10);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().level, TaviLogLevel::warn);
        QVERIFY(entries.first().message.contains("v4"));
        QVERIFY(entries.first().message.contains("v5"));

        // Newer catalogues, and a first one over the empty fallback, are not noted.
        f.server.setReply(kPath, Reply::json(200, catalogue("v6", 60, "2025-09-01T00:00:00Z")));
        QVERIFY(sync(registry, true).updated);
        QTemporaryDir empty;
        // An empty directory, so this registry starts from the fallback and its unforced sync asks
        // at once.
        options.cacheDirectory = empty.path();
        TaviAIModelRegistry fresh(options);
        QCOMPARE(fresh.loadCurrent().document.catalogVersion, QStringLiteral("fallback"));
        QVERIFY(sync(fresh, false).updated);
        // Still one entry: neither the newer v6 nor the first catalogue over the fallback was
        // noted.
        QCOMPARE(logger.recentEntries(10).size(), 1);
    }

    void syncOutlivesItsRegistry()
    {
        Fixture f;
        QVERIFY(f.server.start());
        Reply held = Reply::json(200, catalogue("v2"));
        // The server keeps the reply back until release() is called.
        held.held = true;
        f.server.setReply(kPath, held);
        auto registry = std::make_unique<TaviAIModelRegistry>(f.options());
        QCoro::Task<TaviAIModelRegistry::SyncResult> pending = registry->syncIfNeeded(true);
        // Waits until the request has arrived, so the registry is destroyed while the fetch is in
        // flight.
        QTRY_COMPARE(f.server.requestCount(kPath), 1);
        registry.reset();
        f.server.release();
        // The task still completes after its registry is gone, and its catalogue reaches the disk.
        const auto result = taviWaitFor(std::move(pending));
        QVERIFY(result.updated);
        QCOMPARE(readFile(f.modelsFile()), catalogue("v2"));
    }
};

QTEST_GUILESS_MAIN(TestTaviAIModelRegistry)
#include "tst_TaviAIModelRegistry.moc"
