#pragma once

#include "TaviKit/Agent/TaviAgentStepRecord.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// One message of an agent conversation as its caller keeps it. `id`, `role` and `timestamp` stay
// as made; the caller may change the rest.
//
// JSON: {"id", "role", "text", "steps", "isError", "timestamp"} in this order; "role" is "user"
// or "assistant", "steps" an array of step records (TaviAgentStepRecord), "id" and "timestamp"
// as there. Decoding needs every key ("steps": [] when there are none), exactly "user" or
// "assistant", and throws TaviJSONDecodingError.
struct TaviAgentChatMessage
{
    enum class Role { user, assistant };

    QUuid id;
    Role role = Role::user;
    QString text;
    QList<TaviAgentStepRecord> steps{};
    // An error notice: shown to the user, never sent to the model.
    bool isError = false;
    QDateTime timestamp;

    static QString toRaw(Role role);
    // Exactly "user" or "assistant".
    static std::optional<Role> roleFromRaw(const QString &raw);

    QByteArray toJson() const;
    static TaviAgentChatMessage fromJson(const TaviJsonDecoder &json);
    static TaviAgentChatMessage decode(const QByteArray &bytes);

    bool operator==(const TaviAgentChatMessage &) const = default;
};
