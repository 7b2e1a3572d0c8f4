#pragma once

#include "TaviKit/Agent/AnySendableValue.h"

#include <QJsonObject>
#include <QString>

// One tool a caller offers the model in an agent chat.
struct TaviAgentToolDefinition
{
    QString name;        // the function name the model calls it by
    QString description; // what the tool does, for the model
    // The argument description, sent as the function's "parameters".
    AnySendableValue::Object parametersJSON{};

    // The tool in a chat-completion request: {"type": "function", "function": {"name",
    // "description", "parameters"}}; "parameters" is an object also when the map is empty.
    QJsonObject toOpenAIDictionary() const;

    bool operator==(const TaviAgentToolDefinition &) const = default;
};
