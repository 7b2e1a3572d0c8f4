// The kit's strict JSON reader over any object, every accessor on every key; and
// the kit's JSON writer, whose quoting must read back as the same text. An integer
// the reader accepts is the number the document holds; an accepted date is written
// back as text that reads as the same date.
#include "FuzzSupport.h"

#include "TaviKit/Utilities/TaviISO8601.h"
#include "TaviKit/Utilities/TaviJsonObjectReader.h"
#include "TaviKit/Utilities/TaviJsonObjectWriter.h"

#include <QJsonArray>
#include <QJsonValue>

#include <cmath>
#include <limits>

namespace {

void checkInteger(const QJsonValue &value)
{
    const std::optional<qint64> wide = TaviJsonObjectReader::toInt64(value);
    const std::optional<qint32> narrow = TaviJsonObjectReader::toInt32(value);
    if (wide) {
        FUZZ_CHECK(value.isDouble());
        // The reader keeps the exact integer; as a double it is the value's nearest.
        FUZZ_CHECK(static_cast<double>(*wide) == value.toDouble());
    }
    if (narrow)
        FUZZ_CHECK(wide && *wide == *narrow);
    else if (wide)
        FUZZ_CHECK(*wide < std::numeric_limits<qint32>::min() || *wide > std::numeric_limits<qint32>::max());
}

void checkKey(const QJsonObject &object, const QString &name)
{
    // The reader takes its keys as Latin-1 C strings.
    const QByteArray key = name.toLatin1();
    if (QString::fromLatin1(key) != name || key.contains('\0'))
        return;
    const char *k = key.constData();
    const QJsonValue value = object.value(name);
    const bool present = !value.isNull() && !value.isUndefined();

    TaviJsonObjectReader reader(object);
    FUZZ_CHECK(reader.has(k) == present);
    (void)reader.string(k);
    (void)reader.int64(k);
    (void)reader.int32(k);
    (void)reader.number(k);
    (void)reader.boolean(k);
    (void)reader.strings(k);
    (void)reader.int32s(k);
    (void)reader.object(k);
    (void)reader.array(k);
    // One value has one type: every required accessor but at most one fails.
    FUZZ_CHECK(!reader.ok());

    TaviJsonObjectReader dates(object);
    const QDateTime date = dates.date(k);
    if (dates.ok()) {
        FUZZ_CHECK(date.isValid() && date.timeSpec() == Qt::UTC);
        const QString written = TaviISO8601::format(date);
        FUZZ_CHECK_MSG(TaviISO8601::parse(written) == date, written);
    }

    // An optional value is there whenever the key is; a wrong type fails the reader.
    const auto checkOptional = [&](auto read, bool rightType) {
        TaviJsonObjectReader optionals(object);
        FUZZ_CHECK((optionals.*read)(k).has_value() == present);
        FUZZ_CHECK(optionals.ok() == (!present || rightType));
    };
    checkOptional(&TaviJsonObjectReader::optionalString, value.isString());
    checkOptional(&TaviJsonObjectReader::optionalBoolean, value.isBool());
    checkOptional(&TaviJsonObjectReader::optionalNumber, value.isDouble());
    checkOptional(&TaviJsonObjectReader::optionalObject, value.isObject());
    TaviJsonObjectReader integers(object);
    (void)integers.optionalInt64(k);
    (void)integers.optionalInt32(k);

    checkInteger(value);
    for (const QJsonValue &item : value.toArray())
        checkInteger(item);
}

// The writer's output is read back by the reader: a string goes through unchanged.
void checkWriter(const QString &text)
{
    TaviJsonObjectWriter writer;
    writer.string("text", text).strings("lines", text.split(u'\n'));
    const std::optional<QByteArray> written = writer.finish();
    FUZZ_CHECK(written.has_value());
    const std::optional<QJsonObject> object = TaviJsonObjectReader::parseObject(*written);
    FUZZ_CHECK_MSG(object.has_value(), QString::fromUtf8(*written));
    TaviJsonObjectReader reader(*object);
    FUZZ_CHECK(reader.string("text") == text);
    FUZZ_CHECK(reader.strings("lines") == text.split(u'\n'));
    FUZZ_CHECK(reader.ok());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QuillonFuzz::bytes(data, size);
    if (const std::optional<QJsonObject> object = TaviJsonObjectReader::parseObject(bytes)) {
        const QStringList keys = object->keys();
        for (const QString &key : keys)
            checkKey(*object, key);
        checkKey(*object, QStringLiteral("absent key"));
    }
    checkWriter(QString::fromUtf8(bytes));
    return 0;
}
