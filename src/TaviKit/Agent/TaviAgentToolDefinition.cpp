/*
 * Builds the chat-completion tool entry by nesting the name, description and converted parameters
 * map inside a function-typed object.
 */
#include "TaviKit/Agent/TaviAgentToolDefinition.h"

QJsonObject TaviAgentToolDefinition::toOpenAIDictionary() const
{
    return QJsonObject{
        {QStringLiteral("type"), QStringLiteral("function")},
        {QStringLiteral("function"),
         QJsonObject{{QStringLiteral("name"), name},
                     {QStringLiteral("description"), description},
                     {QStringLiteral("parameters"), AnySendableValue::toJsonObject(parametersJSON)}}},
    };
}
