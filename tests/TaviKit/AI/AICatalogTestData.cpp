/*
 * Builds the JSON objects the AI catalogue tests start from: a complete cloud model, a local
 * variant of it, a provider, and a document that wraps models with two fixed providers. Bilingual
 * fields carry an English text and a "tr" copy made by prefixing "TR ". A test takes one of these
 * valid objects and changes or removes a single member with `with`. It then encodes the result
 * with `bytes` and decodes it. Everything is built by value, so each call returns a fresh object.
 */
#include "AICatalogTestData.h"

#include <QJsonDocument>

namespace AICatalogTestData {

namespace {

// For example, "Summary of a" gives {"tr": "TR Summary of a", "en": "Summary of a"}.
QJsonObject bilingual(const QString &en)
{
    return {{"tr", "TR " + en}, {"en", en}};
}

// Both arrays have the same length and order, so entry i of "tr" is always the copy of entry i of
// "en".
QJsonObject bilingualList(const QStringList &en)
{
    QStringList tr;
    for (const QString &text : en)
        tr << "TR " + text;
    return {{"tr", QJsonArray::fromStringList(tr)}, {"en", QJsonArray::fromStringList(en)}};
}

// Every listed flag is present and false except toolCalling and streaming. A test that needs
// another capability switches it on with `with`, e.g. "capabilities.vision".
QJsonObject capabilities()
{
    QJsonObject flags;
    const char *names[] = {"toolCalling", "parallelToolCalling", "vision", "reasoning", "structuredOutputs",
                           "jsonMode", "streaming", "systemPrompt", "promptCaching", "webSearch",
                           "computerUse", "codeExecution", "pdfInput", "audioInput", "audioOutput"};
    for (const char *name : names)
        flags.insert(QLatin1String(name), false);
    flags["toolCalling"] = true;
    flags["streaming"] = true;
    return flags;
}

// QJson containers are values, so a change deep inside cannot be made in place. Each level copies
// its container, replaces the child on the path with the rebuilt child, and returns the new
// container. Under an array, `head` is read as an index; otherwise it is a key. When `value` is
// undefined, the last step removes the member instead of setting it.
QJsonValue setAt(const QJsonValue &node, QStringList path, const QJsonValue &value)
{
    const QString head = path.takeFirst();
    if (node.isArray()) {
        QJsonArray array = node.toArray();
        const qsizetype index = head.toLongLong();
        if (path.isEmpty()) {
            if (value.isUndefined())
                array.removeAt(index);
            else
                array[index] = value;
        } else {
            array[index] = setAt(array.at(index), path, value);
        }
        return array;
    }
    // A node that is neither an array nor an object, such as a member that does not exist yet,
    // becomes an empty object here. That lets a path create nested members as it goes.
    QJsonObject object = node.toObject();
    if (path.isEmpty()) {
        if (value.isUndefined())
            object.remove(head);
        else
            object.insert(head, value);
    } else {
        // Example: the path ["capabilities","vision"] copies "capabilities", sets "vision" in the
        // copy through the recursive call, and stores the copy back under "capabilities".
        object.insert(head, setAt(object.value(head), path, value));
    }
    return object;
}

} // namespace

// apiModelId and the single alias come from the part after the last '/'. "openai/gpt-4o-mini"
// gives "gpt-4o-mini" and "gpt-4o-mini-alias". An id without '/' is used whole.
QJsonObject model(const QString &id, const QString &providerId)
{
    return {
        {"id", id},
        {"providerId", providerId},
        {"apiModelId", id.section('/', -1)},
        {"aliases", QJsonArray{id.section('/', -1) + "-alias"}},
        {"displayName", "Model " + id},
        {"family", "family"},
        {"vendor", "Vendor"},
        {"tier", "standard"},
        {"deployment", "cloud"},
        {"status", "active"},
        {"releaseDate", "2024-07-18"},
        {"knowledgeCutoff", "2023-10"},
        {"license", "proprietary"},
        {"contextWindow", 128000},
        {"maxOutputTokens", 16384},
        {"defaultMaxOutputTokens", 2048},
        {"defaultTemperature", 0.7},
        {"supportsTemperature", true},
        {"usesMaxCompletionTokens", false},
        {"modalities", QJsonObject{{"input", QJsonArray{"text", "image"}}, {"output", QJsonArray{"text"}}}},
        {"capabilities", capabilities()},
        {"reasoningEffortLevels", QJsonArray{}},
        {"pricing", QJsonObject{{"currency", "USD"}, {"inputPer1M", 0.15}, {"outputPer1M", 0.6},
                                {"freeTierAvailable", false}}},
        {"performance", QJsonObject{{"speedTier", "fast"}, {"tokensPerSecEstimate", 90}, {"qualityScore", 72}}},
        {"recommendedFor", QJsonArray{"chat", "coding"}},
        {"tags", QJsonArray{"test"}},
        {"sortOrder", 1},
        {"summary", bilingual("Summary of " + id)},
        {"strengths", bilingualList({"Fast", "Cheap"})},
        {"limitations", bilingualList({"Small"})},
    };
}

// The provider is the part before the first '/': "ollama/llama3.2" gives "ollama". The model has
// no "pricing" member at all.
QJsonObject localModel(const QString &id, const QJsonObject &localSpecs)
{
    QJsonObject object = model(id, id.section('/', 0, 0));
    object["deployment"] = "local";
    object.remove("pricing");
    object["localSpecs"] = localSpecs;
    return object;
}

QJsonObject provider(const QString &id, const QString &deployment)
{
    return {
        {"id", id},
        {"name", "Provider " + id},
        {"shortName", id},
        {"deployment", deployment},
        {"apiFormat", "openai-compatible"},
        {"defaultBaseUrl", "https://api.example.invalid"},
        {"chatPath", "/v1/chat/completions"},
        {"modelsPath", "/v1/models"},
        {"authType", "bearer"},
        {"authHeader", "Authorization"},
        {"requiresApiKey", true},
        {"apiKeyPrefix", "sk-"},
        {"website", "https://example.invalid"},
        {"apiKeyUrl", "https://example.invalid/keys"},
        {"docsUrl", "https://example.invalid/docs"},
        {"status", "active"},
        {"accentColor", "#10A37F"},
        {"sortOrder", 1},
        {"description", bilingual("Provider " + id)},
    };
}

// The providers are always "openai" (cloud) and "ollama" (local), whatever the models name.
QJsonObject document(const QJsonArray &models, const QString &catalogVersion, qint64 ttlSeconds,
                     const QString &updatedAt)
{
    return {
        {"schemaVersion", 1},
        {"catalogVersion", catalogVersion},
        {"updatedAt", updatedAt},
        {"ttlSeconds", ttlSeconds},
        {"source", "https://brimstead.com/api/v1/ai/models.json"},
        {"providers", QJsonArray{provider("openai"), provider("ollama", "local")}},
        {"models", models},
    };
}

// The path is split at dots, so "aliases.1" becomes the key "aliases" followed by array index 1.
QJsonObject with(QJsonObject object, const QString &path, const QJsonValue &value)
{
    return setAt(object, path.split('.'), value).toObject();
}

QByteArray bytes(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace AICatalogTestData
