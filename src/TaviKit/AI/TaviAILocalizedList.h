#pragma once

#include "TaviKit/AI/TaviAIJsonDecoder.h"
#include "TaviKit/Localization/TaviLanguage.h"

#include <QJsonObject>
#include <QMetaType>
#include <QStringList>

#include <tuple>

// A list of user-facing texts of the AI catalogue, in Turkish and English; the two lists need
// not be equally long. JSON: {"tr": [...], "en": [...]}.
struct TaviAILocalizedList
{
    QStringList tr;
    QStringList en;

    // Turkish gets `tr` (or `en` when `tr` has no entries); every other language gets `en` (or
    // `tr` when `en` has no entries).
    QStringList resolved(TaviLanguage language) const;

    static TaviAILocalizedList fromJson(const TaviAIJsonDecoder &json);
    QJsonObject toJsonObject() const;

    auto fields() const { return std::tie(tr, en); }
    bool operator==(const TaviAILocalizedList &other) const;
};

size_t qHash(const TaviAILocalizedList &list, size_t seed = 0);

Q_DECLARE_METATYPE(TaviAILocalizedList)
