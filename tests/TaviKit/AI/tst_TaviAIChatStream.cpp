// Streamed chat completions against loopback servers replaying raw bodies in each provider's
// dialect (OpenAI-style and gateway Server-Sent Events, Ollama's JSON lines), cut at chosen
// points: which lines give pieces, where the answer ends, how it fails, and when the gateway's
// balance is handed on.
#include "AIChatTestKit.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using Reply = TaviScriptedHttpServer::Reply;
using namespace AIChatDialects;
using namespace std::chrono_literals;

namespace {

TaviAIClient::Completion completion(const TaviAIConfig &config, const std::optional<QString> &key = std::nullopt)
{
    // The prompts are fixed, and only the config and the optional key vary. With no key, the
    // gateway provider falls back to the saved account token, as
    // storeGetsTheSavedTokensBalanceOnly shows.
    return {.systemPrompt = QStringLiteral("s"), .userPrompt = QStringLiteral("u"), .config = config, .apiKey = key};
}

QString balanceText(const QList<TaviAILiveBalance> &balances)
{
    QStringList texts;
    const auto text = [](std::optional<double> value) { return value ? QString::number(*value) : QStringLiteral("-"); };
    for (const TaviAILiveBalance &balance : balances)
        texts << text(balance.availableUSD) + QLatin1Char('/') + text(balance.creditsAvailable);
    return texts.join(QLatin1Char(' '));
}

// The offsets of every occurrence of `marker` in `body`, shifted by `shift`.
QList<qsizetype> splitsAt(const QByteArray &body, const QByteArray &marker, qsizetype shift)
{
    // The search restarts at at + 1, so overlapping matches are found as well. For "a\r\nb\r\n"
    // with marker "\r\n" and shift 1, the matches at 1 and 4 become the splits {2, 5}, each
    // falling between a CR and its LF.
    QList<qsizetype> offsets;
    for (qsizetype at = body.indexOf(marker); at >= 0; at = body.indexOf(marker, at + 1))
        offsets << at + shift;
    return offsets;
}

} // namespace

class tst_TaviAIChatStream : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A fixed application name keeps anything the client derives from it the same on every run.
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Quillon")); }

    void eventLines_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("pieces");
        // Comment lines starting with ":" and the event, id and retry fields are skipped. Only the
        // data line yields a piece.
        QTest::newRow("comments and field lines")
            << QByteArray(": keep-alive\nevent: message\nid: 7\nretry: 1000\ndata: " + delta("a") + "\n\n")
            << QStringList{"a"};
        // A "[DONE]" with blanks around it still ends the answer, and data after it is never read.
        QTest::newRow("[DONE] padded ends the answer")
            << QByteArray("data: " + delta("a") + "\n\ndata:   [DONE]  \n\ndata: " + delta("never") + "\n\n")
            << QStringList{"a"};
        // Empty and blank data lines yield nothing. A bare JSON line without "data:" is still
        // read, and a stream that ends without [DONE] still ends normally.
        QTest::newRow("empty data, bare JSON, no [DONE]")
            << QByteArray("data:\n\ndata:   \n\n" + delta("bare") + "\n") << QStringList{"bare"};
        // Pieces are passed on untrimmed; leading and trailing blanks survive.
        QTest::newRow("leading blanks kept") << events({delta(" Hello"), delta(" world "), "[DONE]"})
                                             << QStringList{" Hello", " world "};
        // A delta with only a role, or with empty content, yields no piece. It does not yield an
        // empty one.
        QTest::newRow("role only and empty content")
            << events({R"({"choices":[{"delta":{"role":"assistant"}}]})", delta(""), delta("x"), "[DONE]"})
            << QStringList{"x"};
        // Text parts are concatenated with nothing between them, and parts without text are
        // skipped. Plain answers in tst_TaviAIClient join their parts with line feeds instead.
        QTest::newRow("content parts joined")
            << events({R"({"choices":[{"delta":{"content":[{"text":"a"},{"image":1},{"text":"b"}]}}]})", "[DONE]"})
            << QStringList{"ab"};
        // A choice's message.content and its text also yield pieces. Only the first choice is
        // read, so "2nd" is dropped.
        QTest::newRow("message and text of the first choice")
            << events({R"({"choices":[{"message":{"content":"m"}}]})", R"({"choices":[{"text":"t"},{"text":"2nd"}]})",
                       "[DONE]"})
            << QStringList{"m", "t"};
        // A data line that is not JSON, or is JSON but not an object, is skipped, as is a line
        // that is neither data nor JSON. The stream goes on to "ok".
        QTest::newRow("not JSON, not an object, other lines")
            << QByteArray("data: hello\n\ndata: [1,2]\n\nhello world\n" + events({delta("ok")})) << QStringList{"ok"};
        // An error member does not end the stream when choices sit beside it; the content is still
        // delivered.
        QTest::newRow("an error beside choices goes on")
            << events({R"({"error":"partial","choices":[{"delta":{"content":"c"}}]})", "[DONE]"}) << QStringList{"c"};
    }
    void eventLines()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, pieces);
        AIChatFixture fixture;
        // Every row is served as an OpenAI-style event stream, and the client is given the key
        // "k".
        fixture.endpoint.setReply("/v1/chat/completions", stream(body));
        const AIStreamOutcome outcome =
            aiDrain(fixture.client().completeStreaming(completion(fixture.config(TaviAIProvider::openAI), "k")));
        // An ending of "ok" means the generator finished without throwing.
        QCOMPARE(outcome.ending, QStringLiteral("ok"));
        QCOMPARE(outcome.pieces, pieces);
    }

    void lineEndsAndSplits_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QList<qsizetype>>("splitAt");
        // The same two pieces as the other rows, written with CRLF line ends.
        const QByteArray crlf = events({delta("Grüße 🌍"), delta("zwei"), "[DONE]"}, "\r\n");
        // Every chunk boundary falls between a CR and its LF, so a line must not be taken as ended
        // at the CR alone.
        QTest::newRow("CRLF split between CR and LF") << crlf << splitsAt(crlf, "\r\n", 1);
        const QByteArray utf8 = events({delta("Grüße 🌍"), delta("zwei"), "[DONE]"});
        // Inside "ü" (2 bytes) and inside the globe (4 bytes).
        QTest::newRow("UTF-8 split inside characters")
            << utf8 << QList<qsizetype>{utf8.indexOf("\xc3\xbc") + 1, utf8.indexOf("\xf0\x9f") + 2};
        // CR-only line ends, sent one byte at a time. The empty split list makes lineEndsAndSplits
        // set dripSize to 1.
        QTest::newRow("CR only, one byte at a time") << events({delta("Grüße 🌍"), delta("zwei"), "[DONE]"}, "\r")
                                                      << QList<qsizetype>();
        // Plain LF line ends, split at bytes 5, 6 and 7 near the start of the first line.
        QTest::newRow("LF only") << utf8 << QList<qsizetype>{5, 6, 7};
    }
    void lineEndsAndSplits()
    {
        QFETCH(QByteArray, body);
        QFETCH(QList<qsizetype>, splitAt);
        AIChatFixture fixture;
        Reply reply = stream(body, splitAt);
        // With no split points given, the reply is dripped one byte at a time instead.
        if (splitAt.isEmpty())
            reply.dripSize = 1;
        fixture.endpoint.setReply("/v1/chat/completions", reply);
        const AIStreamOutcome outcome =
            aiDrain(fixture.client().completeStreaming(completion(fixture.config(TaviAIProvider::openAI), "k")));
        QCOMPARE(outcome.ending, QStringLiteral("ok"));
        // Whatever the line ends and the cuts, every row must reassemble into exactly these two
        // pieces, with the multi-byte characters intact.
        QCOMPARE(outcome.pieces, (QStringList{QStringLiteral("Grüße 🌍"), QStringLiteral("zwei")}));
    }

    void ollamaLines_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<QString>("ending");
        // done set to true still delivers the content on that line, then ends; the line after it
        // is never read.
        QTest::newRow("done with content ends")
            << QByteArray(ollamaLine("Hel") + ollamaLine("lo", true) + ollamaLine("never")) << QStringList{"Hel", "lo"}
            << "ok";
        // done given as the string "true" does not end the answer, so reading goes on to "b".
        QTest::newRow("done as text goes on")
            << QByteArray(R"({"message":{"content":"a"},"done":"true"})"
                          "\n"
                          + ollamaLine("b"))
            << QStringList{"a", "b"} << "ok";
        // Generate-style "response" members are read like message content. CRLF line ends are
        // accepted, and the leading blank of " r2" is kept.
        QTest::newRow("generate-style response, CRLF")
            << QByteArray("{\"response\":\"r1\"}\r\n{\"response\":\" r2\",\"done\":true}\r\n") << QStringList{"r1", " r2"}
            << "ok";
        // In this dialect a "data: " prefix makes the line invalid JSON, so it is skipped and only
        // "y" comes through.
        QTest::newRow("SSE-looking lines are not JSON") << QByteArray("data: " + ollamaLine("x") + ollamaLine("y"))
                                                        << QStringList{"y"} << "ok";
        // An error line ends the stream with a providerError carrying its text. The piece before
        // it is kept, and the line after it is never read.
        QTest::newRow("an error line ends with it")
            << QByteArray(ollamaLine("part") + R"({"error":"model 'm-1' not found"})" "\n" + ollamaLine("never"))
            << QStringList{"part"} << "providerError model 'm-1' not found";
    }
    void ollamaLines()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, pieces);
        QFETCH(QString, ending);
        AIChatFixture fixture;
        // Ollama rows go to /api/chat as newline-delimited JSON, and no key is passed.
        fixture.endpoint.setReply("/api/chat", stream(body, {}, "application/x-ndjson"));
        const AIStreamOutcome outcome =
            aiDrain(fixture.client().completeStreaming(completion(fixture.config(TaviAIProvider::ollamaLocal))));
        QCOMPARE(outcome.ending, ending);
        QCOMPARE(outcome.pieces, pieces);
    }

    void gatewayBalance_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("usdHeader");
        QTest::addColumn<QByteArray>("creditsHeader");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QString>("billed");
        // The response headers alone give the balance: 4 USD and 4000 credits.
        QTest::newRow("headers only") << events({delta("a"), "[DONE]"}) << QByteArray("4") << QByteArray("4000") << "ok"
                                      << "4/4000";
        // A billing member in a chunk replaces only the values it carries. The 2,500,000 micros
        // become 2.5 USD, while the credits stay at the header's 4000.
        QTest::newRow("a later chunk replaces what it carries")
            << events({delta("a"), R"({"choices":[],"brimstead_billing":{"available_micros":"2500000"}})", delta("b"),
                       "[DONE]"})
            << QByteArray("4") << QByteArray("4000") << "ok" << "2.5/4000";
        // Without [DONE], the balance is still delivered once the stream ends. It has no USD side
        // and 12 credits.
        QTest::newRow("no [DONE]: billed at the end")
            << events({R"({"brimstead_billing":{"credits_available":12}})", delta("a")}) << QByteArray() << QByteArray()
            << "ok" << "-/12";
        // With neither headers nor billing members, no balance is delivered at all.
        QTest::newRow("nothing to bill") << events({delta("a"), "[DONE]"}) << QByteArray() << QByteArray() << "ok" << "";
        // An error chunk ends the stream with providerError and discards the balance the header
        // would have given.
        QTest::newRow("an error chunk bills nothing")
            << events({delta("a"), R"({"error":{"message":"upstream failed","code":"bad_gateway"}})", "[DONE]"})
            << QByteArray("4") << QByteArray() << "providerError upstream failed" << "";
    }
    void gatewayBalance()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, usdHeader);
        QFETCH(QByteArray, creditsHeader);
        QFETCH(QString, ending);
        QFETCH(QString, billed);
        AIChatFixture fixture;
        fixture.credits.manager->saveToken(QStringLiteral("tok"));
        fixture.credits.gateway.setReply("/v1/ai/chat/completions", gatewayStream(body, usdHeader, creditsHeader));
        const AIStreamOutcome outcome =
            aiDrain(fixture.client(true).completeStreaming(completion(fixture.config(TaviAIProvider::brimsteadCredits))));
        QCOMPARE(outcome.ending, ending);
        // Every row starts with the piece "a", including the failing one.
        QCOMPARE(outcome.pieces.value(0), QStringLiteral("a"));
        QCOMPARE(balanceText(fixture.billed), billed);
    }

    void storeGetsTheSavedTokensBalanceOnly()
    {
        AIChatFixture fixture;
        fixture.credits.manager->saveToken(QStringLiteral("tok"));
        fixture.credits.gateway.setReply("/v1/ai/chat/completions",
                                         gatewayStream(events({delta("a"), "[DONE]"}), "7.5", QByteArray()));
        const TaviAIConfig config = fixture.config(TaviAIProvider::brimsteadCredits);
        // The caller passes a key of its own, so the balance could belong to another account and
        // is kept out of the store.
        QCOMPARE(aiDrain(fixture.client().completeStreaming(completion(config, "other-account"))).ending,
                 QStringLiteral("ok"));
        QVERIFY(!fixture.store.profile());
        // With no key, the saved token is used. Its header value of 7.5 USD reaches the store as
        // 7,500,000 micros.
        QCOMPARE(aiDrain(fixture.client().completeStreaming(completion(config))).ending, QStringLiteral("ok"));
        QVERIFY(fixture.store.profile());
        QCOMPARE(fixture.store.profile()->availableMicros, 7500000);
    }

    void failingAnswers_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<QString>("ending");
        const QByteArray body = events({delta("one"), delta("two"), "[DONE]"});
        // The connection closes just after the letters "two", before that event is complete. Only
        // "one" comes through, and the stream ends as a lost connection.
        QTest::newRow("reset mid-body") << Reply{.body = body, .closeAfterBodyBytes = body.indexOf("two") + 3}
                                        << QStringList{"one"} << "url networkConnectionLost";
        // stepByStep sends the first part and then waits, because nothing advances the server. The
        // streaming idle time-out ends the call.
        QTest::newRow("silent mid-body")
            << Reply{.body = body, .splitAt = {body.indexOf("data: ", 1)}, .stepByStep = true} << QStringList{"one"}
            << "url timedOut";
        QTest::newRow("mid-stream error string") << stream(events({delta("one"), R"({"error":"rate_limited"})"}))
                                                 << QStringList{"one"} << "providerError rate_limited";
        // A 500 with a JSON body fails before any piece, taking the error message from
        // error.message.
        QTest::newRow("500 with JSON") << Reply::json(500, R"({"error":{"message":"down"}})") << QStringList()
                                       << "httpError 500 down";
        // Both a reply that is not HTTP and a connection closed without any answer end as
        // emptyResponse, not as a network error.
        QTest::newRow("not HTTP") << Reply::notHttp() << QStringList() << "emptyResponse";
        QTest::newRow("closed without an answer") << Reply::hangingUp() << QStringList() << "emptyResponse";
        QTest::newRow("silent") << Reply::silence() << QStringList() << "url timedOut";
        // One line longer than 1 MiB ends the stream with "url other", after the earlier piece
        // "one" has been delivered.
        QTest::newRow("a line over 1 MiB")
            << stream(events({delta("one")}) + "data: " + QByteArray(1024 * 1024 + 10, 'x') + "\n\n")
            << QStringList{"one"} << "url other";
    }
    void failingAnswers()
    {
        QFETCH(Reply, reply);
        QFETCH(QStringList, pieces);
        QFETCH(QString, ending);
        AIChatFixture fixture;
        fixture.credits.manager->saveToken(QStringLiteral("tok"));
        // Every reply carries a USD header, so a balance would exist. Checking billed below shows
        // that no failure delivers it.
        reply = reply.withHeader("X-Lumbrel-Available-Usd", "1");
        fixture.credits.gateway.setReply("/v1/ai/chat/completions", reply);
        // A short idle time-out only where the server falls silent.
        const TaviAIClient::Timeouts timeouts =
            ending == QLatin1String("url timedOut") ? TaviAIClient::Timeouts{.streaming = 500ms} : TaviAIClient::Timeouts{};
        const AIStreamOutcome outcome = aiDrain(
            fixture.client(true, timeouts).completeStreaming(completion(fixture.config(TaviAIProvider::brimsteadCredits))));
        QCOMPARE(outcome.ending, ending);
        QCOMPARE(outcome.pieces, pieces);
        QVERIFY(fixture.billed.isEmpty());
        // Exactly one request in every case: a failed stream is not retried.
        QCOMPARE(fixture.credits.gateway.requestCount(), 1);
    }

    void refusedServer()
    {
        AIChatFixture fixture;
        TaviAIConfig config = fixture.config(TaviAIProvider::ollamaLocal);
        // refusedUrl is used here as an address where the connection is refused, which ends as
        // cannotConnectToHost.
        config.endpointURL = TaviScriptedHttpServer::refusedUrl().toString() + "/api/chat";
        const AIStreamOutcome outcome = aiDrain(fixture.client().completeStreaming(completion(config)));
        QCOMPARE(outcome.ending, QStringLiteral("url cannotConnectToHost"));
    }

    void errorBodyIsReadTo8192Bytes_data()
    {
        QTest::addColumn<qsizetype>("markerAt");
        QTest::addColumn<QString>("ending");
        // The body is 20,000 bytes of "x" with the 19-byte "app_budget_exceeded" written in at
        // markerAt. At 9000 the marker lies past the part that is read, so the 402 falls back to
        // insufficientCredits with no detail.
        QTest::newRow("marker past 8192") << qsizetype(9000) << "insufficientCredits -";
        QTest::newRow("marker within") << qsizetype(100) << "appBudgetExceeded - -";
    }
    void errorBodyIsReadTo8192Bytes()
    {
        QFETCH(qsizetype, markerAt);
        QFETCH(QString, ending);
        AIChatFixture fixture;
        QByteArray body(20000, 'x');
        body.replace(markerAt, 19, "app_budget_exceeded");
        // dripSize 4096 sends the body in several chunks, so the read limit must hold across chunk
        // boundaries, not just within one read.
        fixture.endpoint.setReply("/v1/chat/completions", Reply{.status = 402, .body = body, .dripSize = 4096});
        const AIStreamOutcome outcome =
            aiDrain(fixture.client().completeStreaming(completion(fixture.config(TaviAIProvider::openAI), "k")));
        QCOMPARE(outcome.ending, ending);
    }

    void stoppingAfterTheFirstPieceClosesTheConnection()
    {
        AIChatFixture fixture;
        fixture.credits.manager->saveToken(QStringLiteral("tok"));
        Reply drip = gatewayStream(events({delta("first"), delta("second"), "[DONE]"}), "3", "3000");
        // Eight bytes are sent at a time, and only when advance() is called, which the feeder
        // timer does every millisecond.
        drip.dripSize = 8;
        drip.stepByStep = true;
        fixture.credits.gateway.setReply("/v1/ai/chat/completions", drip);
        QSignalSpy closed(&fixture.credits.gateway, &TaviScriptedHttpServer::clientClosed);
        QSignalSpy pieceSent(&fixture.credits.gateway, &TaviScriptedHttpServer::pieceSent);
        const TaviAIClient client = fixture.client(true);
        QCoro::AsyncGenerator<QString> pieces =
            client.completeStreaming(completion(fixture.config(TaviAIProvider::brimsteadCredits)));
        // Drip the body eight bytes at a time until the first piece has gone out.
        QTimer feeder;
        QObject::connect(&feeder, &QTimer::timeout, &fixture.credits.gateway, &TaviScriptedHttpServer::advance);
        feeder.start(1ms);
        // The second argument makes aiDrain stop after one piece and let go of the generator. That
        // must close the connection although the server still has data to send.
        const AIStreamOutcome outcome = aiDrain(std::move(pieces), 1);
        feeder.stop();
        QCOMPARE(outcome.pieces, QStringList{QStringLiteral("first")});
        // The close may already have been seen by now or may arrive shortly, so the test accepts
        // either before checking that there was exactly one.
        QVERIFY(closed.count() == 1 || closed.wait());
        QCOMPARE(closed.count(), 1);
        // An abandoned stream never finishes, so nothing is billed and nothing reaches the store,
        // even though the headers carried a balance.
        QVERIFY(fixture.billed.isEmpty());
        QVERIFY(!fixture.store.profile());
    }

    void streamObject()
    {
        AIChatFixture fixture;
        // The last line has done set to true and empty content, which ends the answer without
        // adding a piece.
        fixture.endpoint.setReply("/api/chat", stream(ollamaLine("a") + ollamaLine("b") + ollamaLine("", true)));
        std::unique_ptr<TaviAIChatStream> chat =
            fixture.client().startStreaming(completion(fixture.config(TaviAIProvider::ollamaLocal)));
        QSignalSpy finished(chat.get(), &TaviAIChatStream::finished);
        QStringList pieces;
        // Pieces are pulled only when piecesAvailable fires. The loop drains everything queued,
        // since one signal may stand for several pieces.
        QObject::connect(chat.get(), &TaviAIChatStream::piecesAvailable, chat.get(), [&] {
            while (chat->hasPendingPieces())
                pieces << chat->takePiece();
        });
        QVERIFY(finished.wait());
        QCOMPARE(pieces, (QStringList{"a", "b"}));
        // A normal end leaves no error, and isFinished() is true once finished has been emitted.
        QVERIFY(!chat->error());
        QVERIFY(chat->isFinished());
    }

    void cancelling_data()
    {
        QTest::addColumn<bool>("throughToken");
        QTest::newRow("cancel()") << false;
        QTest::newRow("cancellation token") << true;
    }
    void cancelling()
    {
        QFETCH(bool, throughToken);
        AIChatFixture fixture;
        fixture.credits.manager->saveToken(QStringLiteral("tok"));
        // Only the first byte goes out, because stepByStep waits for advance() and nothing calls
        // it. The stream stays open until it is cancelled.
        Reply held = gatewayStream(events({delta("a"), "[DONE]"}), "3", QByteArray());
        held.stepByStep = true;
        held.splitAt = {1};
        fixture.credits.gateway.setReply("/v1/ai/chat/completions", held);
        QSignalSpy closed(&fixture.credits.gateway, &TaviScriptedHttpServer::clientClosed);
        QSignalSpy received(&fixture.credits.gateway, &TaviScriptedHttpServer::requestReceived);
        TaviAIClient::Completion call = completion(fixture.config(TaviAIProvider::brimsteadCredits));
        std::unique_ptr<TaviAIChatStream> chat = fixture.client(true).startStreaming(call);
        QSignalSpy finished(chat.get(), &TaviAIChatStream::finished);
        // Waiting for the request makes the cancellation hit a call already in flight, not one
        // still being set up.
        QVERIFY(received.wait());
        if (throughToken)
            call.cancellation.cancel();
        else
            chat->cancel();
        // finished has already been emitted when cancel returns, without waiting on the event
        // loop. The stream then counts as finished with no error, so cancelling is a normal end
        // here.
        QCOMPARE(finished.count(), 1);
        QVERIFY(chat->isFinished());
        QVERIFY(!chat->error());
        QVERIFY(closed.count() == 1 || closed.wait());
        // A cancelled stream delivers no balance, although its headers carried one.
        QVERIFY(fixture.billed.isEmpty());

        // A token cancelled already sends nothing and ends normally.
        call.cancellation.cancel();
        // The token was cancelled before this call, so the generator ends at once with "ok". The
        // request count staying at 1 shows that nothing was sent.
        const AIStreamOutcome outcome = aiDrain(fixture.client(true).completeStreaming(call));
        QCOMPARE(outcome.ending, QStringLiteral("ok"));
        QCOMPARE(fixture.credits.gateway.requestCount(), 1);
    }
};

QTEST_GUILESS_MAIN(tst_TaviAIChatStream)
#include "tst_TaviAIChatStream.moc"
