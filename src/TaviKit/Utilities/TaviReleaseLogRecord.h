#pragma once

#include "TaviKit/Localization/TaviLanguage.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// One release step of an application's release log (one JSON object per
// line). Every key may be missing or null and then takes its default; a key
// of the wrong type makes the whole record fail to decode.
struct TaviReleaseLogRecord
{
    QString timestamp;
    QString app;
    QString fromVersion = QStringLiteral("0.0.0");
    QString toVersion = QStringLiteral("1.0.0");
    qint64 fromBuild = 0;
    qint64 toBuild = 100;
    QString bumpKind = QStringLiteral("patch");
    QString section = QStringLiteral("Changed");
    QString summary;
    QStringList details;
    QMap<QString, QString> summaryI18n;     // "summary_i18n": language code -> text
    QMap<QString, QStringList> detailsI18n; // "details_i18n": language code -> lines

    QString gitCommit;

    bool operator==(const TaviReleaseLogRecord &other) const = default;

    // timestamp-app-toVersion-toBuild
    QString id() const;
    // The first ten characters of the timestamp (the whole text when shorter).
    QString shortDate() const;

    // The language's entry, for pt-PT / zh-Hant then the pt-BR / zh-Hans one,
    // then the English one, else the base text. Never fails.
    QString localizedSummary(TaviLanguage language) const;
    QStringList localizedDetails(TaviLanguage language) const;

    static std::optional<TaviReleaseLogRecord> fromJson(const QByteArray &line);
    static std::optional<TaviReleaseLogRecord> fromJsonObject(const QJsonObject &object);
    // Writes all thirteen keys.
    QJsonObject toJsonObject() const;
};
