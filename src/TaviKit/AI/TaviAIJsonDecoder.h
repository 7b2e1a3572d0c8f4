#pragma once

#include "TaviKit/AI/TaviAIDecodingError.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <type_traits>
#include <utility>

// Strict decoding of one JSON object of the AI model catalogue, member by member. Every
// accessor throws TaviAIDecodingError naming the member's place ("models[1].pricing.currency")
// at the first member that breaks its rule:
//   required: missing (keyNotFound), null (valueNotFound) or another JSON type (typeMismatch);
//   optional: missing or null give nothing; a present value of another type still fails.
// Nothing is converted: a number written as text fails, a Boolean written as 0 or 1 fails.
// Integers must be whole and within the signed 64-bit range (2.5 fails); numbers take any
// JSON number. Members with other keys are ignored.
class TaviAIJsonDecoder
{
public:
    explicit TaviAIJsonDecoder(QJsonObject object, QString path = {})
        : m_object(std::move(object)), m_path(std::move(path))
    {
    }

    // The top-level object of `bytes`; dataCorrupted when they are not JSON or not an object.
    static QJsonObject parseObject(const QByteArray &bytes);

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
        using Record = std::decay_t<decltype(decode(std::declval<const TaviAIJsonDecoder &>()))>;
        const std::optional<QJsonValue> value = optional(key);
        return value ? std::optional<Record>(decode(nested(*value, pathOf(key)))) : std::nullopt;
    }
    // A list of records: every element must decode; none is skipped.
    template <typename Decode>
    auto records(const char *key, Decode decode) const
    {
        using Record = std::decay_t<decltype(decode(std::declval<const TaviAIJsonDecoder &>()))>;
        const QString path = pathOf(key);
        const QJsonArray elements = array(required(key), path);
        QList<Record> result;
        result.reserve(elements.size());
        for (qsizetype i = 0; i < elements.size(); ++i)
            result.append(decode(nested(elements.at(i), elementPath(path, i))));
        return result;
    }

private:
    QJsonValue required(const char *key) const;
    std::optional<QJsonValue> optional(const char *key) const;
    static TaviAIJsonDecoder nested(const QJsonValue &value, const QString &path);
    static QJsonArray array(const QJsonValue &value, const QString &path);
    static QString elementPath(const QString &path, qsizetype index);

    QJsonObject m_object;
    QString m_path;
};
