#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Strict, all-or-nothing reading of one JSON object of the suite's exchange
// files. Every accessor returns a neutral value and marks the reader failed
// when the key is missing (required ones), null (required ones) or of the wrong
// JSON type; the caller checks `ok()` once at the end. Unknown keys are ignored.
// Integers must be whole numbers within the field's range; dates must be
// whole-second ISO-8601 text.
class TaviJsonObjectReader
{
public:
    explicit TaviJsonObjectReader(const QJsonObject &object) : m_object(object) {}

    // The top-level object of `bytes`, or nothing (not JSON, or not an object).
    static std::optional<QJsonObject> parseObject(const QByteArray &bytes);

    bool ok() const { return !m_failed; }
    void fail() { m_failed = true; }

    // Present and not null.
    bool has(const char *key) const;

    QString string(const char *key);
    qint64 int64(const char *key);
    qint32 int32(const char *key);
    double number(const char *key);
    bool boolean(const char *key);
    QDateTime date(const char *key);
    QStringList strings(const char *key);
    QList<qint32> int32s(const char *key);
    QJsonObject object(const char *key);
    QJsonArray array(const char *key);

    // Missing or null gives nothing; a present value must have the right type.
    std::optional<QString> optionalString(const char *key);
    std::optional<qint64> optionalInt64(const char *key);
    std::optional<qint32> optionalInt32(const char *key);
    std::optional<double> optionalNumber(const char *key);
    std::optional<bool> optionalBoolean(const char *key);
    std::optional<QJsonObject> optionalObject(const char *key);

    // Conversions of single values, shared with readers of nested arrays.
    static std::optional<qint64> toInt64(const QJsonValue &value);
    static std::optional<qint32> toInt32(const QJsonValue &value);

private:
    QJsonValue required(const char *key);

    QJsonObject m_object;
    bool m_failed = false;
};
