/*
 * Reads typed members of one JSON object without throwing. Each accessor returns a neutral value
 * (empty, 0 or false) and sets m_failed when a member breaks its rule, so a caller can read every
 * field in a row and test ok() once. Required accessors go through required(), which treats null
 * like absence. The optional ones ask has() first and then call the required accessor, so a
 * present value of the wrong type still fails. toInt64 and toInt32 do the integer checks shared by
 * int64, int32 and int32s.
 */
#include "TaviKit/Utilities/TaviJsonObjectReader.h"

#include "TaviKit/Utilities/TaviISO8601.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QVariant>

#include <cmath>
#include <limits>

std::optional<QJsonObject> TaviJsonObjectReader::parseObject(const QByteArray &bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // A top-level array or number such as "[1]" parses without error but is refused here, as is
    // any syntax error.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

bool TaviJsonObjectReader::has(const char *key) const
{
    // A member holding JSON null counts as absent, so required accessors refuse null and optional
    // ones give nothing for it.
    const auto it = m_object.constFind(QLatin1String(key));
    return it != m_object.constEnd() && !it->isNull() && !it->isUndefined();
}

QJsonValue TaviJsonObjectReader::required(const char *key)
{
    // On failure an undefined value comes back, so the caller's own type test fails too and it
    // returns its neutral value.
    if (!has(key)) {
        m_failed = true;
        return {};
    }
    return m_object.value(QLatin1String(key));
}

std::optional<qint64> TaviJsonObjectReader::toInt64(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const QVariant variant = value.toVariant();
    // When the variant holds a LongLong, the number is taken as it is, without passing through
    // double, so large values keep every digit.
    if (variant.typeId() == QMetaType::LongLong)
        return variant.toLongLong();
    // A number written with a fraction or exponent: whole and in range only.
    const double d = value.toDouble();
    // 3e2 gives 300, while 2.5 (trunc gives 2, not 2.5) and infinity are refused.
    if (!std::isfinite(d) || std::trunc(d) != d)
        return std::nullopt;
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (d >= 9223372036854775808.0 || d < -9223372036854775808.0)
        return std::nullopt;
    return static_cast<qint64>(d);
}

std::optional<qint32> TaviJsonObjectReader::toInt32(const QJsonValue &value)
{
    const auto wide = toInt64(value);
    // The range is checked on the 64-bit value: 2147483648 passes toInt64 but is refused here.
    if (!wide || *wide < std::numeric_limits<qint32>::min() || *wide > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint32>(*wide);
}

QString TaviJsonObjectReader::string(const char *key)
{
    const QJsonValue v = required(key);
    if (!v.isString()) {
        m_failed = true;
        return {};
    }
    return v.toString();
}

qint64 TaviJsonObjectReader::int64(const char *key)
{
    const auto v = toInt64(required(key));
    if (!v)
        m_failed = true;
    return v.value_or(0);
}

qint32 TaviJsonObjectReader::int32(const char *key)
{
    const auto v = toInt32(required(key));
    if (!v)
        m_failed = true;
    return v.value_or(0);
}

double TaviJsonObjectReader::number(const char *key)
{
    const QJsonValue v = required(key);
    if (!v.isDouble()) {
        m_failed = true;
        return 0;
    }
    return v.toDouble();
}

bool TaviJsonObjectReader::boolean(const char *key)
{
    const QJsonValue v = required(key);
    if (!v.isBool()) {
        m_failed = true;
        return false;
    }
    return v.toBool();
}

QDateTime TaviJsonObjectReader::date(const char *key)
{
    const QJsonValue v = required(key);
    // A non-string value skips parsing and fails the same way as a failed parse.
    const auto parsed = v.isString() ? TaviISO8601::parse(v.toString()) : std::nullopt;
    if (!parsed) {
        m_failed = true;
        return {};
    }
    return *parsed;
}

QStringList TaviJsonObjectReader::strings(const char *key)
{
    // A missing or non-array member has already set m_failed and gives an empty array, so the loop
    // then does nothing.
    const QJsonArray array = this->array(key);
    QStringList out;
    out.reserve(array.size());
    for (const QJsonValue &v : array) {
        // One bad element empties the whole result; a partial list is never returned.
        if (!v.isString()) {
            m_failed = true;
            return {};
        }
        out.append(v.toString());
    }
    return out;
}

QList<qint32> TaviJsonObjectReader::int32s(const char *key)
{
    const QJsonArray array = this->array(key);
    QList<qint32> out;
    out.reserve(array.size());
    for (const QJsonValue &v : array) {
        const auto n = toInt32(v);
        if (!n) {
            m_failed = true;
            return {};
        }
        out.append(*n);
    }
    return out;
}

QJsonObject TaviJsonObjectReader::object(const char *key)
{
    const QJsonValue v = required(key);
    if (!v.isObject()) {
        m_failed = true;
        return {};
    }
    return v.toObject();
}

QJsonArray TaviJsonObjectReader::array(const char *key)
{
    const QJsonValue v = required(key);
    if (!v.isArray()) {
        m_failed = true;
        return {};
    }
    return v.toArray();
}

std::optional<QString> TaviJsonObjectReader::optionalString(const char *key)
{
    // A present member of the wrong type still gives an engaged optional holding the neutral
    // value, with m_failed set; only ok() tells the two apart.
    return has(key) ? std::optional(string(key)) : std::nullopt;
}

std::optional<qint64> TaviJsonObjectReader::optionalInt64(const char *key)
{
    return has(key) ? std::optional(int64(key)) : std::nullopt;
}

std::optional<qint32> TaviJsonObjectReader::optionalInt32(const char *key)
{
    return has(key) ? std::optional(int32(key)) : std::nullopt;
}

std::optional<double> TaviJsonObjectReader::optionalNumber(const char *key)
{
    return has(key) ? std::optional(number(key)) : std::nullopt;
}

std::optional<bool> TaviJsonObjectReader::optionalBoolean(const char *key)
{
    return has(key) ? std::optional(boolean(key)) : std::nullopt;
}

std::optional<QJsonObject> TaviJsonObjectReader::optionalObject(const char *key)
{
    return has(key) ? std::optional(object(key)) : std::nullopt;
}
