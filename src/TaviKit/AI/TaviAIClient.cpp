/*
 * Turns a Completion into a posted chat request and reads what comes back. complete() awaits one
 * reply and takes its text and, for the gateway, its balance, while startStreaming() hands the
 * request to a TaviAIChatStream whose pieces piecesOf() turns into an async generator. Error
 * answers are read by readErrorBody(), which parseHTTPError() and parseStreamError() share.
 * Balances found in headers or JSON reach deliverBalance(), which routes them to the callback or,
 * through applyToStore(), to a store on that store's own thread.
 */
#include "TaviKit/AI/TaviAIClient.h"

#include "TaviKit/AI/TaviAIChatAnswers.h"
#include "TaviKit/Credits/TaviCreditsAccountStore.h"
#include "TaviKit/Credits/TaviCreditsAccountStoreInterface.h"
#include "TaviKit/Localization/TaviGraphemes.h"
#include "TaviKit/Utilities/TaviHttpRequests.h"
#include "TaviKit/Utilities/TaviURLError.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QThread>


#include <cmath>
#include <coroutine>
#include <utility>

namespace {

// How much of an error text an HTTP error keeps, in characters.
constexpr qsizetype kErrorMessageLength = 300;

// A finite number from a JSON number or a numeric text (trimmed, parsed whole).
std::optional<double> parseFiniteDouble(const QJsonValue &value)
{
    std::optional<double> number;
    if (value.isDouble()) {
        number = value.toDouble();
    } else if (value.isString()) {
        bool ok = false;
        const double parsed = value.toString().trimmed().toDouble(&ok);
        if (ok)
            number = parsed;
    }
    // An infinite or NaN value counts as missing. A text must parse whole after trimming: " 12.5 "
    // gives 12.5, "12.5 USD" gives none.
    return number && std::isfinite(*number) ? number : std::nullopt;
}

std::optional<QByteArray> headerOf(const TaviAIClient::Headers &headers, const QByteArray &name)
{
    // The first header whose name matches in any letter case wins; later values of a repeated
    // header are not read.
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return std::nullopt;
}

QByteArray requestBody(const TaviAIClient::Completion &completion, bool stream)
{
    // The messages array always holds exactly two entries, system first, even when a prompt is
    // empty.
    QJsonObject body{
        {QStringLiteral("model"), completion.config.model},
        {QStringLiteral("messages"),
         QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("system")},
                                {QStringLiteral("content"), completion.systemPrompt}},
                    QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                                {QStringLiteral("content"), completion.userPrompt}}}},
    };
    if (stream)
        body.insert(QStringLiteral("stream"), true);
    else if (completion.config.provider == TaviAIProvider::ollamaLocal)
        body.insert(QStringLiteral("stream"), false);
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

// The generator waiting for its stream. The stream's signals only note that there is
// something; the generator is resumed from the event loop, never from inside the stream's own
// signal, so a consumer may drop the generator (and with it the stream) at any point.
struct StreamWaiter
{
    // Set only while the generator is suspended in NextStreamEvent; wake empties it before
    // resuming, so a second queued wake-up resumes nothing.
    std::coroutine_handle<> handle;
};

class NextStreamEvent
{
public:
    NextStreamEvent(const TaviAIChatStream &stream, StreamWaiter &waiter) : m_stream(stream), m_waiter(waiter) {}
    // Ready without suspending when a piece waits or the stream has ended, so progress never
    // depends on a wake-up that may already have been consumed.
    bool await_ready() const { return m_stream.hasPendingPieces() || m_stream.isFinished(); }
    // Only records the handle; the queued piecesAvailable or finished signal resumes it later from
    // the event loop.
    void await_suspend(std::coroutine_handle<> handle) { m_waiter.handle = handle; }
    void await_resume() const {}

private:
    const TaviAIChatStream &m_stream;
    StreamWaiter &m_waiter;
};

QCoro::AsyncGenerator<QString> piecesOf(std::unique_ptr<TaviAIChatStream> handed)
{
    // Declared before the stream, so the stream (and with it every queued wake-up) goes first.
    StreamWaiter waiter;
    const std::unique_ptr<TaviAIChatStream> stream = std::move(handed);
    const auto wake = [&waiter] {
        // A wake-up for a wait that has been answered already finds no handle.
        if (const std::coroutine_handle<> handle = std::exchange(waiter.handle, {}))
            handle.resume();
    };
    // Queued with the stream as context: the resume never runs inside the stream's own emit, so
    // the consumer may destroy the stream from the resumed code.
    QObject::connect(stream.get(), &TaviAIChatStream::piecesAvailable, stream.get(), wake, Qt::QueuedConnection);
    QObject::connect(stream.get(), &TaviAIChatStream::finished, stream.get(), wake, Qt::QueuedConnection);
    while (true) {
        // A wake-up can bring nothing new, such as a finished wake after the last piece was
        // already yielded, so the condition is checked again after each resume.
        while (!stream->hasPendingPieces() && !stream->isFinished())
            co_await NextStreamEvent(*stream, waiter);
        // Pieces are drained before the end is looked at, so every piece the stream produced
        // reaches the consumer, even on an error end.
        if (stream->hasPendingPieces()) {
            co_yield stream->takePiece();
            continue;
        }
        // An error end is rethrown into the consumer's iteration; a normal end, a cancellation
        // included, just ends the generator.
        if (const std::exception_ptr error = stream->error())
            std::rethrow_exception(error);
        co_return;
    }
}

// What an error answer says: its code ("error" as a text, else the "error" object's "code" or
// "type", else "code"), message ("message", else the "error" object's), app, and the raw text.
struct ErrorBody
{
    std::optional<QString> code{};
    std::optional<QString> message{};
    std::optional<QString> app{};
    QString rawText{};

    // The message when it is not empty, else the code, else the raw text; cut to 300 characters.
    QString text() const
    {
        // For example {"error":{"code":"rate_limited","message":""}} gives "rate_limited", since
        // an empty message falls through to the code.
        const QString chosen = message && !message->isEmpty() ? *message : code && !code->isEmpty() ? *code : rawText;
        return TaviGraphemes::left(chosen, kErrorMessageLength);
    }
};

ErrorBody readErrorBody(const QByteArray &data)
{
    ErrorBody body;
    // The raw text is kept even for JSON bodies, so a 402 can still find its marker in it.
    body.rawText = TaviHttpRequests::utf8Text(data).trimmed();
    const QJsonDocument document = QJsonDocument::fromJson(data);
    // A body that is not a JSON object, such as an array, HTML or an empty body, keeps only its
    // raw text, which text() then falls back to.
    if (!document.isObject())
        return body;
    const QJsonObject json = document.object();
    const QJsonValue errorValue = json.value(QLatin1String("error"));
    const QJsonObject error = errorValue.toObject(); // empty unless an object
    // Returns the first candidate that is a JSON string; numbers and objects are skipped, so a
    // numeric code never becomes the code.
    const auto first = [](std::initializer_list<QJsonValue> values) -> std::optional<QString> {
        for (const QJsonValue &value : values)
            if (value.isString())
                return value.toString();
        return std::nullopt;
    };
    // When "error" is itself a string it becomes the code, and the object lookups then find
    // nothing because error is empty.
    body.code = first({errorValue, error.value(QLatin1String("code")), error.value(QLatin1String("type")),
                       json.value(QLatin1String("code"))});
    body.message = first({json.value(QLatin1String("message")), error.value(QLatin1String("message"))});
    body.app = first({json.value(QLatin1String("app")), error.value(QLatin1String("app"))});
    return body;
}

void applyToStore(TaviCreditsAccountStoreInterface *store, const TaviAILiveBalance &balance)
{
    if (store) {
        // The store is called directly on its own thread and posted there otherwise, so
        // applyLiveBillingBalance runs on the store's thread; the posted call holds the raw
        // pointer.
        if (QThread::currentThread() == store->thread()) {
            store->applyLiveBillingBalance(balance.availableUSD, balance.creditsAvailable);
            return;
        }
        QMetaObject::invokeMethod(
            store, [store, balance] { store->applyLiveBillingBalance(balance.availableUSD, balance.creditsAvailable); },
            Qt::QueuedConnection);
        return;
    }
    // Without a store the shared one is used, always from the application's thread; with no
    // QCoreApplication the balance is dropped.
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return;
    const auto apply = [balance] {
        TaviCreditsAccountStore::shared().applyLiveBillingBalance(balance.availableUSD, balance.creditsAvailable);
    };
    if (QThread::currentThread() == application->thread())
        apply();
    else
        QMetaObject::invokeMethod(application, apply, Qt::QueuedConnection);
}

} // namespace

TaviAIClient::TaviAIClient() : TaviAIClient(Options()) {}

TaviAIClient::TaviAIClient(Options options) : m_options(std::move(options)) {}

TaviAIClient::ChatRequest TaviAIClient::buildRequest(const Completion &completion, bool stream) const
{
    const TaviAIProvider provider = completion.config.provider;
    const QUrl url = TaviAICredentials::endpoint(completion.config.endpointURL);
    const TaviAICredential credential =
        TaviAICredentials::resolve(provider, url, completion.apiKey, m_options.accountManager);

    QNetworkRequest request(url);
    // A credential never follows a redirect to another origin.
    TaviHttpRequests::prepare(request, TaviHttpRequests::Redirects::sameOrigin,
                              stream ? m_options.timeouts.streaming : m_options.timeouts.plain);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // Ollama streams one JSON object per line rather than events, so it gets no event-stream
    // Accept header.
    if (stream && provider != TaviAIProvider::ollamaLocal)
        request.setRawHeader("Accept", "text/event-stream");
    TaviAICredentials::apply(request, provider, credential);
    // The credential's source travels with the request, so deliverBalance can later tell whether
    // the balance belongs to the saved account.
    return ChatRequest{request, requestBody(completion, stream), credential.source};
}

QCoro::Task<QString> TaviAIClient::complete(Completion completion) const
{
    // Copied: the client may go away while the call waits.
    const Options options = m_options;
    const TaviAIProvider provider = completion.config.provider;
    const ChatRequest chat = buildRequest(completion, false);
    // Checked after buildRequest, so an endpoint or key error is thrown even for a call already
    // cancelled.
    if (completion.cancellation.isCancelled())
        throw TaviURLError::cancelled();

    // Declared before reply, so the reply is destroyed before any session this call made for
    // itself.
    TaviHttpRequests::SessionPointer own;
    QNetworkAccessManager &session = TaviHttpRequests::sessionOr(options.session, own);
    const TaviHttpRequests::ReplyPointer reply(TaviHttpRequests::send(session, chat.request, "POST", chat.body));
    co_await TaviHttpRequests::waitForReply(reply.get(), completion.cancellation);

    // No status means the reply was not HTTP; this is checked before the body is read.
    const std::optional<int> status = TaviHttpRequests::finishedStatus(*reply);
    if (!status)
        throw TaviAIClientError::emptyResponse();
    const QByteArray body = reply->readAll();
    if (!TaviHttpRequests::isSuccess(*status))
        throw parseHTTPError(*status, body);

    const QJsonDocument document = QJsonDocument::fromJson(body);
    const std::optional<QJsonObject> object =
        document.isObject() ? std::optional<QJsonObject>(document.object()) : std::nullopt;
    // The balance counts even when the answer holds no text.
    if (provider == TaviAIProvider::brimsteadCredits)
        deliverBalance(extractBillingBalance(reply->rawHeaderPairs(), object), chat.credential,
                       options.onBillingUpdate, options.store);
    // A body that is not a JSON object, or whose object holds no text for nonStreamingContent,
    // fails as emptyResponse, after any balance has already been delivered.
    const std::optional<QString> content = object ? TaviAIChatAnswers::nonStreamingContent(*object) : std::nullopt;
    if (!content)
        throw TaviAIClientError::emptyResponse();
    QString text = *content;
    co_return text;
}

std::unique_ptr<TaviAIChatStream> TaviAIClient::startStreaming(Completion completion) const
{
    // Any exception from building the request or the stream becomes a failed stream, so the caller
    // always gets a stream and sees the error through it.
    try {
        ChatRequest chat = buildRequest(completion, true);
        TaviAIChatStream::Setup setup{.request = chat.request,
                                      .body = chat.body,
                                      .provider = completion.config.provider,
                                      .session = m_options.session,
                                      .cancellation = completion.cancellation};
        // Everything is captured by value, so the stream never reads the client after this call
        // returns.
        setup.onBalance = [callback = m_options.onBillingUpdate, store = QPointer(m_options.store),
                           hadStore = m_options.store != nullptr, credential = chat.credential](
                              const TaviAILiveBalance &balance) {
            // A store that was given and is gone takes nothing (never the shared one in its place).
            if (hadStore && !store && !callback)
                return;
            deliverBalance(balance, credential, callback, store);
        };
        return std::make_unique<TaviAIChatStream>(std::move(setup));
    } catch (...) {
        return TaviAIChatStream::failed(std::current_exception());
    }
}

QCoro::AsyncGenerator<QString> TaviAIClient::completeStreaming(Completion completion) const
{
    // startStreaming runs as the argument is evaluated, so the request is posted before the
    // generator is first iterated.
    return piecesOf(startStreaming(std::move(completion)));
}

TaviAIClientError TaviAIClient::parseHTTPError(int statusCode, const QByteArray &data)
{
    const ErrorBody error = readErrorBody(data);
    // A 402 with {"error":"APP_BUDGET_EXCEEDED","app":"x"} gives appBudgetExceeded with "x" and no
    // message; a 402 without the marker gives insufficientCredits.
    if (statusCode == 402) {
        const QString marker = QStringLiteral("app_budget_exceeded");
        // The raw-text check also finds the marker inside a message or a non-JSON body.
        if ((error.code && error.code->toLower() == marker) || error.rawText.toLower().contains(marker))
            return TaviAIClientError::appBudgetExceeded(error.app, error.message);
        return TaviAIClientError::insufficientCredits(error.message);
    }
    return TaviAIClientError::httpError(statusCode, error.text());
}

TaviAIClientError TaviAIClient::parseStreamError(const QByteArray &chunk)
{
    // For example {"error":{"message":"overloaded"}} yields providerError("overloaded").
    return TaviAIClientError::providerError(readErrorBody(chunk).text());
}

TaviAILiveBalance TaviAIClient::extractBillingBalance(const std::optional<Headers> &http,
                                                      const std::optional<QJsonObject> &jsonObject)
{
    TaviAILiveBalance balance;
    if (jsonObject) {
        const QJsonValue billingValue = jsonObject->value(QLatin1String("brimstead_billing"));
        if (billingValue.isObject()) {
            const QJsonObject billing = billingValue.toObject();
            balance.availableUSD = parseFiniteDouble(billing.value(QLatin1String("available_usd")));
            // available_micros is read only when available_usd is absent or not finite; 2500000
            // micros gives 2.5.
            if (!balance.availableUSD)
                if (const std::optional<double> micros = parseFiniteDouble(billing.value(QLatin1String("available_micros"))))
                    balance.availableUSD = *micros / 1000000.0;
            balance.creditsAvailable = parseFiniteDouble(billing.value(QLatin1String("credits_available")));
        }
    }
    // Headers only fill values the JSON left empty, so a body's numbers win over the headers'.
    if (http) {
        const auto header = [&http](const char *name) -> std::optional<double> {
            const std::optional<QByteArray> value = headerOf(*http, name);
            // Header bytes are decoded as UTF-8 and then parsed like a JSON text, trimmed and
            // whole.
            return value ? parseFiniteDouble(QString::fromUtf8(*value)) : std::nullopt;
        };
        if (!balance.availableUSD)
            balance.availableUSD = header("X-Lumbrel-Available-Usd");
        if (!balance.creditsAvailable)
            balance.creditsAvailable = header("X-Lumbrel-Credits-Available");
    }
    return balance;
}

void TaviAIClient::deliverBalance(const TaviAILiveBalance &balance, TaviAICredentialSource credential,
                                  const BillingCallback &onBillingUpdate, TaviCreditsAccountStoreInterface *store)
{
    // A balance with neither value is dropped before any callback or store sees it.
    if (!balance.hasValue())
        return;
    // A callback takes every balance, whatever the credential, and the store is then not told.
    if (onBillingUpdate) {
        onBillingUpdate(balance.availableUSD, balance.creditsAvailable);
        return;
    }
    // A given key may belong to another account: only the saved token's balance is this one's.
    if (credential != TaviAICredentialSource::savedToken)
        return;
    applyToStore(store, balance);
}
