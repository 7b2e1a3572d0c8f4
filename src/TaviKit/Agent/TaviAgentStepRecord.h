#pragma once

#include "TaviKit/Utilities/TaviJsonDecoder.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>

// The visible trace of one tool call an agent chat ran.
//
// JSON (for callers that keep conversations): {"id", "toolName", "summary", "ok", "timestamp"} in
// this order; "id" the UUID's 36-character hyphenated text (written in capitals, read in any
// case), "timestamp" ISO-8601 UTC with milliseconds ("2026-05-01T09:30:00.250Z", read also
// without a fraction or with an offset). Decoding needs every key, ignores others, and throws
// TaviJSONDecodingError.
struct TaviAgentStepRecord
{
    QUuid id;
    QString toolName;
    QString summary; // the tool's name and its first arguments, secrets masked
    bool ok = false;
    QDateTime timestamp;

    QByteArray toJson() const;
    static TaviAgentStepRecord fromJson(const TaviJsonDecoder &json);
    static TaviAgentStepRecord decode(const QByteArray &bytes);

    bool operator==(const TaviAgentStepRecord &) const = default;

    // The shared pieces of the agent records' JSON.
    static QString uuidText(const QUuid &id);
    static QUuid uuid(const TaviJsonDecoder &json, const char *key);
    static QDateTime date(const TaviJsonDecoder &json, const char *key);
};
