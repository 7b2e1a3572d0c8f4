#pragma once

#include "TaviKit/AI/TaviAIChatStream.h"
#include "TaviKit/AI/TaviAIClientError.h"
#include "TaviKit/AI/TaviAIConfig.h"
#include "TaviKit/AI/TaviAICredentials.h"
#include "TaviKit/AI/TaviAILiveBalance.h"
#include "TaviKit/Utilities/TaviCancellation.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkRequest>
#include <QPair>
#include <QString>

#include <QCoroAsyncGenerator>
#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class TaviCreditsAccountManager;
class TaviCreditsAccountStoreInterface;

// Sends one chat completion, a system prompt and a user prompt, to the provider of a
// TaviAIConfig, and gives back the answer's text, whole or streamed. A value: copies share the
// session, the account manager and the billing target.
//
// The request. POST to the configuration's endpoint, exactly as written; JSON body
// {"model", "messages": [system, user], "stream"} ("stream" true for a streamed call, false for
// a plain call to Ollama, absent otherwise); "Content-Type: application/json"; "Accept:
// text/event-stream" for a streamed call to a provider other than Ollama; the credential and the
// gateway's app header by TaviAICredentials (the saved account token only to the gateway's own
// origin). Never cached; redirects only within the endpoint's origin; the transfer gives up after
// 90 s (plain) or 180 s (streamed) without a byte.
//
// Failures: TaviAIClientError (invalidEndpoint and missingAPIKey before anything is sent,
// emptyResponse for an answer that is not HTTP or holds no text, and the errors parseHTTPError
// makes of statuses outside 2xx); TaviURLError for a refused, reset, timed-out or cancelled
// request.
//
// Balance. The gateway reports the account's balance with every answer
// (extractBillingBalance). It goes to `onBillingUpdate` when one is given (every balance, on the
// client's thread); otherwise to the credits store, on the main thread, and only when the
// request carried the saved account token (a given key may be another account's).
//
// Threads: the client's calls run on the thread of its session (the caller's), which must run an
// event loop.
class TaviAIClient
{
public:
    using BillingCallback = std::function<void(std::optional<double> availableUSD, std::optional<double> creditsAvailable)>;
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    struct Timeouts {
        std::chrono::milliseconds plain{90000};
        std::chrono::milliseconds streaming{180000};
    };

    struct Options {
        // Carries every request; none: a session of each call's own. Must outlive the calls.
        QNetworkAccessManager *session = nullptr;
        // The saved account token's source; none: TaviCreditsAccountManager::shared().
        TaviCreditsAccountManager *accountManager = nullptr;
        // Where balances go without a callback; none: TaviCreditsAccountStore::shared().
        TaviCreditsAccountStoreInterface *store = nullptr;
        BillingCallback onBillingUpdate{};
        Timeouts timeouts{};
    };

    struct Completion {
        QString systemPrompt;
        QString userPrompt;
        TaviAIConfig config;
        std::optional<QString> apiKey{};
        // Cancels the call: a plain call fails with TaviURLError::cancelled, a stream ends
        // normally.
        TaviCancellation cancellation{};
    };

    // A chat request ready to post, and whose credential it carries.
    struct ChatRequest {
        QNetworkRequest request;
        QByteArray body;
        TaviAICredentialSource credential = TaviAICredentialSource::none;
    };

    TaviAIClient();
    explicit TaviAIClient(Options options);

    const Options &options() const { return m_options; }

    // The answer's text (trimmed; possibly empty).
    QCoro::Task<QString> complete(Completion completion) const;
    // The answer piece by piece; every failure arrives through the stream. The request goes out
    // at once; dropping the generator, or no longer iterating it, aborts it.
    QCoro::AsyncGenerator<QString> completeStreaming(Completion completion) const;
    // The same as a stream object with signals (see TaviAIChatStream).
    std::unique_ptr<TaviAIChatStream> startStreaming(Completion completion) const;

    // Throws invalidEndpoint (checked first) and missingAPIKey.
    ChatRequest buildRequest(const Completion &completion, bool stream) const;

    // The error of an answer outside 2xx. 402: appBudgetExceeded when the code (the "error"
    // string, else the "error" object's "code" or "type", else "code") is app_budget_exceeded in
    // any letter case or the body mentions it, with the "app" and "message"; else
    // insufficientCredits with the message. Any other status: httpError with the message, else
    // the code, else the trimmed body, cut to 300 characters.
    static TaviAIClientError parseHTTPError(int statusCode, const QByteArray &data);
    // The error a chunk (or an Ollama line) of a streamed answer carries in place of text:
    // providerError with its message, else its code, else the trimmed chunk, cut to 300
    // characters, as parseHTTPError reads them.
    static TaviAIClientError parseStreamError(const QByteArray &chunk);
    // The live balance of a gateway answer: the object's "brimstead_billing" ("available_usd",
    // else "available_micros" / 1e6; "credits_available"), then the headers
    // "X-Lumbrel-Available-Usd" and "X-Lumbrel-Credits-Available" (any letter case) for what is
    // still missing. Numbers or numeric texts; values that are not finite count as missing.
    static TaviAILiveBalance extractBillingBalance(const std::optional<Headers> &http,
                                                   const std::optional<QJsonObject> &jsonObject);
    // Hands a balance on as the class comment says (nothing when it holds no value): to
    // `onBillingUpdate` when set, else to `store` (none: the shared one) on its thread, only for
    // the saved account token. For every gateway answer the client and the agent engine read.
    static void deliverBalance(const TaviAILiveBalance &balance, TaviAICredentialSource credential,
                               const BillingCallback &onBillingUpdate, TaviCreditsAccountStoreInterface *store = nullptr);

private:
    Options m_options;
};
