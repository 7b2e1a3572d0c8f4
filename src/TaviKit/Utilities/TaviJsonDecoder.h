#pragma once

#include "TaviKit/Utilities/TaviJSONDecodingError.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <type_traits>

// Strict decoding of one JSON object, member by member, for records whose rules say which
// members are required and which optional. Every accessor throws TaviJSONDecodingError naming
// the member's place ("app_budgets[1].app") at the first member that breaks its rule:
//   required: missing (keyNotFound), null (valueNotFound) or another JSON type (typeMismatch);
//   optional: missing or null give nothing; a present value of another type still fails.
// There is no conversion between types: a number sent as text fails, and so does a boolean sent
// as 0 or 1. Integers must be whole numbers within the signed 64-bit range; real numbers take any
// JSON number. Members with other keys are ignored.
class TaviJsonDecoder
{
public:
    explicit TaviJsonDecoder(const QJsonObject &object, const QString &path = {}) : m_object(object), m_path(path) {}

    // The top-level object of `bytes`; dataCorrupted when they are not JSON or not an object.
    static QJsonObject parseObject(const QByteArray &bytes);

    const QJsonObject &object() const { return m_object; }
    // Present and not null.
    bool has(const char *key) const;
    // This decoder's place followed by `key`.
    QString pathOf(const char *key) const;

    QString string(const char *key) const;
    qint64 int64(const char *key) const;
    double number(const char *key) const;
    bool boolean(const char *key) const;
    QStringList strings(const char *key) const;

    std::optional<QString> optionalString(const char *key) const;
    std::optional<qint64> optionalInt64(const char *key) const;
    std::optional<double> optionalNumber(const char *key) const;
    std::optional<bool> optionalBoolean(const char *key) const;
    std::optional<QStringList> optionalStrings(const char *key) const;

    // A nested record: `decode` is called with a decoder of the member's object.
    template <typename Decode>
    auto record(const char *key, Decode decode) const
    {
        return decode(nested(required(key), pathOf(key)));
    }
    template <typename Decode>
    auto optionalRecord(const char *key, Decode decode) const
    {
        using Record = std::decay_t<decltype(decode(std::declval<const TaviJsonDecoder &>()))>;
        const std::optional<QJsonValue> value = optional(key);
        return value ? std::optional<Record>(decode(nested(*value, pathOf(key)))) : std::nullopt;
    }
    // A list of records: every element must decode.
    template <typename Decode>
    auto records(const char *key, Decode decode) const
    {
        return decodeAll(array(required(key), pathOf(key)), pathOf(key), decode);
    }
    template <typename Decode>
    auto optionalRecords(const char *key, Decode decode) const
    {
        using Records = decltype(decodeAll(QJsonArray(), QString(), decode));
        const std::optional<QJsonValue> value = optional(key);
        return value ? std::optional<Records>(decodeAll(array(*value, pathOf(key)), pathOf(key), decode))
                     : std::nullopt;
    }

private:
    QJsonValue required(const char *key) const;
    std::optional<QJsonValue> optional(const char *key) const;
    static TaviJsonDecoder nested(const QJsonValue &value, const QString &path);
    static QJsonArray array(const QJsonValue &value, const QString &path);

    template <typename Decode>
    static auto decodeAll(const QJsonArray &elements, const QString &path, Decode decode)
    {
        using Record = std::decay_t<decltype(decode(std::declval<const TaviJsonDecoder &>()))>;
        QList<Record> result;
        result.reserve(elements.size());
        for (qsizetype i = 0; i < elements.size(); ++i)
            result.append(decode(nested(elements.at(i), path + QStringLiteral("[%1]").arg(i))));
        return result;
    }

    QJsonObject m_object;
    QString m_path;
};
