// What the agent chat reads of a model's output and of stored values: the keyed JSON value
// decoder, the parser of native tool calls over any reply message, and the parser of a tool call
// written as text. Every value they give is read through the lenient readers and summarised as
// the engine does; a decoded value encodes and decodes again to an equal value, so do the
// arguments of a call unless they nest too deeply to be stored, a native call comes from an
// element of the raw list, and a written call has a trimmed, non-empty name.
#include "FuzzSupport.h"

#include "TaviKit/Agent/AnySendableValue.h"
#include "TaviKit/Agent/TaviAgentChatEngine.h"
#include "TaviKit/Utilities/TaviJSONDecodingError.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

void checkValue(const AnySendableValue &value, int depth = 0)
{
    const std::optional<QString> text = value.stringValue();
    const std::optional<qint64> integer = value.intValue();
    (void)value.boolValue();
    if (const std::optional<double> number = value.numberPayload()) {
        FUZZ_CHECK(text.has_value());
        if (integer)
            FUZZ_CHECK(static_cast<double>(*integer) == std::trunc(*number));
    }
    if (const std::optional<QString> payload = value.text(); payload && integer) {
        bool ok = false;
        FUZZ_CHECK(payload->toLongLong(&ok, 10) == *integer && ok);
    }
    if (depth > 64)
        return;
    if (const std::optional<AnySendableValue::Array> elements = value.arrayPayload())
        for (const AnySendableValue &element : *elements)
            checkValue(element, depth + 1);
    if (const std::optional<AnySendableValue::Object> members = value.objectPayload())
        for (const AnySendableValue &member : *members)
            checkValue(member, depth + 1);
}

void checkCall(const TaviAgentToolCall &call)
{
    const QString summary = TaviAgentChatEngine::summarizeCall(call);
    FUZZ_CHECK(summary.startsWith(call.name));
    for (const AnySendableValue &argument : call.arguments)
        checkValue(argument);
    // Arguments the engine lets through to a tool are stored and read back whole.
    const AnySendableValue arguments = AnySendableValue::object(call.arguments);
    if (!arguments.nestsDeeperThan(AnySendableValue::maxNesting))
        if (const std::optional<QByteArray> encoded = arguments.encode())
            FUZZ_CHECK_MSG(AnySendableValue::decode(*encoded) == arguments, QString::fromUtf8(*encoded));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QuillonFuzz::bytes(data, size);
    try {
        const AnySendableValue value = AnySendableValue::decode(bytes);
        checkValue(value);
        if (const std::optional<QByteArray> encoded = value.encode())
            FUZZ_CHECK_MSG(AnySendableValue::decode(*encoded) == value, QString::fromUtf8(*encoded));
    } catch (const TaviJSONDecodingError &) {
    }

    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (document.isObject()) {
        const TaviAgentChatEngine::NativeToolCalls parsed = TaviAgentChatEngine::parseNativeToolCalls(document.object());
        FUZZ_CHECK(parsed.calls.size() <= parsed.raw.size());
        for (const TaviAgentToolCall &call : parsed.calls)
            checkCall(call);
        checkValue(AnySendableValue::fromJson(document.object()));
    }

    const QString text = QuillonFuzz::text(data, size);
    if (const std::optional<TaviAgentToolCall> call = TaviAgentChatEngine::parseFallbackJSONToolCall(text)) {
        FUZZ_CHECK(text.contains(QLatin1String("\"tool\"")));
        FUZZ_CHECK(!call->name.isEmpty() && call->name == call->name.trimmed());
        checkCall(*call);
    }
    return 0;
}
