#pragma once

#include "TaviKit/AI/TaviAIConfig.h"
#include "TaviKit/Agent/TaviAgentChatMessage.h"
#include "TaviKit/Agent/TaviAgentStepRecord.h"
#include "TaviKit/Agent/TaviAgentToolCall.h"
#include "TaviKit/Agent/TaviAgentToolDefinition.h"
#include "TaviKit/Agent/TaviAgentToolResult.h"
#include "TaviKit/Localization/TaviLanguage.h"
#include "TaviKit/Utilities/TaviCancellation.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class TaviCreditsAccountManager;
class TaviCreditsAccountStoreInterface;

// Runs one user turn of a tool-using assistant conversation: the model may ask for tools, the
// caller runs them, the results go back to the model, until it answers in plain text, a tool
// asks for the user, or the step limit is reached.
//
// Trust. The engine runs nothing itself and trusts no reply: a call the model asks for goes only
// to the caller's `executeTool`, and only when it names a tool the caller offered (any other name
// gets the result ok = false, "Unknown tool: NAME", without reaching the caller; so do arguments
// nested deeper than a stored AnySendableValue may be, with "Refused: the arguments of NAME are
// nested more than 340 levels deep."). Whatever a tool
// returns goes back to the model only as text. `executeTool` must gate every side effect itself:
// the model's arguments, and the page or file text it quotes, are outside input.
//
// A turn. The request carries the system prompt, the last 10 messages of the history (error
// notices and blank ones skipped after the window is taken; each cut to 2400 characters), the
// user message and the offered tools. Per reply: native tool calls (OpenAI "tool_calls"), else one
// call written as a JSON block in the text ({"tool": NAME, "arguments": {...}}), else the reply is
// the answer (trimmed; "Done." when blank). Each call runs in order; its step is reported through
// `onToolStep` before its result goes on the list; a tool output goes back cut to 6000
// characters. A result asking for the user ends the loop after the turn's calls with that output
// (the last such one). At most `maxSteps` turns (clamped to 1...14), then the limit text.
// "Characters" are user-perceived characters. Texts follow the interface language at the moment.
//
// One request. POST of {"model", "messages", "stream": false, "tools", "tool_choice": "auto"} to
// the configuration's endpoint as written ("tools" when any are offered, "tool_choice" besides it
// for every provider but Ollama); credentials by TaviAICredentials (a local Ollama server gets
// none; an OpenAI-compatible server the given key; the gateway the key, else the saved account
// token, which goes only to the gateway's own origin). Never cached; redirects only within the
// endpoint's origin; gives up after 90 s without a byte. A local Ollama server that answers 400
// about tools is asked once more without them. The gateway's live balance goes to the credits
// store when the saved token was used.
//
// Failures, thrown out of the loop unchanged: TaviAIClientError (invalidEndpoint and missingAPIKey
// before anything is sent, the HTTP errors of parseHTTPError, emptyResponse for a reply that is
// not HTTP or none of the readable shapes) and TaviURLError for a failed transfer. Cancellation
// is checked before every request and every tool, and aborts a request in flight: it throws
// TaviURLError::cancelled() (isCancellation()), never a provider error. A tool already running
// is not interrupted; its step is reported and the loop stops at the next check.
//
// Threads. The loop is a coroutine on the caller's thread, which must run an event loop; it does
// one thing at a time. The engine keeps no state between calls; several loops may share it.
class TaviAgentChatEngine
{
public:
    using StepCallback = std::function<QCoro::Task<>(TaviAgentStepRecord)>;
    // Must not throw; a tool that fails returns ok = false with its own text.
    using ToolExecutor = std::function<QCoro::Task<TaviAgentToolResult>(TaviAgentToolCall)>;

    struct Options {
        // Carries every request; none: a session of each loop's own. Must outlive the loops.
        QNetworkAccessManager *session = nullptr;
        // The saved account token's source; none: TaviCreditsAccountManager::shared().
        TaviCreditsAccountManager *accountManager = nullptr;
        // Where the gateway's live balance goes; none: TaviCreditsAccountStore::shared().
        TaviCreditsAccountStoreInterface *store = nullptr;
        // A request gives up once no byte moved for this long.
        std::chrono::milliseconds requestTimeout{90000};
    };

    struct Turn {
        QString systemPrompt;
        QList<TaviAgentChatMessage> history{}; // oldest first
        QString userMessage;
        QList<TaviAgentToolDefinition> tools{};
        TaviAIConfig config{};
        std::optional<QString> apiKey{};
        int maxSteps = kMaxSteps;
        StepCallback onToolStep{};  // none: steps are not reported
        ToolExecutor executeTool{}; // none: every call fails as an unknown tool
        TaviCancellation cancellation{};
    };

    // Native tool calls of one reply message: the calls that name a function, and the whole
    // "tool_calls" list as it came (empty unless it is an array of objects).
    struct NativeToolCalls {
        QList<TaviAgentToolCall> calls;
        QList<QJsonObject> raw;
    };

    static constexpr int kMaxSteps = 14;
    static constexpr int kHistoryWindow = 10;
    static constexpr qsizetype kHistoryMessageLength = 2400;
    static constexpr qsizetype kToolOutputLength = 6000;
    static constexpr qsizetype kSummaryValueLength = 36;

    TaviAgentChatEngine();
    explicit TaviAgentChatEngine(Options options);

    const Options &options() const { return m_options; }

    // The answer of the turn (see the class comment).
    QCoro::Task<QString> runAgentLoop(Turn turn) const;

    // "tool_calls" of a reply message: id (a UUID text when not a string), the function's name,
    // and its arguments (a JSON object, or a string holding one; else none). Elements without a
    // function name are skipped but stay in `raw`.
    static NativeToolCalls parseNativeToolCalls(const QJsonObject &message);
    // One call a model wrote as text: a "```json" block (or the whole text when it is one
    // object) holding {"tool": NAME, "arguments": {...}}. Nothing unless the text holds "\"tool\""
    // and the name is not blank.
    static std::optional<TaviAgentToolCall> parseFallbackJSONToolCall(const QString &text);
    // The text to show for an error a loop threw, in `language`: a TaviAIClientError's own; a
    // local server that cannot be reached (the connection refused, or the texts name port 11434
    // or 1234) and a rejected sign-in get a hint; else the error's description.
    static QString friendlyErrorMessage(const std::exception &error, TaviLanguage language);

    // The step summary of a call: NAME, or NAME(a=x, b=1) with the first two arguments by key,
    // values cut to 36 characters, secrets (keys with password, secret, token, key, auth,
    // credential, cookie or pass in them) as "••••", arrays, objects and null as "…".
    static QString summarizeCall(const TaviAgentToolCall &call);

private:
    struct SingleTurnResult;
    struct Request;

    // One model request, sent again once without tools when a local server refuses them.
    static QCoro::Task<SingleTurnResult> sendSingleTurn(Request request);

    Options m_options;
};
