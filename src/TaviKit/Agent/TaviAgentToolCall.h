#pragma once

#include "TaviKit/Agent/AnySendableValue.h"

#include <QString>

// One call of a tool the model asked for.
struct TaviAgentToolCall
{
    QString id;   // the model's call id, or a generated UUID text when the reply had none
    QString name; // the tool's name, as the model wrote it
    AnySendableValue::Object arguments{};

    bool operator==(const TaviAgentToolCall &) const = default;
};
