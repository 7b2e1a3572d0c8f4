// The agent chat's value records: the JSON value (conversions both ways, the lenient readers,
// IEEE equality, the keyed form and its decoding errors) and the tool and conversation records
// with their JSON forms.
#include "TaviKit/Agent/AnySendableValue.h"
#include "TaviKit/Agent/TaviAgentChatMessage.h"
#include "TaviKit/Agent/TaviAgentToolCall.h"
#include "TaviKit/Agent/TaviAgentToolDefinition.h"
#include "TaviKit/Utilities/TaviJSONDecodingError.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <cmath>
#include <limits>

using V = AnySendableValue;

// Registering the tool definition as a metatype lets it serve as a QTest data column, which
// addColumn and QFETCH need.
Q_DECLARE_METATYPE(TaviAgentToolDefinition)

namespace {

// These constants drive the IEEE equality rows, the "nan" and "-inf" texts, and the check that the
// keyed form refuses infinity.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Present text is wrapped in quotes, so an empty string reads as "\"\"" and stays distinct from an
// absent one, which reads as "none".
QString optionalText(const std::optional<QString> &value)
{
    return value ? QStringLiteral("\"") + *value + QStringLiteral("\"") : QStringLiteral("none");
}

// Spelling out true, false and none lets a failed comparison show which of the three cases came
// back.
QString optionalText(const std::optional<bool> &value)
{
    return value ? (*value ? QStringLiteral("true") : QStringLiteral("false")) : QStringLiteral("none");
}

// The accessors rows store their expected integers as decimal text, so this overload makes the
// comparison plain string equality.
QString optionalText(const std::optional<qint64> &value)
{
    return value ? QString::number(*value) : QStringLiteral("none");
}

// "ok" or the decoding error: its kind, path and debug description.
template <typename Decode>
QString decodingOutcome(Decode decode)
{
    // Only the decoding error is caught; any other exception escapes and fails the test instead of
    // being turned into text.
    try {
        decode();
        return QStringLiteral("ok");
    } catch (const TaviJSONDecodingError &error) {
        // The kind names are picked by the kind's integer value, so their order must follow the
        // order of the kind's enumerators.
        static const char *const kinds[] = {"keyNotFound", "valueNotFound", "typeMismatch", "dataCorrupted"};
        // The path always follows a space. An empty root path therefore leaves "dataCorrupted "
        // with a trailing space, or "typeMismatch  / …" with two spaces once a description is
        // added.
        QString text = QLatin1String(kinds[int(error.kind())]) + QLatin1Char(' ') + error.codingPath();
        if (!error.debugDescription().isEmpty())
            text += QStringLiteral(" / ") + error.debugDescription();
        return text;
    }
}

// Each call makes a fresh random id. recordEquality copies one record, so the copies share that id
// and differ only in the field it changes.
TaviAgentStepRecord step(const QString &summary, const QDateTime &timestamp)
{
    return {.id = QUuid::createUuid(), .toolName = QStringLiteral("search"), .summary = summary, .ok = true, .timestamp = timestamp};
}

// Building instants in UTC from epoch milliseconds keeps the expected JSON text the same whatever
// the machine's local zone is.
QDateTime instant(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

// An assistant message with one step, at fixed instants with milliseconds.
TaviAgentChatMessage sampleMessage()
{
    // The step is a failed one with a 250 ms fraction, so its JSON must carry ok:false and a
    // three-digit millisecond part.
    TaviAgentStepRecord record{.id = QUuid::fromString(QStringLiteral("7c9e6679-7425-40de-944b-e07fc1f90ae7")),
                               .toolName = "search",
                               .summary = "search(q=a)",
                               .ok = false,
                               .timestamp = instant(1777627800250)};
    // The quotes in the text check escaping. The timestamp's milliseconds end in 005, which checks
    // that the fraction is zero-padded to ".005" rather than shortened.
    return {.id = QUuid::fromString(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e")),
            .role = TaviAgentChatMessage::Role::assistant,
            .text = "Hi \"you\"",
            .steps = {record},
            .isError = false,
            .timestamp = instant(1777627801005)};
}

} // namespace

// Each slot named with a _data suffix fills a table of rows, and QTest then runs the slot of the
// same name once per row.
class tst_TaviAgentChatRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives an untyped input, the value it should become, and the untyped form that
    // toFoundation returns for that value.
    void fromFoundation_data()
    {
        QTest::addColumn<QVariant>("untyped");
        QTest::addColumn<V>("value");
        QTest::addColumn<QVariant>("back"); // toFoundation() of the value
        // A variant holding nullptr is what both directions use for null, so the rows compare
        // against this one object.
        const QVariant null = QVariant::fromValue(nullptr);
        QTest::newRow("text") << QVariant(QStringLiteral("a")) << V::string("a") << QVariant(QStringLiteral("a"));
        QTest::newRow("bool stays bool") << QVariant(true) << V::boolean(true) << QVariant(true);
        // Numbers are held as doubles, so an int 7 comes back as the double 7.0. The type-id check
        // in fromFoundation tells these two apart.
        QTest::newRow("int") << QVariant(7) << V::number(7) << QVariant(7.0);
        // 2^40 does not fit a 32-bit int, so this row takes the 64-bit path; it is still exact as
        // a double.
        QTest::newRow("qint64") << QVariant(qint64(1) << 40) << V::number(std::ldexp(1.0, 40))
                                << QVariant(std::ldexp(1.0, 40));
        QTest::newRow("double") << QVariant(2.5) << V::number(2.5) << QVariant(2.5);
        // Lists convert element by element: the int inside becomes 7.0 on the way back, and the
        // nullptr element becomes null.
        QTest::newRow("mixed list")
            << QVariant(QVariantList{QStringLiteral("a"), false, 7, null})
            << V::array({V::string("a"), V::boolean(false), V::number(7), V::null()})
            << QVariant(QVariantList{QStringLiteral("a"), false, 7.0, null});
        QTest::newRow("map") << QVariant(QVariantMap{{"k", QVariantList{1}}})
                             << V::object({{"k", V::array({V::number(1)})}})
                             << QVariant(QVariantMap{{"k", QVariantList{1.0}}});
        // A string list is read as an array of strings but returns as a general variant list, not
        // as a string list.
        QTest::newRow("string list") << QVariant(QStringList{"a", "1"}) << V::array({V::string("a"), V::string("1")})
                                     << QVariant(QVariantList{QStringLiteral("a"), QStringLiteral("1")});
        // A hash comes back as a map. Both objects are expected to compare equal regardless of key
        // order.
        QTest::newRow("hash") << QVariant(QVariantHash{{"b", true}, {"a", QVariantHash{}}})
                              << V::object({{"a", V::object({})}, {"b", V::boolean(true)}})
                              << QVariant(QVariantMap{{"a", QVariantMap{}}, {"b", true}});
        // JSON values nested inside variants are converted as well, with their numbers still
        // coming back as doubles.
        QTest::newRow("JSON inside a list") << QVariant(QVariantList{QVariant(QJsonArray{false, 2})})
                                            << V::array({V::array({V::boolean(false), V::number(2)})})
                                            << QVariant(QVariantList{QVariantList{false, 2.0}});
        // Inputs with no JSON counterpart become null rather than raising an error. These are
        // integer-keyed maps, date-times, byte arrays and the invalid variant.
        QTest::newRow("map with integer keys") << QVariant::fromValue(QMap<int, QVariant>{{1, 2}}) << V::null() << null;
        QTest::newRow("date") << QVariant(QDateTime::currentDateTimeUtc()) << V::null() << null;
        QTest::newRow("bytes") << QVariant(QByteArray("ab")) << V::null() << null;
        QTest::newRow("invalid") << QVariant() << V::null() << null;
        QTest::newRow("JSON true in a variant") << QVariant(QJsonValue(true)) << V::boolean(true) << QVariant(true);
    }
    void fromFoundation()
    {
        QFETCH(QVariant, untyped);
        QFETCH(V, value);
        QFETCH(QVariant, back);
        // The conversion in is checked first; the rest of the slot then checks the conversion back
        // out.
        QCOMPARE(V::fromFoundation(untyped), value);
        const QVariant converted = value.toFoundation();
        // QVariant equality can treat numeric types of different kinds as equal, so the type id is
        // compared on its own before the values.
        QCOMPARE(converted.typeId(), back.typeId());
        QCOMPARE(converted, back);
    }

    void fromJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<V>("value");
        // JSON keeps its kinds exactly: true stays boolean, 1 stays a number and "1" stays a
        // string, with nothing coerced between them.
        QTest::newRow("booleans are never numbers")
            << QByteArray(R"([true,1,"1",null,{"a":[false]}])")
            << V::array({V::boolean(true), V::number(1), V::string("1"), V::null(),
                         V::object({{"a", V::array({V::boolean(false)})}})});
    }
    void fromJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(V, value);
        // fromJson is given the parsed array, and the following line checks that toJson rebuilds
        // the same array.
        const QJsonArray array = QJsonDocument::fromJson(json).array();
        QCOMPARE(V::fromJson(array), value);
        QCOMPARE(value.toJson(), QJsonValue(array));
    }

    // The columns hold the expected text of stringValue, boolValue and intValue for each value.
    // "none" means the reader gives an empty optional.
    void accessors_data()
    {
        QTest::addColumn<V>("value");
        QTest::addColumn<QString>("string");
        QTest::addColumn<QString>("boolean");
        QTest::addColumn<QString>("integer");
        // Whole numbers print without a fraction, so 7.0 reads as "7" and -0.0 reads as "0".
        QTest::newRow("7.0") << V::number(7) << "\"7\"" << "none" << "7";
        QTest::newRow("-0.0") << V::number(-0.0) << "\"0\"" << "none" << "0";
        QTest::newRow("-12.0") << V::number(-12) << "\"-12\"" << "none" << "-12";
        // intValue truncates toward zero: 2.5 gives 2, 0.1 gives 0 and -3.9 gives -3.
        QTest::newRow("2.5") << V::number(2.5) << "\"2.5\"" << "none" << "2";
        QTest::newRow("0.1") << V::number(0.1) << "\"0.1\"" << "none" << "0";
        QTest::newRow("-3.9") << V::number(-3.9) << "\"-3.9\"" << "none" << "-3";
        // -2^63 is exactly the smallest qint64, so it converts. Its text is the shortest double
        // form with the digits past the precision written as zeros.
        QTest::newRow("-2^63") << V::number(-std::ldexp(1.0, 63)) << "\"-9223372036854776000\"" << "none"
                               << "-9223372036854775808";
        // 2^63 is one past the largest qint64, so intValue is none even though the number is
        // whole.
        QTest::newRow("2^63") << V::number(std::ldexp(1.0, 63)) << "\"9223372036854776000\"" << "none" << "none";
        // Large, non-finite and NaN values print in exponent or word form, and none of them gives
        // an integer.
        QTest::newRow("1e20") << V::number(1e20) << "\"1e+20\"" << "none" << "none";
        QTest::newRow("NaN") << V::number(kNaN) << "\"nan\"" << "none" << "none";
        QTest::newRow("infinity") << V::number(-kInfinity) << "\"-inf\"" << "none" << "none";
        // Only booleans and strings give a bool, so a number such as 7 or 1 still reads as none
        // for boolValue.
        QTest::newRow("false") << V::boolean(false) << "\"false\"" << "false" << "none";
        QTest::newRow("true") << V::boolean(true) << "\"true\"" << "true" << "none";
        // Any string gives a bool: "YES" and "1" give true, while "no", "" and " true" give false.
        // The last one shows that the text is not trimmed.
        QTest::newRow("YES") << V::string("YES") << "\"YES\"" << "true" << "none";
        QTest::newRow("1 as text") << V::string("1") << "\"1\"" << "true" << "1";
        QTest::newRow("no") << V::string("no") << "\"no\"" << "false" << "none";
        QTest::newRow("empty text") << V::string("") << "\"\"" << "false" << "none";
        QTest::newRow("padded true") << V::string(" true") << "\" true\"" << "false" << "none";
        // Integer text may carry one leading sign followed by digits only. So "+42" gives 42 and
        // "-0" gives 0, while fractions, padding, a lone or doubled sign, and exponents give none.
        QTest::newRow("+42") << V::string("+42") << "\"+42\"" << "false" << "42";
        QTest::newRow("-0") << V::string("-0") << "\"-0\"" << "false" << "0";
        QTest::newRow("4.0") << V::string("4.0") << "\"4.0\"" << "false" << "none";
        QTest::newRow("padded 4") << V::string(" 4") << "\" 4\"" << "false" << "none";
        QTest::newRow("minus alone") << V::string("-") << "\"-\"" << "false" << "none";
        QTest::newRow("two signs") << V::string("+-1") << "\"+-1\"" << "false" << "none";
        QTest::newRow("exponent") << V::string("1e3") << "\"1e3\"" << "false" << "none";
        // A digit outside ASCII gives none, so only ASCII digits are accepted.
        QTest::newRow("Arabic-Indic digit") << V::string(QStringLiteral("\u0664")) << "\"\u0664\"" << "false" << "none";
        // Text one past the qint64 range gives none, while the exact minimum on the next row is
        // accepted.
        QTest::newRow("2^63 as text") << V::string("9223372036854775808") << "\"9223372036854775808\"" << "false"
                                      << "none";
        QTest::newRow("-2^63 as text") << V::string("-9223372036854775808") << "\"-9223372036854775808\"" << "false"
                                       << "-9223372036854775808";
        // Arrays, objects and null give none from all three readers, including the string reader.
        QTest::newRow("array") << V::array({V::number(1)}) << "none" << "none" << "none";
        QTest::newRow("object") << V::object({}) << "none" << "none" << "none";
        QTest::newRow("null") << V::null() << "none" << "none" << "none";
    }
    void accessors()
    {
        QFETCH(V, value);
        QFETCH(QString, string);
        QFETCH(QString, boolean);
        QFETCH(QString, integer);
        QCOMPARE(optionalText(value.stringValue()), string);
        QCOMPARE(optionalText(value.boolValue()), boolean);
        QCOMPARE(optionalText(value.intValue()), integer);
    }

    void equality_data()
    {
        QTest::addColumn<V>("a");
        QTest::addColumn<V>("b");
        QTest::addColumn<bool>("equal");
        const V withNaN = V::array({V::number(kNaN)});
        // Numbers compare as IEEE doubles, so 0 equals -0 and NaN never equals NaN.
        QTest::newRow("0 and -0") << V::number(0) << V::number(-0.0) << true;
        QTest::newRow("NaN and itself") << V::number(kNaN) << V::number(kNaN) << false;
        // The same array instance on both sides is still unequal when it holds NaN, so equality
        // never shortcuts on shared storage.
        QTest::newRow("a shared array holding NaN") << withNaN << withNaN << false;
        // Values of different kinds never compare equal, even when they print alike.
        QTest::newRow("1, true") << V::number(1) << V::boolean(true) << false;
        QTest::newRow("1, \"1\"") << V::number(1) << V::string("1") << false;
        QTest::newRow("arrays in order") << V::array({V::number(1), V::null()}) << V::array({V::number(1), V::null()})
                                         << true;
        // Array equality depends on element order, while the objects row shows that key order does
        // not matter.
        QTest::newRow("arrays out of order") << V::array({V::number(1), V::null()})
                                             << V::array({V::null(), V::number(1)}) << false;
        QTest::newRow("objects") << V::object({{"a", V::number(1)}, {"b", V::string("x")}})
                                 << V::object({{"b", V::string("x")}, {"a", V::number(1)}}) << true;
        QTest::newRow("objects, other keys") << V::object({{"a", V::number(1)}}) << V::object({{"b", V::number(1)}})
                                             << false;
        QTest::newRow("null, null") << V::null() << V::null() << true;
    }
    void equality()
    {
        QFETCH(V, a);
        QFETCH(V, b);
        QFETCH(bool, equal);
        QCOMPARE(a == b, equal);
        // Each row is checked in both directions to catch a comparison that is not symmetric.
        QCOMPARE(b == a, equal);
    }

    void keyedForm_data()
    {
        QTest::addColumn<V>("value");
        QTest::addColumn<QByteArray>("json");
        // Each value is written as an object with one key naming its case and the payload under
        // "_0". Null carries an empty object instead.
        QTest::newRow("number") << V::number(2.5) << QByteArray(R"({"number":{"_0":2.5}})");
        QTest::newRow("null") << V::null() << QByteArray(R"({"null":{}})");
        // Array elements and object members are written in the same keyed form one level down,
        // while object keys themselves stay as they are.
        QTest::newRow("array") << V::array({V::string("a"), V::null()})
                               << QByteArray(R"({"array":{"_0":[{"string":{"_0":"a"}},{"null":{}}]}})");
        QTest::newRow("object") << V::object({{"k", V::boolean(true)}})
                                << QByteArray(R"({"object":{"_0":{"k":{"bool":{"_0":true}}}}})");
    }
    void keyedForm()
    {
        QFETCH(V, value);
        QFETCH(QByteArray, json);
        // encode returns an optional. value_or turns a failure into a readable mismatch instead of
        // an abort on dereference.
        QCOMPARE(value.encode().value_or("failed"), json);
        QCOMPARE(V::decode(json), value);
    }

    void keyedRoundTrip()
    {
        // This mixes escaping in text (accent, newline, quote), doubles that must survive exactly
        // (-0.1, 1e300) and an empty object key.
        const V value = V::object({{"s", V::string("é\n\"")},
                                   {"n", V::array({V::number(-0.1), V::number(1e300), V::number(-7)})},
                                   {"o", V::object({{"", V::null()}, {"b", V::boolean(false)}})}});
        QCOMPARE(V::decode(value.encode().value()), value);
        // JSON has no infinity, so encoding fails as a whole even when the infinity is nested one
        // level down.
        QVERIFY(!V::array({V::number(kInfinity)}).encode());
    }

    // A value nested deeper than its keyed form can be read back is not written at all.
    void keyedDepthLimit_data()
    {
        QTest::addColumn<int>("levels");
        QTest::addColumn<bool>("objects"); // objects instead of arrays, every other level
        QTest::addColumn<bool>("written");
        // The limit sits exactly between 340 and 341 levels of arrays. The mixed rows check that
        // object levels count toward the same depth.
        QTest::newRow("340 arrays") << 340 << false << true;
        QTest::newRow("341 arrays") << 341 << false << false;
        QTest::newRow("340 arrays and objects") << 340 << true << true;
        QTest::newRow("400 arrays and objects") << 400 << true << false;
    }
    void keyedDepthLimit()
    {
        QFETCH(int, levels);
        QFETCH(bool, objects);
        QFETCH(bool, written);
        V value = V::string("deepest");
        for (int level = 0; level < levels; ++level)
            value = objects && level % 2 ? V::object({{"k", value}}) : V::array({V::null(), value});
        // nestsDeeperThan must agree with encode: a value that is too deep is exactly one that is
        // not written.
        QCOMPARE(value.nestsDeeperThan(V::maxNesting), !written);
        QCOMPARE(value.encode().has_value(), written);
        if (written)
            QCOMPARE(V::decode(*value.encode()), value);
    }

    void keyedDecoding_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("outcome");
        // The root path is empty, which gives the two spaces before the description.
        const QString wrongCount = QStringLiteral("typeMismatch  / Invalid number of keys found, expected one.");
        QTest::newRow("no key") << QByteArray("{}") << wrongCount;
        // Unknown keys do not count as cases. So an object with no known key, or with two known
        // keys, fails, while an unknown key beside one known case is ignored.
        QTest::newRow("only unknown keys") << QByteArray(R"({"extra":1})") << wrongCount;
        QTest::newRow("two cases") << QByteArray(R"({"string":{"_0":"a"},"number":{"_0":1}})") << wrongCount;
        QTest::newRow("extra key ignored") << QByteArray(R"({"string":{"_0":"a"},"extra":1})") << "ok";
        QTest::newRow("extra payload member ignored") << QByteArray(R"({"bool":{"_0":true,"_1":2}})") << "ok";
        QTest::newRow("null ignores members") << QByteArray(R"({"null":{"_0":5}})") << "ok";
        // A missing payload is keyNotFound, while an explicit null payload is valueNotFound. Paths
        // join keys with dots and array indices with brackets.
        QTest::newRow("missing payload") << QByteArray(R"({"number":{}})") << "keyNotFound number._0";
        QTest::newRow("number as text") << QByteArray(R"({"number":{"_0":"1"}})") << "typeMismatch number._0";
        QTest::newRow("bool as number") << QByteArray(R"({"bool":{"_0":1}})") << "typeMismatch bool._0";
        QTest::newRow("case not an object") << QByteArray(R"({"string":"a"})") << "typeMismatch string";
        QTest::newRow("null payload") << QByteArray(R"({"string":{"_0":null}})") << "valueNotFound string._0";
        QTest::newRow("nested bad element")
            << QByteArray(R"({"array":{"_0":[{"null":{}},{"number":{}}]}})") << "keyNotFound array._0[1].number._0";
        QTest::newRow("nested two keys") << QByteArray(R"({"object":{"_0":{"k":{}}}})")
                                         << "typeMismatch object._0.k / Invalid number of keys found, expected one.";
        QTest::newRow("nested not an object") << QByteArray(R"({"array":{"_0":[1]}})") << "typeMismatch array._0[0]";
        // Unparseable input reports an empty path and no description, leaving only the kind and
        // its trailing space.
        QTest::newRow("not JSON") << QByteArray("{") << "dataCorrupted ";
    }
    void keyedDecoding()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, outcome);
        // The decoded value is discarded; only whether decode threw, and with what, is compared.
        QCOMPARE(decodingOutcome([&json] { (void)V::decode(json); }), outcome);
    }

    void toolDefinition_data()
    {
        QTest::addColumn<TaviAgentToolDefinition>("tool");
        QTest::addColumn<QByteArray>("json");
        // Tools use the function-call shape: type "function" wrapping name, description and
        // parameters. Missing parameters become an empty object.
        QTest::newRow("no parameters") << TaviAgentToolDefinition{.name = "now", .description = "The time."}
                                       << QByteArray(R"({"function":{"description":"The time.","name":"now",)"
                                                     R"("parameters":{}},"type":"function"})");
        QTest::newRow("nested parameters")
            << TaviAgentToolDefinition{.name = "find",
                                       .description = "d",
                                       .parametersJSON = {{"type", V::string("object")},
                                                          {"required", V::array({V::string("q")})},
                                                          {"default", V::null()}}}
            << QByteArray(R"({"function":{"description":"d","name":"find","parameters":)"
                          R"({"default":null,"required":["q"],"type":"object"}},"type":"function"})");
    }
    void toolDefinition()
    {
        QFETCH(TaviAgentToolDefinition, tool);
        QFETCH(QByteArray, json);
        // QJsonObject serialises its keys in sorted order, so the expected bytes list keys
        // alphabetically whatever order they were inserted in.
        QCOMPARE(QJsonDocument(tool.toOpenAIDictionary()).toJson(QJsonDocument::Compact), json);
    }

    void recordEquality()
    {
        // Changing a single argument value is enough to make tool calls unequal.
        const TaviAgentToolCall call{.id = "c1", .name = "search", .arguments = {{"q", V::string("a")}}};
        TaviAgentToolCall other = call;
        QCOMPARE(other, call);
        other.arguments["q"] = V::string("b");
        QVERIFY(!(other == call));
        const TaviAgentStepRecord first = step("search(q=a)", instant(1000));
        TaviAgentStepRecord later = first;
        // A one-millisecond change in timestamp makes step records unequal, so timestamps are
        // compared at least to the millisecond.
        later.timestamp = instant(1001);
        QVERIFY(!(later == first));
    }

    void messageJson()
    {
        const TaviAgentChatMessage message = sampleMessage();
        const QByteArray json = message.toJson();
        // The expected bytes keep fields in declaration order rather than sorted order. UUIDs are
        // upper-case without braces, and timestamps are UTC with a three-digit fraction and a Z.
        QCOMPARE(json, QByteArray("{\"id\":\"0F8FAD5B-D9CB-469F-A165-70867728950E\",\"role\":\"assistant\","
                                  "\"text\":\"Hi \\\"you\\\"\",\"steps\":[{\"id\":\"7C9E6679-7425-40DE-944B-E07FC1F90AE7\","
                                  "\"toolName\":\"search\",\"summary\":\"search(q=a)\",\"ok\":false,"
                                  "\"timestamp\":\"2026-05-01T09:30:00.250Z\"}],\"isError\":false,"
                                  "\"timestamp\":\"2026-05-01T09:30:01.005Z\"}"));
        QCOMPARE(TaviAgentChatMessage::decode(json), message);

        // Made now, with the clock's milliseconds: still equal after the round trip.
        const TaviAgentChatMessage now{.id = QUuid::createUuid(),
                                       .role = TaviAgentChatMessage::Role::user,
                                       .text = "q",
                                       .steps = {step("s", QDateTime::currentDateTime())},
                                       .isError = true,
                                       .timestamp = QDateTime::currentDateTimeUtc()};
        QCOMPARE(TaviAgentChatMessage::decode(now.toJson()), now);
    }

    void messageDecoding_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("outcome");
        // Every row starts from one valid message and swaps a single substring. Replacing an empty
        // string with an empty string leaves the baseline as it is.
        const auto with = [](const char *replaced, const char *by) {
            QByteArray json = R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","role":"user","text":"t","steps":[],)"
                              R"("isError":false,"timestamp":"2026-05-01T09:30:00Z","other":1})";
            return json.replace(replaced, by);
        };
        // The baseline already covers a lower-case id, whole seconds with no fraction, and an
        // unknown "other" key that is ignored.
        QTest::newRow("whole seconds, lower-case id, unknown key") << with("", "") << "ok";
        // An offset in place of Z and a six-digit fraction are both accepted.
        QTest::newRow("offset and a long fraction") << with("09:30:00Z", "11:30:00.123456+02:00") << "ok";
        // Role names are matched exactly and case-sensitively, so "system" and "User" are both
        // rejected as corrupted.
        QTest::newRow("role system") << with("\"user\"", "\"system\"") << "dataCorrupted role";
        QTest::newRow("role User") << with("\"user\"", "\"User\"") << "dataCorrupted role";
        QTest::newRow("no steps") << with("\"steps\":[],", "") << "keyNotFound steps";
        QTest::newRow("steps null") << with("[]", "null") << "valueNotFound steps";
        // Errors inside a step carry its index in the path. The id "x" fails as corrupted before
        // the step's missing fields are reported.
        QTest::newRow("bad step") << with("[]", R"([{"id":"x"}])") << "dataCorrupted steps[0].id";
        QTest::newRow("id with braces") << with("\"0f8fad5b-d9cb-469f-a165-70867728950e\"",
                                                "\"{0f8fad5b-d9cb-469f-a165-70867728950e}\"")
                                        << "dataCorrupted id";
        // Strict decoding does not turn 0 into false, unlike the lenient boolValue reader.
        QTest::newRow("isError as number") << with("\"isError\":false", "\"isError\":0") << "typeMismatch isError";
        // A timestamp needs a zone, and a decimal point needs at least one digit after it.
        QTest::newRow("date without zone") << with("09:30:00Z", "09:30:00") << "dataCorrupted timestamp";
        QTest::newRow("empty fraction") << with("09:30:00Z", "09:30:00.Z") << "dataCorrupted timestamp";
    }
    void messageDecoding()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, outcome);
        QCOMPARE(decodingOutcome([&json] { (void)TaviAgentChatMessage::decode(json); }), outcome);
    }

    void fractionalDates()
    {
        // Here .5 means 500 ms and the +02:00 offset is subtracted. The result lands 250 ms after
        // the step instant in sampleMessage, which is epoch millisecond 1777627800500.
        const TaviAgentChatMessage message = TaviAgentChatMessage::decode(
            R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","role":"user","text":"t","steps":[],)"
            R"("isError":false,"timestamp":"2026-05-01T11:30:00.5+02:00"})");
        QCOMPARE(message.timestamp, instant(1777627800500));
    }
};

// A core-application main is used because no test here needs a GUI.
QTEST_GUILESS_MAIN(tst_TaviAgentChatRecords)
#include "tst_TaviAgentChatRecords.moc"
