/*
 * Serializes one tool-call step to JSON and back, and holds the id and timestamp readers that
 * TaviAgentChatMessage uses too. Reading is strict: a malformed UUID or timestamp throws
 * TaviJSONDecodingError carrying the key's path.
 */
#include "TaviKit/Agent/TaviAgentStepRecord.h"

#include "TaviKit/Utilities/TaviISO8601.h"
#include "TaviKit/Utilities/TaviJsonObjectWriter.h"

QString TaviAgentStepRecord::uuidText(const QUuid &id)
{
    // Braces are dropped and hex letters capitalized, giving the 36-character hyphenated text that
    // uuid() accepts.
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QUuid TaviAgentStepRecord::uuid(const TaviJsonDecoder &json, const char *key)
{
    const QString text = json.string(key);
    // Exactly the hyphenated form: no braces, no other spelling Qt would also take.
    const QUuid id = text.size() == 36 ? QUuid::fromString(text) : QUuid();
    // A null QUuid is also what a failed parse gives, so only this exact nil text may decode to
    // it; any other text that parses to null throws.
    const bool isNilText = text == QLatin1String("00000000-0000-0000-0000-000000000000");
    if (id.isNull() && !isNilText)
        throw TaviJSONDecodingError::dataCorrupted(json.pathOf(key));
    return id;
}

QDateTime TaviAgentStepRecord::date(const TaviJsonDecoder &json, const char *key)
{
    // parseFractional gives nothing when the text is not a readable ISO-8601 instant, and that
    // becomes a decoding error for this key.
    const std::optional<QDateTime> instant = TaviISO8601::parseFractional(json.string(key));
    if (!instant)
        throw TaviJSONDecodingError::dataCorrupted(json.pathOf(key));
    return *instant;
}

QByteArray TaviAgentStepRecord::toJson() const
{
    TaviJsonObjectWriter writer;
    writer.string("id", uuidText(id))
        .string("toolName", toolName)
        .string("summary", summary)
        .boolean("ok", ok)
        .string("timestamp", TaviISO8601::formatMilliseconds(timestamp));
    return writer.finish().value_or(QByteArray());
}

TaviAgentStepRecord TaviAgentStepRecord::fromJson(const TaviJsonDecoder &json)
{
    return {.id = uuid(json, "id"),
            .toolName = json.string("toolName"),
            .summary = json.string("summary"),
            .ok = json.boolean("ok"),
            .timestamp = date(json, "timestamp")};
}

TaviAgentStepRecord TaviAgentStepRecord::decode(const QByteArray &bytes)
{
    return fromJson(TaviJsonDecoder(TaviJsonDecoder::parseObject(bytes)));
}
