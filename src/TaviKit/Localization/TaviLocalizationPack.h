#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QString>

#include <optional>

// One language pack: descriptive fields plus whole-text translations
// ("strings") and pattern translations ("templates"). Every key may be missing
// or null; a key present with a value of the wrong type makes the whole object
// unreadable as a pack; unknown keys are ignored.
struct TaviLocalizationPack
{
    QString code;
    QString nativeName;
    QString englishName;
    bool isRTL = false;
    QMap<QString, QString> strings;
    QMap<QString, QString> templates;

    bool operator==(const TaviLocalizationPack &other) const = default;

    // Reads a pack; on failure returns none and, when given, fills error.
    static std::optional<TaviLocalizationPack> fromJson(const QByteArray &data, QString *error = nullptr);
    static std::optional<TaviLocalizationPack> fromJsonObject(const QJsonObject &object, QString *error = nullptr);
    // Writes all six keys.
    QJsonObject toJsonObject() const;
    QByteArray toJson() const;

    // The flat form: one object whose values are all strings.
    static std::optional<QHash<QString, QString>> flatFromJson(const QByteArray &data);
};
