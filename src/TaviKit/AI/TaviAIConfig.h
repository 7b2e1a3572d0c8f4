#pragma once

#include "TaviKit/AI/TaviAIJsonDecoder.h"
#include "TaviKit/AI/TaviAIProvider.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMetaType>
#include <QString>

#include <optional>
#include <tuple>

// One chat configuration: who answers, the complete URL requests are posted to (no path is
// added), and the model named in the request. Every field may be changed.
//
// JSON: {"provider": raw value, "endpointURL": string, "model": string}; all three are required
// when decoding (no default of the provider is filled in) and other members are ignored.
struct TaviAIConfig
{
    TaviAIProvider provider = TaviAIProvider::ollamaLocal;
    QString endpointURL;
    QString model;

    // A missing endpoint or model takes the provider's default, read now; a given one is kept
    // as it is, also when empty or blank.
    static TaviAIConfig make(TaviAIProvider provider, const std::optional<QString> &endpointURL = std::nullopt,
                             const std::optional<QString> &model = std::nullopt);

    static TaviAIConfig fromJson(const TaviAIJsonDecoder &json);
    // Throws TaviAIDecodingError.
    static TaviAIConfig decode(const QByteArray &bytes);
    QJsonObject toJsonObject() const;
    QByteArray toJson() const;

    auto fields() const { return std::tie(provider, endpointURL, model); }
    bool operator==(const TaviAIConfig &other) const;
};

Q_DECLARE_METATYPE(TaviAIConfig)
