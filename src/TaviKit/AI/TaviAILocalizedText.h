#pragma once

#include "TaviKit/AI/TaviAIJsonDecoder.h"
#include "TaviKit/Localization/TaviLanguage.h"

#include <QJsonObject>
#include <QMetaType>
#include <QString>

#include <tuple>

// One user-facing text of the AI catalogue, in Turkish and English. JSON: {"tr": "...", "en": "..."}.
struct TaviAILocalizedText
{
    QString tr;
    QString en;

    // Turkish gets `tr` (or `en` when `tr` is empty); every other language gets `en` (or `tr`
    // when `en` is empty). Nothing is trimmed: a text of spaces is not empty.
    QString resolved(TaviLanguage language) const;

    static TaviAILocalizedText fromJson(const TaviAIJsonDecoder &json);
    QJsonObject toJsonObject() const;

    auto fields() const { return std::tie(tr, en); }
    bool operator==(const TaviAILocalizedText &other) const;
};

size_t qHash(const TaviAILocalizedText &text, size_t seed = 0);

Q_DECLARE_METATYPE(TaviAILocalizedText)
