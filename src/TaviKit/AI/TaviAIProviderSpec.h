#pragma once

#include "TaviKit/AI/TaviAIJsonDecoder.h"
#include "TaviKit/AI/TaviAILocalizedText.h"

#include <QJsonObject>
#include <QMetaType>
#include <QString>

#include <tuple>

// One AI provider of the catalogue; models name it by `id` in their `providerId`. Identified by
// `id`. JSON: every member required ("requiresApiKey" a Boolean, "sortOrder" an integer,
// "description" a bilingual text object).
struct TaviAIProviderSpec
{
    QString id;
    QString name;
    QString shortName;
    QString deployment; // "local" in any letter case: a server on this machine
    QString apiFormat;  // the settings treat "openai-compatible" as an OpenAI-compatible chat API
    QString defaultBaseUrl;
    QString chatPath;   // appended to the base URL
    QString modelsPath; // appended to the base URL
    QString authType;
    QString authHeader;
    bool requiresApiKey = false;
    QString apiKeyPrefix;
    QString website;
    QString apiKeyUrl;
    QString docsUrl;
    QString status;
    QString accentColor;
    qint64 sortOrder = 0;
    TaviAILocalizedText description{};

    // `deployment`, lower-cased, is "local".
    bool isLocal() const;

    static TaviAIProviderSpec fromJson(const TaviAIJsonDecoder &json);
    QJsonObject toJsonObject() const;

    auto fields() const
    {
        return std::tie(id, name, shortName, deployment, apiFormat, defaultBaseUrl, chatPath, modelsPath, authType,
                        authHeader, requiresApiKey, apiKeyPrefix, website, apiKeyUrl, docsUrl, status, accentColor,
                        sortOrder, description);
    }
    bool operator==(const TaviAIProviderSpec &other) const;
};

size_t qHash(const TaviAIProviderSpec &provider, size_t seed = 0);

Q_DECLARE_METATYPE(TaviAIProviderSpec)
