#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include <optional>
#include <variant>

// A closed JSON value (text, number, boolean, array, text-keyed object or null) that any thread
// may copy and read: a plain value, its arrays and objects implicitly shared and copied on write.
// Tool schemas and tool-call arguments of the agent chat are maps of these.
//
// From and to the untyped graphs. fromFoundation() takes a QVariant and chooses the case by the
// held type, never by what the value could be converted to: a QString is a text, a bool a
// boolean (never a number), any integer or floating type a number, a QVariantList or QStringList
// an array, a QVariantMap or QVariantHash an object, and a QJsonValue, QJsonArray or QJsonObject
// by its JSON type; anything else (null, an invalid QVariant, dates, bytes, maps with other keys)
// is null. fromJson() reads a QJsonValue the same way (undefined is null). toFoundation() gives
// QString, double, bool, QVariantList, QVariantMap or a QVariant holding nullptr; toJson() the
// JSON value (a number that is not finite becomes JSON null there, as QJsonDocument writes it).
//
// Equality: the same case and equal payloads; numbers by IEEE equality (0 == -0, NaN equals
// nothing, itself included), arrays element by element, objects key by key. No ordering, no hash.
//
// Keyed JSON form, for records that store a value: one member naming the case, whose object holds
// the payload under "_0": {"number":{"_0":2.5}}, {"null":{}},
// {"array":{"_0":[{"string":{"_0":"a"}},{"null":{}}]}}. Decoding counts only the six case names
// among the keys (others are ignored); not exactly one is a typeMismatch with the debug
// description "Invalid number of keys found, expected one.". Under the case: an object, whose
// "_0" must hold the case's JSON type (members besides "_0" are ignored; null ignores all).
class AnySendableValue
{
public:
    enum class Kind { string, number, boolean, array, object, null };

    using Array = QList<AnySendableValue>;
    using Object = QMap<QString, AnySendableValue>;

    AnySendableValue() = default; // null
    static AnySendableValue string(const QString &text) { return AnySendableValue(Storage(std::in_place_index<0>, text)); }
    static AnySendableValue number(double value) { return AnySendableValue(Storage(std::in_place_index<1>, value)); }
    static AnySendableValue boolean(bool value) { return AnySendableValue(Storage(std::in_place_index<2>, value)); }
    static AnySendableValue array(const Array &values) { return AnySendableValue(Storage(std::in_place_index<3>, values)); }
    static AnySendableValue object(const Object &members) { return AnySendableValue(Storage(std::in_place_index<4>, members)); }
    static AnySendableValue null() { return {}; }

    Kind kind() const { return Kind(m_value.index()); }
    bool isNull() const { return kind() == Kind::null; }

    // The payloads; nothing for another case.
    std::optional<QString> text() const;
    std::optional<double> numberPayload() const;
    std::optional<bool> booleanPayload() const;
    std::optional<Array> arrayPayload() const;
    std::optional<Object> objectPayload() const;

    // The lenient readers of tool arguments.
    // A text as it is; "true"/"false"; a number without a fraction as a whole number below 2^63
    // in magnitude ("3", "0" for -0.0, "-12"), any other number (a larger whole one included) in
    // the shortest text that reads back as the same value ("2.5", "0.1", "1e+20"). Arrays,
    // objects and null: nothing.
    std::optional<QString> stringValue() const;
    // A boolean; a text is true when, lower-cased, it is "true", "1" or "yes", else false.
    // Other cases: nothing.
    std::optional<bool> boolValue() const;
    // A number truncated toward zero when that fits in 64 bits (nothing for NaN, infinities and
    // what lies outside); a text that is exactly an optional "+" or "-" and ASCII digits, within
    // 64 bits. Other cases: nothing.
    std::optional<qint64> intValue() const;

    static AnySendableValue fromFoundation(const QVariant &value);
    static AnySendableValue fromJson(const QJsonValue &value);
    static Object fromJsonObject(const QJsonObject &object);
    QVariant toFoundation() const;
    QJsonValue toJson() const;
    static QJsonObject toJsonObject(const Object &object);

    // The most arrays and objects one path through a value may pass, the value itself included.
    // Its keyed form takes three JSON levels for each and two for the innermost value, and Qt
    // reads JSON of at most 1,024 levels: a deeper value could be written but never read back.
    static constexpr int maxNesting = 340;
    // Whether one path through the value passes more than `levels` arrays and objects (a text,
    // number, boolean or null passes none). Looks no deeper than that.
    bool nestsDeeperThan(int levels) const;

    // The keyed form; nothing when a number in the value is not finite (JSON has no such number)
    // or the value nests deeper than maxNesting (its keyed form could not be read back).
    std::optional<QJsonValue> toKeyedJson() const;
    std::optional<QByteArray> encode() const;
    // Throws TaviJSONDecodingError at the place where the keyed form breaks; `codingPath` is the
    // value's own place in the document being decoded.
    static AnySendableValue fromKeyedJson(const QJsonValue &value, const QString &codingPath = {});
    static AnySendableValue decode(const QByteArray &bytes);

    bool operator==(const AnySendableValue &other) const;

private:
    // The conversions from and to both untyped graphs, one case at a time; `Graph` says how a
    // graph (QVariant or QJsonValue) holds each case.
    template <typename Graph>
    static AnySendableValue fromGraph(const typename Graph::Value &value);
    template <typename Graph>
    typename Graph::Value toGraph() const;
    // toKeyedJson() once the depth was checked.
    std::optional<QJsonValue> keyedJson() const;

    // In the order of Kind.
    using Storage = std::variant<QString, double, bool, Array, Object, std::monostate>;
    explicit AnySendableValue(Storage value) : m_value(std::move(value)) {}

    Storage m_value{std::in_place_index<5>};
};

Q_DECLARE_METATYPE(AnySendableValue)
