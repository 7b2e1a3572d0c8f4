#pragma once

#include "TaviKit/AI/TaviAIJsonDecoder.h"

#include <QJsonObject>
#include <QStringList>

#include <tuple>

// The kinds of content a model takes in and gives out, in the catalogue's own words.
struct TaviAIModelModalities
{
    QStringList input;
    QStringList output;

    static TaviAIModelModalities fromJson(const TaviAIJsonDecoder &json);
    QJsonObject toJsonObject() const;

    auto fields() const { return std::tie(input, output); }
    bool operator==(const TaviAIModelModalities &other) const;
};

size_t qHash(const TaviAIModelModalities &modalities, size_t seed = 0);
