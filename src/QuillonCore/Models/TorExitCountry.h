#pragma once

#include "TaviKit/Localization/TaviLanguage.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

// One row of the exit-country catalogue.
struct TorExitCountry
{
    QString code;   // "AUTO" or a two-letter ISO 3166-1 alpha-2 code, upper case
    QString flag;   // one emoji
    QString nameEN;
    QString nameTR;

    static const QString autoCode; // "AUTO"

    TorExitCountry() = default;
    // Stores the code upper-cased (not trimmed), the other texts as given.
    TorExitCountry(const QString &code, const QString &flag, const QString &nameEN, const QString &nameTR);

    QString id() const { return code; }
    bool isAutomatic() const { return code == autoCode; }
    QString displayName(TaviLanguage language) const;

    // The 16 rows, the automatic row first. Built once, on first use.
    static const QList<TorExitCountry> &catalog();
    // Trims and upper-cases the code and returns its catalogue row, or a row
    // made up from the code with the white flag. Never fails.
    static TorExitCountry find(const QString &code);

    // JSON: "code", "flag", "nameEN", "nameTR", all required on reading.
    QJsonObject toJson() const;
    static std::optional<TorExitCountry> fromJson(const QJsonValue &value);

    bool operator==(const TorExitCountry &other) const;
    bool operator!=(const TorExitCountry &other) const { return !(*this == other); }
};

size_t qHash(const TorExitCountry &country, size_t seed = 0) noexcept;

Q_DECLARE_METATYPE(TorExitCountry)
