#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// Where the answer's text stands in what the providers send back: a whole answer, one chunk of
// an OpenAI-style event stream, one line of Ollama's stream. Nothing when the object holds no
// text there.
namespace TaviAIChatAnswers {

// The elements of `value` when it is an array whose every element is an object.
std::optional<QList<QJsonObject>> objectsOf(const QJsonValue &value);

// The first choice's message: its "content" text, or the "text" of its parts joined by line
// feeds (when that is not empty); else Ollama's top-level message "content"; else a
// generate-style "response". Trimmed of white space at both ends.
std::optional<QString> nonStreamingContent(const QJsonObject &answer);

// The first choice's "delta": its "content" text (possibly empty), or the "text" of its parts
// joined with nothing between them (nothing when that is empty, and no other rule is tried);
// else the first choice's message "content"; else the first choice's "text". Untrimmed.
std::optional<QString> openAIStreamDelta(const QJsonObject &chunk);

// The message's "content", else the top-level "response". Untrimmed.
std::optional<QString> ollamaStreamDelta(const QJsonObject &line);

} // namespace TaviAIChatAnswers
