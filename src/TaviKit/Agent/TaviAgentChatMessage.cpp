/*
 * Converts an agent chat message to and from its JSON text, handing each step to
 * TaviAgentStepRecord's own toJson and fromJson and borrowing that type's helpers for the id and
 * timestamp keys. decode parses the bytes into a decoder and goes through fromJson, so both read
 * paths apply the same checks.
 */
#include "TaviKit/Agent/TaviAgentChatMessage.h"

#include "TaviKit/Utilities/TaviISO8601.h"
#include "TaviKit/Utilities/TaviJsonObjectWriter.h"

QString TaviAgentChatMessage::toRaw(Role role)
{
    // Any role other than assistant writes "user"; the enum has only these two, so roleFromRaw
    // reads every written value back.
    return role == Role::assistant ? QStringLiteral("assistant") : QStringLiteral("user");
}

std::optional<TaviAgentChatMessage::Role> TaviAgentChatMessage::roleFromRaw(const QString &raw)
{
    if (raw == QLatin1String("user"))
        return Role::user;
    if (raw == QLatin1String("assistant"))
        return Role::assistant;
    return std::nullopt;
}

QByteArray TaviAgentChatMessage::toJson() const
{
    // Each step is serialized first, so the writer can embed the finished objects as the "steps"
    // array in one call.
    QList<QByteArray> stepObjects;
    for (const TaviAgentStepRecord &step : steps)
        stepObjects.append(step.toJson());
    TaviJsonObjectWriter writer;
    writer.string("id", TaviAgentStepRecord::uuidText(id))
        .string("role", toRaw(role))
        .string("text", text)
        .objects("steps", stepObjects)
        .boolean("isError", isError)
        .string("timestamp", TaviISO8601::formatMilliseconds(timestamp));
    // A writer that fails to finish yields an empty byte array rather than an error.
    return writer.finish().value_or(QByteArray());
}

TaviAgentChatMessage TaviAgentChatMessage::fromJson(const TaviJsonDecoder &json)
{
    const QUuid id = TaviAgentStepRecord::uuid(json, "id");
    const std::optional<Role> role = roleFromRaw(json.string("role"));
    // An unknown or differently cased role fails decoding with the path of "role" instead of
    // falling back to user.
    if (!role)
        throw TaviJSONDecodingError::dataCorrupted(json.pathOf("role"));
    return {.id = id,
            .role = *role,
            .text = json.string("text"),
            .steps = json.records("steps", &TaviAgentStepRecord::fromJson),
            .isError = json.boolean("isError"),
            .timestamp = TaviAgentStepRecord::date(json, "timestamp")};
}

TaviAgentChatMessage TaviAgentChatMessage::decode(const QByteArray &bytes)
{
    return fromJson(TaviJsonDecoder(TaviJsonDecoder::parseObject(bytes)));
}
