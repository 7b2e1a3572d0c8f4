#pragma once

#include "TaviKit/AI/TaviAIJsonDecoder.h"

#include <QJsonObject>

#include <tuple>

// Fifteen capability flags of a model, in this order (the order of aggregate initialisation
// too). Every flag is required in JSON; none defaults to false when missing.
struct TaviAIModelCapabilities
{
    bool toolCalling = false;
    bool parallelToolCalling = false;
    bool vision = false;
    bool reasoning = false;
    bool structuredOutputs = false;
    bool jsonMode = false;
    bool streaming = false;
    bool systemPrompt = false;
    bool promptCaching = false;
    bool webSearch = false;
    bool computerUse = false;
    bool codeExecution = false;
    bool pdfInput = false;
    bool audioInput = false;
    bool audioOutput = false;

    static TaviAIModelCapabilities fromJson(const TaviAIJsonDecoder &json);
    QJsonObject toJsonObject() const;

    auto fields() const
    {
        return std::tie(toolCalling, parallelToolCalling, vision, reasoning, structuredOutputs, jsonMode, streaming,
                        systemPrompt, promptCaching, webSearch, computerUse, codeExecution, pdfInput, audioInput,
                        audioOutput);
    }
    bool operator==(const TaviAIModelCapabilities &other) const;
};

size_t qHash(const TaviAIModelCapabilities &capabilities, size_t seed = 0);
