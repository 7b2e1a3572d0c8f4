/*
 * Finds the answer text in provider JSON without throwing; a wrong type anywhere counts as absent.
 * Small helpers read a string, the first choice, the texts of content parts, and a nested
 * message's content. The three public functions try those places in a fixed order and move to the
 * next place only when the current one holds no text.
 */
#include "TaviKit/AI/TaviAIChatAnswers.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QStringList>

using TaviAIChatAnswers::objectsOf;

namespace {

std::optional<QString> stringOf(const QJsonValue &value)
{
    // Only JSON strings count; numbers, null and objects give nothing rather than a converted
    // value.
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

// The first element of "choices", when that is a non-empty array of objects.
std::optional<QJsonObject> firstChoice(const QJsonObject &object)
{
    // One non-object element anywhere in "choices" makes objectsOf fail, so there is then no first
    // choice even when the first element is an object.
    const std::optional<QList<QJsonObject>> choices = objectsOf(object.value(QLatin1String("choices")));
    if (!choices || choices->isEmpty())
        return std::nullopt;
    return choices->first();
}

// The "text" strings of content parts, in order; parts without one are skipped.
QStringList partTexts(const QList<QJsonObject> &parts)
{
    QStringList texts;
    for (const QJsonObject &part : parts)
        if (const std::optional<QString> text = stringOf(part.value(QLatin1String("text"))))
            texts << *text;
    return texts;
}

// The "content" string of `object`'s `key` object.
std::optional<QString> contentOf(const QJsonObject &object, const char *key)
{
    const QJsonValue inner = object.value(QLatin1String(key));
    return inner.isObject() ? stringOf(inner.toObject().value(QLatin1String("content"))) : std::nullopt;
}

} // namespace

namespace TaviAIChatAnswers {

std::optional<QList<QJsonObject>> objectsOf(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QList<QJsonObject> objects;
    // All or nothing: the first non-object element rejects the whole array, while an empty array
    // gives an empty but present list.
    for (const QJsonValue element : value.toArray()) {
        if (!element.isObject())
            return std::nullopt;
        objects.append(element.toObject());
    }
    return objects;
}

std::optional<QString> nonStreamingContent(const QJsonObject &answer)
{
    if (const std::optional<QJsonObject> choice = firstChoice(answer)) {
        const QJsonValue message = choice->value(QLatin1String("message"));
        if (message.isObject()) {
            const QJsonValue content = message.toObject().value(QLatin1String("content"));
            // A string content ends the search even when it is blank; "  " returns "" and the
            // top-level message is not tried.
            if (content.isString())
                return content.toString().trimmed();
            if (const std::optional<QList<QJsonObject>> parts = objectsOf(content)) {
                const QString joined = partTexts(*parts).join(QLatin1Char('\n'));
                // Parts whose texts join to nothing fall through to the top-level message and
                // "response".
                if (!joined.isEmpty())
                    return joined.trimmed();
            }
        }
    }
    if (const std::optional<QString> content = contentOf(answer, "message"))
        return content->trimmed();
    if (const std::optional<QString> response = stringOf(answer.value(QLatin1String("response"))))
        return response->trimmed();
    return std::nullopt;
}

std::optional<QString> openAIStreamDelta(const QJsonObject &chunk)
{
    const std::optional<QJsonObject> choice = firstChoice(chunk);
    if (!choice)
        return std::nullopt;
    const QJsonValue delta = choice->value(QLatin1String("delta"));
    if (delta.isObject()) {
        const QJsonValue content = delta.toObject().value(QLatin1String("content"));
        // An empty string is returned as it is; TaviAIChatStream then queues no piece for it.
        if (content.isString())
            return content.toString();
        if (const std::optional<QList<QJsonObject>> parts = objectsOf(content)) {
            const QString joined = partTexts(*parts).join(QString());
            // Parts with no text give nothing straight away. For example, delta content
            // [{"type":"x"}] yields nothing even when the choice also has a message.
            return joined.isEmpty() ? std::nullopt : std::optional<QString>(joined);
        }
    }
    // Reached when "delta" is missing or is not an object.
    if (const std::optional<QString> content = contentOf(*choice, "message"))
        return content;
    return stringOf(choice->value(QLatin1String("text")));
}

std::optional<QString> ollamaStreamDelta(const QJsonObject &line)
{
    if (const std::optional<QString> content = contentOf(line, "message"))
        return content;
    return stringOf(line.value(QLatin1String("response")));
}

} // namespace TaviAIChatAnswers
