/*
 * Carries out one agent turn as a loop of model requests and tool runs. runAgentLoop builds the
 * message list and then calls sendSingleTurn once per round; that function posts the list to the
 * configured endpoint and reduces the reply to its text and calls through parseNativeToolCalls.
 * When a reply has no native calls, parseFallbackJSONToolCall looks for one in the text. Each call
 * is checked against the offered names and the nesting limit, run through the caller's executor
 * and reported with a summarizeCall summary, and its capped output is appended in the same shape
 * the reply used. friendlyErrorMessage stands apart: it turns whatever the loop threw into text
 * for the user.
 */
#include "TaviKit/Agent/TaviAgentChatEngine.h"

#include "TaviKit/AI/TaviAIChatAnswers.h"
#include "TaviKit/AI/TaviAIClient.h"
#include "TaviKit/AI/TaviAIClientError.h"
#include "TaviKit/AI/TaviAICredentials.h"
#include "TaviKit/Localization/TaviGraphemes.h"
#include "TaviKit/Localization/TaviText.h"
#include "TaviKit/Utilities/TaviHttpRequests.h"
#include "TaviKit/Utilities/TaviURLError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QStringList>
#include <QUuid>

#include <algorithm>
#include <memory>
#include <utility>

// What sendSingleTurn hands back to the loop. An empty `raw` tells the loop that any call it has
// came from the text and not from native tool calls.
struct TaviAgentChatEngine::SingleTurnResult
{
    // Kept untrimmed so that the assistant message sent back repeats the reply exactly; the loop
    // trims it only for the final answer.
    QString text;                   // untrimmed
    QList<TaviAgentToolCall> calls; // parsed from the reply's native tool calls
    QList<QJsonObject> raw;         // the reply's tool-call objects as they came
};

// Everything one model request needs, passed by value so that the retry in sendSingleTurn can
// clear tools and allowTools without touching the loop's copy.
struct TaviAgentChatEngine::Request
{
    QJsonArray messages;
    QJsonArray tools;
    TaviAIConfig config;
    std::optional<QString> apiKey;
    bool allowTools = true;
    Options options;
    QNetworkAccessManager *session = nullptr;
    TaviCancellation cancellation;
};

using TaviAIChatAnswers::objectsOf;

namespace {

// One chat message in the OpenAI shape. `role` is read as Latin-1, so only the fixed ASCII role
// names used in this file are passed.
QJsonObject message(const char *role, const QString &content)
{
    return QJsonObject{{QStringLiteral("role"), QLatin1String(role)}, {QStringLiteral("content"), content}};
}

// An upper-case UUID without braces. A call that arrives without a string id gets one, so each
// tool result can still name its call.
QString newUuidText()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// A cancellation reaches callers as TaviURLError::cancelled at whichever point it is noticed,
// before a request or before a tool.
void checkCancellation(const TaviCancellation &cancellation)
{
    if (cancellation.isCancelled())
        throw TaviURLError::cancelled();
}

// The text of a reply message's "content": a string as it is, the "text" of each part of a list
// joined by line feeds, else empty.
QString contentText(const QJsonObject &message)
{
    const QJsonValue content = message.value(QLatin1String("content"));
    if (content.isString())
        return content.toString();
    QStringList texts;
    // objectsOf yields nothing for a value that is not an array of objects, which leaves the text
    // empty. Parts without a string "text" are dropped, so
    // [{"text":"a"},{"type":"image"},{"text":"b"}] gives "a\nb".
    if (const std::optional<QList<QJsonObject>> parts = objectsOf(content))
        for (const QJsonObject &part : *parts)
            if (const QJsonValue text = part.value(QLatin1String("text")); text.isString())
                texts << text.toString();
    return texts.join(QLatin1Char('\n'));
}

// Counts user-perceived characters. An output of 6001 keeps its first 6000 and gains the
// truncation marker, and the marker does not count toward the limit.
QString capped(const QString &output)
{
    if (TaviGraphemes::count(output) <= TaviAgentChatEngine::kToolOutputLength)
        return output;
    return TaviGraphemes::left(output, TaviAgentChatEngine::kToolOutputLength) + QStringLiteral("\n…[truncated]");
}

// Ordinary string order of keys: by Unicode scalar (UTF-16 order differs above U+FFFF).
bool scalarLess(const QString &a, const QString &b)
{
    const QList<uint> x = a.toUcs4();
    const QList<uint> y = b.toUcs4();
    // The comparison is by code point, so U+10000 (UTF-16 D800 DC00) sorts after U+FFFF here,
    // while QString's UTF-16 comparison would put it before.
    return std::lexicographical_compare(x.cbegin(), x.cend(), y.cbegin(), y.cend());
}

// Matches by substring after lower-casing, so "apiKey", "Authorization" and "passphrase" are all
// masked, as is any key that merely contains "key", such as "monkey".
bool isSecretKey(const QString &key)
{
    static const QStringList markers{QStringLiteral("password"), QStringLiteral("secret"), QStringLiteral("token"),
                                     QStringLiteral("key"),      QStringLiteral("auth"),   QStringLiteral("credential"),
                                     QStringLiteral("cookie"),   QStringLiteral("pass")};
    const QString lower = key.toLower();
    return std::any_of(markers.cbegin(), markers.cend(), [&lower](const QString &marker) { return lower.contains(marker); });
}

// `number` in `text` with no digit right before or after it.
bool containsWholeNumber(const QString &text, QLatin1String number)
{
    // Each hit is tried in turn, starting one past the last. In "112340 and 1234" the first "1234"
    // is rejected because digits surround it, and the second one is accepted.
    for (qsizetype at = text.indexOf(number); at >= 0; at = text.indexOf(number, at + 1)) {
        const qsizetype end = at + number.size();
        const bool digitBefore = at > 0 && text.at(at - 1).isDigit();
        const bool digitAfter = end < text.size() && text.at(end).isDigit();
        if (!digitBefore && !digitAfter)
            return true;
    }
    return false;
}

// Also used when the turn has no executor, so the model still gets a result it can read.
TaviAgentToolResult unknownTool(const QString &name)
{
    return {.ok = false, .output = QStringLiteral("Unknown tool: ") + name, .requiresHumanAction = false};
}

// Arguments nested deeper than a stored value may be (AnySendableValue::maxNesting, the arguments
// object counted) would reach a tool that could keep them but never read them back.
bool argumentsTooDeep(const TaviAgentToolCall &call)
{
    return AnySendableValue::object(call.arguments).nestsDeeperThan(AnySendableValue::maxNesting);
}

TaviAgentToolResult refusedArguments(const QString &name)
{
    return {.ok = false,
            .output = QStringLiteral("Refused: the arguments of %1 are nested more than %2 levels deep.")
                          .arg(name)
                          .arg(AnySendableValue::maxNesting),
            .requiresHumanAction = false};
}

} // namespace

TaviAgentChatEngine::TaviAgentChatEngine() : TaviAgentChatEngine(Options()) {}

TaviAgentChatEngine::TaviAgentChatEngine(Options options) : m_options(options) {}

QCoro::Task<QString> TaviAgentChatEngine::runAgentLoop(Turn turn) const
{
    // Copied: the engine may go away while the loop runs.
    const Options options = m_options;

    // The order sent is the system prompt, the windowed history and then the new user message; the
    // tool exchanges of this turn are appended after it.
    QJsonArray messages{message("system", turn.systemPrompt)};
    // The window is taken first; skipped messages do not make room for older ones.
    const qsizetype first = std::max<qsizetype>(0, turn.history.size() - kHistoryWindow);
    // With 15 history entries the window is 5…14. If two of those are errors, 8 history messages
    // go out, and entries 0…4 stay dropped.
    for (qsizetype i = first; i < turn.history.size(); ++i) {
        const TaviAgentChatMessage &past = turn.history.at(i);
        if (past.isError || past.text.trimmed().isEmpty())
            continue;
        // Any role other than assistant goes out as user, and each message is cut to
        // kHistoryMessageLength (2400) graphemes.
        messages.append(message(past.role == TaviAgentChatMessage::Role::assistant ? "assistant" : "user",
                                TaviGraphemes::left(past.text, kHistoryMessageLength)));
    }
    messages.append(message("user", turn.userMessage));

    // `offered` holds the names the executor may be asked for, and nothing in a reply can widen
    // it.
    QJsonArray tools;
    QSet<QString> offered;
    for (const TaviAgentToolDefinition &tool : std::as_const(turn.tools)) {
        tools.append(tool.toOpenAIDictionary());
        offered.insert(tool.name);
    }
    // A maxSteps of 0 or less still allows one round, and 20 becomes 14.
    const int stepLimit = std::clamp(turn.maxSteps, 1, kMaxSteps);

    // When the caller gives no session, `own` keeps the loop's own session alive for as long as
    // the loop runs.
    TaviHttpRequests::SessionPointer own;
    QNetworkAccessManager *session = options.session;
    if (!session) {
        session = &TaviHttpRequests::sessionOr(nullptr, own);
        session->setCookieJar(nullptr);
    }

    // `finished` counts completed rounds; a round is one request plus running every call that
    // request asked for.
    for (int finished = 0;;) {
        checkCancellation(turn.cancellation);
        // allowTools starts as true in every round, so a retry without tools affects only the
        // request it was made for.
        Request request{.messages = messages,
                        .tools = tools,
                        .config = turn.config,
                        .apiKey = turn.apiKey,
                        .allowTools = true,
                        .options = options,
                        .session = session,
                        .cancellation = turn.cancellation};
        const SingleTurnResult reply = co_await sendSingleTurn(request);

        // Native calls come first; the text is searched for a written call only when the reply
        // carries none.
        QList<TaviAgentToolCall> calls = reply.calls;
        if (calls.isEmpty())
            if (std::optional<TaviAgentToolCall> written = parseFallbackJSONToolCall(reply.text))
                calls.append(*written);
        // A reply with no call ends the turn. Its trimmed text is the answer, or the localized
        // "Done." when that text is blank.
        if (calls.isEmpty()) {
            const QString answer = reply.text.trimmed();
            co_return answer.isEmpty() ? taviText(QStringLiteral("Done."), QStringLiteral("Tamamlandı."),
                                                  TaviLanguage::current())
                                       : answer;
        }

        // The tool exchange follows the reply's shape. Native calls get an assistant message with
        // tool_calls and "tool" results keyed by call id. A written call gets plain assistant and
        // user messages, because the model did not use the tool protocol.
        const bool native = !reply.raw.isEmpty();
        if (native) {
            QJsonArray raw;
            for (const QJsonObject &object : reply.raw)
                raw.append(object);
            QJsonObject assistant{{QStringLiteral("role"), QStringLiteral("assistant")},
                                  {QStringLiteral("tool_calls"), raw}};
            // Content is left out when empty, so that assistant message holds only its tool_calls.
            if (!reply.text.isEmpty())
                assistant.insert(QStringLiteral("content"), reply.text);
            messages.append(assistant);
        } else {
            messages.append(message("assistant", reply.text));
        }

        std::optional<QString> answer;
        // Calls run one after another in reply order, and each is awaited before the next starts.
        for (const TaviAgentToolCall &call : std::as_const(calls)) {
            checkCancellation(turn.cancellation);
            // Only a tool the caller offered reaches it, whatever name the reply holds.
            TaviAgentToolResult result;
            if (!offered.contains(call.name) || !turn.executeTool)
                result = unknownTool(call.name);
            else if (argumentsTooDeep(call))
                result = refusedArguments(call.name);
            else
                result = co_await turn.executeTool(call);
            // Only the text sent back to the model is capped. A result that asks for the user is
            // returned at full length.
            const QString output = capped(result.output);

            // The report is awaited before the result joins the messages, so the callback receives
            // steps in call order. The summary masks arguments whose keys look secret.
            if (turn.onToolStep) {
                TaviAgentStepRecord step{.id = QUuid::createUuid(),
                                         .toolName = call.name,
                                         .summary = summarizeCall(call),
                                         .ok = result.ok,
                                         .timestamp = QDateTime::currentDateTimeUtc()};
                co_await turn.onToolStep(step);
            }

            if (native)
                messages.append(QJsonObject{{QStringLiteral("role"), QStringLiteral("tool")},
                                            {QStringLiteral("tool_call_id"), call.id},
                                            {QStringLiteral("name"), call.name},
                                            {QStringLiteral("content"), output}});
            else
                messages.append(message("user", QStringLiteral("[Tool result for ") + call.name + QStringLiteral("]:\n")
                                                    + output));
            // Later calls of the round still run. If several of them ask for the user, the last
            // one's output becomes the answer.
            if (result.requiresHumanAction)
                answer = result.output;
        }
        if (answer)
            co_return *answer;

        // With maxSteps 3, the third round of tool results ends the turn with the limit text, and
        // the model is not asked to read those results.
        if (++finished == stepLimit)
            co_return taviText(QStringLiteral("Reached maximum tool steps for this turn. Ask a follow-up to continue."),
                               QStringLiteral("Bu tur için maksimum araç adımına ulaşıldı. Devam etmek için yeni bir "
                                              "talimat verebilirsiniz."),
                               TaviLanguage::current());
    }
}

QCoro::Task<TaviAgentChatEngine::SingleTurnResult> TaviAgentChatEngine::sendSingleTurn(Request request)
{
    // Checked here as well, because the retry without tools calls this function directly and does
    // not pass through the loop.
    checkCancellation(request.cancellation);
    const TaviAIProvider provider = request.config.provider;
    // Endpoint and credential are resolved before the request is built, so a failure here means
    // nothing was sent.
    const QUrl url = TaviAICredentials::endpoint(request.config.endpointURL);
    const TaviAICredential credential =
        TaviAICredentials::resolve(provider, url, request.apiKey, request.options.accountManager);

    QNetworkRequest http(url);
    // A credential never follows a redirect to another origin.
    TaviHttpRequests::prepare(http, TaviHttpRequests::Redirects::sameOrigin, request.options.requestTimeout);
    http.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    TaviAICredentials::apply(http, provider, credential);

    // With "stream" false the server is asked for one complete JSON reply, which is the only form
    // parsed below.
    QJsonObject body{{QStringLiteral("model"), request.config.model},
                     {QStringLiteral("messages"), request.messages},
                     {QStringLiteral("stream"), false}};
    if (request.allowTools && !request.tools.isEmpty()) {
        body.insert(QStringLiteral("tools"), request.tools);
        // A local Ollama server receives the tools but no tool_choice field.
        if (provider != TaviAIProvider::ollamaLocal)
            body.insert(QStringLiteral("tool_choice"), QStringLiteral("auto"));
    }

    const TaviHttpRequests::ReplyPointer reply(
        TaviHttpRequests::send(*request.session, http, "POST", QJsonDocument(body).toJson(QJsonDocument::Compact)));
    // After the wait, a missing status means the answer was not HTTP, and that counts as an empty
    // response.
    co_await TaviHttpRequests::waitForReply(reply.get(), request.cancellation);
    const std::optional<int> status = TaviHttpRequests::finishedStatus(*reply);
    if (!status)
        throw TaviAIClientError::emptyResponse();
    const QByteArray data = reply->readAll();

    if (!TaviHttpRequests::isSuccess(*status)) {
        // Some local models take no tools; Ollama says so in a 400. Asked once more without them.
        if (provider == TaviAIProvider::ollamaLocal && request.allowTools && *status == 400
            && TaviHttpRequests::utf8Text(data).toLower().contains(QLatin1String("tool"))) {
            // The retry copies the request with tools cleared and allowTools false. Its own 400
            // therefore cannot trigger another retry and goes on to parseHTTPError.
            Request retry = request;
            retry.tools = {};
            retry.allowTools = false;
            co_return co_await sendSingleTurn(retry);
        }
        // Any other answer outside 2xx becomes the error that parseHTTPError builds from its
        // status and body.
        throw TaviAIClient::parseHTTPError(*status, data);
    }

    const QJsonDocument document = QJsonDocument::fromJson(data);
    if (!document.isObject())
        throw TaviAIClientError::emptyResponse();
    const QJsonObject object = document.object();
    // Only for the credits provider: the balance is read from the reply's headers and body and
    // handed to the store together with the credential's source.
    if (provider == TaviAIProvider::brimsteadCredits)
        TaviAIClient::deliverBalance(TaviAIClient::extractBillingBalance(reply->rawHeaderPairs(), object),
                                     credential.source, {}, request.options.store);

    SingleTurnResult result;
    // Three reply shapes are accepted, in this order: choices[0].message, a top-level message
    // object, then a top-level "response" string. Anything else is an empty response.
    const std::optional<QList<QJsonObject>> choices = objectsOf(object.value(QLatin1String("choices")));
    const QJsonValue choiceMessage = choices && !choices->isEmpty()
                                         ? choices->first().value(QLatin1String("message"))
                                         : QJsonValue(QJsonValue::Undefined);
    const QJsonValue topMessage = object.value(QLatin1String("message"));
    const QJsonValue response = object.value(QLatin1String("response"));
    if (choiceMessage.isObject() || topMessage.isObject()) {
        const QJsonObject message = choiceMessage.isObject() ? choiceMessage.toObject() : topMessage.toObject();
        // Ollama's top-level message holds a string or nothing; parts are read from choices only.
        const QJsonValue content = message.value(QLatin1String("content"));
        result.text = choiceMessage.isObject() ? contentText(message) : content.isString() ? content.toString() : QString();
        // Tool calls are read from whichever message was chosen, so a top-level message can carry
        // them too.
        NativeToolCalls native = parseNativeToolCalls(message);
        result.calls = std::move(native.calls);
        result.raw = std::move(native.raw);
    } else if (response.isString()) {
        result.text = response.toString();
    } else {
        throw TaviAIClientError::emptyResponse();
    }
    co_return result;
}

TaviAgentChatEngine::NativeToolCalls TaviAgentChatEngine::parseNativeToolCalls(const QJsonObject &message)
{
    NativeToolCalls parsed;
    // `raw` keeps every element, including skipped ones, so the assistant message echoed back
    // matches what the model sent.
    parsed.raw = objectsOf(message.value(QLatin1String("tool_calls"))).value_or(QList<QJsonObject>());
    for (const QJsonObject &element : std::as_const(parsed.raw)) {
        const QJsonValue function = element.value(QLatin1String("function"));
        const QJsonValue name = function.toObject().value(QLatin1String("name"));
        // name is read before function is checked; toObject on a value that is not an object
        // yields an empty object, so that read cannot fail.
        if (!function.isObject() || !name.isString())
            continue;
        const QJsonValue id = element.value(QLatin1String("id"));
        const QJsonValue arguments = function.toObject().value(QLatin1String("arguments"));
        QJsonObject argumentObject;
        // A string such as "{\"q\":\"x\"}" is parsed. A string that does not hold an object, or
        // any other type, leaves the arguments empty, and the call is still kept.
        if (arguments.isString()) {
            const QJsonDocument document = QJsonDocument::fromJson(arguments.toString().toUtf8());
            if (document.isObject())
                argumentObject = document.object();
        } else if (arguments.isObject()) {
            argumentObject = arguments.toObject();
        }
        parsed.calls.append({.id = id.isString() ? id.toString() : newUuidText(),
                             .name = name.toString(),
                             .arguments = AnySendableValue::fromJsonObject(argumentObject)});
    }
    return parsed;
}

std::optional<TaviAgentToolCall> TaviAgentChatEngine::parseFallbackJSONToolCall(const QString &text)
{
    const QString trimmed = text.trimmed();
    // A quick check: unless the text contains "tool" in quotes, no parsing is attempted.
    if (!trimmed.contains(QLatin1String("\"tool\"")))
        return std::nullopt;

    std::optional<QString> candidate;
    const QLatin1String marker("```json");
    // Only the first ```json block is considered. If it is never closed, the code falls through to
    // the whole-text test.
    if (const qsizetype opening = trimmed.indexOf(marker); opening >= 0) {
        const qsizetype start = opening + marker.size();
        if (const qsizetype closing = trimmed.indexOf(QLatin1String("```"), start); closing >= 0)
            candidate = trimmed.mid(start, closing - start).trimmed();
    }
    if (!candidate) {
        // Without a block, the whole trimmed text must look like a single object, for example
        // {"tool":"search","arguments":{"q":"x"}}.
        if (!trimmed.startsWith(QLatin1Char('{')) || !trimmed.endsWith(QLatin1Char('}')))
            return std::nullopt;
        candidate = trimmed;
    }

    const QJsonDocument document = QJsonDocument::fromJson(candidate->toUtf8());
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue tool = object.value(QLatin1String("tool"));
    // A "tool" that is not a string gives an empty name and is rejected; "arguments" that are not
    // an object become empty ones.
    const QString name = tool.toString().trimmed();
    if (!tool.isString() || name.isEmpty())
        return std::nullopt;
    return TaviAgentToolCall{.id = newUuidText(),
                             .name = name,
                             .arguments = AnySendableValue::fromJsonObject(
                                 object.value(QLatin1String("arguments")).toObject())};
}

QString TaviAgentChatEngine::friendlyErrorMessage(const std::exception &error, TaviLanguage language)
{
    // Client errors already carry a localized text of their own and skip the hint matching.
    if (const auto *client = dynamic_cast<const TaviAIClientError *>(&error))
        return client->description(language);

    QString description;
    // The texts looked into: the one shown, and the English one with the transport's own detail,
    // so the choice does not depend on the interface language.
    QString searched;
    if (const auto *kit = dynamic_cast<const TaviError *>(&error)) {
        description = kit->description(language);
        searched = description + QLatin1Char('\n') + QString::fromUtf8(kit->what());
        if (const auto *url = dynamic_cast<const TaviURLError *>(&error))
            searched += QLatin1Char('\n') + url->detail();
    } else {
        description = QString::fromUtf8(error.what());
        searched = description;
    }
    // Matching is case-insensitive and runs over every gathered text.
    const QString lower = searched.toLower();

    // The reachability hint is tried first, so a text that names both a port and 401 gets that
    // hint. Whole-number matching keeps "1234" inside "112340" from counting.
    if (containsWholeNumber(lower, QLatin1String("11434")) || containsWholeNumber(lower, QLatin1String("1234"))
        || lower.contains(QLatin1String("could not connect")) || lower.contains(QLatin1String("connection refused")))
        return taviText(QStringLiteral("Could not reach your local AI server (Ollama / LM Studio). Start it or switch "
                                       "to Brimstead Credits in AI Settings."),
                        QStringLiteral("Yerel AI motoruna (Ollama / LM Studio) ulaşılamadı. Uygulamanın açık "
                                       "olduğundan emin olun veya AI Ayarları'ndan Brimstead Kredisi seçin."),
                        language);
    // Plain substring matching: "401" anywhere in the texts, even inside a longer number, selects
    // the sign-in hint.
    if (lower.contains(QLatin1String("401")) || lower.contains(QLatin1String("unauthorized"))
        || lower.contains(QLatin1String("invalid_api_key")))
        return taviText(QStringLiteral("Authentication failed. Check your Brimstead sign-in or API key in Settings → "
                                       "AI Assistant."),
                        QStringLiteral("Kimlik doğrulama başarısız. Ayarlar → AI Asistan bölümünden Brimstead "
                                       "oturumunuzu veya API anahtarınızı kontrol edin."),
                        language);
    // When no hint matches, the result is the description in the requested language, or what() for
    // an exception that is not a kit error.
    return description;
}

QString TaviAgentChatEngine::summarizeCall(const TaviAgentToolCall &call)
{
    // With no arguments the summary is just the name, without parentheses.
    if (call.arguments.isEmpty())
        return call.name;
    QStringList keys = call.arguments.keys();
    // Sorting keys by code point makes the two keys shown the same whatever order the object held
    // them in.
    std::sort(keys.begin(), keys.end(), scalarLess);
    QStringList items;
    // For search with {query:"cats", apiKey:"x", mode:"fast"}, the sorted keys are apiKey, mode,
    // query, and the summary is search(apiKey=••••, mode=fast).
    for (const QString &key : keys.mid(0, 2)) {
        QString value;
        // The key is tested before the value is looked at, so even a secret that is not a string
        // shows as ••••.
        if (isSecretKey(key)) {
            value = QStringLiteral("••••");
        } else if (const std::optional<QString> text = call.arguments.value(key).stringValue()) {
            // A value of 40 graphemes shows its first 36 followed by "…"; a value of exactly 36 is
            // shown whole.
            value = TaviGraphemes::count(*text) > kSummaryValueLength
                        ? TaviGraphemes::left(*text, kSummaryValueLength) + QStringLiteral("…")
                        : *text;
        } else {
            value = QStringLiteral("…");
        }
        items << key + QLatin1Char('=') + value;
    }
    return call.name + QLatin1Char('(') + items.join(QStringLiteral(", ")) + QLatin1Char(')');
}
