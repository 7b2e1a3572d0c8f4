// The chat client's requests and plain completions against loopback servers in the place of
// the credits gateway, an Ollama and an OpenAI-compatible server: what each request carries,
// when nothing is sent, how answers, failed answers and the gateway's balance are read.
#include "AIChatTestKit.h"
#include "TaviKit/Localization/TaviGraphemes.h"
#include "TaviKit/Utilities/TaviAppLogger.h"
#include "TaviKit/Utilities/TaviWaitFor.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using Reply = TaviScriptedHttpServer::Reply;
using namespace std::chrono_literals;

namespace {

// The assistant content " Hello \n" comes back trimmed as "Hello", which is what the "text Hello"
// expectations rely on.
const QByteArray kAnswer = R"({"choices":[{"message":{"role":"assistant","content":" Hello \n"}}]})";

// Blocks on complete() and returns "text " plus the answer. Any exception is turned by
// aiErrorSummary into strings such as "httpError 500 boom" or "url timedOut", so rows can compare
// one string whatever the outcome.
QString run(const TaviAIClient &client, const TaviAIClient::Completion &completion)
{
    try {
        return QStringLiteral("text ") + taviWaitFor(client.complete(completion));
    } catch (...) {
        return aiErrorSummary(std::current_exception());
    }
}

TaviAIClient::Completion completion(const TaviAIConfig &config, const std::optional<QString> &key = std::nullopt)
{
    // requests() checks that these two prompts arrive as the system and user messages, in that
    // order.
    return {.systemPrompt = QStringLiteral("Be brief."), .userPrompt = QStringLiteral("Hi"), .config = config, .apiKey = key};
}

QString balanceText(const TaviAILiveBalance &balance)
{
    const auto text = [](std::optional<double> value) { return value ? QString::number(*value) : QStringLiteral("-"); };
    return text(balance.availableUSD) + QLatin1Char('/') + text(balance.creditsAvailable);
}

} // namespace

class tst_TaviAIClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The application name also selects the log used in keyInTheClearIsLoggedOnce, so it is fixed
    // here.
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Quillon")); }

    void requests_data()
    {
        QTest::addColumn<int>("provider");
        QTest::addColumn<bool>("stream");
        // "-" means no key is passed at all, which differs from an empty or blank key.
        QTest::addColumn<QString>("key");   // "-": none
        QTest::addColumn<QString>("saved"); // the saved account token, "" for none
        QTest::addColumn<QByteArray>("authorization");
        QTest::addColumn<QString>("streamMember"); // "true", "false" or "absent"
        // Every case runs twice, once plain and once streamed. The expected headers and body
        // therefore differ only in the Accept header and the stream member.
        for (const bool stream : {false, true}) {
            const char *const kind = stream ? "streamed" : "plain";
            // Ollama never gets an Authorization header, even when a key is given. It always
            // carries a stream member, set to false on plain calls.
            QTest::addRow("ollama, key ignored, %s", kind)
                << int(TaviAIProvider::ollamaLocal) << stream << "sk-1" << "" << QByteArray()
                << (stream ? "true" : "false");
            // The key is trimmed, so "  sk-2\n" is sent as "Bearer sk-2". The saved token "tok" is
            // not used for openAI.
            QTest::addRow("openAI, padded key, %s", kind)
                << int(TaviAIProvider::openAI) << stream << "  sk-2\n" << "tok" << QByteArray("Bearer sk-2")
                << (stream ? "true" : "absent");
            // With no key, the gateway uses the saved account token.
            QTest::addRow("gateway, saved token, %s", kind)
                << int(TaviAIProvider::brimsteadCredits) << stream << "-" << "tok-9" << QByteArray("Bearer tok-9")
                << (stream ? "true" : "absent");
            // A key the caller passes takes precedence over the saved token.
            QTest::addRow("gateway, a key wins, %s", kind)
                << int(TaviAIProvider::brimsteadCredits) << stream << "own" << "tok-9" << QByteArray("Bearer own")
                << (stream ? "true" : "absent");
        }
    }
    void requests()
    {
        QFETCH(int, provider);
        QFETCH(bool, stream);
        QFETCH(QString, key);
        QFETCH(QString, saved);
        QFETCH(QByteArray, authorization);
        QFETCH(QString, streamMember);
        AIChatFixture fixture;
        if (!saved.isEmpty())
            fixture.credits.manager->saveToken(saved);
        // The int column is turned back into the provider enum.
        const TaviAIProvider chosen = TaviAIProvider::Value(provider);
        // serverOf is the loopback server standing in for that provider; both the reply and the
        // checked request belong to it.
        TaviScriptedHttpServer &server = fixture.serverOf(chosen);
        const bool ollama = chosen == TaviAIProvider::ollamaLocal;
        if (!stream)
            server.setReply(AIChatFixture::pathOf(chosen), Reply::json(200, kAnswer));
        else if (ollama)
            server.setReply(AIChatFixture::pathOf(chosen), AIChatDialects::stream(AIChatDialects::ollamaLine("Hi", true)));
        else
            server.setReply(AIChatFixture::pathOf(chosen),
                            AIChatDialects::stream(AIChatDialects::events({AIChatDialects::delta("Hi"), "[DONE]"})));

        // The request shape is the same whether or not a balance callback is attached.
        const TaviAIClient client = fixture.client(true);
        const TaviAIClient::Completion call =
            completion(fixture.config(chosen), key == QLatin1String("-") ? std::nullopt : std::optional<QString>(key));
        if (stream) {
            const AIStreamOutcome outcome = aiDrain(client.completeStreaming(call));
            QCOMPARE(outcome.ending, QStringLiteral("ok"));
            QCOMPARE(outcome.pieces, QStringList{QStringLiteral("Hi")});
        } else {
            // Plain answers come back trimmed, so " Hello \n" becomes "Hello".
            QCOMPARE(run(client, call), QStringLiteral("text Hello"));
        }

        const TaviScriptedHttpServer::Request request = server.lastRequest();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, AIChatFixture::pathOf(chosen));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(request.header("Authorization"), authorization);
        // The Authorization header is left out entirely rather than sent empty.
        QCOMPARE(request.hasHeader("Authorization"), !authorization.isEmpty());
        // Accept: text/event-stream is sent only for streamed calls in the event-stream dialects,
        // never to Ollama.
        QCOMPARE(request.hasHeader("Accept"), stream && !ollama);
        QCOMPARE(request.header("Accept"), stream && !ollama ? QByteArray("text/event-stream") : QByteArray());
        // The app header goes only to the gateway. Other providers receive no such header at all.
        QCOMPARE(request.header("X-Lumbrel-App"), chosen == TaviAIProvider::brimsteadCredits
                                                      ? TaviCreditsEndpoints::currentAppHeader().toUtf8()
                                                      : QByteArray());

        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        // "m-1" is the model in the fixture's config.
        QCOMPARE(body.value("model").toString(), QStringLiteral("m-1"));
        QCOMPARE(body.value("messages").toArray(),
                 (QJsonArray{QJsonObject{{"role", "system"}, {"content", "Be brief."}},
                             QJsonObject{{"role", "user"}, {"content", "Hi"}}}));
        // The stream member is explicitly false only for plain Ollama calls. For the other
        // providers it is left out unless the call streams.
        QCOMPARE(QString::fromLatin1(body.contains("stream") ? (body.value("stream").toBool() ? "true" : "false") : "absent"),
                 streamMember);
        // No members beyond model, messages and stream are sent; the body has 2 or 3 members.
        QCOMPARE(body.size(), streamMember == QLatin1String("absent") ? 2 : 3);
    }

    void nothingIsSent_data()
    {
        QTest::addColumn<int>("provider");
        QTest::addColumn<QString>("endpoint"); // "" for the fixture's own; "gatewayHost" for the endpoint server
        QTest::addColumn<QString>("key");      // "-": none
        QTest::addColumn<QString>("outcome");
        // A blank key counts as no key.
        QTest::newRow("openAI, blank key") << int(TaviAIProvider::openAI) << "" << " \n " << "missingAPIKey";
        QTest::newRow("openAI, no key") << int(TaviAIProvider::openAI) << "" << "-" << "missingAPIKey";
        // For the gateway, the saved token stands in for a key, so with neither one nothing is
        // sent.
        QTest::newRow("gateway, no key, no token") << int(TaviAIProvider::brimsteadCredits) << "" << "-" << "missingAPIKey";
        // A saved token is there (see below), but only for the gateway's own origin.
        QTest::newRow("gateway config naming another server") << int(TaviAIProvider::brimsteadCredits) << "elsewhere"
                                                              << "-" << "missingAPIKey";
        // Changing only the scheme to https on the gateway's host makes it another origin, so the
        // saved token is withheld.
        QTest::newRow("gateway config, other scheme on the gateway's host")
            << int(TaviAIProvider::brimsteadCredits) << "https-gateway" << "-" << "missingAPIKey";
        // The endpoint is checked before the key: an unparsable URL reports invalidEndpoint even
        // though no key was given.
        QTest::newRow("unparsable wins over a missing key") << int(TaviAIProvider::openAI) << "http://127.0.0.1:1/a b"
                                                             << "-" << "invalidEndpoint";
        // Unlike the key, the endpoint is not trimmed; one leading blank makes it invalid.
        QTest::newRow("leading blank") << int(TaviAIProvider::openAI) << " http://127.0.0.1:1/v1" << "k"
                                       << "invalidEndpoint";
        // Only http and https are accepted, and a URL with no host is rejected too.
        QTest::newRow("another scheme") << int(TaviAIProvider::ollamaLocal) << "ftp://127.0.0.1/api/chat" << "-"
                                        << "invalidEndpoint";
        QTest::newRow("no host") << int(TaviAIProvider::ollamaLocal) << "http:/api/chat" << "-" << "invalidEndpoint";
    }
    void nothingIsSent()
    {
        QFETCH(int, provider);
        QFETCH(QString, endpoint);
        QFETCH(QString, key);
        QFETCH(QString, outcome);
        AIChatFixture fixture;
        const TaviAIProvider chosen = TaviAIProvider::Value(provider);
        // The token is saved only for the two origin rows. A missingAPIKey there can therefore
        // come only from the origin check, not from a token being absent.
        if (endpoint == QLatin1String("elsewhere") || endpoint == QLatin1String("https-gateway"))
            fixture.credits.manager->saveToken(QStringLiteral("secret"));
        TaviAIConfig config = fixture.config(chosen);
        if (endpoint == QLatin1String("elsewhere"))
            config.endpointURL = fixture.endpoint.url("/v1/ai/chat/completions").toString();
        else if (endpoint == QLatin1String("https-gateway"))
            config.endpointURL.replace(QLatin1String("http://"), QLatin1String("https://"));
        else if (!endpoint.isEmpty())
            config.endpointURL = endpoint;
        const TaviAIClient::Completion call =
            completion(config, key == QLatin1String("-") ? std::nullopt : std::optional<QString>(key));
        const TaviAIClient client = fixture.client();

        // The plain and the streamed call must fail the same way, and the streamed one must
        // deliver no piece first.
        QCOMPARE(run(client, call), outcome);
        const AIStreamOutcome streamed = aiDrain(client.completeStreaming(call));
        QCOMPARE(streamed.ending, outcome);
        QVERIFY(streamed.pieces.isEmpty());
        // Connection counts rather than request counts: the check is that neither server was even
        // contacted.
        QCOMPARE(fixture.credits.gateway.connectionCount() + fixture.endpoint.connectionCount(), 0);
    }

    void parseHTTPError_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        // For a 402 the budget code matches in any letter case. The app comes from the top level,
        // and the message is kept untrimmed as the detail.
        QTest::newRow("402, budget code in capitals")
            << 402 << QByteArray(R"({"error":{"code":"APP_BUDGET_EXCEEDED","message":"Daily cap "},"app":"Quillon"})")
            << "appBudgetExceeded Quillon Daily cap ";
        // The code may also sit in error.type with the app inside error, while the message is
        // taken from the top level.
        QTest::newRow("402, budget type and app inside")
            << 402 << QByteArray(R"({"error":{"type":"app_budget_exceeded","app":"Q2"},"message":"m"})")
            << "appBudgetExceeded Q2 m";
        // A plain-text body containing the marker still counts as a budget error, with no app and
        // no detail.
        QTest::newRow("402, plain text with the marker") << 402 << QByteArray("Error: APP_BUDGET_EXCEEDED for you")
                                                         << "appBudgetExceeded - -";
        // Any other 402 is insufficientCredits, with the message as the detail.
        QTest::newRow("402, another condition") << 402
                                                << QByteArray(R"({"error":"insufficient_credits","message":"0 left"})")
                                                << "insufficientCredits 0 left";
        // The marker found only inside the message is enough, and the whole message becomes the
        // detail.
        QTest::newRow("402, marker in a message only")
            << 402 << QByteArray(R"({"error":"payment","message":"see app_budget_exceeded"})")
            << "appBudgetExceeded - see app_budget_exceeded";
        // An empty 402 body gives insufficientCredits without a detail.
        QTest::newRow("402, empty") << 402 << QByteArray() << "insufficientCredits -";
        QTest::newRow("500, message") << 500 << QByteArray(R"({"error":{"message":"boom","code":"x"}})")
                                      << "httpError 500 boom";
        // A top-level message of one blank is kept as it is. It is neither trimmed nor replaced by
        // the code.
        QTest::newRow("500, message of one blank") << 500 << QByteArray(R"({"message":" ","code":"c"})")
                                                   << "httpError 500  ";
        // With no message, a string error is used as the message.
        QTest::newRow("429, code when no message") << 429 << QByteArray(R"({"error":"rate_limited"})")
                                                   << "httpError 429 rate_limited";
        // A numeric code and an empty message give no usable text, so the whole body is used,
        // trimmed of its outer blanks and newline.
        QTest::newRow("500, numeric code and empty message")
            << 500 << QByteArray(" {\"code\":42,\"message\":\"\"}\n") << R"(httpError 500 {"code":42,"message":""})";
        // A body that is not valid UTF-8 gives an empty message.
        QTest::newRow("502, not UTF-8") << 502 << QByteArray("\xff\xfe bad") << "httpError 502 ";
        // A plain-text body is used trimmed.
        QTest::newRow("404, plain text trimmed") << 404 << QByteArray("\n  not here \n") << "httpError 404 not here";
    }
    void parseHTTPError()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        // parseHTTPError returns the error rather than throwing it. Wrapping it in an
        // exception_ptr lets it share aiErrorSummary with the live calls.
        QCOMPARE(aiErrorSummary(std::make_exception_ptr(TaviAIClient::parseHTTPError(status, body))), error);
    }

    void httpErrorKeeps300Characters()
    {
        // 1000 characters of two code points each: the cut counts characters, not code units.
        const QString character = QStringLiteral("e\u0301");
        const QString body = character.repeated(1000);
        const TaviAIClientError error = TaviAIClient::parseHTTPError(500, body.toUtf8());
        QCOMPARE(error.kind(), TaviAIClientErrorKind::httpError);
        // The cut keeps 300 characters, which is 600 code points, and never separates an accent
        // from its letter.
        QCOMPARE(TaviGraphemes::count(error.message()), 300);
        QCOMPARE(error.message(), character.repeated(300));
        // A 402 keeps its message whole.
        const QByteArray long402 = "{\"message\":\"" + QByteArray(1000, 'x') + "\"}";
        // The 300-character cut applies to httpError only; a 402's detail of 1000 characters is
        // not shortened.
        QCOMPARE(TaviAIClient::parseHTTPError(402, long402).detail()->size(), 1000);
    }

    void answers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("outcome");
        // The content is trimmed.
        QTest::newRow("content trimmed") << 200 << kAnswer << "text Hello";
        // Text parts are joined with line feeds, and parts without text are skipped.
        QTest::newRow("parts joined by line feeds")
            << 200 << QByteArray(R"({"choices":[{"message":{"content":[{"text":"a"},{"type":"x"},{"text":"b"}]}}]})")
            << "text a\nb";
        // Blank content gives an empty text, not emptyResponse.
        QTest::newRow("blank content") << 200 << QByteArray(R"({"choices":[{"message":{"content":"  "}}]})") << "text ";
        // When the choices give no text, the top-level message.content is used instead.
        QTest::newRow("parts without text, then Ollama's message")
            << 200 << QByteArray(R"({"choices":[{"message":{"content":[{"type":"x"}]}}],"message":{"content":"o"}})")
            << "text o";
        // With empty choices, the top-level "response" is used, trimmed.
        QTest::newRow("empty choices, response") << 200 << QByteArray(R"({"choices":[],"response":" r "})") << "text r";
        // With one entry that is not an object, the choices array is passed over even though its
        // first entry has text, and "response" is used.
        QTest::newRow("a choice that is no object")
            << 200 << QByteArray(R"({"choices":[{"message":{"content":"a"}},1],"response":"r"})") << "text r";
        QTest::newRow("Ollama chat") << 200 << QByteArray(R"({"message":{"role":"assistant","content":"hey"},"done":true})")
                                     << "text hey";
        // No text anywhere gives emptyResponse, and so do a body that is not JSON and a top-level
        // array.
        QTest::newRow("no text") << 200 << QByteArray(R"({"choices":[{"message":{"role":"assistant"}}]})")
                                 << "emptyResponse";
        QTest::newRow("not JSON") << 200 << QByteArray("hello") << "emptyResponse";
        QTest::newRow("a JSON array") << 200 << QByteArray(R"([{"response":"r"}])") << "emptyResponse";
        // Any 2xx is read as an answer, not just 200.
        QTest::newRow("201 counts") << 201 << QByteArray(R"({"response":"r"})") << "text r";
        QTest::newRow("503") << 503 << QByteArray(R"({"error":{"message":"overloaded"}})") << "httpError 503 overloaded";
    }
    void answers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, outcome);
        AIChatFixture fixture;
        fixture.endpoint.setReply("/v1/chat/completions", Reply::json(status, body));
        QCOMPARE(run(fixture.client(), completion(fixture.config(TaviAIProvider::openAI), QStringLiteral("k"))), outcome);
    }

    void gatewayBalance_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("usdHeader");
        QTest::addColumn<QByteArray>("creditsHeader");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("balance"); // "" for none delivered
        const QByteArray text = R"("choices":[{"message":{"content":"ok"}}])";
        QTest::newRow("micros as text, credits from the header")
            << 200 << "{" + text + R"(,"brimstead_billing":{"available_micros":" 2500000 "}})" << QByteArray("9")
            << QByteArray("2500") << "text ok" << "2.5/2500";
        QTest::newRow("dollars win over micros")
            << 200 << "{" + text + R"(,"brimstead_billing":{"available_usd":1.25,"available_micros":7,"credits_available":3}})"
            << QByteArray() << QByteArray() << "text ok" << "1.25/3";
        QTest::newRow("NaN dollars: micros")
            << 200 << "{" + text + R"(,"brimstead_billing":{"available_usd":"NaN","available_micros":500000}})" << QByteArray("8")
            << QByteArray() << "text ok" << "0.5/-";
        QTest::newRow("dollars not a number: header")
            << 200 << "{" + text + R"(,"brimstead_billing":{"available_usd":"lots","credits_available":true}})"
            << QByteArray("4.5") << QByteArray("inf") << "text ok" << "4.5/-";
        QTest::newRow("headers only") << 200 << "{" + text + "}" << QByteArray("3") << QByteArray("3000") << "text ok"
                                      << "3/3000";
        QTest::newRow("no balance") << 200 << "{" + text + "}" << QByteArray() << QByteArray() << "text ok" << "";
        // The balance from the header is delivered before the body is found unreadable, so a
        // failing answer can still bill.
        QTest::newRow("not JSON: billed, then empty") << 200 << QByteArray("<html>ok</html>") << QByteArray("6")
                                                      << QByteArray() << "emptyResponse" << "6/-";
        // An error status delivers no balance, even with a header present.
        QTest::newRow("an error answer bills nothing") << 500 << QByteArray(R"({"error":"x"})") << QByteArray("6")
                                                       << QByteArray() << "httpError 500 x" << "";
    }
    void gatewayBalance()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, usdHeader);
        QFETCH(QByteArray, creditsHeader);
        QFETCH(QString, outcome);
        QFETCH(QString, balance);
        AIChatFixture fixture;
        fixture.credits.manager->saveToken(QStringLiteral("tok"));
        Reply reply = Reply::json(status, body);
        if (!usdHeader.isEmpty())
            reply = reply.withHeader("x-lumbrel-available-usd", usdHeader);
        if (!creditsHeader.isEmpty())
            reply = reply.withHeader("X-LUMBREL-CREDITS-AVAILABLE", creditsHeader);
        fixture.credits.gateway.setReply("/v1/ai/chat/completions", reply);
        QCOMPARE(run(fixture.client(true), completion(fixture.config(TaviAIProvider::brimsteadCredits))), outcome);
        // Each call delivers at most one balance.
        QCOMPARE(fixture.billed.size(), balance.isEmpty() ? 0 : 1);
        if (!balance.isEmpty())
            QCOMPARE(balanceText(fixture.billed.first()), balance);
    }

    void balanceOfAnotherAccountStaysOutOfTheStore()
    {
        AIChatFixture fixture;
        fixture.credits.manager->saveToken(QStringLiteral("tok"));
        fixture.credits.gateway.setReply("/v1/ai/chat/completions",
                                         Reply::json(200, kAnswer).withHeader("X-Lumbrel-Available-Usd", "12.5"));
        const TaviAIConfig config = fixture.config(TaviAIProvider::brimsteadCredits);

        // A key of the caller's own: its balance may be another account's.
        QCOMPARE(run(fixture.client(), completion(config, QStringLiteral("someone-else"))), QStringLiteral("text Hello"));
        QVERIFY(!fixture.store.profile());
        // The store stays signed out too, not just without a profile.
        QVERIFY(!fixture.store.isSignedIn());
        // A callback gets every balance, whoever's.
        QCOMPARE(run(fixture.client(true), completion(config, QStringLiteral("someone-else"))), QStringLiteral("text Hello"));
        QCOMPARE(fixture.billed.size(), 1);
        // The saved token's balance reaches the store.
        QCOMPARE(run(fixture.client(), completion(config)), QStringLiteral("text Hello"));
        QVERIFY(fixture.store.profile());
        // 12.5 USD is stored as 12,500,000 micros, and the store then counts as signed in.
        QCOMPARE(fixture.store.profile()->availableMicros, 12500000);
        QVERIFY(fixture.store.isSignedIn());
    }

    void sharedStoreByDefault()
    {
        AIChatFixture fixture;
        fixture.credits.manager->saveToken(QStringLiteral("tok"));
        fixture.credits.gateway.setReply("/v1/ai/chat/completions",
                                         Reply::json(200, kAnswer).withHeader("X-Lumbrel-Credits-Available", "1500"));
        // No store is given in the options, so balances go to TaviCreditsAccountStore::shared().
        const TaviAIClient client(TaviAIClient::Options{.accountManager = fixture.credits.manager.get()});
        QCOMPARE(run(client, completion(fixture.config(TaviAIProvider::brimsteadCredits))), QStringLiteral("text Hello"));
        QVERIFY(TaviCreditsAccountStore::shared().profile());
        // With only a credits header, the stored micros come from that count: 1500 becomes
        // 1,500,000.
        QCOMPARE(TaviCreditsAccountStore::shared().profile()->availableMicros, 1500000);
    }

    void brokenServers_data()
    {
        // Each row names one way for the server to misbehave. brokenServers maps the name onto a
        // scripted reply, or onto the refused URL.
        QTest::addColumn<QString>("server"); // "refused", or a scripted reply
        QTest::addColumn<QString>("outcome");
        QTest::newRow("refused") << "refused" << "url cannotConnectToHost";
        QTest::newRow("silent") << "silent" << "url timedOut";
        QTest::newRow("not HTTP") << "garbage" << "emptyResponse";
        QTest::newRow("closed without an answer") << "hang-up" << "emptyResponse";
        // Ten body bytes go out and then the connection closes, which reports a lost connection
        // rather than emptyResponse.
        QTest::newRow("closed mid-body") << "broken" << "url networkConnectionLost";
    }
    void brokenServers()
    {
        QFETCH(QString, server);
        QFETCH(QString, outcome);
        AIChatFixture fixture;
        Reply reply = Reply::json(200, kAnswer);
        if (server == QLatin1String("silent"))
            reply = Reply::silence();
        else if (server == QLatin1String("garbage"))
            reply = Reply::notHttp();
        else if (server == QLatin1String("hang-up"))
            reply = Reply::hangingUp();
        else if (server == QLatin1String("broken"))
            reply.closeAfterBodyBytes = 10;
        fixture.endpoint.setReply("/api/chat", reply);
        TaviAIConfig config = fixture.config(TaviAIProvider::ollamaLocal);
        if (server == QLatin1String("refused"))
            config.endpointURL = TaviScriptedHttpServer::refusedUrl().toString() + "/api/chat";
        // A short idle time-out only where the server falls silent.
        const TaviAIClient::Timeouts timeouts =
            server == QLatin1String("silent") ? TaviAIClient::Timeouts{.plain = 400ms} : TaviAIClient::Timeouts{};
        QCOMPARE(run(fixture.client(false, timeouts), completion(config)), outcome);
        // Sent once, whatever happened to it.
        QCOMPARE(fixture.endpoint.requestCount(), server == QLatin1String("refused") ? 0 : 1);
    }

    void cancellingEndsTheRequest()
    {
        AIChatFixture fixture;
        fixture.endpoint.setReply("/api/chat", Reply::silence());
        QSignalSpy received(&fixture.endpoint, &TaviScriptedHttpServer::requestReceived);
        QSignalSpy closed(&fixture.endpoint, &TaviScriptedHttpServer::clientClosed);
        TaviAIClient::Completion call = completion(fixture.config(TaviAIProvider::ollamaLocal));
        const TaviAIClient client = fixture.client();
        QCoro::Task<QString> task = client.complete(call);
        QVERIFY(received.wait());
        // The server never answers, so only the cancellation can end the call, after the request
        // has arrived.
        call.cancellation.cancel();
        try {
            taviWaitFor(std::move(task));
            QFAIL("a cancelled call gave an answer");
        } catch (...) {
            // Unlike a cancelled stream, which ends normally, a cancelled plain call throws a
            // cancelled URL error.
            QCOMPARE(aiErrorSummary(std::current_exception()), QStringLiteral("url cancelled"));
        }
        QVERIFY(closed.count() == 1 || closed.wait());
        // A cancelled token sends nothing.
        QCOMPARE(run(client, call), QStringLiteral("url cancelled"));
        // The second, already-cancelled call fails without sending, so the count stays at 1.
        QCOMPARE(fixture.endpoint.requestCount(), 1);
    }

    void credentialsStayWithTheirOrigin()
    {
        AIChatFixture fixture;
        fixture.credits.manager->saveToken(QStringLiteral("secret"));
        fixture.credits.gateway.setReply(
            "/v1/ai/chat/completions",
            Reply{.status = 307, .headers = {{"Location", fixture.endpoint.url("/v1/ai/chat/completions").toEncoded()}}});
        fixture.endpoint.setFallbackHandler([](const TaviScriptedHttpServer::Request &) { return Reply::json(200, kAnswer); });
        // A redirect to another origin is not followed. The 307 itself is reported with an empty
        // message, and the other server gets no request, so the token never reaches it.
        QCOMPARE(run(fixture.client(), completion(fixture.config(TaviAIProvider::brimsteadCredits))),
                 QStringLiteral("httpError 307 "));
        QCOMPARE(fixture.endpoint.requestCount(), 0);

        // Within the gateway's origin a redirect is followed, token and all.
        fixture.credits.gateway.setReply("/v1/ai/chat/completions",
                                         Reply{.status = 307, .headers = {{"Location", "/v1/ai/moved"}}, .closeConnection = true});
        fixture.credits.gateway.setReply("/v1/ai/moved", Reply::json(200, kAnswer));
        QCOMPARE(run(fixture.client(), completion(fixture.config(TaviAIProvider::brimsteadCredits))),
                 QStringLiteral("text Hello"));
        QCOMPARE(fixture.credits.gateway.lastRequest().path, QByteArray("/v1/ai/moved"));
        // A relative redirect stays within the gateway's origin. It is followed, and the
        // Authorization header is sent again on the new path.
        QCOMPARE(fixture.credits.gateway.lastRequest().header("Authorization"), QByteArray("Bearer secret"));
        // A stream too.
        fixture.credits.gateway.setReply(
            "/v1/ai/moved", AIChatDialects::stream(AIChatDialects::events({AIChatDialects::delta("Hi"), "[DONE]"})));
        const AIStreamOutcome streamed =
            aiDrain(fixture.client().completeStreaming(completion(fixture.config(TaviAIProvider::brimsteadCredits))));
        // Streamed calls follow the same redirect and deliver the stream found at the new path.
        QCOMPARE(streamed.ending, QStringLiteral("ok"));
        QCOMPARE(streamed.pieces, QStringList{QStringLiteral("Hi")});
    }

    void gatewayOrigin_data()
    {
        QTest::addColumn<QString>("gateway"); // the gateway base URL
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("same");
        // An origin is the scheme, the host and the port. The path plays no part.
        QTest::newRow("path differs") << "https://api.example.test" << "https://api.example.test/v1/x" << true;
        // Host names compare without regard to case, and an explicit :443 equals the https default
        // port.
        QTest::newRow("default port written out") << "https://api.example.test" << "https://API.example.test:443/v1"
                                                  << true;
        QTest::newRow("other port") << "http://127.0.0.1:8080" << "http://127.0.0.1:8081/v1" << false;
        QTest::newRow("other scheme") << "https://api.example.test" << "http://api.example.test/v1" << false;
        // A host that only begins with the gateway's host is another host.
        QTest::newRow("other host") << "https://api.example.test" << "https://api.example.test.evil/v1" << false;
        // A sub-domain of the gateway's host is another origin as well.
        QTest::newRow("sub-domain") << "https://example.test" << "https://api.example.test/v1" << false;
    }
    void gatewayOrigin()
    {
        QFETCH(QString, gateway);
        QFETCH(QString, url);
        QFETCH(bool, same);
        // The override makes the given URL this manager's gateway for the origin check.
        const TaviCreditsAccountManager manager({.gatewayURLOverride = gateway});
        QCOMPARE(TaviAICredentials::isGatewayOrigin(QUrl(url), manager), same);
    }

    void keyInTheClearIsLoggedOnce()
    {
        AIChatFixture fixture;
        TaviAppLogger &log = TaviAppLogger::shared(QCoreApplication::applicationName());
        // Cleared first, so the count below sees only entries from this test.
        log.clear();
        // Resolving sends nothing; 192.0.2.0/24 is for documentation and is never reached.
        const QUrl lan(QStringLiteral("http://192.0.2.7:8080/v1/chat/completions"));
        QVERIFY(TaviAICredentials::isPlainHttpToOtherHost(lan));
        // Plain http to localhost is not counted, and neither is https to an outside host.
        QVERIFY(!TaviAICredentials::isPlainHttpToOtherHost(QUrl(QStringLiteral("http://localhost:8080/v1"))));
        QVERIFY(!TaviAICredentials::isPlainHttpToOtherHost(QUrl(QStringLiteral("https://192.0.2.7/v1"))));
        // Resolving twice for the same URL still yields the key unchanged each time.
        for (int i = 0; i < 2; ++i) {
            const TaviAICredential credential =
                TaviAICredentials::resolve(TaviAIProvider::openAI, lan, QStringLiteral("sk-very-secret"));
            QCOMPARE(credential.token, QStringLiteral("sk-very-secret"));
        }
        // The fixture endpoint is plain http on a loopback address, so resolving for it adds no
        // entry.
        TaviAICredentials::resolve(TaviAIProvider::openAI, fixture.endpoint.url("/v1"), QStringLiteral("sk-very-secret"));
        const QList<TaviLogEntry> entries = log.recentEntries(10);
        // One entry for the two resolves to the LAN address, none for the loopback one. The entry
        // names the host and port but never the key.
        QCOMPARE(entries.size(), 1);
        QVERIFY(entries.first().message.contains(QLatin1String("192.0.2.7:8080")));
        QVERIFY(!entries.first().message.contains(QLatin1String("secret")));
        // Cleared again so later tests start with an empty log.
        log.clear();
    }
};

QTEST_GUILESS_MAIN(tst_TaviAIClient)
#include "tst_TaviAIClient.moc"
