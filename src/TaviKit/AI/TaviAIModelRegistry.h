#pragma once

#include "TaviKit/AI/TaviAIDiscoveredLocalModel.h"
#include "TaviKit/AI/TaviAIModelCatalogDocument.h"
#include "TaviKit/AI/TaviAIModelSyncMeta.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class TaviAppLogger;
struct TaviAIModelRegistryState;

// The owner of the AI model catalogue on this machine. It tells which catalogue is current
// (from memory, from its disk cache, or the copy shipped among the kit's resources), refreshes
// it from the maker's web site at most once per minimum age with an ETag, so that an unchanged
// catalogue costs one 304, and finds the models installed on local model servers.
//
// Cache files, in `cacheDirectory()` ($XDG_DATA_HOME/Brimstead/AI by default):
//   models.json     the exact body of the last accepted catalogue answer
//   sync-meta.json  its TaviAIModelSyncMeta, pretty-printed with sorted keys
// Each is written to ".<name>.<UUID>.tmp" beside it and renamed over it; sync-meta.json only
// after models.json was written. Nothing deletes the cache.
//
// The catalogue URL: the creator's override, else the environment variable
// BRIMSTEAD_AI_MODELS_URL, else the user default "com.brimstead.aiModelsURL", else the maker's
// site. A value from the environment or the user defaults counts only when it is https, or plain
// http to this machine; otherwise the maker's site is used, and the registry logs a warning
// naming the refused URL and why (once per registry and URL).
//
// Use it from one thread. Its operations never fail and report nothing; a sync or a discovery
// gives the thread up only while it waits for the network, so other operations may run in that
// gap (two overlapping syncs each fetch and each store; the last to finish wins). An operation
// still waiting when the registry is destroyed runs to its end on state it keeps alive itself.
class TaviAIModelRegistry
{
public:
    // The path of the shipped catalogue; empty when there is none.
    using ResourceLookup = std::function<QString()>;

    struct Options {
        // Unset or empty: Application Support/Brimstead/AI. Not created until the first write.
        std::optional<QString> cacheDirectory{};
        std::optional<QString> remoteURLOverride{};
        // Carries the fetch and the discovery requests; must outlive the registry's work. Null:
        // each exchange uses a manager of its own.
        QNetworkAccessManager *session = nullptr;
        // Unset: the resource "ai-models-default.json" of the kit's resource bundle.
        ResourceLookup bundledCatalog{};
        // How long the catalogue fetch, and each local server's answer, may go without a byte;
        // a slow answer that keeps coming is taken, up to the exchange's deadline.
        std::chrono::milliseconds fetchTimeout{8000};
        std::chrono::milliseconds discoveryTimeout{1400};
        std::chrono::milliseconds fetchDeadline{std::chrono::minutes(2)};
        std::chrono::milliseconds discoveryDeadline{std::chrono::seconds(15)};
        // Where a catalogue older than the one it replaced is noted. Null: the application's
        // shared logger.
        TaviAppLogger *logger = nullptr;
    };

    struct CurrentCatalog {
        TaviAIModelCatalogDocument document;
        TaviAIModelSyncMeta meta;
    };
    struct SyncResult {
        TaviAIModelCatalogDocument document;
        TaviAIModelSyncMeta meta;
        // A new catalogue was accepted from the network.
        bool updated = false;
    };

    // The process-wide registry: default directory, no override, a manager per exchange.
    static TaviAIModelRegistry &shared();

    TaviAIModelRegistry();
    explicit TaviAIModelRegistry(Options options);
    ~TaviAIModelRegistry();
    TaviAIModelRegistry(const TaviAIModelRegistry &) = delete;
    TaviAIModelRegistry &operator=(const TaviAIModelRegistry &) = delete;

    static QString defaultCatalogURL();            // "https://brimstead.com/api/v1/ai/models.json"
    static QString catalogURLDefaultsKey();        // "com.brimstead.aiModelsURL"
    static QString catalogURLEnvironmentVariable(); // "BRIMSTEAD_AI_MODELS_URL"
    static constexpr qint64 fallbackTTLSeconds = 21600;
    static constexpr qint64 minimumCheckIntervalSeconds = 300;
    // The largest answers taken: a catalogue, and a local server's model list.
    static constexpr qint64 maxCatalogBytes = 8 * 1024 * 1024;
    static constexpr qint64 maxLocalModelListBytes = 4 * 1024 * 1024;

    // The catalogue URL in use (trimmed of white space), read anew on every call.
    static QString resolvedCatalogURL(const std::optional<QString> &override);

    // The shipped catalogue's path in the kit's resource bundle; empty when it is absent.
    static QString defaultBundledCatalogPath();
    // The shipped catalogue found by `lookup` (unset: the kit's), even with no models; when it
    // is absent, unreadable or undecodable, the empty "fallback" document (schema 1, ttl 21600 s,
    // `source` the default URL, `updatedAt` now, no providers, no models).
    static TaviAIModelCatalogDocument loadBundledFallback(const ResourceLookup &lookup = {});
    // The same with this registry's lookup.
    TaviAIModelCatalogDocument bundledFallback() const;

    QString cacheDirectory() const;
    QString modelsFilePath() const;   // cacheDirectory() + "/models.json"
    QString metaFilePath() const;     // cacheDirectory() + "/sync-meta.json"
    std::optional<QString> remoteURLOverride() const;
    QNetworkAccessManager *session() const;

    // The catalogue in memory; on the first call, read from the cache (a stored meta, or one of
    // origin `localCache` when sync-meta.json is missing or bad), or when the cache holds no
    // catalogue with models, the shipped one with a meta of origin `bundled`. The disk is read
    // at most once per registry.
    CurrentCatalog loadCurrent();

    // Asks the server for a newer catalogue unless the last check is younger than
    // max(ttlSeconds, 300) seconds (`force` skips that gate, and sends no If-None-Match; neither
    // does a stored ETag that is empty). A 304 only stamps the meta; a 2xx catalogue with models
    // is stored and taken, with the answer's ETag or else the previous one (Qt drops a header
    // whose value is empty, so an empty ETag reads as none). Every failure gives the current
    // catalogue with `updated` false and changes nothing; an accepted catalogue older than the
    // one it replaces (`updatedAt`) is taken all the same and noted in the log.
    QCoro::Task<SyncResult> syncIfNeeded(bool force);

    // The models installed on an Ollama server ("<base>/api/tags") and then on an LM Studio
    // server ("<base>/models"), each tied to its catalogue entry when there is one: Ollama's
    // entries first, each group in the server's order. A server that is absent, silent, refuses
    // or answers something else adds nothing.
    QCoro::Task<QList<TaviAIDiscoveredLocalModel>> discoverLocalModels(QString ollamaBaseURL, QString lmStudioBaseURL);

private:
    std::shared_ptr<TaviAIModelRegistryState> m_state;
};
