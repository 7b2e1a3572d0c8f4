#pragma once

#include "TaviKit/AI/TaviAIJsonDecoder.h"
#include "TaviKit/AI/TaviAIModelSpec.h"
#include "TaviKit/AI/TaviAIProviderSpec.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>
#include <tuple>

// The AI model catalogue: the providers the kit knows and the models each offers, published by
// the maker, cached on disk and shipped among the kit's resources. The order of `providers` and
// `models` matters: every lookup returns the first match in document order; ids need not be
// unique. JSON: every member required; the lists may be empty.
struct TaviAIModelCatalogDocument
{
    qint64 schemaVersion = 1;
    QString catalogVersion;
    QString updatedAt; // a text; not parsed when decoding
    qint64 ttlSeconds = 0; // the publisher's refresh interval; the registry waits at least 300 s
    QString source;
    QList<TaviAIProviderSpec> providers;
    QList<TaviAIModelSpec> models;

    // The first provider whose `id` equals `id` with letter case folded; `id` is not trimmed.
    std::optional<TaviAIProviderSpec> provider(const QString &id) const;

    // The first model whose `id`, `apiModelId` or one of its `aliases` (in that order, model by
    // model) equals the argument trimmed of white space, both sides lower-cased; nothing for an
    // argument that is blank. An earlier model found by an alias wins over a later one found by
    // its `id`.
    std::optional<TaviAIModelSpec> model(const QString &idOrAlias) const;

    // Filters for modelsMatching(); a text filter that is absent or empty filters nothing.
    struct ModelFilter {
        std::optional<QString> providerId{};     // equal with letter case folded
        std::optional<QString> deployment{};     // equal with letter case folded
        std::optional<QString> recommendedFor{}; // exactly one of the model's `recommendedFor`
        bool requiringToolCalling = false;
        bool requiringVision = false;
    };
    // Every model that passes all filters, in document order.
    QList<TaviAIModelSpec> modelsMatching(const ModelFilter &filter) const;

    static TaviAIModelCatalogDocument fromJson(const TaviAIJsonDecoder &json);
    // Throws TaviAIDecodingError; a fault anywhere fails the whole document.
    static TaviAIModelCatalogDocument decode(const QByteArray &bytes);
    QJsonObject toJsonObject() const;

    auto fields() const
    {
        return std::tie(schemaVersion, catalogVersion, updatedAt, ttlSeconds, source, providers, models);
    }
    bool operator==(const TaviAIModelCatalogDocument &other) const;
};

Q_DECLARE_METATYPE(TaviAIModelCatalogDocument)
