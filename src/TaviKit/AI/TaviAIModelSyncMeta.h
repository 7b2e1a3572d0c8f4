#pragma once

#include "TaviKit/AI/TaviAICatalogOrigin.h"
#include "TaviKit/AI/TaviAIJsonDecoder.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMetaType>
#include <QString>

#include <optional>
#include <tuple>

// What the kit knows of its last exchange with the catalogue server; stored as sync-meta.json.
// Every field may be changed (on a copy that then replaces the stored one). JSON: "sourceUrl"
// and "origin" required, the others optional and left out when absent. The time stamps are
// ISO 8601 texts in UTC ("2026-03-01T09:30:00Z").
//     TaviAIModelSyncMeta{.sourceUrl = url, .origin = TaviAICatalogOrigin::bundled}
struct TaviAIModelSyncMeta
{
    std::optional<QString> etag{};          // of the last catalogue accepted from the server
    std::optional<QString> lastSyncedAt{};  // when a catalogue was last accepted
    std::optional<QString> lastCheckedAt{}; // when the server last answered with one, or with 304
    QString sourceUrl;                      // the catalogue URL in use
    std::optional<QString> catalogVersion{};
    TaviAICatalogOrigin origin = TaviAICatalogOrigin::bundled;

    static TaviAIModelSyncMeta fromJson(const TaviAIJsonDecoder &json);
    // Throws TaviAIDecodingError.
    static TaviAIModelSyncMeta decode(const QByteArray &bytes);
    QJsonObject toJsonObject() const;
    // Pretty-printed (one member per line, indented) with sorted keys; nothing on failure.
    std::optional<QByteArray> toJson() const;

    auto fields() const { return std::tie(etag, lastSyncedAt, lastCheckedAt, sourceUrl, catalogVersion, origin); }
    bool operator==(const TaviAIModelSyncMeta &other) const;
};

Q_DECLARE_METATYPE(TaviAIModelSyncMeta)
