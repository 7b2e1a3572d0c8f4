/*
 * Decodes a JSON object member by member and reports each failure as a TaviJSONDecodingError
 * carrying the dotted path of the failing member. parseObject() turns the bytes into the top-level
 * object. A decoder holds one object with its path, and nested() and array() step into members,
 * refusing anything of another type. Each typed getter goes through required(), which tells a
 * missing member from a null one, then through a converter that throws typeMismatch. The optional
 * getters take an absent or null member as nothing but still throw on a present value of the wrong
 * type.
 */
#include "TaviKit/Utilities/TaviJsonDecoder.h"

#include "TaviKit/Utilities/TaviJsonObjectReader.h"

#include <QJsonDocument>
#include <QJsonParseError>

QJsonObject TaviJsonDecoder::parseObject(const QByteArray &bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // Malformed bytes and valid JSON whose top is an array or a scalar both end as dataCorrupted
    // with an empty path.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw TaviJSONDecodingError::dataCorrupted();
    return document.object();
}

bool TaviJsonDecoder::has(const char *key) const
{
    const auto it = m_object.constFind(QLatin1String(key));
    // Null is treated like absence, so the optional getters give nothing for "key": null.
    return it != m_object.constEnd() && !it->isNull() && !it->isUndefined();
}

QString TaviJsonDecoder::pathOf(const char *key) const
{
    const QString name = QLatin1String(key);
    // At the top level the key stands alone ("app"); deeper down it takes the prefix, as in
    // "app_budgets[1].app".
    return m_path.isEmpty() ? name : m_path + QLatin1Char('.') + name;
}

QJsonValue TaviJsonDecoder::required(const char *key) const
{
    const auto it = m_object.constFind(QLatin1String(key));
    if (it == m_object.constEnd() || it->isUndefined())
        throw TaviJSONDecodingError::keyNotFound(pathOf(key));
    // A member that is present but null reports valueNotFound, not keyNotFound.
    if (it->isNull())
        throw TaviJSONDecodingError::valueNotFound(pathOf(key));
    return *it;
}

std::optional<QJsonValue> TaviJsonDecoder::optional(const char *key) const
{
    if (!has(key))
        return std::nullopt;
    return m_object.value(QLatin1String(key));
}

TaviJsonDecoder TaviJsonDecoder::nested(const QJsonValue &value, const QString &path)
{
    if (!value.isObject())
        throw TaviJSONDecodingError::typeMismatch(path);
    return TaviJsonDecoder(value.toObject(), path);
}

QJsonArray TaviJsonDecoder::array(const QJsonValue &value, const QString &path)
{
    if (!value.isArray())
        throw TaviJSONDecodingError::typeMismatch(path);
    return value.toArray();
}

namespace {

QString asString(const QJsonValue &value, const QString &path)
{
    if (!value.isString())
        throw TaviJSONDecodingError::typeMismatch(path);
    return value.toString();
}

qint64 asInt64(const QJsonValue &value, const QString &path)
{
    const std::optional<qint64> number = TaviJsonObjectReader::toInt64(value);
    // Any value that TaviJsonObjectReader::toInt64 does not accept ends as typeMismatch at this
    // path.
    if (!number)
        throw TaviJSONDecodingError::typeMismatch(path);
    return *number;
}

double asNumber(const QJsonValue &value, const QString &path)
{
    if (!value.isDouble())
        throw TaviJSONDecodingError::typeMismatch(path);
    return value.toDouble();
}

bool asBoolean(const QJsonValue &value, const QString &path)
{
    // There is no coercion: the string "true" or the number 1 is a type mismatch.
    if (!value.isBool())
        throw TaviJSONDecodingError::typeMismatch(path);
    return value.toBool();
}

} // namespace

QString TaviJsonDecoder::string(const char *key) const
{
    return asString(required(key), pathOf(key));
}

qint64 TaviJsonDecoder::int64(const char *key) const
{
    return asInt64(required(key), pathOf(key));
}

double TaviJsonDecoder::number(const char *key) const
{
    return asNumber(required(key), pathOf(key));
}

bool TaviJsonDecoder::boolean(const char *key) const
{
    return asBoolean(required(key), pathOf(key));
}

QStringList TaviJsonDecoder::strings(const char *key) const
{
    const QString path = pathOf(key);
    const QJsonArray elements = array(required(key), path);
    QStringList result;
    result.reserve(elements.size());
    for (qsizetype i = 0; i < elements.size(); ++i)
        result.append(asString(elements.at(i), path + QStringLiteral("[%1]").arg(i)));
    return result;
}

std::optional<QString> TaviJsonDecoder::optionalString(const char *key) const
{
    const std::optional<QJsonValue> value = optional(key);
    // Absent or null gives nothing; a value of the wrong type still throws instead of being
    // skipped.
    return value ? std::optional<QString>(asString(*value, pathOf(key))) : std::nullopt;
}

std::optional<qint64> TaviJsonDecoder::optionalInt64(const char *key) const
{
    const std::optional<QJsonValue> value = optional(key);
    return value ? std::optional<qint64>(asInt64(*value, pathOf(key))) : std::nullopt;
}

std::optional<double> TaviJsonDecoder::optionalNumber(const char *key) const
{
    const std::optional<QJsonValue> value = optional(key);
    return value ? std::optional<double>(asNumber(*value, pathOf(key))) : std::nullopt;
}

std::optional<bool> TaviJsonDecoder::optionalBoolean(const char *key) const
{
    const std::optional<QJsonValue> value = optional(key);
    return value ? std::optional<bool>(asBoolean(*value, pathOf(key))) : std::nullopt;
}

std::optional<QStringList> TaviJsonDecoder::optionalStrings(const char *key) const
{
    // Arrays follow the same rule: a present member that is not an array goes through strings()
    // and throws typeMismatch.
    return has(key) ? std::optional<QStringList>(strings(key)) : std::nullopt;
}
