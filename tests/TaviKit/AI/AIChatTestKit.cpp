/*
 * Wires the chat client's tests to two loopback scripted servers. The credits gateway answers
 * brimsteadCredits requests and `endpoint` answers every other provider. config picks the server
 * and the provider's own chat path. client builds a TaviAIClient over the fixture's account
 * manager and store. AIChatDialects builds reply bodies in each provider's format. aiDrain runs a
 * reply stream and aiErrorSummary turns its failure into a short string that tests compare.
 */
#include "AIChatTestKit.h"

#include "TaviKit/AI/TaviAIClientError.h"
#include "TaviKit/Utilities/TaviWaitFor.h"

#include <QJsonDocument>
#include <QJsonObject>

// store is built from credits.manager, so it depends on credits being constructed first, as the
// header's member order gives. If endpoint cannot listen, qFatal aborts the whole binary.
AIChatFixture::AIChatFixture() : store(*credits.manager)
{
    if (!endpoint.start())
        qFatal("the loopback model server cannot listen");
}

TaviScriptedHttpServer &AIChatFixture::serverOf(TaviAIProvider provider)
{
    // Only brimsteadCredits goes to the gateway; ollamaLocal and openAI share endpoint.
    return provider == TaviAIProvider::brimsteadCredits ? credits.gateway : endpoint;
}

QByteArray AIChatFixture::pathOf(TaviAIProvider provider)
{
    switch (provider) {
    case TaviAIProvider::ollamaLocal: return "/api/chat";
    case TaviAIProvider::openAI: return "/v1/chat/completions";
    case TaviAIProvider::brimsteadCredits: return "/v1/ai/chat/completions";
    }
    // Reached only for a value outside the listed providers.
    return {};
}

TaviAIConfig AIChatFixture::config(TaviAIProvider provider)
{
    // The model is always "m-1". The URL carries the chosen server's address with the provider's
    // path.
    return TaviAIConfig::make(provider, serverOf(provider).url(pathOf(provider)).toString(), QStringLiteral("m-1"));
}

TaviAIClient AIChatFixture::client(bool recordBilling, TaviAIClient::Timeouts timeouts)
{
    TaviAIClient::Options options{.accountManager = credits.manager.get(), .store = &store, .timeouts = timeouts};
    if (recordBilling)
        options.onBillingUpdate = [this](std::optional<double> usd, std::optional<double> credits) {
            billed.append(TaviAILiveBalance{usd, credits});
        };
    return TaviAIClient(options);
}

namespace AIChatDialects {

QByteArray delta(const QString &text)
{
    const QJsonObject chunk{{"choices", QJsonArray{QJsonObject{{"delta", QJsonObject{{"content", text}}}}}}};
    return QJsonDocument(chunk).toJson(QJsonDocument::Compact);
}

// Example: payloads {"a","b"} with lineEnd "\n" give "data: a\n\ndata: b\n\n". Passing "\r\n"
// tests the other line ending.
QByteArray events(const QList<QByteArray> &payloads, const QByteArray &lineEnd)
{
    QByteArray body;
    for (const QByteArray &payload : payloads)
        body += "data: " + payload + lineEnd + lineEnd;
    return body;
}

QByteArray ollamaLine(const QString &text, bool done)
{
    const QJsonObject line{{"message", QJsonObject{{"role", "assistant"}, {"content", text}}}, {"done", done}};
    // One compact JSON object per line, as a newline-delimited stream.
    return QJsonDocument(line).toJson(QJsonDocument::Compact) + "\n";
}

TaviScriptedHttpServer::Reply stream(const QByteArray &body, const QList<qsizetype> &splitAt,
                                     const QByteArray &contentType)
{
    TaviScriptedHttpServer::Reply reply = TaviScriptedHttpServer::Reply::text(200, body, contentType);
    // The split offsets tell the scripted server where to cut the body into separate writes.
    reply.splitAt = splitAt;
    return reply;
}

TaviScriptedHttpServer::Reply gatewayStream(const QByteArray &body, const QByteArray &availableUSD,
                                            const QByteArray &creditsAvailable, const QList<qsizetype> &splitAt)
{
    TaviScriptedHttpServer::Reply reply = stream(body, splitAt);
    // An empty value leaves its header out, so a test can send either balance, both, or neither.
    if (!availableUSD.isEmpty())
        reply = reply.withHeader("X-Lumbrel-Available-Usd", availableUSD);
    if (!creditsAvailable.isEmpty())
        reply = reply.withHeader("x-lumbrel-credits-available", creditsAvailable);
    return reply;
}

} // namespace AIChatDialects

namespace {

// Collects pieces until the stream ends, or until `stopAfter` pieces when it is 0 or more. "ok" is
// set only when no exception escaped begin() or ++it. Example: with stopAfter 2 over three pieces,
// the result is two pieces and "ok". Breaking early leaves the generator unfinished, and it is
// destroyed when the coroutine returns.
QCoro::Task<AIStreamOutcome> drain(QCoro::AsyncGenerator<QString> stream, int stopAfter)
{
    AIStreamOutcome outcome;
    try {
        auto it = co_await stream.begin();
        while (it != stream.end()) {
            outcome.pieces << *it;
            if (stopAfter >= 0 && outcome.pieces.size() >= stopAfter)
                break;
            co_await ++it;
        }
        outcome.ending = QStringLiteral("ok");
    } catch (...) {
        outcome.ending = aiErrorSummary(std::current_exception());
    }
    co_return outcome;
}

} // namespace

AIStreamOutcome aiDrain(QCoro::AsyncGenerator<QString> stream, int stopAfter)
{
    // Hands the coroutine to taviWaitFor and returns the outcome it yields.
    return taviWaitFor(drain(std::move(stream), stopAfter));
}

QString aiErrorSummary(const std::exception_ptr &error)
{
    // A null exception pointer reads as "ok", the same ending a drain without errors gives.
    if (!error)
        return QStringLiteral("ok");
    try {
        std::rethrow_exception(error);
    } catch (const TaviAIClientError &e) {
        // Missing optional payloads print as "-", e.g. "appBudgetExceeded - -".
        const auto text = [](const std::optional<QString> &value) { return value ? *value : QStringLiteral("-"); };
        switch (e.kind()) {
        case TaviAIClientErrorKind::appBudgetExceeded:
            return QStringLiteral("appBudgetExceeded ") + text(e.app()) + QLatin1Char(' ') + text(e.detail());
        case TaviAIClientErrorKind::insufficientCredits:
            return QStringLiteral("insufficientCredits ") + text(e.detail());
        case TaviAIClientErrorKind::httpError:
            return QStringLiteral("httpError ") + QString::number(e.statusCode()) + QLatin1Char(' ') + e.message();
        case TaviAIClientErrorKind::providerError:
            return QStringLiteral("providerError ") + e.message();
        case TaviAIClientErrorKind::invalidEndpoint:
            return QStringLiteral("invalidEndpoint");
        case TaviAIClientErrorKind::missingAPIKey:
            return QStringLiteral("missingAPIKey");
        case TaviAIClientErrorKind::emptyResponse:
            return QStringLiteral("emptyResponse");
        }
        return {};
    } catch (...) {
        // Errors that are not a TaviAIClientError are summarised by creditsErrorSummary.
        return creditsErrorSummary(std::current_exception());
    }
}
