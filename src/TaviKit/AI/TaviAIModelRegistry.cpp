/*
 * Keeps the AI model catalogue for the registry, and finds the models on local servers. One shared
 * state object holds the cache paths, the network settings and the in-memory document and meta.
 * Every operation reaches that state through a shared pointer, so a coroutine still waiting keeps
 * the state alive. loadCurrentOf fills memory once, from the cache files or else the shipped
 * catalogue. syncIfNeeded builds on that: it checks freshness, sends a GET that may carry an ETag,
 * and for a 2xx catalogue with models writes models.json and then sync-meta.json before replacing
 * memory. discoverOn queries one local server's model list and matches each name against the
 * current catalogue.
 */
#include "TaviKit/AI/TaviAIModelRegistry.h"

#include "TaviKit/AI/TaviAIHttpExchange.h"
#include "TaviKit/Platform/TaviPlatformPaths.h"
#include "TaviKit/Platform/TaviSuiteFileIO.h"
#include "TaviKit/Platform/TaviUserDefaults.h"
#include "TaviKit/Resources/TaviResourceBundle.h"
#include "TaviKit/Utilities/TaviAppLogger.h"
#include "TaviKit/Utilities/TaviHttpRequests.h"
#include "TaviKit/Utilities/TaviISO8601.h"
#include "TaviKit/Utilities/TaviJsonObjectReader.h"
#include "TaviKit/Utilities/TaviServerURL.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QSet>
#include <QUrl>
#include <QUuid>

#include <cmath>
#include <cstdio>

// What the registry's operations work on; an operation keeps it alive until it ends.
struct TaviAIModelRegistryState
{
    using ResourceLookup = TaviAIModelRegistry::ResourceLookup;

    // Never empty after construction, because the constructor falls back to the application
    // support path; both file paths below are built from it by plain concatenation.
    QString cacheDirectory;
    // Taken as given after trimming. Unlike values from the environment or the user defaults, it
    // is not checked by TaviServerURL::isSafe, only later by requestURL.
    std::optional<QString> remoteURLOverride;
    // Passed unchanged to every exchange, null included.
    QNetworkAccessManager *session = nullptr;
    ResourceLookup bundledCatalog;
    // Built in the constructor as {timeout, deadline, byte cap}; fetchLimits caps the answer at
    // maxCatalogBytes and discoveryLimits at maxLocalModelListBytes.
    TaviAIHttpExchange::Limits fetchLimits{};
    TaviAIHttpExchange::Limits discoveryLimits{};
    TaviAppLogger *logger = nullptr;
    // The refused catalogue URLs already logged.
    QSet<QString> refusalsNoted;

    // loadCurrentOf sets both, and so does an accepted sync. loadCurrentOf returns from memory
    // only when both are set, which is what keeps the disk read to a single pass.
    std::optional<TaviAIModelCatalogDocument> inMemoryDocument;
    std::optional<TaviAIModelSyncMeta> inMemoryMeta;

    QString modelsFile() const { return cacheDirectory + QStringLiteral("/models.json"); }
    QString metaFile() const { return cacheDirectory + QStringLiteral("/sync-meta.json"); }
};

namespace {

// The category tag on every warning this file logs.
const QString kLogCategory = QStringLiteral("ai-catalog");

// A URL a request can be sent to: http(s) with a host.
std::optional<QUrl> requestURL(const QString &text)
{
    // StrictMode makes QUrl reject malformed text instead of repairing it, so isValid catches it.
    // The scheme is lower-cased before the comparison, so an upper-case scheme passes too.
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return std::nullopt;
    return url;
}

QString nowStamp()
{
    // The UTC stamp stored in lastCheckedAt, in lastSyncedAt and in the fallback's updatedAt;
    // isFresh parses it back with TaviISO8601::parse.
    return TaviISO8601::format(QDateTime::currentDateTimeUtc());
}

TaviAppLogger &loggerOf(const TaviAIModelRegistryState &state)
{
    // A logger given in the options wins. Otherwise the shared logger named after the application
    // is used, or "TaviKit" when no application name is set.
    if (state.logger)
        return *state.logger;
    const QString name = QCoreApplication::applicationName();
    return TaviAppLogger::shared(name.isEmpty() ? QStringLiteral("TaviKit") : name);
}

std::optional<TaviAIModelCatalogDocument> decodeDocument(const QByteArray &bytes)
{
    // Turns a decoding failure into nullopt so callers can fall back. Only TaviAIDecodingError is
    // caught; any other exception propagates.
    try {
        return TaviAIModelCatalogDocument::decode(bytes);
    } catch (const TaviAIDecodingError &) {
        return std::nullopt;
    }
}

// Writes `data` to a dot-named temporary file in `directory` and renames it over `target`. A
// failed write leaves no temporary file behind. True when `target` now holds `data`.
bool persistAtomic(const QString &directory, const QByteArray &data, const QString &target)
{
    if (!QDir().mkpath(directory))
        return false;
    // The temporary file sits in the target's own directory, so the rename moves a file within one
    // directory. A fresh UUID on every call keeps two overlapping writes of the same target apart.
    const QString temporary = directory + QStringLiteral("/.") + QFileInfo(target).fileName() + QLatin1Char('.')
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".tmp");
    QFile file(temporary);
    // NewOnly refuses a file that already exists, so a leftover with the same name makes the write
    // fail instead of being reused.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    // A short write or a failed flush counts as failure. The file is closed before the rename.
    const bool written = file.write(data) == data.size() && file.flush();
    file.close();
    // file.error() is read after close, so an error raised while closing also aborts. A failed
    // rename removes the temporary file and leaves the target as it was.
    if (!written || file.error() != QFileDevice::NoError
        || std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}

bool persistMeta(const TaviAIModelRegistryState &state, const TaviAIModelSyncMeta &meta)
{
    // A meta that cannot be turned into JSON writes nothing and yields false; every caller in this
    // file ignores the result.
    const std::optional<QByteArray> bytes = meta.toJson();
    return bytes && persistAtomic(state.cacheDirectory, *bytes, state.metaFile());
}

struct ResolvedCatalogURL
{
    // Always filled: the chosen URL, or the default one when the outside value was refused.
    QString url;
    // The value from outside the program that was set aside, where it came from, and why.
    std::optional<QString> refused{};
    QString source{};
    QString reason{};
};

ResolvedCatalogURL resolveCatalogURL(const std::optional<QString> &override)
{
    // A non-empty override is taken trimmed, with no safety check, and hides both outside sources;
    // an override of only white space counts as unset.
    if (override && !override->trimmed().isEmpty())
        return {override->trimmed()};
    // The order sets the priority: the environment variable is consulted before the user default.
    const std::pair<QString, QString> outside[] = {
        {QStringLiteral("the environment variable ") + TaviAIModelRegistry::catalogURLEnvironmentVariable(),
         qEnvironmentVariable(TaviAIModelRegistry::catalogURLEnvironmentVariable().toLatin1().constData())},
        {QStringLiteral("the user default ") + TaviAIModelRegistry::catalogURLDefaultsKey(),
         TaviUserDefaults::string(TaviAIModelRegistry::catalogURLDefaultsKey())},
    };
    // Only the first non-empty candidate is considered. A refused environment value does not fall
    // through to the user default; it goes straight to the default URL.
    for (const auto &[source, value] : outside) {
        const QString candidate = value.trimmed();
        if (candidate.isEmpty())
            continue;
        // https anywhere, plain http only to this machine.
        const QUrl url(candidate, QUrl::StrictMode);
        if (TaviServerURL::isSafe(url))
            return {candidate};
        // The reason tells an http URL that failed the local-only rule apart from anything else,
        // such as another scheme or a URL without a host.
        const QString reason = TaviHttpRequests::isHttpURL(url)
                                   ? QStringLiteral("plain http is taken only to this machine")
                                   : QStringLiteral("it is not an http or https URL with a host");
        return {TaviAIModelRegistry::defaultCatalogURL(), candidate, source, reason};
    }
    return {TaviAIModelRegistry::defaultCatalogURL()};
}

// The catalogue URL in use; a refused one is logged once per registry.
QString catalogURLOf(TaviAIModelRegistryState &state)
{
    const ResolvedCatalogURL resolved = resolveCatalogURL(state.remoteURLOverride);
    // refusalsNoted is keyed on the refused text, so the same bad value warns once per registry
    // while a different one warns again. Because the URL is resolved on every call, a changed
    // environment value takes effect without a restart.
    if (resolved.refused && !state.refusalsNoted.contains(*resolved.refused)) {
        state.refusalsNoted.insert(*resolved.refused);
        loggerOf(state).warn(QStringLiteral("Refused the AI model catalogue URL \"%1\" from %2 (%3); using %4")
                                 .arg(*resolved.refused, resolved.source, resolved.reason, resolved.url),
                             kLogCategory);
    }
    return resolved.url;
}

TaviAIModelRegistry::CurrentCatalog loadCurrentOf(TaviAIModelRegistryState &state)
{
    if (state.inMemoryDocument && state.inMemoryMeta)
        return {*state.inMemoryDocument, *state.inMemoryMeta};

    std::optional<TaviAIModelSyncMeta> storedMeta;
    // A missing or undecodable meta leaves storedMeta empty; it is used only when the cache holds
    // a catalogue with models.
    if (const auto bytes = TaviSuiteFileIO::readAll(state.metaFile())) {
        try {
            storedMeta = TaviAIModelSyncMeta::decode(*bytes);
        } catch (const TaviAIDecodingError &) {
        }
    }
    // Used only in a meta made here; a stored meta keeps its own sourceUrl.
    const QString sourceUrl = catalogURLOf(state);
    std::optional<TaviAIModelCatalogDocument> cached;
    if (const auto bytes = TaviSuiteFileIO::readAll(state.modelsFile()))
        cached = decodeDocument(*bytes);

    TaviAIModelRegistry::CurrentCatalog current;
    // A cache file that decodes but lists no models is treated like a missing one, and the shipped
    // catalogue is used instead.
    if (cached && !cached->models.isEmpty()) {
        current.document = *cached;
        // The meta made here sets no lastCheckedAt, so isFresh returns false and the next
        // syncIfNeeded asks the server.
        current.meta = storedMeta.value_or(TaviAIModelSyncMeta{.sourceUrl = sourceUrl,
                                                               .catalogVersion = cached->catalogVersion,
                                                               .origin = TaviAICatalogOrigin::localCache});
    } else {
        // Its meta carries no lastCheckedAt either, so the first syncIfNeeded after it goes to the
        // network.
        current.document = TaviAIModelRegistry::loadBundledFallback(state.bundledCatalog);
        current.meta = TaviAIModelSyncMeta{.sourceUrl = sourceUrl,
                                           .catalogVersion = current.document.catalogVersion,
                                           .origin = TaviAICatalogOrigin::bundled};
    }
    // The bundled fallback is cached too, so a cache file that appears on disk later is not read
    // until a sync replaces memory.
    state.inMemoryDocument = current.document;
    state.inMemoryMeta = current.meta;
    return current;
}

// The last check is younger than the minimum age (a check stamped in the future counts as fresh).
bool isFresh(const TaviAIModelRegistry::CurrentCatalog &current)
{
    if (!current.meta.lastCheckedAt)
        return false;
    const std::optional<QDateTime> checked = TaviISO8601::parse(*current.meta.lastCheckedAt);
    if (!checked)
        return false;
    // Example: ttlSeconds 60 gives a minimum of 300, so a check made 200 s ago is fresh and one
    // made 301 s ago is not. With ttlSeconds 21600, a check made 400 s ago is still fresh.
    const qint64 minimumAge = std::max(current.document.ttlSeconds, TaviAIModelRegistry::minimumCheckIntervalSeconds);
    const qint64 age = checked->secsTo(QDateTime::currentDateTimeUtc());
    return age < minimumAge;
}

// The publisher may send an older catalogue; it is taken all the same, and noted. The empty
// fallback, stamped when it was made, is no catalogue to compare with.
void noteOlderCatalogue(const TaviAIModelRegistryState &state, const TaviAIModelCatalogDocument &held,
                        const TaviAIModelCatalogDocument &accepted)
{
    if (held.models.isEmpty())
        return;
    const auto heldAt = TaviISO8601::parse(held.updatedAt);
    const auto acceptedAt = TaviISO8601::parse(accepted.updatedAt);
    // When either stamp fails to parse, or the accepted one is equal or newer, nothing is logged.
    if (!heldAt || !acceptedAt || *acceptedAt >= *heldAt)
        return;
    loggerOf(state).warn(QStringLiteral("Accepted AI model catalogue %1 (updated %2), older than the held %3 (updated %4)")
                             .arg(accepted.catalogVersion, accepted.updatedAt, held.catalogVersion, held.updatedAt),
                         kLogCategory);
}

// A size read as a signed 64-bit integer: whole numbers as they are, others cut towards zero;
// nothing for a value that is no number or lies outside the range.
std::optional<qint64> sizeOf(const QJsonValue &value)
{
    // Integral JSON values come through toInt64 unchanged; fractional doubles are tried only after
    // that.
    if (const auto whole = TaviJsonObjectReader::toInt64(value))
        return whole;
    if (!value.isDouble())
        return std::nullopt;
    const double number = std::trunc(value.toDouble());
    // 9223372036854775808.0 is 2^63. A value at or above it, or below −2^63, cannot fit a qint64;
    // −2^63 itself is allowed. Example: 1.9e9 gives 1900000000, and −2.7 gives −2.
    if (!std::isfinite(number) || number >= 9223372036854775808.0 || number < -9223372036854775808.0)
        return std::nullopt;
    return qint64(number);
}

// The objects of the member `key` of a 2xx answer's JSON object; nothing when the answer has
// another shape (an array that holds anything but objects included).
std::optional<QList<QJsonObject>> listedObjects(const TaviAIHttpExchange::Response &response, const char *key)
{
    // Answers outside 2xx are dropped before the body is parsed.
    if (!response.isSuccess())
        return std::nullopt;
    const std::optional<QJsonObject> top = TaviJsonObjectReader::parseObject(response.body);
    if (!top)
        return std::nullopt;
    const QJsonValue list = top->value(QLatin1String(key));
    if (!list.isArray())
        return std::nullopt;
    QList<QJsonObject> objects;
    const QJsonArray array = list.toArray();
    for (const QJsonValue &entry : array) {
        // A single non-object entry rejects the whole list instead of being skipped.
        if (!entry.isObject())
            return std::nullopt;
        objects.append(entry.toObject());
    }
    return objects;
}

QString nonEmptyString(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    // A value that is not a string, a number for instance, reads as empty, and the caller skips
    // that entry.
    return value.isString() ? value.toString() : QString();
}

struct LocalServer {
    const char *path;     // below the base URL
    const char *listKey;  // the member holding the list
    const char *nameKey;  // the member naming a model
    QString providerId;   // also the prefix of the ids
    QString suffix;       // after the server's name when the catalogue does not know it
    // When set, the entry's "size" member is read into sizeBytes through sizeOf; only the `ollama`
    // server is set up this way.
    bool readsSize;
};

QCoro::Task<QList<TaviAIDiscoveredLocalModel>> discoverOn(std::shared_ptr<TaviAIModelRegistryState> state,
                                                          TaviAIModelCatalogDocument catalog, QString baseURL,
                                                          LocalServer server)
{
    QList<TaviAIDiscoveredLocalModel> found;
    // A base that does not form an http(s) URL with a host gives an empty list without any
    // request.
    const std::optional<QUrl> url = requestURL(TaviServerURL::trimSlashes(baseURL) + QLatin1String(server.path));
    if (!url)
        co_return found;
    const QNetworkRequest request(*url);
    // The await gives up the thread; the `state` parameter holds its own shared pointer, so
    // session and limits stay alive meanwhile.
    const TaviAIHttpExchange::Response response =
        co_await TaviAIHttpExchange::get(state->session, request, state->discoveryLimits);
    const auto entries = listedObjects(response, server.listKey);
    if (!entries)
        co_return found;
    for (const QJsonObject &entry : *entries) {
        const QString name = nonEmptyString(entry, server.nameKey);
        if (name.isEmpty())
            continue;
        // The provider-prefixed id is tried first and the bare name second, so an entry keyed
        // "ollama/x" wins over one keyed "x".
        std::optional<TaviAIModelSpec> match = catalog.model(server.providerId + QLatin1Char('/') + name);
        if (!match)
            match = catalog.model(name);
        TaviAIDiscoveredLocalModel model;
        // The id is always prefixed with the provider, even when the match came from the bare
        // name, so the same name on the two servers gives two distinct ids.
        model.id = server.providerId + QLatin1Char('/') + name;
        model.providerId = server.providerId;
        model.apiModelId = name;
        // Without a match, the server's name gets the suffix appended: the name "x" becomes "x"
        // followed by server.suffix.
        model.displayName = match ? match->displayName : name + server.suffix;
        if (server.readsSize)
            model.sizeBytes = sizeOf(entry.value(QStringLiteral("size")));
        model.catalogMatch = match;
        found.append(model);
    }
    co_return found;
}

} // namespace

// MARK: - Construction

TaviAIModelRegistry &TaviAIModelRegistry::shared()
{
    // A function-local static, constructed on the first call and destroyed at program exit.
    static TaviAIModelRegistry registry;
    return registry;
}

TaviAIModelRegistry::TaviAIModelRegistry() : TaviAIModelRegistry(Options{}) {}

TaviAIModelRegistry::TaviAIModelRegistry(Options options) : m_state(std::make_shared<TaviAIModelRegistryState>())
{
    // An empty string counts as unset.
    m_state->cacheDirectory = options.cacheDirectory && !options.cacheDirectory->isEmpty()
        ? *options.cacheDirectory
        : TaviPlatformPaths::applicationSupportDirectory() + QStringLiteral("/Brimstead/AI");
    m_state->remoteURLOverride = options.remoteURLOverride;
    m_state->session = options.session;
    m_state->bundledCatalog = std::move(options.bundledCatalog);
    // The aggregate order is timeout, deadline, byte cap.
    m_state->fetchLimits = {options.fetchTimeout, options.fetchDeadline, maxCatalogBytes};
    m_state->discoveryLimits = {options.discoveryTimeout, options.discoveryDeadline, maxLocalModelListBytes};
    m_state->logger = options.logger;
}

TaviAIModelRegistry::~TaviAIModelRegistry() = default;

QString TaviAIModelRegistry::cacheDirectory() const { return m_state->cacheDirectory; }
QString TaviAIModelRegistry::modelsFilePath() const { return m_state->modelsFile(); }
QString TaviAIModelRegistry::metaFilePath() const { return m_state->metaFile(); }
std::optional<QString> TaviAIModelRegistry::remoteURLOverride() const { return m_state->remoteURLOverride; }
QNetworkAccessManager *TaviAIModelRegistry::session() const { return m_state->session; }

// MARK: - Catalogue URL and shipped catalogue

QString TaviAIModelRegistry::defaultCatalogURL() { return QStringLiteral("https://brimstead.com/api/v1/ai/models.json"); }
QString TaviAIModelRegistry::catalogURLDefaultsKey() { return QStringLiteral("com.brimstead.aiModelsURL"); }
QString TaviAIModelRegistry::catalogURLEnvironmentVariable() { return QStringLiteral("BRIMSTEAD_AI_MODELS_URL"); }

// The same resolution as catalogURLOf, but it neither logs nor records refusals.
QString TaviAIModelRegistry::resolvedCatalogURL(const std::optional<QString> &override)
{
    return resolveCatalogURL(override).url;
}

QString TaviAIModelRegistry::defaultBundledCatalogPath()
{
    return TaviResourceBundle::module().pathForResource(QStringLiteral("ai-models-default"), QStringLiteral("json"));
}

TaviAIModelCatalogDocument TaviAIModelRegistry::loadBundledFallback(const ResourceLookup &lookup)
{
    // A lookup that returns an empty path means there is no shipped file, and control goes
    // straight to the empty fallback.
    const QString path = lookup ? lookup() : defaultBundledCatalogPath();
    if (!path.isEmpty()) {
        if (const auto bytes = TaviSuiteFileIO::readAll(path)) {
            if (auto document = decodeDocument(*bytes))
                return *document;
        }
    }
    TaviAIModelCatalogDocument fallback;
    fallback.schemaVersion = 1;
    fallback.catalogVersion = QStringLiteral("fallback");
    // updatedAt is the current time, so each call gives a different stamp. noteOlderCatalogue
    // ignores this document because its model list is empty.
    fallback.updatedAt = nowStamp();
    fallback.ttlSeconds = fallbackTTLSeconds;
    fallback.source = defaultCatalogURL();
    return fallback;
}

TaviAIModelCatalogDocument TaviAIModelRegistry::bundledFallback() const
{
    return loadBundledFallback(m_state->bundledCatalog);
}

// MARK: - Current catalogue and sync

TaviAIModelRegistry::CurrentCatalog TaviAIModelRegistry::loadCurrent()
{
    return loadCurrentOf(*m_state);
}

QCoro::Task<TaviAIModelRegistry::SyncResult> TaviAIModelRegistry::syncIfNeeded(bool force)
{
    const std::shared_ptr<TaviAIModelRegistryState> state = m_state;
    // Loading first makes sure memory holds a document, which the 304 path hands back unchanged.
    const CurrentCatalog current = loadCurrentOf(*state);
    const SyncResult unchanged{current.document, current.meta, false};
    // Resolved on every sync, so a changed environment value is picked up and a refusal is logged
    // when first seen.
    const QString urlText = catalogURLOf(*state);

    if (!force && isFresh(current))
        co_return unchanged;
    // An override that is not http(s) with a host ends the sync without a request.
    const std::optional<QUrl> url = requestURL(urlText);
    if (!url)
        co_return unchanged;

    QNetworkRequest request(*url);
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("User-Agent", "TaviKit-AICatalog/1.0");
    if (!force && current.meta.etag && !current.meta.etag->isEmpty())
        request.setRawHeader("If-None-Match", current.meta.etag->toLatin1());
    // Stamped before the request, so lastCheckedAt records when the check began, not when the
    // answer arrived.
    const QString checkTime = nowStamp();

    const TaviAIHttpExchange::Response response =
        co_await TaviAIHttpExchange::get(state->session, request, state->fetchLimits);

    // When no HTTP answer came back at all, nothing changes.
    if (!response.isHttp)
        co_return unchanged;
    if (response.status == 304) {
        // Only the meta moves: lastCheckedAt restarts the freshness window, sourceUrl follows the
        // URL just used, and the document stays as it was.
        TaviAIModelSyncMeta meta = current.meta;
        meta.lastCheckedAt = checkTime;
        meta.sourceUrl = urlText;
        // A failed write is ignored, and memory still takes the new meta, so the freshness window
        // holds for this registry even when the disk keeps the old stamp.
        persistMeta(*state, meta);
        state->inMemoryMeta = meta;
        co_return SyncResult{current.document, meta, false};
    }
    if (!response.isSuccess())
        co_return unchanged;
    const std::optional<TaviAIModelCatalogDocument> document = decodeDocument(response.body);
    if (!document || document->models.isEmpty())
        co_return unchanged;

    const std::optional<QByteArray> etag = response.header("ETag");
    const TaviAIModelSyncMeta meta{
        .etag = etag ? std::optional<QString>(QString::fromLatin1(*etag)) : current.meta.etag,
        .lastSyncedAt = checkTime,
        .lastCheckedAt = checkTime,
        .sourceUrl = urlText,
        .catalogVersion = document->catalogVersion,
        .origin = TaviAICatalogOrigin::remote,
    };
    noteOlderCatalogue(*state, current.document, *document);
    // The meta names the stored catalogue's ETag: it is written only beside that catalogue.
    if (persistAtomic(state->cacheDirectory, response.body, state->modelsFile()))
        persistMeta(*state, meta);
    // Memory takes the new catalogue even when the disk write failed; the files on disk then still
    // hold the previous catalogue and its meta.
    state->inMemoryDocument = *document;
    state->inMemoryMeta = meta;
    co_return SyncResult{*document, meta, true};
}

// MARK: - Local discovery

QCoro::Task<QList<TaviAIDiscoveredLocalModel>> TaviAIModelRegistry::discoverLocalModels(QString ollamaBaseURL,
                                                                                        QString lmStudioBaseURL)
{
    const std::shared_ptr<TaviAIModelRegistryState> state = m_state;
    // Both servers are matched against one snapshot of the current catalogue, which is loaded from
    // disk on first use.
    const TaviAIModelCatalogDocument catalog = loadCurrentOf(*state).document;
    const LocalServer ollama{"/api/tags", "models", "name", QStringLiteral("ollama"), QStringLiteral(" (Ollama)"), true};
    const LocalServer lmStudio{"/models", "data", "id", QStringLiteral("lmstudio"), QStringLiteral(" (LM Studio)"), false};
    // One after the other, never both at once.
    QList<TaviAIDiscoveredLocalModel> found = co_await discoverOn(state, catalog, ollamaBaseURL, ollama);
    found += co_await discoverOn(state, catalog, lmStudioBaseURL, lmStudio);
    co_return found;
}
