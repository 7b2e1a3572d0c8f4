/*
 * Implements a tagged value (string, number, Boolean, array, object or null) held in a variant. It
 * converts to and from QVariant graphs and plain JSON, and to and from a keyed JSON form in which
 * each value is wrapped as {case: {"_0": payload}}. It also offers loose accessors that convert
 * between scalar cases, and deep equality. The plain conversions share one pair of templates,
 * fromGraph and toGraph, specialised by FoundationGraph or JsonGraph. Keyed encoding first bounds
 * the nesting with nestsDeeperThan and then lets keyedJson recurse. Keyed decoding rebuilds the
 * value recursively and tracks a dotted coding path for its errors.
 */
#include "TaviKit/Agent/AnySendableValue.h"

#include "TaviKit/Utilities/TaviJSONDecodingError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// 2^63: the first magnitude a signed 64-bit integer cannot hold (exact as a double).
constexpr double kTwoTo63 = 9223372036854775808.0;

// The case names of the keyed form, in the order of AnySendableValue::Kind.
constexpr std::array<const char *, 6> kCaseNames{"string", "number", "bool", "array", "object", "null"};

// Uses the shortest text that reads back to the same double, so 0.1 is written as "0.1".
QString shortestText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// An empty path gives the key alone, with no leading dot; the path "string" with the key "_0"
// gives "string._0".
QString pathOf(const QString &path, const QString &key)
{
    return path.isEmpty() ? key : path + QLatin1Char('.') + key;
}

using Kind = AnySendableValue::Kind;

// The two untyped graphs a value converts from and to. Each says which types hold an array and
// an object, what null is, which case a node holds (by its type, never by what it could be
// converted to; null for anything else), a node's elements and members, and how one element or
// member is read.
template <typename ValueType, typename ArrayType, typename ObjectType>
struct GraphTypes
{
    using Value = ValueType;
    using Array = ArrayType;
    using Object = ObjectType;
};

// Classifies variants by their stored type. Every integer and floating type becomes a number, a
// QStringList becomes an array, and a QVariantHash becomes an object. Any other type becomes null.
struct FoundationGraph : GraphTypes<QVariant, QVariantList, QVariantMap>
{
    static Kind kindOf(const QVariant &value)
    {
        switch (value.typeId()) {
        case QMetaType::QString:
            return Kind::string;
        case QMetaType::Bool:
            return Kind::boolean;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::Char:
        case QMetaType::Double:
        case QMetaType::Float:
            return Kind::number;
        case QMetaType::QVariantList:
        case QMetaType::QStringList:
            return Kind::array;
        case QMetaType::QVariantMap:
        case QMetaType::QVariantHash:
            return Kind::object;
        default:
            return Kind::null;
        }
    }
    // Null is represented as a variant holding nullptr.
    static QVariant null() { return QVariant::fromValue(nullptr); }
    // A QStringList's texts as variants; a QVariantHash's members in key order.
    static QVariantList elements(const QVariant &value) { return value.toList(); }
    static QVariantMap members(const QVariant &value) { return value.toMap(); }
    // Each nested element goes back through fromFoundation, so JSON values stored inside a variant
    // list are handled too.
    static AnySendableValue read(const QVariant &value) { return AnySendableValue::fromFoundation(value); }
};

struct JsonGraph : GraphTypes<QJsonValue, QJsonArray, QJsonObject>
{
    // By the JSON type, in the order QJsonValue::Type numbers them (a boolean is never a
    // number); undefined is null.
    static Kind kindOf(const QJsonValue &value)
    {
        // Fixes Qt's numbering so the table below lines up with the type. Undefined is numbered
        // outside 0 to 5 and falls to null.
        static_assert(QJsonValue::Null == 0 && QJsonValue::Bool == 1 && QJsonValue::Double == 2
                      && QJsonValue::String == 3 && QJsonValue::Array == 4 && QJsonValue::Object == 5);
        constexpr std::array kinds{Kind::null, Kind::boolean, Kind::number, Kind::string, Kind::array, Kind::object};
        // Example: a Bool has type 1 and maps to kinds[1], boolean; Undefined fails the bounds
        // test and gives null.
        const auto type = size_t(value.type());
        return type < kinds.size() ? kinds[type] : Kind::null;
    }
    static QJsonValue null() { return QJsonValue::Null; }
    static QJsonArray elements(const QJsonValue &value) { return value.toArray(); }
    static QJsonObject members(const QJsonValue &value) { return value.toObject(); }
    static AnySendableValue read(const QJsonValue &value) { return AnySendableValue::fromJson(value); }
};

// The payload of a keyed case: the "_0" member of the case's object, present and not null.
QJsonValue payloadOf(const QJsonObject &caseObject, const QString &path)
{
    // A missing "_0" raises keyNotFound and an explicit null raises valueNotFound, both at the
    // path ending in "._0".
    const QString where = pathOf(path, QStringLiteral("_0"));
    const auto found = caseObject.constFind(QLatin1String("_0"));
    if (found == caseObject.constEnd())
        throw TaviJSONDecodingError::keyNotFound(where);
    if (found->isNull())
        throw TaviJSONDecodingError::valueNotFound(where);
    return *found;
}

} // namespace

// This accessor and the four payload accessors below answer only when the case matches exactly,
// with no conversion.
std::optional<QString> AnySendableValue::text() const
{
    if (const QString *value = std::get_if<QString>(&m_value))
        return *value;
    return std::nullopt;
}

std::optional<double> AnySendableValue::numberPayload() const
{
    if (const double *value = std::get_if<double>(&m_value))
        return *value;
    return std::nullopt;
}

std::optional<bool> AnySendableValue::booleanPayload() const
{
    if (const bool *value = std::get_if<bool>(&m_value))
        return *value;
    return std::nullopt;
}

std::optional<AnySendableValue::Array> AnySendableValue::arrayPayload() const
{
    if (const Array *value = std::get_if<Array>(&m_value))
        return *value;
    return std::nullopt;
}

std::optional<AnySendableValue::Object> AnySendableValue::objectPayload() const
{
    if (const Object *value = std::get_if<Object>(&m_value))
        return *value;
    return std::nullopt;
}

// Unlike text(), this converts Booleans and numbers to text; arrays, objects and null give
// nothing.
std::optional<QString> AnySendableValue::stringValue() const
{
    switch (kind()) {
    case Kind::string:
        return std::get<QString>(m_value);
    case Kind::boolean:
        return std::get<bool>(m_value) ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::number: {
        const double value = std::get<double>(m_value);
        // Whole numbers a 64-bit integer holds are written as that integer (so -0.0 is "0").
        if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < kTwoTo63)
            return QString::number(static_cast<qint64>(value));
        return shortestText(value);
    }
    case Kind::array:
    case Kind::object:
    case Kind::null:
        break;
    }
    return std::nullopt;
}

std::optional<bool> AnySendableValue::boolValue() const
{
    if (const bool *value = std::get_if<bool>(&m_value))
        return *value;
    if (const QString *value = std::get_if<QString>(&m_value)) {
        // "true", "1" and "yes" count as true in any letter case. Any other text, such as "no" or
        // "2", is false rather than nothing.
        const QString lower = value->toLower();
        return lower == QLatin1String("true") || lower == QLatin1String("1") || lower == QLatin1String("yes");
    }
    return std::nullopt;
}

std::optional<qint64> AnySendableValue::intValue() const
{
    if (const double *value = std::get_if<double>(&m_value)) {
        // Truncation is toward zero, so 2.9 gives 2 and -2.9 gives -2.
        const double truncated = std::trunc(*value);
        // NaN fails both comparisons; -2^63 is the one negative bound a 64-bit integer holds.
        if (!(truncated >= -kTwoTo63 && truncated < kTwoTo63))
            return std::nullopt;
        return static_cast<qint64>(truncated);
    }
    const QString *text = std::get_if<QString>(&m_value);
    if (!text)
        return std::nullopt;
    // Accepts an optional sign followed by decimal digits only. Spaces, a decimal point ("1.5") or
    // a lone sign give nothing.
    qsizetype position = 0;
    const bool negative = text->startsWith(QLatin1Char('-'));
    if (negative || text->startsWith(QLatin1Char('+')))
        position = 1;
    if (position == text->size())
        return std::nullopt;
    // Accumulated toward the sign's side, so the most negative value fits too.
    qint64 result = 0;
    for (; position < text->size(); ++position) {
        const char16_t c = text->at(position).unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        // Example: "-9223372036854775808" subtracts each digit and reaches the minimum without
        // overflow. "9223372036854775808" overflows on its last add and gives nothing.
        if (__builtin_mul_overflow(result, 10, &result)
            || (negative ? __builtin_sub_overflow(result, digit, &result) : __builtin_add_overflow(result, digit, &result)))
            return std::nullopt;
    }
    return result;
}

template <typename Graph>
AnySendableValue AnySendableValue::fromGraph(const typename Graph::Value &value)
{
    // Dispatches on the graph's own classification, so an unrecognised node becomes null rather
    // than failing.
    switch (Graph::kindOf(value)) {
    case Kind::string:
        return string(value.toString());
    case Kind::number:
        return number(value.toDouble());
    case Kind::boolean:
        return boolean(value.toBool());
    case Kind::array: {
        Array elements;
        const typename Graph::Array source = Graph::elements(value);
        // Reserved up front because the element count is known before reading.
        elements.reserve(source.size());
        for (const auto &element : source)
            elements.append(Graph::read(element));
        return array(elements);
    }
    case Kind::object: {
        Object members;
        const typename Graph::Object source = Graph::members(value);
        // Each member value is read recursively through the graph's read, under the same key.
        for (auto it = source.constBegin(); it != source.constEnd(); ++it)
            members.insert(it.key(), Graph::read(it.value()));
        return object(members);
    }
    case Kind::null:
        break;
    }
    return null();
}

// FoundationGraph would classify a variant holding QJsonValue, QJsonArray or QJsonObject as null,
// so these are routed to fromJson first.
AnySendableValue AnySendableValue::fromFoundation(const QVariant &value)
{
    // JSON held in a variant is read by its JSON type.
    switch (value.typeId()) {
    case QMetaType::QJsonValue:
        return fromJson(value.toJsonValue());
    case QMetaType::QJsonArray:
        return fromJson(value.toJsonArray());
    case QMetaType::QJsonObject:
        return fromJson(value.toJsonObject());
    default:
        return fromGraph<FoundationGraph>(value);
    }
}

AnySendableValue AnySendableValue::fromJson(const QJsonValue &value)
{
    return fromGraph<JsonGraph>(value);
}

AnySendableValue::Object AnySendableValue::fromJsonObject(const QJsonObject &object)
{
    // fromJson of an object always produces the object case, so the payload is present.
    return *fromJson(object).objectPayload();
}

template <typename Graph>
typename Graph::Value AnySendableValue::toGraph() const
{
    // Scalars convert implicitly to the graph's value type. Arrays and objects are rebuilt element
    // by element into QVariantList/QVariantMap or QJsonArray/QJsonObject.
    switch (kind()) {
    case Kind::string:
        return std::get<QString>(m_value);
    case Kind::number:
        return std::get<double>(m_value);
    case Kind::boolean:
        return std::get<bool>(m_value);
    case Kind::array: {
        typename Graph::Array elements;
        for (const AnySendableValue &element : std::get<Array>(m_value))
            elements.append(element.toGraph<Graph>());
        return elements;
    }
    case Kind::object: {
        typename Graph::Object members;
        const Object &object = std::get<Object>(m_value);
        for (auto it = object.cbegin(); it != object.cend(); ++it)
            members.insert(it.key(), it.value().toGraph<Graph>());
        return members;
    }
    case Kind::null:
        break;
    }
    return Graph::null();
}

QVariant AnySendableValue::toFoundation() const
{
    return toGraph<FoundationGraph>();
}

QJsonValue AnySendableValue::toJson() const
{
    return toGraph<JsonGraph>();
}

QJsonObject AnySendableValue::toJsonObject(const Object &object)
{
    // Wraps the map in the object case, converts it, and unwraps the resulting JSON object.
    return AnySendableValue::object(object).toJson().toObject();
}

// Example: [[1]] with levels 1. The outer array spends the level, and the inner array, reached
// with 0, reports true. Scalars never report true.
bool AnySendableValue::nestsDeeperThan(int levels) const
{
    // Each level looked into spends one of `levels`, so the recursion stops there.
    if (const Array *elements = std::get_if<Array>(&m_value))
        return levels <= 0 || std::any_of(elements->cbegin(), elements->cend(), [levels](const AnySendableValue &element) {
                   return element.nestsDeeperThan(levels - 1);
               });
    if (const Object *members = std::get_if<Object>(&m_value))
        return levels <= 0 || std::any_of(members->cbegin(), members->cend(), [levels](const AnySendableValue &member) {
                   return member.nestsDeeperThan(levels - 1);
               });
    return false;
}

std::optional<QJsonValue> AnySendableValue::toKeyedJson() const
{
    // keyedJson has no depth limit of its own, so this check bounds its recursion before it
    // starts.
    if (nestsDeeperThan(maxNesting))
        return std::nullopt;
    return keyedJson();
}

std::optional<QJsonValue> AnySendableValue::keyedJson() const
{
    QJsonValue payload;
    switch (kind()) {
    case Kind::string:
        payload = std::get<QString>(m_value);
        break;
    case Kind::number: {
        const double value = std::get<double>(m_value);
        // A NaN or an infinity fails the whole encoding, because JSON cannot carry it.
        if (!std::isfinite(value))
            return std::nullopt;
        payload = value;
        break;
    }
    case Kind::boolean:
        payload = std::get<bool>(m_value);
        break;
    case Kind::array: {
        QJsonArray elements;
        for (const AnySendableValue &element : std::get<Array>(m_value)) {
            const std::optional<QJsonValue> keyed = element.keyedJson();
            // One element that cannot be encoded fails the whole array, and so the whole value.
            if (!keyed)
                return std::nullopt;
            elements.append(*keyed);
        }
        payload = elements;
        break;
    }
    case Kind::object: {
        QJsonObject members;
        const Object &object = std::get<Object>(m_value);
        for (auto it = object.cbegin(); it != object.cend(); ++it) {
            const std::optional<QJsonValue> keyed = it.value().keyedJson();
            if (!keyed)
                return std::nullopt;
            members.insert(it.key(), *keyed);
        }
        payload = members;
        break;
    }
    case Kind::null:
        // The null case is written as {"null": {}}, with no "_0" member.
        return QJsonObject{{QStringLiteral("null"), QJsonObject()}};
    }
    // Example: the string "hi" becomes {"string":{"_0":"hi"}}. The table index relies on
    // kCaseNames following Kind's order.
    return QJsonObject{{QLatin1String(kCaseNames[size_t(kind())]), QJsonObject{{QStringLiteral("_0"), payload}}}};
}

std::optional<QByteArray> AnySendableValue::encode() const
{
    const std::optional<QJsonValue> keyed = toKeyedJson();
    if (!keyed)
        return std::nullopt;
    // keyedJson always yields an object at the top, so toObject loses nothing.
    return QJsonDocument(keyed->toObject()).toJson(QJsonDocument::Compact);
}

AnySendableValue AnySendableValue::fromKeyedJson(const QJsonValue &value, const QString &codingPath)
{
    // A null root raises valueNotFound; a string, number, array or Boolean root raises
    // typeMismatch.
    if (!value.isObject())
        throw value.isNull() ? TaviJSONDecodingError::valueNotFound(codingPath)
                             : TaviJSONDecodingError::typeMismatch(codingPath);
    const QJsonObject keyed = value.toObject();
    std::optional<Kind> found;
    int present = 0;
    // Counts how many case names are present; other keys are ignored. {"string":…,"number":…}
    // counts 2 and {"x":1} counts 0, and both are rejected.
    for (size_t i = 0; i < kCaseNames.size(); ++i) {
        if (keyed.contains(QLatin1String(kCaseNames[i]))) {
            ++present;
            found = Kind(i);
        }
    }
    if (present != 1)
        throw TaviJSONDecodingError::typeMismatch(codingPath,
                                                  QStringLiteral("Invalid number of keys found, expected one."));

    const QString caseName = QLatin1String(kCaseNames[size_t(*found)]);
    const QString casePath = pathOf(codingPath, caseName);
    const QJsonValue caseValue = keyed.value(caseName);
    if (!caseValue.isObject())
        throw caseValue.isNull() ? TaviJSONDecodingError::valueNotFound(casePath)
                                 : TaviJSONDecodingError::typeMismatch(casePath);
    const QJsonObject caseObject = caseValue.toObject();
    // The null case's object is accepted whatever it holds.
    if (*found == Kind::null)
        return null();

    // Past this point a payload is required for every case except null.
    const QJsonValue payload = payloadOf(caseObject, casePath);
    const QString payloadPath = pathOf(casePath, QStringLiteral("_0"));
    switch (*found) {
    case Kind::string:
        if (payload.isString())
            return string(payload.toString());
        break;
    case Kind::number:
        if (payload.isDouble())
            return number(payload.toDouble());
        break;
    case Kind::boolean:
        if (payload.isBool())
            return boolean(payload.toBool());
        break;
    case Kind::array:
        if (payload.isArray()) {
            const QJsonArray elements = payload.toArray();
            Array decoded;
            decoded.reserve(elements.size());
            for (qsizetype i = 0; i < elements.size(); ++i)
                decoded.append(fromKeyedJson(elements.at(i), payloadPath + QStringLiteral("[%1]").arg(i)));
            return array(decoded);
        }
        break;
    case Kind::object:
        if (payload.isObject()) {
            const QJsonObject members = payload.toObject();
            Object decoded;
            for (auto it = members.constBegin(); it != members.constEnd(); ++it)
                decoded.insert(it.key(), fromKeyedJson(it.value(), pathOf(payloadPath, it.key())));
            return object(decoded);
        }
        break;
    case Kind::null:
        break;
    }
    // Reached when the payload has the wrong JSON type, for example {"number":{"_0":"5"}}, which
    // fails at "number._0".
    throw TaviJSONDecodingError::typeMismatch(payloadPath);
}

AnySendableValue AnySendableValue::decode(const QByteArray &bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // Both a syntax error and an empty document count as corrupted data.
    if (error.error != QJsonParseError::NoError || document.isNull())
        throw TaviJSONDecodingError::dataCorrupted();
    // The keyed form needs an object at the root, so an array root fails with an empty path.
    if (!document.isObject())
        throw TaviJSONDecodingError::typeMismatch({});
    return fromKeyedJson(document.object());
}

bool AnySendableValue::operator==(const AnySendableValue &other) const
{
    // The cases must match, so the number 1 and the string "1" are unequal.
    if (kind() != other.kind())
        return false;
    switch (kind()) {
    case Kind::string:
        return std::get<QString>(m_value) == std::get<QString>(other.m_value);
    case Kind::number:
        // NaN equals nothing, not even itself, and -0 equals 0.
        return std::get<double>(m_value) == std::get<double>(other.m_value);
    case Kind::boolean:
        return std::get<bool>(m_value) == std::get<bool>(other.m_value);
    case Kind::array: {
        // Element by element even when both share their data: a NaN inside equals nothing.
        const Array &a = std::get<Array>(m_value);
        const Array &b = std::get<Array>(other.m_value);
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i)
            if (!(a.at(i) == b.at(i)))
                return false;
        return true;
    }
    case Kind::object: {
        const Object &a = std::get<Object>(m_value);
        const Object &b = std::get<Object>(other.m_value);
        if (a.size() != b.size())
            return false;
        // Pairs are compared in step; a different key or value at any position makes the objects
        // unequal.
        for (auto it = a.cbegin(), jt = b.cbegin(); it != a.cend(); ++it, ++jt)
            if (it.key() != jt.key() || !(it.value() == jt.value()))
                return false;
        return true;
    }
    case Kind::null:
        return true;
    }
    return false;
}
