/*
 * Holds the outcome of one exit check as values set only by the constructor and read through
 * getters. The defaulted equality compares all six members. JSON conversion goes through toJson
 * and fromJson.
 */
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// The outcome of one exit check.
class TorLeakCheckResult
{
public:
    // Default state: not using Tor, no leak suspected, empty IP and note, no country and a null
    // check time.
    TorLeakCheckResult() = default;
    TorLeakCheckResult(bool isUsingTor, const QString &exitIP, const std::optional<QString> &exitCountry,
                       bool dnsLeakSuspected, const QDateTime &checkedAt, const QString &note);

    bool isUsingTor() const { return m_isUsingTor; }
    QString exitIP() const { return m_exitIP; }
    std::optional<QString> exitCountry() const { return m_exitCountry; }
    bool dnsLeakSuspected() const { return m_dnsLeakSuspected; }
    QDateTime checkedAt() const { return m_checkedAt; }
    QString note() const { return m_note; }

    bool operator==(const TorLeakCheckResult &other) const = default;

    QJsonObject toJson() const;
    // Every key but exitCountry is required, with its own JSON type.
    static std::optional<TorLeakCheckResult> fromJson(const QJsonObject &object);

private:
    bool m_isUsingTor = false;
    QString m_exitIP;
    // Empty when the country is unknown; toJson then leaves the key out.
    std::optional<QString> m_exitCountry;
    bool m_dnsLeakSuspected = false;
    QDateTime m_checkedAt;
    QString m_note;
};
