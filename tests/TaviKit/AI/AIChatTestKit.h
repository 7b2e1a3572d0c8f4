#pragma once

#include "CreditsTestGateway.h"
#include "TaviScriptedHttpServer.h"
#include "TaviKit/AI/TaviAIClient.h"
#include "TaviKit/Credits/TaviCreditsAccountStore.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>

// The chat client's tests: a private HOME; the loopback credits gateway that BRIMSTEAD_API_URL
// points at, with its account manager and a credits store over it; and a second loopback server
// in the place of an Ollama or OpenAI-compatible server. One TaviScriptedHttpServer each, replying
// in the dialect of the provider a test speaks to.
class AIChatFixture
{
public:
    AIChatFixture();

    CreditsTestGateway credits; // .gateway, .manager
    TaviScriptedHttpServer endpoint;
    TaviCreditsAccountStore store;
    // What the billing callback received, when the client was made with one.
    QList<TaviAILiveBalance> billed;

    // The server and path a provider's requests go to here.
    TaviScriptedHttpServer &serverOf(TaviAIProvider provider);
    static QByteArray pathOf(TaviAIProvider provider);
    TaviAIConfig config(TaviAIProvider provider);

    // A client over this fixture's manager and store; with `recordBilling` its balances go to
    // `billed` instead of the store.
    TaviAIClient client(bool recordBilling = false, TaviAIClient::Timeouts timeouts = {});
};

// Replies in each provider's dialect, as raw bytes with chosen split points.
namespace AIChatDialects {

// {"choices":[{"delta":{"content": text}}]}
QByteArray delta(const QString &text);
// The Server-Sent Events body of these payloads: "data: <payload>" + two line ends each.
QByteArray events(const QList<QByteArray> &payloads, const QByteArray &lineEnd = "\n");
// An Ollama chat line: {"message":{"role":"assistant","content": text},"done": done} + "\n".
QByteArray ollamaLine(const QString &text, bool done = false);

// A 200 answer of `body` as a stream of `contentType`, cut at `splitAt`.
TaviScriptedHttpServer::Reply stream(const QByteArray &body, const QList<qsizetype> &splitAt = {},
                                     const QByteArray &contentType = "text/event-stream");
// The same with the gateway's balance headers (an empty value leaves the header out).
TaviScriptedHttpServer::Reply gatewayStream(const QByteArray &body, const QByteArray &availableUSD,
                                            const QByteArray &creditsAvailable, const QList<qsizetype> &splitAt = {});

} // namespace AIChatDialects

// What a stream gave: its pieces, and "ok" or the summary of its error (aiErrorSummary).
struct AIStreamOutcome
{
    QStringList pieces;
    QString ending;
};

// Iterates the stream to its end, or stops after `stopAfter` pieces (dropping the generator).
AIStreamOutcome aiDrain(QCoro::AsyncGenerator<QString> stream, int stopAfter = -1);

// "ok"; a TaviAIClientError as its kind and, for HTTP errors and the two 402 cases, its payload
// ("httpError 500 <message>", "insufficientCredits <detail or -> ", "appBudgetExceeded <app or -> <detail or ->");
// otherwise creditsErrorSummary ("url timedOut", ...).
QString aiErrorSummary(const std::exception_ptr &error);
