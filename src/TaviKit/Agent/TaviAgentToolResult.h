#pragma once

#include <QString>

// What running one tool gave.
struct TaviAgentToolResult
{
    bool ok = false;
    // The text the model gets back (and the caller, when the tool asks for the user).
    QString output;
    // True ends the agent loop once the turn's other calls have run; `output` is then the answer.
    bool requiresHumanAction = false;

    bool operator==(const TaviAgentToolResult &) const = default;
};
