/*
 * Implements the strict decoder. Each typed getter looks up a required member, tells a missing
 * member from a null one, then checks the JSON type. Any failure throws a decoding error naming
 * the dotted path of the failing value. Optional getters treat a missing or null member as absent
 * but still throw on a present value of the wrong type. Nested objects and array elements carry
 * their parent's path, so errors read like "models[2].capabilities".
 */
#include "TaviKit/AI/TaviAIJsonDecoder.h"

#include "TaviKit/Utilities/TaviJsonObjectReader.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace {

QString asString(const QJsonValue &value, const QString &path)
{
    if (!value.isString())
        throw TaviAIDecodingError::typeMismatch(path);
    return value.toString();
}

qint64 asInt64(const QJsonValue &value, const QString &path)
{
    // Which numbers count as integers is left to TaviJsonObjectReader::toInt64; anything it
    // rejects is a type mismatch.
    const std::optional<qint64> number = TaviJsonObjectReader::toInt64(value);
    if (!number)
        throw TaviAIDecodingError::typeMismatch(path);
    return *number;
}

double asNumber(const QJsonValue &value, const QString &path)
{
    // Qt holds every JSON number as a double, so integral values pass here too.
    if (!value.isDouble())
        throw TaviAIDecodingError::typeMismatch(path);
    return value.toDouble();
}

bool asBoolean(const QJsonValue &value, const QString &path)
{
    if (!value.isBool())
        throw TaviAIDecodingError::typeMismatch(path);
    return value.toBool();
}

} // namespace

QJsonObject TaviAIJsonDecoder::parseObject(const QByteArray &bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // Valid JSON that is an array or a scalar is refused as well. The error carries no path, which
    // describe renders as "the top-level value".
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw TaviAIDecodingError::dataCorrupted();
    return document.object();
}

bool TaviAIJsonDecoder::has(const char *key) const
{
    const auto it = m_object.constFind(QLatin1String(key));
    // A null member counts as absent, which is what lets the optional getters return nullopt for
    // null.
    return it != m_object.constEnd() && !it->isNull() && !it->isUndefined();
}

QString TaviAIJsonDecoder::pathOf(const char *key) const
{
    const QString name = QLatin1String(key);
    // With path "models[2]" and key "id" this gives "models[2].id"; at the top level it gives just
    // "id".
    return m_path.isEmpty() ? name : m_path + QLatin1Char('.') + name;
}

QString TaviAIJsonDecoder::elementPath(const QString &path, qsizetype index)
{
    return path + QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
}

QJsonValue TaviAIJsonDecoder::required(const char *key) const
{
    const auto it = m_object.constFind(QLatin1String(key));
    // A missing key throws keyNotFound and a null one throws valueNotFound, so the two produce
    // different messages.
    if (it == m_object.constEnd() || it->isUndefined())
        throw TaviAIDecodingError::keyNotFound(pathOf(key));
    if (it->isNull())
        throw TaviAIDecodingError::valueNotFound(pathOf(key));
    return *it;
}

std::optional<QJsonValue> TaviAIJsonDecoder::optional(const char *key) const
{
    if (!has(key))
        return std::nullopt;
    return m_object.value(QLatin1String(key));
}

TaviAIJsonDecoder TaviAIJsonDecoder::nested(const QJsonValue &value, const QString &path)
{
    if (!value.isObject())
        throw TaviAIDecodingError::typeMismatch(path);
    return TaviAIJsonDecoder(value.toObject(), path);
}

QJsonArray TaviAIJsonDecoder::array(const QJsonValue &value, const QString &path)
{
    if (!value.isArray())
        throw TaviAIDecodingError::typeMismatch(path);
    return value.toArray();
}

QString TaviAIJsonDecoder::string(const char *key) const
{
    return asString(required(key), pathOf(key));
}

qint64 TaviAIJsonDecoder::int64(const char *key) const
{
    return asInt64(required(key), pathOf(key));
}

double TaviAIJsonDecoder::number(const char *key) const
{
    return asNumber(required(key), pathOf(key));
}

bool TaviAIJsonDecoder::boolean(const char *key) const
{
    return asBoolean(required(key), pathOf(key));
}

QStringList TaviAIJsonDecoder::strings(const char *key) const
{
    const QString path = pathOf(key);
    const QJsonArray elements = array(required(key), path);
    QStringList result;
    result.reserve(elements.size());
    // Every element is checked, and a bad one names its index, such as "tags[3]".
    for (qsizetype i = 0; i < elements.size(); ++i)
        result.append(asString(elements.at(i), elementPath(path, i)));
    return result;
}

std::optional<QString> TaviAIJsonDecoder::optionalString(const char *key) const
{
    // has() filters out a missing or null member; a present value of the wrong type still throws
    // through string().
    return has(key) ? std::optional<QString>(string(key)) : std::nullopt;
}

std::optional<qint64> TaviAIJsonDecoder::optionalInt64(const char *key) const
{
    return has(key) ? std::optional<qint64>(int64(key)) : std::nullopt;
}

std::optional<double> TaviAIJsonDecoder::optionalNumber(const char *key) const
{
    return has(key) ? std::optional<double>(number(key)) : std::nullopt;
}

std::optional<bool> TaviAIJsonDecoder::optionalBoolean(const char *key) const
{
    return has(key) ? std::optional<bool>(boolean(key)) : std::nullopt;
}

std::optional<QStringList> TaviAIJsonDecoder::optionalStrings(const char *key) const
{
    return has(key) ? std::optional<QStringList>(strings(key)) : std::nullopt;
}
