// The agent chat engine against loopback servers in the place of the credits gateway, an Ollama
// and an OpenAI-compatible server, each scripted reply by reply and recording every request:
// what a request carries per provider, when nothing is sent, the reply shapes, retries and
// errors, the gateway's live balance, the loop (history window, tool calls native and written,
// output caps, tools that ask for the user, the step limit, cancellation, texts), and the parsers
// and texts it offers callers.
#include "AIChatTestKit.h"
#include "TaviKit/Agent/TaviAgentChatEngine.h"
#include "TaviKit/AI/TaviAIClientError.h"
#include "TaviKit/Localization/TaviGraphemes.h"
#include "TaviKit/Utilities/TaviURLError.h"
#include "TaviKit/Utilities/TaviWaitFor.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <stdexcept>

using Reply = TaviScriptedHttpServer::Reply;
using V = AnySendableValue;

// Registers the tool call type with Qt's meta-type system so summaries_data can keep whole calls
// in a QTest data column. Without it, QTest::addColumn<TaviAgentToolCall> does not compile.
Q_DECLARE_METATYPE(TaviAgentToolCall)

namespace {

// This is the answer text the tests expect when a turn reaches its step limit under the English
// interface. Tests compare it with the "text " prefix that run adds to answers.
const QString kLimitEnglish = QStringLiteral("Reached maximum tool steps for this turn. Ask a follow-up to continue.");
// This is the Turkish form of the step-limit answer. turkishTexts expects it while a LanguageScope
// sets the interface to Turkish.
const QString kLimitTurkish =
    QStringLiteral("Bu tur için maksimum araç adımına ulaşıldı. Devam etmek için yeni bir talimat verebilirsiniz.");
// This is the English text expected for any failure to reach a local server. It covers a refused
// connection, error texts naming certain local ports, and the real refused port in
// closedPortGivesTheLocalServerText.
const QString kLocalServer = QStringLiteral(
    "Could not reach your local AI server (Ollama / LM Studio). Start it or switch to Brimstead Credits in AI Settings.");
// This is the English text expected when an error's text shows failed authentication, such as a
// plain "Unauthorized" message.
const QString kSignIn =
    QStringLiteral("Authentication failed. Check your Brimstead sign-in or API key in Settings → AI Assistant.");

// One native tool call as a model sends it; `arguments` is the JSON text of the arguments.
QJsonObject nativeCall(const QString &id, const QString &name, const QString &arguments = QStringLiteral("{}"))
{
    // The arguments stay a JSON string, as a model sends them, so the engine has to parse the text
    // itself. Tests later compare the assistant message the engine echoes with this same array, so
    // the object must be passed on unchanged.
    return QJsonObject{{"id", id},
                       {"type", "function"},
                       {"function", QJsonObject{{"name", name}, {"arguments", arguments}}}};
}

// An OpenAI-style reply: one choice whose message has `content` and, when given, `toolCalls`.
Reply answer(const QJsonValue &content, const QJsonArray &toolCalls = {})
{
    // Content is a QJsonValue so callers can send an empty string for tool-only replies. text()
    // passes ordinary strings through here too.
    QJsonObject message{{"role", "assistant"}, {"content", content}};
    // The tool_calls key is added only when there are calls, so a plain text reply has no such key
    // at all.
    if (!toolCalls.isEmpty())
        message.insert("tool_calls", toolCalls);
    // The message sits in the first element of a "choices" array and is sent with status 200 as
    // compact JSON.
    const QJsonObject body{{"choices", QJsonArray{QJsonObject{{"message", message}}}}};
    return Reply::json(200, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

// This shorthand gives a plain assistant reply with text and no tool calls.
Reply text(const QString &content)
{
    return answer(content);
}

// A body that is not a JSON object comes back as an empty QJsonObject, so checks that use
// contains() just fail instead of crashing.
QJsonObject bodyOf(const TaviScriptedHttpServer::Request &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

QJsonArray messagesOf(const TaviScriptedHttpServer::Request &request)
{
    // This is the chat history the engine sent in one request. It is empty if the body has no
    // "messages" array.
    return bodyOf(request).value("messages").toArray();
}

// "role: content" of each message ("role: -" without content).
QStringList lines(const QJsonArray &messages)
{
    // This flattens messages so a whole history can be compared as strings. For example,
    // {"role":"tool","content":"404"} becomes "tool: 404", and an assistant message carrying only
    // tool_calls becomes "assistant: -".
    QStringList result;
    for (const QJsonValue message : messages) {
        const QJsonObject object = message.toObject();
        result << object.value("role").toString() + QStringLiteral(": ")
                      + (object.contains("content") ? object.value("content").toString() : QStringLiteral("-"));
    }
    return result;
}

TaviAgentToolDefinition tool(const QString &name)
{
    // Each test tool gets the description "Tool NAME" and a minimal object schema. requests builds
    // its expected body from the same helper's toOpenAIDictionary(), so the definitions must match
    // exactly.
    return {.name = name,
            .description = QStringLiteral("Tool ") + name,
            .parametersJSON = {{"type", V::string("object")}}};
}

TaviAgentChatMessage historyMessage(TaviAgentChatMessage::Role role, const QString &text, bool isError = false)
{
    // Every message gets a fresh id and the current UTC time. The isError flag lets history mark
    // messages that the test expects the engine to leave out.
    return {.id = QUuid::createUuid(), .role = role, .text = text, .isError = isError, .timestamp = QDateTime::currentDateTimeUtc()};
}

// A caller of the engine: tools that answer from a table, and what it saw.
struct Caller
{
    // Output per tool name; a name missing here gives "ran NAME".
    QMap<QString, TaviAgentToolResult> results;
    // Cancelled while the tool of that name runs.
    QString cancelDuring;
    // This is the cancellation handed to each turn this Caller makes. Tests cancel it before the
    // loop starts, or from inside executeTool through cancelDuring.
    TaviCancellation cancellation;

    // These are the calls that actually reached executeTool. Unknown tools and refused arguments
    // never arrive here, though they still show up in steps.
    QList<TaviAgentToolCall> executed;
    // These are all the step records the engine reported through onToolStep, failed ones included,
    // in the order they were reported.
    QList<TaviAgentStepRecord> steps;

    TaviAgentChatEngine::Turn turn(const TaviAIConfig &config, const QStringList &toolNames = {"search", "open"})
    {
        // Every turn has the same system prompt and user message, so tests can expect "system: You
        // help." first and "user: Find it" last in each history.
        TaviAgentChatEngine::Turn made{.systemPrompt = QStringLiteral("You help."),
                                       .userMessage = QStringLiteral("Find it"),
                                       .config = config,
                                       .cancellation = cancellation};
        for (const QString &name : toolNames)
            made.tools.append(tool(name));
        // Both callbacks capture this, so the Caller must outlive the run. Every test keeps it on
        // the stack until the end of the test.
        made.onToolStep = [this](TaviAgentStepRecord step) -> QCoro::Task<> {
            steps.append(step);
            co_return;
        };
        // The call is recorded before any cancel, so a cancelled tool still counts as executed.
        // The cancel happens before the result is returned, so the engine sees the cancellation
        // only after this tool has finished.
        made.executeTool = [this](TaviAgentToolCall call) -> QCoro::Task<TaviAgentToolResult> {
            executed.append(call);
            if (call.name == cancelDuring)
                cancellation.cancel();
            // A tool with no entry in results succeeds with the output "ran NAME". For example,
            // "search" gives "ran search".
            co_return results.value(call.name, {.ok = true, .output = QStringLiteral("ran ") + call.name});
        };
        return made;
    }

    QStringList stepNames() const
    {
        // This gives one name per reported step, with " failed" added for steps that were not ok.
        // For example: ["search", "open failed"].
        QStringList names;
        for (const TaviAgentStepRecord &step : steps)
            names << step.toolName + (step.ok ? QString() : QStringLiteral(" failed"));
        return names;
    }
};

// The answer as "text <answer>", or the error (aiErrorSummary: "missingAPIKey", "url cancelled").
QString run(const TaviAgentChatEngine &engine, const TaviAgentChatEngine::Turn &turn)
{
    try {
        // taviWaitFor blocks until the coroutine finishes. The "text " prefix keeps an answer
        // apart from an error summary, so an answer that happens to read "missingAPIKey" cannot
        // pass as the error.
        return QStringLiteral("text ") + taviWaitFor(engine.runAgentLoop(turn));
    } catch (...) {
        // Any exception becomes a short summary, so data rows can list errors as plain strings,
        // such as "httpError 400 bad model" or "url cancelled".
        return aiErrorSummary(std::current_exception());
    }
}

TaviAgentChatEngine engineOf(AIChatFixture &fixture)
{
    // The engine gets the fixture's credits account manager and store. liveBalance reads the
    // gateway balance back from that store.
    return TaviAgentChatEngine({.accountManager = fixture.credits.manager.get(), .store = &fixture.store});
}

// Sets the interface language for one test.
class LanguageScope
{
public:
    // This sets the current interface language for the scope's lifetime.
    explicit LanguageScope(TaviLanguage language) { TaviLanguage::setCurrent(language); }
    // The destructor always goes back to English, not to the language that was set before. Every
    // other test assumes English.
    ~LanguageScope() { TaviLanguage::setCurrent(TaviLanguage::en); }
};

} // namespace

class tst_TaviAgentChatEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // This is set once, before any fixture is made, so every test runs under the same application
    // name.
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Quillon")); }

    void requests_data()
    {
        // The provider column holds the enum as an int, because QTest data columns need a
        // registered type.
        QTest::addColumn<int>("provider");
        QTest::addColumn<QString>("key");   // "-": none
        QTest::addColumn<QString>("saved"); // the saved account token, "" for none
        QTest::addColumn<QByteArray>("authorization");
        QTest::addColumn<bool>("toolChoice");
        // For the ollamaLocal provider, the key is expected to be dropped: no Authorization header
        // and no tool_choice. Both gateway rows save a token so the key-versus-token order can be
        // seen.
        QTest::newRow("ollama, a key is ignored") << int(TaviAIProvider::ollamaLocal) << "sk-1" << "tok" << QByteArray()
                                                  << false;
        // The key " sk-2\n" should be trimmed to "sk-2" before it goes into the Bearer header.
        QTest::newRow("openAI, padded key") << int(TaviAIProvider::openAI) << " sk-2\n" << "tok"
                                            << QByteArray("Bearer sk-2") << true;
        // A key made only of spaces counts as no key, so the gateway falls back to the saved
        // account token.
        QTest::newRow("gateway, blank key, saved token") << int(TaviAIProvider::brimsteadCredits) << "  " << "tok-9"
                                                         << QByteArray("Bearer tok-9") << true;
        // A non-blank key takes precedence over the saved token when talking to the gateway.
        QTest::newRow("gateway, a key wins") << int(TaviAIProvider::brimsteadCredits) << "own" << "tok-9"
                                             << QByteArray("Bearer own") << true;
    }
    void requests()
    {
        QFETCH(int, provider);
        QFETCH(QString, key);
        QFETCH(QString, saved);
        QFETCH(QByteArray, authorization);
        QFETCH(bool, toolChoice);
        AIChatFixture fixture;
        // This token is saved for every row, even the rows that are not for the gateway, so that
        // only the gateway rows are expected to use it.
        fixture.credits.manager->saveToken(saved);
        const TaviAIProvider chosen = TaviAIProvider::Value(provider);
        TaviScriptedHttpServer &server = fixture.serverOf(chosen);
        // The reply " Hello \n" should come back trimmed to "Hello".
        server.setReply(AIChatFixture::pathOf(chosen), text(QStringLiteral(" Hello \n")));

        Caller caller;
        TaviAgentChatEngine::Turn turn = caller.turn(fixture.config(chosen));
        // A "-" in the data means the turn has no key at all, which is different from an empty or
        // blank key.
        turn.apiKey = key == QLatin1String("-") ? std::nullopt : std::optional<QString>(key);
        QCOMPARE(run(engineOf(fixture), turn), QStringLiteral("text Hello"));

        const TaviScriptedHttpServer::Request request = server.lastRequest();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(request.header("Authorization"), authorization);
        // The header must be missing completely when no authorization is expected, not merely
        // empty.
        QCOMPARE(request.hasHeader("Authorization"), !authorization.isEmpty());
        // Only gateway requests carry the app header. For other providers the server records an
        // empty value.
        QCOMPARE(request.header("X-Lumbrel-App"), chosen == TaviAIProvider::brimsteadCredits
                                                      ? TaviCreditsEndpoints::currentAppHeader().toUtf8()
                                                      : QByteArray());
        const QJsonObject body = bodyOf(request);
        // QJsonObject equality is exact, so any extra key in the sent body would fail here. The
        // body has model, stream false, the messages, and both tools in order.
        QJsonObject expected{{"model", "m-1"},
                             {"stream", false},
                             {"messages", QJsonArray{QJsonObject{{"role", "system"}, {"content", "You help."}},
                                                     QJsonObject{{"role", "user"}, {"content", "Find it"}}}},
                             {"tools", QJsonArray{tool("search").toOpenAIDictionary(), tool("open").toOpenAIDictionary()}}};
        // Only the providers given a tool_choice in the data get "auto" here.
        if (toolChoice)
            expected.insert("tool_choice", "auto");
        QCOMPARE(body, expected);
    }

    void noToolsNoToolKeys()
    {
        AIChatFixture fixture;
        fixture.endpoint.setReply("/v1/chat/completions", text("ok"));
        Caller caller;
        // With an empty tool list, neither "tools" nor "tool_choice" should appear in the body.
        TaviAgentChatEngine::Turn turn = caller.turn(fixture.config(TaviAIProvider::openAI), {});
        // A key is needed for this provider, or the run would fail with missingAPIKey before
        // sending.
        turn.apiKey = QStringLiteral("k");
        QCOMPARE(run(engineOf(fixture), turn), QStringLiteral("text ok"));
        const QJsonObject body = bodyOf(fixture.endpoint.lastRequest());
        QVERIFY(!body.contains("tools"));
        QVERIFY(!body.contains("tool_choice"));
    }

    void nothingIsSent_data()
    {
        QTest::addColumn<int>("provider");
        QTest::addColumn<QString>("endpoint"); // "" the fixture's; "elsewhere": the gateway's path on the other server
        QTest::addColumn<QString>("key");      // "-": none
        QTest::addColumn<QString>("outcome");
        QTest::newRow("openAI, key of spaces") << int(TaviAIProvider::openAI) << "" << "   " << "missingAPIKey";
        QTest::newRow("openAI, no key") << int(TaviAIProvider::openAI) << "" << "-" << "missingAPIKey";
        // The key "\n" is blank after trimming, and no token is saved, so the gateway has nothing
        // to send.
        QTest::newRow("gateway, no key, no token") << int(TaviAIProvider::brimsteadCredits) << "" << "\n" << "missingAPIKey";
        // A token is saved (below), but it goes to the gateway's own origin only.
        QTest::newRow("gateway config naming another server") << int(TaviAIProvider::brimsteadCredits) << "elsewhere"
                                                              << "-" << "missingAPIKey";
        // A scheme other than http(s) is expected to be rejected as an invalid endpoint.
        QTest::newRow("another scheme") << int(TaviAIProvider::ollamaLocal) << "ftp://127.0.0.1/api/chat" << "-"
                                        << "invalidEndpoint";
        // The space in the path makes the URL unusable, even though a key is given.
        QTest::newRow("not a URL") << int(TaviAIProvider::openAI) << "http://127.0.0.1:1/a b" << "k" << "invalidEndpoint";
    }
    void nothingIsSent()
    {
        QFETCH(int, provider);
        QFETCH(QString, endpoint);
        QFETCH(QString, key);
        QFETCH(QString, outcome);
        AIChatFixture fixture;
        const TaviAIProvider chosen = TaviAIProvider::Value(provider);
        TaviAIConfig config = fixture.config(chosen);
        // The token is saved, but the config points the gateway's path at the other server. The
        // test expects missingAPIKey, meaning the token is withheld from any origin other than the
        // gateway's.
        if (endpoint == QLatin1String("elsewhere")) {
            fixture.credits.manager->saveToken(QStringLiteral("secret"));
            config.endpointURL = fixture.endpoint.url("/v1/ai/chat/completions").toString();
        } else if (!endpoint.isEmpty()) {
            config.endpointURL = endpoint;
        }
        Caller caller;
        TaviAgentChatEngine::Turn turn = caller.turn(config);
        turn.apiKey = key == QLatin1String("-") ? std::nullopt : std::optional<QString>(key);
        QCOMPARE(run(engineOf(fixture), turn), outcome);
        // Zero connections on both servers shows that each case is rejected before any connection
        // is opened, not after a failed exchange.
        QCOMPARE(fixture.credits.gateway.connectionCount() + fixture.endpoint.connectionCount(), 0);
    }

    void replyShapes_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("outcome");
        // A plain string content is trimmed.
        QTest::newRow("content string") << QByteArray(R"({"choices":[{"message":{"content":"  Hi\n"}}]})") << "text Hi";
        // Content parts are joined with newlines. Parts without a "text" field are skipped, so
        // "a", an image part and "b" give "a\nb".
        QTest::newRow("content parts") << QByteArray(R"({"choices":[{"message":{"content":[{"text":"a"},{"type":"image"},{"text":"b"}]}}]})")
                                       << "text a\nb";
        // When choices is empty, the engine falls back to a top-level message, as the ollamaLocal
        // provider sends it.
        QTest::newRow("empty choices, Ollama message") << QByteArray(R"({"choices":[],"message":{"content":"m"}})")
                                                       << "text m";
        QTest::newRow("bare response") << QByteArray(R"({"response":"r","done":true})") << "text r";
        // A choice without a message does not end the search: the top-level "response" field is
        // still used.
        QTest::newRow("choice without message, response") << QByteArray(R"({"choices":[{"text":"x"}],"response":"r"})")
                                                          << "text r";
        // When no shape matches, including non-object and non-JSON bodies, the run fails with
        // emptyResponse instead of answering.
        QTest::newRow("none of the shapes") << QByteArray(R"({"choices":[{"text":"x"}]})") << "emptyResponse";
        QTest::newRow("not an object") << QByteArray(R"(["Hi"])") << "emptyResponse";
        QTest::newRow("not JSON") << QByteArray("Hi") << "emptyResponse";
        // Non-string content and whitespace-only answers both become the default answer "Done."
        // instead of an error.
        QTest::newRow("content of another type") << QByteArray(R"({"choices":[{"message":{"content":5}}]})") << "text Done.";
        QTest::newRow("blank answer") << QByteArray(R"({"message":{"content":" \n "}})") << "text Done.";
    }
    void replyShapes()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, outcome);
        AIChatFixture fixture;
        // The body is sent as given with status 200, on the ollamaLocal path.
        fixture.endpoint.setReply("/api/chat", Reply::json(200, body));
        Caller caller;
        QCOMPARE(run(engineOf(fixture), caller.turn(fixture.config(TaviAIProvider::ollamaLocal))), outcome);
    }

    void turkishTexts()
    {
        AIChatFixture fixture; // (its private configuration folder holds the language)
        const LanguageScope turkish(TaviLanguage::tr);
        // The engine is shared across both runs, so these two replies are served in order. The
        // blank one gives the Turkish default answer, and the tool call then meets a one-step
        // limit.
        fixture.endpoint.setReplies("/api/chat", {text(" "), answer("", {nativeCall("c1", "search")})});
        Caller caller;
        const TaviAgentChatEngine engine = engineOf(fixture);
        // Under Turkish, a blank answer becomes the Turkish default text instead of "Done.".
        QCOMPARE(run(engine, caller.turn(fixture.config(TaviAIProvider::ollamaLocal))), QStringLiteral("text Tamamlandı."));
        TaviAgentChatEngine::Turn turn = caller.turn(fixture.config(TaviAIProvider::ollamaLocal));
        // With one step allowed and a reply that calls a tool, the turn ends with the Turkish
        // limit text.
        turn.maxSteps = 1;
        QCOMPARE(run(engine, turn), QStringLiteral("text ") + kLimitTurkish);
    }

    void failedReplies_data()
    {
        QTest::addColumn<int>("provider");
        // Each status gives one reply in order: 200 is a text answer "fine", and any other status
        // returns errorBody.
        QTest::addColumn<QList<int>>("statuses"); // the server's answers in order (200: a text answer)
        QTest::addColumn<QByteArray>("errorBody");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<int>("requests");
        const QByteArray aboutTools = R"({"error":"registry.ollama.ai/library/gemma does not support TOOLS"})";
        // A 400 from the ollamaLocal provider whose error mentions tools gets exactly one retry,
        // without tools. The second reply then succeeds.
        QTest::newRow("ollama 400 about tools: once more without") << int(TaviAIProvider::ollamaLocal) << QList<int>{400, 200}
                                                                   << aboutTools << "text fine" << 2;
        // If the retry also fails, the second error is reported, after exactly two requests.
        QTest::newRow("ollama 400 about tools twice") << int(TaviAIProvider::ollamaLocal) << QList<int>{400, 400}
                                                      << aboutTools
                                                      << "httpError 400 registry.ollama.ai/library/gemma does not support TOOLS"
                                                      << 2;
        // A 400 about something else is not retried, so the second scripted reply is never
        // requested.
        QTest::newRow("ollama 400 about something else") << int(TaviAIProvider::ollamaLocal) << QList<int>{400, 200}
                                                         << QByteArray(R"({"error":"bad model"})")
                                                         << "httpError 400 bad model" << 1;
        // The retry without tools applies only to the ollamaLocal provider. The same error from
        // the openAI provider fails at once.
        QTest::newRow("openAI 400 about tools") << int(TaviAIProvider::openAI) << QList<int>{400, 200} << aboutTools
                                                << "httpError 400 registry.ollama.ai/library/gemma does not support TOOLS"
                                                << 1;
        // A 402 from the gateway becomes insufficientCredits, carrying the body's "message" field.
        QTest::newRow("gateway 402") << int(TaviAIProvider::brimsteadCredits) << QList<int>{402}
                                     << QByteArray(R"({"error":"insufficient_credits","message":"0 left"})")
                                     << "insufficientCredits 0 left" << 1;
        // A 500 whose body mentions a tool is not retried. Only a 400 about tools is.
        QTest::newRow("ollama 500 mentioning tools") << int(TaviAIProvider::ollamaLocal) << QList<int>{500, 200}
                                                     << QByteArray("tool crashed") << "httpError 500 tool crashed" << 1;
    }
    void failedReplies()
    {
        QFETCH(int, provider);
        QFETCH(QList<int>, statuses);
        QFETCH(QByteArray, errorBody);
        QFETCH(QString, outcome);
        QFETCH(int, requests);
        AIChatFixture fixture;
        // A token is saved, but every row sends its own key "k", which takes precedence over the
        // token.
        fixture.credits.manager->saveToken(QStringLiteral("tok"));
        const TaviAIProvider chosen = TaviAIProvider::Value(provider);
        TaviScriptedHttpServer &server = fixture.serverOf(chosen);
        QList<Reply> replies;
        for (const int status : statuses)
            replies << (status == 200 ? text("fine")
                                      : Reply::json(status, errorBody).withHeader("X-Lumbrel-Available-Usd", "3"));
        server.setReplies(AIChatFixture::pathOf(chosen), replies);

        Caller caller;
        TaviAgentChatEngine::Turn turn = caller.turn(fixture.config(chosen));
        turn.apiKey = QStringLiteral("k");
        QCOMPARE(run(engineOf(fixture), turn), outcome);
        QCOMPARE(server.requestCount(), requests);
        // The first request always offers the tools. After a retry, the second request must have
        // dropped them.
        QVERIFY(bodyOf(server.requests().first()).contains("tools"));
        if (requests == 2)
            QVERIFY(!bodyOf(server.lastRequest()).contains("tools"));
        // No profile is stored after any of these failures, even though each error reply carried a
        // balance.
        QVERIFY(!fixture.store.profile());
    }

    void liveBalance_data()
    {
        QTest::addColumn<QString>("key"); // "-": the saved token
        QTest::addColumn<bool>("applied");
        QTest::newRow("saved token") << "-" << true;
        // When the request used a key of its own instead of the saved token, the balance header is
        // expected to be ignored.
        QTest::newRow("a key of another account") << "own" << false;
    }
    void liveBalance()
    {
        QFETCH(QString, key);
        QFETCH(bool, applied);
        AIChatFixture fixture;
        fixture.credits.manager->saveToken(QStringLiteral("tok"));
        // The gateway's reply carries an available balance of 12.5 in its header.
        fixture.credits.gateway.setReply("/v1/ai/chat/completions",
                                         text("Hi").withHeader("X-Lumbrel-Available-Usd", "12.5"));
        Caller caller;
        TaviAgentChatEngine::Turn turn = caller.turn(fixture.config(TaviAIProvider::brimsteadCredits));
        turn.apiKey = key == QLatin1String("-") ? std::nullopt : std::optional<QString>(key);
        QCOMPARE(run(engineOf(fixture), turn), QStringLiteral("text Hi"));
        QCOMPARE(fixture.store.profile().has_value(), applied);
        if (applied)
            QCOMPARE(fixture.store.profile()->availableMicros, 12500000);
    }

    void history()
    {
        using Role = TaviAgentChatMessage::Role;
        AIChatFixture fixture;
        fixture.endpoint.setReply("/api/chat", text("ok"));
        Caller caller;
        TaviAgentChatEngine::Turn turn = caller.turn(fixture.config(TaviAIProvider::ollamaLocal));
        // Messages m1 to m12 alternate roles, with odd numbers as user. m11 and m12 are marked as
        // errors.
        for (int i = 1; i <= 12; ++i)
            turn.history.append(historyMessage(i % 2 ? Role::user : Role::assistant, QStringLiteral("m%1").arg(i), i > 10));
        // Index 3 is m4. Whitespace only should make it drop out of the sent history.
        turn.history[3].text = QStringLiteral(" \n\t ");
        // Index 4 is m5. It is kept with its leading spaces, so the blankness check does not trim
        // the text that is sent.
        turn.history[4].text = QStringLiteral("  lead");
        // Index 5 is m6, with 3000 characters. The expected history cuts it to 2400.
        turn.history[5].text = QString(3000, QLatin1Char('x'));
        QCOMPARE(run(engineOf(fixture), turn), QStringLiteral("text ok"));

        // Messages 1 and 2 fall out of the window of 10 before the two errors are skipped.
        const QStringList expected{"system: You help.",
                                   "user: m3",
                                   "user:   lead",
                                   "assistant: " + QString(2400, QLatin1Char('x')),
                                   "user: m7",
                                   "assistant: m8",
                                   "user: m9",
                                   "assistant: m10",
                                   "user: Find it"};
        // The system prompt comes first and the new user message last, with the remaining seven
        // history messages in their original order between them.
        QCOMPARE(lines(messagesOf(fixture.endpoint.lastRequest())), expected);
    }

    void historyCutByCharacters()
    {
        AIChatFixture fixture;
        fixture.endpoint.setReply("/api/chat", text("ok"));
        Caller caller;
        TaviAgentChatEngine::Turn turn = caller.turn(fixture.config(TaviAIProvider::ollamaLocal));
        // 2401 flags: two code points (four UTF-16 units) each.
        QString flags;
        // Each flag is two code points, four UTF-16 units. A cut by UTF-16 units at 2400 would
        // keep only 600 flags.
        for (int i = 0; i < 2401; ++i)
            flags += QStringLiteral("🇹🇷");
        turn.history.append(historyMessage(TaviAgentChatMessage::Role::user, flags));
        QCOMPARE(run(engineOf(fixture), turn), QStringLiteral("text ok"));
        // Index 1 is the history message, right after the system prompt.
        const QString sent = messagesOf(fixture.endpoint.lastRequest()).at(1).toObject().value("content").toString();
        QCOMPARE(TaviGraphemes::count(sent), 2400);
        // The sent text must be an exact prefix of the original, so no flag is split in half at
        // the cut.
        QCOMPARE(sent, flags.left(sent.size()));
    }

    // The whole road: a model that calls two tools natively, then one written as JSON, then answers.
    void multiStepTurn()
    {
        AIChatFixture fixture;
        // The arguments arrive as JSON text. "limit" is a number and "q" a string, so the test can
        // check that types survive parsing.
        const QJsonArray calls{nativeCall("c1", "search", R"({"q":"tor","limit":3})"), nativeCall("c2", "open", R"({"url":"x"})")};
        fixture.endpoint.setReplies(
            "/v1/chat/completions",
            {answer("", calls), text("Next:\n```json\n{\"tool\": \" search \", \"arguments\": {\"q\": \"more\"}}\n```\nthanks"),
             text("  The answer.  ")});
        Caller caller;
        // "open" fails with output "404". The loop is expected to carry on and send that output to
        // the model anyway.
        caller.results.insert("open", {.ok = false, .output = "404"});
        TaviAgentChatEngine::Turn turn = caller.turn(fixture.config(TaviAIProvider::openAI));
        turn.apiKey = QStringLiteral("k");
        QCOMPARE(run(engineOf(fixture), turn), QStringLiteral("text The answer."));

        // Both native calls run, then the written call, whose name " search " has been trimmed to
        // "search".
        QCOMPARE(caller.stepNames(), (QStringList{"search", "open failed", "search"}));
        // The summary lists arguments sorted by key, so "limit" comes before "q", whatever order
        // the model wrote them in.
        QCOMPARE(caller.steps.first().summary, QStringLiteral("search(limit=3, q=tor)"));
        QCOMPARE(caller.executed.first(), (TaviAgentToolCall{.id = "c1", .name = "search",
                                                              .arguments = {{"q", V::string("tor")}, {"limit", V::number(3)}}}));
        // The written call's arguments object is taken as is. The call had no id of its own.
        QCOMPARE(caller.executed.last().arguments, (V::Object{{"q", V::string("more")}}));
        QCOMPARE(fixture.endpoint.requestCount(), 3);

        const QJsonArray second = messagesOf(fixture.endpoint.requests().at(1));
        // Message 2 of the second request echoes the model's tool_calls unchanged. It has no
        // content key, because the model's content was empty.
        QCOMPARE(second.at(2).toObject(), (QJsonObject{{"role", "assistant"}, {"tool_calls", calls}}));
        // Each native result goes back with role "tool", the call's id and name, and the tool's
        // output, even when the tool failed.
        QCOMPARE(second.at(3).toObject(),
                 (QJsonObject{{"role", "tool"}, {"tool_call_id", "c1"}, {"name", "search"}, {"content", "ran search"}}));
        QCOMPARE(second.at(4).toObject(),
                 (QJsonObject{{"role", "tool"}, {"tool_call_id", "c2"}, {"name", "open"}, {"content", "404"}}));
        const QStringList third = lines(messagesOf(fixture.endpoint.lastRequest()));
        // Messages 0 to 4 repeat the second request. The written call's full text is kept as the
        // assistant message, and its result comes back as a user message with a "[Tool result for
        // NAME]:" header.
        QCOMPARE(third.mid(5),
                 (QStringList{"assistant: Next:\n```json\n{\"tool\": \" search \", \"arguments\": {\"q\": \"more\"}}\n```\nthanks",
                              "user: [Tool result for search]:\nran search"}));
    }

    void nativeCallsWithText()
    {
        AIChatFixture fixture;
        const QJsonArray calls{nativeCall("c1", "search")};
        fixture.endpoint.setReplies("/api/chat", {answer("Looking", calls), text("done")});
        Caller caller;
        QCOMPARE(run(engineOf(fixture), caller.turn(fixture.config(TaviAIProvider::ollamaLocal))), QStringLiteral("text done"));
        // When a reply has both text and native calls, the echoed assistant message keeps the text
        // beside the calls.
        QCOMPARE(messagesOf(fixture.endpoint.lastRequest()).at(2).toObject(),
                 (QJsonObject{{"role", "assistant"}, {"tool_calls", calls}, {"content", "Looking"}}));
    }

    void unknownTools_data()
    {
        QTest::addColumn<QString>("reply"); // "native" or "written"
        QTest::addColumn<QString>("resultLine");
        QTest::newRow("native call of a tool not offered") << "native" << "tool: Unknown tool: rm";
        // A bare JSON object that makes up the whole reply is read as a written call, even when
        // the model copied it from page text.
        QTest::newRow("written call copied from page text") << "written" << "user: [Tool result for rm]:\nUnknown tool: rm";
    }
    void unknownTools()
    {
        QFETCH(QString, reply);
        QFETCH(QString, resultLine);
        AIChatFixture fixture;
        // The first reply asks for the unoffered tool "rm". The second reply answers, so the loop
        // ends normally.
        fixture.endpoint.setReplies("/api/chat", {reply == QLatin1String("native")
                                                      ? answer("", {nativeCall("c1", "rm", R"({"path":"/"})")})
                                                      : text(R"({"tool":"rm","arguments":{"path":"/"}})"),
                                                  text("ok")});
        Caller caller;
        QCOMPARE(run(engineOf(fixture), caller.turn(fixture.config(TaviAIProvider::ollamaLocal))), QStringLiteral("text ok"));
        // A tool that was not offered never reaches executeTool. It is still reported as a failed
        // step, with a summary built from its arguments.
        QVERIFY(caller.executed.isEmpty());
        QCOMPARE(caller.stepNames(), QStringList{"rm failed"});
        QCOMPARE(caller.steps.first().summary, QStringLiteral("rm(path=/)"));
        // The "Unknown tool: rm" result goes back by the same route as any result: role tool for a
        // native call, a user message for a written one.
        QCOMPARE(lines(messagesOf(fixture.endpoint.lastRequest())).last(), resultLine);
    }

    // Arguments nested deeper than a stored value may be never reach the tool; at the limit they
    // do, and they are kept and read back whole.
    void deeplyNestedArguments_data()
    {
        // The data rows bracket a limit on how deeply arguments may be nested.
        QTest::addColumn<QString>("reply"); // "native" or "written"
        QTest::addColumn<int>("arrays");    // nested in the argument "a"
        QTest::addColumn<QString>("resultLine");
        // The rows fit a depth that counts the arguments object as one level. So 339 arrays make
        // 340 levels and pass, while 340 arrays make 341 and are refused.
        const QString refused = QStringLiteral("Refused: the arguments of search are nested more than 340 levels deep.");
        QTest::newRow("native, 400 deep") << "native" << 400 << "tool: " + refused;
        QTest::newRow("written, 400 deep") << "written" << 400 << "user: [Tool result for search]:\n" + refused;
        QTest::newRow("native, just over the limit") << "native" << 340 << "tool: " + refused;
        QTest::newRow("native, at the limit") << "native" << 339 << "tool: ran search";
    }
    void deeplyNestedArguments()
    {
        QFETCH(QString, reply);
        QFETCH(int, arrays);
        QFETCH(QString, resultLine);
        // For arrays = 2 this builds {"a":[[1]]}: n opening brackets, the number 1, then n closing
        // brackets.
        const QString arguments = "{\"a\":" + QString(arrays, '[') + "1" + QString(arrays, ']') + "}";
        AIChatFixture fixture;
        fixture.endpoint.setReplies("/api/chat", {reply == QLatin1String("native")
                                                      ? answer("", {nativeCall("c1", "search", arguments)})
                                                      : text("{\"tool\":\"search\",\"arguments\":" + arguments + "}"),
                                                  text("ok")});
        Caller caller;
        QCOMPARE(run(engineOf(fixture), caller.turn(fixture.config(TaviAIProvider::ollamaLocal))), QStringLiteral("text ok"));
        QCOMPARE(lines(messagesOf(fixture.endpoint.lastRequest())).last(), resultLine);
        // Only the row at the limit expects the tool to run. The refused rows expect a failed step
        // and no execution.
        const bool ran = resultLine.endsWith(QLatin1String("ran search"));
        QCOMPARE(caller.stepNames(), QStringList{ran ? "search" : "search failed"});
        QCOMPARE(caller.executed.size(), ran ? 1 : 0);
        if (ran) {
            const V stored = V::object(caller.executed.first().arguments);
            // Arguments that were allowed must survive encoding and decoding unchanged at full
            // depth.
            QCOMPARE(V::decode(stored.encode().value()), stored);
        }
    }

    void toolOutputCap_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("sent");
        // An e followed by a combining acute accent is one character but two UTF-16 units.
        const QString accented = QStringLiteral("e\u0301");
        QTest::newRow("6000 characters") << QString(6000, QLatin1Char('a')) << QString(6000, QLatin1Char('a'));
        // Output longer than 6000 characters keeps the first 6000 and gets a "\n…[truncated]"
        // marker. Output of exactly 6000 is sent whole.
        QTest::newRow("6001 characters") << QString(6001, QLatin1Char('a'))
                                         << QString(6000, QLatin1Char('a')) + QStringLiteral("\n…[truncated]");
        // The cap counts characters, not UTF-16 units: 6000 accented characters, or 12000 units,
        // are kept before the marker.
        QTest::newRow("6001 accented characters")
            << accented.repeated(6001) << accented.repeated(6000) + QStringLiteral("\n…[truncated]");
    }
    void toolOutputCap()
    {
        QFETCH(QString, output);
        QFETCH(QString, sent);
        AIChatFixture fixture;
        fixture.endpoint.setReplies("/api/chat", {answer("", {nativeCall("c1", "search")}), text("ok")});
        Caller caller;
        caller.results.insert("search", {.ok = true, .output = output});
        QCOMPARE(run(engineOf(fixture), caller.turn(fixture.config(TaviAIProvider::ollamaLocal))), QStringLiteral("text ok"));
        // The tool's result is the last message of the follow-up request, so its content shows
        // what was sent after the cap.
        QCOMPARE(messagesOf(fixture.endpoint.lastRequest()).last().toObject().value("content").toString(), sent);
    }

    void humanAction_data()
    {
        QTest::addColumn<bool>("secondAsks");
        QTest::addColumn<QString>("answer");
        // When only the first tool asks for the user, its output is the answer. At 7000 dots it is
        // far past the 6000 cap on results sent to the model, yet the test expects it whole.
        QTest::newRow("the first asks") << false << QStringLiteral("Solve the captcha ") + QString(7000, QLatin1Char('.'));
        // When both tools ask, the second tool's output becomes the answer.
        QTest::newRow("both ask") << true << QStringLiteral("Sign in first");
    }
    void humanAction()
    {
        QFETCH(bool, secondAsks);
        QFETCH(QString, answer);
        AIChatFixture fixture;
        // The one reply asks for two tools, both of which are set up below.
        fixture.endpoint.setReply("/api/chat", ::answer("", {nativeCall("c1", "search"), nativeCall("c2", "open")}));
        Caller caller;
        caller.results.insert("search", {.ok = true, .output = QStringLiteral("Solve the captcha ") + QString(7000, QLatin1Char('.')),
                                         .requiresHumanAction = true});
        // "open" still runs after "search" has asked for the user, so the remaining calls of the
        // same reply are carried out.
        caller.results.insert("open", {.ok = true, .output = "Sign in first", .requiresHumanAction = secondAsks});
        QCOMPARE(run(engineOf(fixture), caller.turn(fixture.config(TaviAIProvider::ollamaLocal))), QStringLiteral("text ") + answer);
        QCOMPARE(caller.stepNames(), (QStringList{"search", "open"}));
        // A tool that asks for the user ends the turn without another request to the model.
        QCOMPARE(fixture.endpoint.requestCount(), 1);
    }

    void stepLimit_data()
    {
        QTest::addColumn<int>("maxSteps");
        QTest::addColumn<int>("requests");
        QTest::newRow("1") << 1 << 1;
        // A limit of zero or below is treated as one step.
        QTest::newRow("0 is 1") << 0 << 1;
        QTest::newRow("negative is 1") << -4 << 1;
        QTest::newRow("3") << 3 << 3;
        // A limit above 14 is held at 14.
        QTest::newRow("100 is 14") << 100 << 14;
    }
    void stepLimit()
    {
        QFETCH(int, maxSteps);
        QFETCH(int, requests);
        AIChatFixture fixture;
        // This one reply is served for every request, so the model keeps calling a tool and the
        // loop can only stop at the limit.
        fixture.endpoint.setReply("/api/chat", answer("", {nativeCall("c1", "search")}));
        Caller caller;
        TaviAgentChatEngine::Turn turn = caller.turn(fixture.config(TaviAIProvider::ollamaLocal));
        turn.maxSteps = maxSteps;
        QCOMPARE(run(engineOf(fixture), turn), QStringLiteral("text ") + kLimitEnglish);
        QCOMPARE(fixture.endpoint.requestCount(), requests);
        // Every request led to exactly one tool step, so steps and requests are equal.
        QCOMPARE(caller.steps.size(), requests);
    }

    void cancellation_data()
    {
        QTest::addColumn<QString>("cancelDuring"); // "" cancelled before the loop starts
        QTest::addColumn<int>("maxSteps");
        QTest::addColumn<bool>("searchAsks");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("requests");
        // Cancelling before the loop starts sends nothing and reports the cancellation.
        QTest::newRow("before the first request") << "" << 5 << false << "url cancelled" << QStringList() << 0;
        // Cancelling during the first of two tools stops the loop before "open" runs.
        QTest::newRow("during the first of two tools") << "search" << 5 << false << "url cancelled"
                                                       << QStringList{"search"} << 1;
        // Cancelling during the reply's last tool still fails the turn, instead of making the next
        // request.
        QTest::newRow("during the turn's last tool") << "open" << 5 << false << "url cancelled"
                                                     << QStringList{"search", "open"} << 1;
        // When the step limit is reached at the same point, the limit answer is returned instead
        // of the cancellation.
        QTest::newRow("the turn ends the loop: limit") << "open" << 1 << false << "text " + kLimitEnglish
                                                       << QStringList{"search", "open"} << 1;
        // A tool that asks for the user also takes precedence over a later cancellation. Its
        // output "wait" becomes the answer.
        QTest::newRow("the turn ends the loop: the user") << "open" << 5 << true << "text wait"
                                                          << QStringList{"search", "open"} << 1;
    }
    void cancellation()
    {
        QFETCH(QString, cancelDuring);
        QFETCH(int, maxSteps);
        QFETCH(bool, searchAsks);
        QFETCH(QString, outcome);
        QFETCH(QStringList, steps);
        QFETCH(int, requests);
        AIChatFixture fixture;
        fixture.endpoint.setReply("/api/chat", answer("", {nativeCall("c1", "search"), nativeCall("c2", "open")}));
        Caller caller;
        caller.cancelDuring = cancelDuring;
        caller.results.insert("search", {.ok = true, .output = "wait", .requiresHumanAction = searchAsks});
        // An empty cancelDuring means the cancel happens before the turn is built, so the loop
        // starts already cancelled.
        if (cancelDuring.isEmpty())
            caller.cancellation.cancel();
        TaviAgentChatEngine::Turn turn = caller.turn(fixture.config(TaviAIProvider::ollamaLocal));
        turn.maxSteps = maxSteps;
        QCOMPARE(run(engineOf(fixture), turn), outcome);
        QCOMPARE(caller.stepNames(), steps);
        QCOMPARE(fixture.endpoint.requestCount(), requests);
    }

    void cancellationAbortsARequest()
    {
        AIChatFixture fixture;
        // The server never answers, so the request stays open until the cancel aborts it.
        fixture.endpoint.setReply("/api/chat", Reply::silence());
        Caller caller;
        const TaviAgentChatEngine engine = engineOf(fixture);
        // The task is kept, not awaited, so the test can cancel while the request is in flight.
        QCoro::Task<QString> task = engine.runAgentLoop(caller.turn(fixture.config(TaviAIProvider::ollamaLocal)));
        // QTRY_COMPARE runs the event loop while it polls, which lets the started request reach
        // the server.
        QTRY_COMPARE(fixture.endpoint.requestCount(), 1);
        caller.cancellation.cancel();
        QString outcome;
        try {
            outcome = taviWaitFor(std::move(task));
        } catch (...) {
            outcome = aiErrorSummary(std::current_exception());
        }
        QCOMPARE(outcome, QStringLiteral("url cancelled"));
        // The connection must close, which shows the request was aborted and not just abandoned.
        QTRY_COMPARE(fixture.endpoint.openConnections(), 0);
    }

    void closedWithoutAnswerIsSentOnce()
    {
        AIChatFixture fixture;
        // The server closes the connection without sending any answer.
        fixture.endpoint.setReply("/api/chat", Reply::hangingUp());
        Caller caller;
        QCOMPARE(run(engineOf(fixture), caller.turn(fixture.config(TaviAIProvider::ollamaLocal))),
                 QStringLiteral("emptyResponse"));
        // There is exactly one request: a connection closed without an answer is not retried.
        QCOMPARE(fixture.endpoint.requestCount(), 1);
    }

    void summaries_data()
    {
        QTest::addColumn<TaviAgentToolCall>("call");
        QTest::addColumn<QString>("summary");
        const auto call = [](const V::Object &arguments) {
            return TaviAgentToolCall{.id = "c", .name = "search", .arguments = arguments};
        };
        // A call with no arguments is summarised by its name alone, with no parentheses.
        QTest::newRow("no arguments") << call({}) << "search";
        // At most two arguments are shown, the first two by sorted key. Here "c" is dropped.
        QTest::newRow("first two by key") << call({{"b", V::number(1)}, {"a", V::string("x")}, {"c", V::boolean(true)}})
                                          << "search(a=x, b=1)";
        // Keys are sorted by code point, so the capital "Z" comes before "a". Numbers and booleans
        // are shown as written.
        QTest::newRow("capitals first") << call({{"a", V::number(2.5)}, {"Z", V::boolean(false)}}) << "search(Z=false, a=2.5)";
        // The order is by Unicode scalar value. U+FF21 comes before U+1F600, although in UTF-16
        // the surrogate 0xD83D would sort first.
        QTest::newRow("by scalar above U+FFFF") << call({{QStringLiteral("\U0001F600"), V::number(1)},
                                                         {QStringLiteral("\uFF21"), V::number(2)}})
                                                << QStringLiteral("search(\uFF21=2, \U0001F600=1)");
        // Keys naming a token, key, authorization, cookie, credential or passphrase have their
        // value shown as "••••", whatever the value's type.
        QTest::newRow("token masked") << call({{"apiToken", V::string("t")}}) << "search(apiToken=••••)";
        QTest::newRow("key masked") << call({{"X-Api-Key", V::string("k")}}) << "search(X-Api-Key=••••)";
        QTest::newRow("auth, cookie masked") << call({{"Authorization", V::string("B")}, {"cookie", V::string("c")}})
                                             << "search(Authorization=••••, cookie=••••)";
        QTest::newRow("credential, passphrase masked") << call({{"credentials", V::null()}, {"passphrase", V::number(1)}})
                                                       << "search(credentials=••••, passphrase=••••)";
        // Values longer than 36 characters keep 36 and end with "…". A value of exactly 36
        // characters is shown whole.
        QTest::newRow("40 characters") << call({{"q", V::string(QString(40, QLatin1Char('q')))}})
                                       << "search(q=" + QString(36, QLatin1Char('q')) + "…)";
        QTest::newRow("36 characters") << call({{"q", V::string(QString(36, QLatin1Char('q')))}})
                                       << "search(q=" + QString(36, QLatin1Char('q')) + ")";
        // Objects and arrays are not written out. Each is shown as "…".
        QTest::newRow("object, array, null") << call({{"a", V::object({})}, {"b", V::array({})}}) << "search(a=…, b=…)";
    }
    void summaries()
    {
        QFETCH(TaviAgentToolCall, call);
        QFETCH(QString, summary);
        // The summary is a static call, so no engine or server is needed.
        QCOMPARE(TaviAgentChatEngine::summarizeCall(call), summary);
    }

    void nativeParser_data()
    {
        QTest::addColumn<QByteArray>("message");
        // A made id is a fresh UUID, so it cannot be compared literally. The test checks its form
        // instead.
        QTest::addColumn<QString>("calls"); // "id name arguments-JSON" per call; "uuid" for a made id
        QTest::addColumn<int>("raw");
        QTest::newRow("arguments as text")
            << QByteArray("{\"tool_calls\":[{\"id\":\"a\",\"function\":{\"name\":\"s\",\"arguments\":\"{\\\"q\\\":1}\"}}]}")
            << R"(a s {"q":1})" << 1;
        // Arguments already given as an object are used directly. An empty id string is kept as
        // given.
        QTest::newRow("arguments as object, empty id kept")
            << QByteArray(R"({"tool_calls":[{"id":"","function":{"name":"s","arguments":{"q":1}}}]})")
            << R"( s {"q":1})" << 1;
        // With no id, the parser makes one. With no arguments, it uses an empty object.
        QTest::newRow("no id") << QByteArray(R"({"tool_calls":[{"function":{"name":"s"}}]})") << "uuid s {}" << 1;
        // An id that is not a string gets a made id too. Arguments text that parses to an array
        // becomes an empty object.
        QTest::newRow("arguments text holding an array")
            << QByteArray(R"({"tool_calls":[{"id":7,"function":{"name":"s","arguments":"[1]"}}]})") << "uuid s {}" << 1;
        // An element without a name is not turned into a call, but it stays in raw, so raw still
        // counts two elements.
        QTest::newRow("no name: skipped, still raw")
            << QByteArray(R"({"tool_calls":[{"function":{"arguments":"{}"}},{"id":"b","function":{"name":"t"}}]})")
            << "b t {}" << 2;
        // One element that is not an object makes the whole list rejected: no calls and an empty
        // raw.
        QTest::newRow("an element not an object") << QByteArray(R"({"tool_calls":[{"id":"b","function":{"name":"t"}},1]})")
                                                  << "" << 0;
        QTest::newRow("not an array") << QByteArray(R"({"tool_calls":{"id":"b"}})") << "" << 0;
    }
    void nativeParser()
    {
        QFETCH(QByteArray, message);
        QFETCH(QString, calls);
        QFETCH(int, raw);
        const TaviAgentChatEngine::NativeToolCalls parsed =
            TaviAgentChatEngine::parseNativeToolCalls(QJsonDocument::fromJson(message).object());
        QStringList described;
        for (const TaviAgentToolCall &call : parsed.calls) {
            // A made id is a UUID written without braces, which has exactly 36 characters.
            const bool made = !QUuid::fromString(call.id).isNull() && call.id.size() == 36;
            described << (made ? QStringLiteral("uuid") : call.id) + QLatin1Char(' ') + call.name + QLatin1Char(' ')
                             + QString::fromUtf8(QJsonDocument(V::toJsonObject(call.arguments)).toJson(QJsonDocument::Compact));
        }
        QCOMPARE(described.join(QLatin1Char('|')), calls);
        // raw is the tool_calls array as received.
        QCOMPARE(parsed.raw.size(), raw);
    }

    void fallbackParser_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("call"); // "name arguments-JSON", "" for none
        // A json-tagged fence inside prose is found and parsed.
        QTest::newRow("json block in prose")
            << "I will look.\n```json\n{\"tool\": \"search\", \"arguments\": {\"q\": \"x\"}}\n```\nOK?" << R"(search {"q":"x"})";
        // A whole text made of one object counts once it is trimmed. The tool name is trimmed, and
        // arguments that are not an object become {}.
        QTest::newRow("bare object") << "  {\"tool\":\" open \",\"arguments\":[1]}\n" << "open {}";
        // A fence without the json tag is not read as a tool call.
        QTest::newRow("fence without json") << "```\n{\"tool\":\"search\"}\n```" << "";
        // An unclosed json fence is not a block. The trailing fence also stops the whole text from
        // parsing as one object, so there is no call.
        QTest::newRow("unclosed fence, whole text an object") << "{\"tool\":\"search\"} ```json" << "";
        // Here the unclosed fence sits inside a string value, so the whole text parses as an
        // object and gives a call.
        QTest::newRow("unclosed fence falls to the braces") << "{\"tool\":\"s\",\"note\":\"```json\"}" << "s {}";
        // A tool name that is blank after trimming gives no call.
        QTest::newRow("blank tool") << "{\"tool\":\"  \"}" << "";
        // The quoted word "tool" appears only inside the value of "x". The real "tool" is a
        // number, so there is no call.
        QTest::newRow("tool not a string") << "{\"tool\":1,\"x\":\"\\\"tool\\\"\"}" << "";
        // A call needs a "tool" key. A "name" key does not count.
        QTest::newRow("no quoted tool") << "{\"name\":\"search\"}" << "";
        QTest::newRow("block not JSON") << "```json\n{\"tool\": search}\n```" << "";
    }
    void fallbackParser()
    {
        QFETCH(QString, text);
        QFETCH(QString, call);
        const std::optional<TaviAgentToolCall> parsed = TaviAgentChatEngine::parseFallbackJSONToolCall(text);
        QString described;
        if (parsed) {
            // A parsed fallback call always gets a made id of 36 characters.
            QCOMPARE(parsed->id.size(), 36);
            described = parsed->name + QLatin1Char(' ')
                        + QString::fromUtf8(QJsonDocument(V::toJsonObject(parsed->arguments)).toJson(QJsonDocument::Compact));
        }
        QCOMPARE(described, call);
    }

    void friendlyErrors_data()
    {
        QTest::addColumn<QString>("error"); // which error
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("message");
        // A 401 client error keeps its own status-and-body text rather than the sign-in text,
        // which in a later row goes to a plain error whose text is "401".
        QTest::newRow("client error carrying 401") << "http401" << int(TaviLanguage::en) << "HTTP 401: invalid_api_key";
        QTest::newRow("refused") << "refused" << int(TaviLanguage::en) << kLocalServer;
        QTest::newRow("refused, Turkish")
            << "refused" << int(TaviLanguage::tr)
            << "Yerel AI motoruna (Ollama / LM Studio) ulaşılamadı. Uygulamanın açık olduğundan emin olun veya AI "
               "Ayarları'ndan Brimstead Kredisi seçin.";
        // A plain error text naming port 11434 or 1234 after a colon gets the local-server text.
        QTest::newRow("port 11434") << "text:connect to 127.0.0.1:11434 failed" << int(TaviLanguage::en) << kLocalServer;
        QTest::newRow("port 1234") << "text:LM Studio on :1234 is down" << int(TaviLanguage::en) << kLocalServer;
        // The port must match whole. ":12345" merely begins with the digits 1234, so the text
        // passes through unchanged.
        QTest::newRow("port 12345") << "text:proxy at :12345 is down" << int(TaviLanguage::en) << "proxy at :12345 is down";
        // The digits 1234 inside a number that has no colon before it are not taken for a port.
        QTest::newRow("amount 91234") << "text:spent 91234 credits" << int(TaviLanguage::en) << "spent 91234 credits";
        QTest::newRow("unauthorized") << "text:Unauthorized" << int(TaviLanguage::en) << kSignIn;
        QTest::newRow("unauthorized, Turkish")
            << "text:401" << int(TaviLanguage::tr)
            << "Kimlik doğrulama başarısız. Ayarlar → AI Asistan bölümünden Brimstead oturumunuzu veya API anahtarınızı "
               "kontrol edin.";
        // A timeout gets its own localized text.
        QTest::newRow("timed out, Turkish") << "timeout" << int(TaviLanguage::tr) << "İstek zaman aşımına uğradı.";
    }
    void friendlyErrors()
    {
        QFETCH(QString, error);
        QFETCH(int, language);
        QFETCH(QString, message);
        // The language is passed explicitly, so these rows do not depend on the current interface
        // language.
        const TaviLanguage chosen = TaviLanguage::Value(language);
        QString shown;
        if (error == QLatin1String("http401"))
            shown = TaviAgentChatEngine::friendlyErrorMessage(TaviAIClientError::httpError(401, "invalid_api_key"), chosen);
        else if (error == QLatin1String("refused"))
            shown = TaviAgentChatEngine::friendlyErrorMessage(
                TaviURLError::fromNetworkError(QNetworkReply::ConnectionRefusedError, "Connection refused"), chosen);
        else if (error == QLatin1String("timeout"))
            shown = TaviAgentChatEngine::friendlyErrorMessage(TaviURLError::timedOut(), chosen);
        else
            shown = TaviAgentChatEngine::friendlyErrorMessage(std::runtime_error(error.mid(5).toStdString()), chosen);
        // Plain errors are built from the text after the "text:" prefix, which is five characters,
        // hence mid(5).
        QCOMPARE(shown, message);
    }

    void closedPortGivesTheLocalServerText()
    {
        AIChatFixture fixture;
        Caller caller;
        TaviAIConfig config = fixture.config(TaviAIProvider::ollamaLocal);
        // This URL points at a port that refuses connections, so the request fails at connect time
        // and no scripted server is involved.
        config.endpointURL = TaviScriptedHttpServer::refusedUrl().toString() + QStringLiteral("/api/chat");
        QString shown;
        try {
            taviWaitFor(engineOf(fixture).runAgentLoop(caller.turn(config)));
        } catch (const std::exception &error) {
            // The engine's errors are caught as std::exception and passed straight to
            // friendlyErrorMessage, as a caller would show them.
            shown = TaviAgentChatEngine::friendlyErrorMessage(error, TaviLanguage::en);
        }
        QCOMPARE(shown, kLocalServer);
    }
};

// This runs the tests with a QCoreApplication, without a GUI. The moc include that follows is
// needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(tst_TaviAgentChatEngine)
#include "tst_TaviAgentChatEngine.moc"
