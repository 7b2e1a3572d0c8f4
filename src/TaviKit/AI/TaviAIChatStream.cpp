/*
 * Runs one streamed chat request and turns the reply body into text pieces queued for the owner.
 * The phase moves from requesting, until the status is known, to streaming or readingErrorBody,
 * and then to ended. Incoming bytes are split into lines, and each line is parsed per provider, as
 * Ollama JSON or as an event-stream line. end() is the single exit: it records the error, drops
 * the cancellation wake-up, detaches the reply and emits finished once. Any receiver may delete
 * the stream, so each emit is followed by a QPointer check, and a false return tells callers to
 * stop.
 */
#include "TaviKit/AI/TaviAIChatStream.h"

#include "TaviKit/AI/TaviAIChatAnswers.h"
#include "TaviKit/AI/TaviAIClient.h"
#include "TaviKit/AI/TaviAIClientError.h"
#include "TaviKit/Utilities/TaviHttpRequests.h"
#include "TaviKit/Utilities/TaviURLError.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace {

// How much of an error answer is read.
constexpr qsizetype kErrorBodyLimit = 8192;

std::optional<QJsonObject> jsonObject(const QString &text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    return document.isObject() ? std::optional<QJsonObject>(document.object()) : std::nullopt;
}

// A chunk that reports a failure in place of an answer.
bool carriesError(const QJsonObject &chunk)
{
    const QJsonValue error = chunk.value(QLatin1String("error"));
    return error.isObject() || error.isString();
}

bool startsWithAny(const QString &line, std::initializer_list<const char *> prefixes)
{
    for (const char *prefix : prefixes)
        if (line.startsWith(QLatin1String(prefix)))
            return true;
    return false;
}

} // namespace

TaviAIChatStream::TaviAIChatStream(Setup setup, QObject *parent) : QObject(parent), m_setup(std::move(setup))
{
    // With a token that is already cancelled, no request is sent. The end is queued so that
    // finished arrives only after the caller has connected to it.
    if (m_setup.cancellation.isCancelled()) {
        m_phase = Phase::ended;
        QMetaObject::invokeMethod(this, [this] { end(nullptr); }, Qt::QueuedConnection);
        return;
    }
    // The wake-up holds only a QPointer, so one that fires after the stream is gone does nothing.
    m_cancelWakeUp = m_setup.cancellation.addWakeUp([stream = QPointer<TaviAIChatStream>(this)] {
        if (stream)
            stream->cancel();
    });
    // Without a shared session, a private manager is parented to the stream and deleted with it.
    QNetworkAccessManager *session = m_setup.session ? m_setup.session : new QNetworkAccessManager(this);
    m_reply = TaviHttpRequests::send(*session, m_setup.request, "POST", m_setup.body);
    connect(m_reply, &QNetworkReply::readyRead, this, &TaviAIChatStream::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &TaviAIChatStream::onFinished);
}

TaviAIChatStream::TaviAIChatStream(FailedTag, std::exception_ptr error, QObject *parent) : QObject(parent)
{
    m_phase = Phase::ended;
    // Queued for the same reason as in the other constructor: the error arrives through finished
    // on a later turn of the event loop.
    QMetaObject::invokeMethod(this, [this, error] { end(error); }, Qt::QueuedConnection);
}

std::unique_ptr<TaviAIChatStream> TaviAIChatStream::failed(std::exception_ptr error, QObject *parent)
{
    return std::unique_ptr<TaviAIChatStream>(new TaviAIChatStream(FailedTag{}, std::move(error), parent));
}

TaviAIChatStream::~TaviAIChatStream()
{
    m_setup.cancellation.removeWakeUp(m_cancelWakeUp);
    detachReply();
}

QString TaviAIChatStream::takePiece()
{
    if (m_pieces.empty())
        return {};
    // Pieces come out first in, first out. An empty result means the queue is empty, because
    // addPiece is never given an empty piece.
    QString piece = std::move(m_pieces.front());
    m_pieces.pop_front();
    return piece;
}

void TaviAIChatStream::cancel()
{
    // Cancelling ends the stream without an error; after the stream has ended it does nothing.
    if (!m_finished)
        end(nullptr);
}

void TaviAIChatStream::detachReply()
{
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    // Disconnected before the abort, so the finished signal that abort raises does not re-enter
    // onFinished.
    disconnect(reply, nullptr, this, nullptr);
    // Closes the connection now (the server sees it). An answer outside 2xx is already an
    // error to Qt, which warns when aborted; deleting it closes the connection as well.
    if (reply->isRunning() && (m_status == 0 || TaviHttpRequests::isSuccess(m_status)))
        reply->abort();
    reply->deleteLater();
}

bool TaviAIChatStream::announcePieces()
{
    // Emits only when pieces were added since the last announcement; returns false when a receiver
    // deleted the stream.
    if (!m_unannounced)
        return true;
    m_unannounced = false;
    const QPointer<TaviAIChatStream> alive(this);
    Q_EMIT piecesAvailable();
    return !alive.isNull();
}

void TaviAIChatStream::end(std::exception_ptr error)
{
    // end is idempotent. Setting the phase to ended makes a later onFinished return at once.
    if (m_finished)
        return;
    m_finished = true;
    m_phase = Phase::ended;
    m_error = std::move(error);
    m_setup.cancellation.removeWakeUp(m_cancelWakeUp);
    m_cancelWakeUp = 0;
    detachReply();
    // Pieces are announced before finished so a receiver can drain them first; finished is skipped
    // if that receiver deleted the stream.
    if (announcePieces())
        Q_EMIT finished();
}

void TaviAIChatStream::beginAnswer(int status)
{
    m_status = status;
    // For a status outside 2xx, the body is collected as an error text instead of being parsed as
    // lines.
    if (!TaviHttpRequests::isSuccess(status)) {
        m_phase = Phase::readingErrorBody;
        return;
    }
    m_phase = Phase::streaming;
    if (m_setup.provider == TaviAIProvider::brimsteadCredits)
        m_balance = TaviAIClient::extractBillingBalance(m_reply->rawHeaderPairs(), std::nullopt);
}

bool TaviAIChatStream::readErrorBody()
{
    // Reads at most what is left of the limit. With 5000 bytes held, at most 3192 more are read,
    // and on reaching 8192 the error is raised without waiting for the rest.
    m_errorBody += m_reply->read(kErrorBodyLimit - m_errorBody.size());
    if (m_errorBody.size() < kErrorBodyLimit)
        return true;
    end(std::make_exception_ptr(TaviAIClient::parseHTTPError(m_status, m_errorBody)));
    return false;
}

void TaviAIChatStream::onReadyRead()
{
    if (m_phase == Phase::requesting) {
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // The status is not known yet; onFinished settles the phase.
        if (!status.isValid())
            return; // told apart when the reply finishes
        beginAnswer(status.toInt());
    }
    if (m_phase == Phase::readingErrorBody)
        readErrorBody();
    else if (m_phase == Phase::streaming)
        readLines(m_reply->readAll());
}

void TaviAIChatStream::onFinished()
{
    if (m_phase == Phase::ended || !m_reply)
        return;
    std::optional<int> status;
    try {
        // Any failure the reply reports arrives here as an exception.
        status = TaviHttpRequests::finishedStatus(*m_reply, m_bodyBytes);
    } catch (...) {
        // A failure mid-body still hands on the lines that came whole before it.
        if (m_phase == Phase::streaming && m_reply->isOpen() && !readLines(m_reply->readAll()))
            return;
        // A false return from readLines means the stream has ended or been deleted, so end must
        // not be called again.
        end(std::current_exception());
        return;
    }
    if (m_phase == Phase::requesting) {
        if (!status) {
            // The reply finished with neither a status nor a failure.
            end(std::make_exception_ptr(TaviAIClientError::emptyResponse()));
            return;
        }
        beginAnswer(*status);
    }
    if (m_phase == Phase::readingErrorBody) {
        // An error body that stayed under the limit ends here; readErrorBody has already ended the
        // stream when the limit was reached.
        if (readErrorBody())
            end(std::make_exception_ptr(TaviAIClient::parseHTTPError(m_status, m_errorBody)));
        return;
    }
    if (!readLines(m_reply->readAll()))
        return;
    // The body's last line may have no line break, and only finish hands it over.
    if (const std::optional<QString> last = m_lines.finish())
        if (!handleLine(*last))
            return;
    // The body ended without [DONE] or "done": true, which still counts as a normal end.
    complete();
}

bool TaviAIChatStream::readLines(const QByteArray &bytes)
{
    m_bodyBytes += bytes.size();
    QList<QString> lines;
    // Lines that came whole before an overlong line are still handled and announced before the
    // error ends the stream.
    const bool fits = m_lines.feed(bytes, lines);
    for (const QString &line : lines)
        if (!handleLine(line))
            return false;
    // Announced once per batch rather than once per piece.
    if (!announcePieces())
        return false;
    if (!fits) {
        end(std::make_exception_ptr(TaviURLError::fromNetworkError(
            QNetworkReply::ProtocolFailure, QStringLiteral("A line of the answer is longer than 1 MiB"))));
        return false;
    }
    return true;
}

bool TaviAIChatStream::handleLine(const QString &line)
{
    // Blank lines, such as event-stream separators, are skipped.
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty())
        return true;
    return m_setup.provider == TaviAIProvider::ollamaLocal ? handleOllamaLine(trimmed) : handleEventLine(trimmed);
}

bool TaviAIChatStream::handleOllamaLine(const QString &line)
{
    const std::optional<QJsonObject> object = jsonObject(line);
    if (!object)
        return true;
    // An error counts as a failure only when no "message" or "response" comes with it.
    if (carriesError(*object) && !object->contains(QLatin1String("message"))
        && !object->contains(QLatin1String("response"))) {
        end(std::make_exception_ptr(TaviAIClient::parseStreamError(line.toUtf8())));
        return false;
    }
    if (const std::optional<QString> piece = TaviAIChatAnswers::ollamaStreamDelta(*object); piece && !piece->isEmpty())
        addPiece(*piece);
    const QJsonValue done = object->value(QLatin1String("done"));
    // "done": true ends the stream and leaves any remaining bytes unread.
    if (done.isBool() && done.toBool()) {
        // Ollama reports no balance: the answer ends here, the rest is not read.
        end(nullptr);
        return false;
    }
    return true;
}

bool TaviAIChatStream::handleEventLine(const QString &line)
{
    // Event-stream comments and non-data fields are ignored.
    if (startsWithAny(line, {":", "event:", "id:", "retry:"}))
        return true;
    QString payload;
    // A line starting with "{" is taken as a payload as it stands; any other line is ignored.
    if (line.startsWith(QLatin1String("data:")))
        payload = line.mid(5).trimmed();
    else if (line.startsWith(QLatin1Char('{')))
        payload = line;
    else
        return true;
    // [DONE] completes the stream; returning false stops the remaining lines of the batch.
    if (payload == QLatin1String("[DONE]")) {
        complete();
        return false;
    }
    const std::optional<QJsonObject> chunk = jsonObject(payload);
    if (!chunk)
        return true;
    // A chunk that carries "choices" is read normally even when it also reports an error.
    if (carriesError(*chunk) && !chunk->contains(QLatin1String("choices"))) {
        end(std::make_exception_ptr(TaviAIClient::parseStreamError(payload.toUtf8())));
        return false;
    }
    if (m_setup.provider == TaviAIProvider::brimsteadCredits) {
        const TaviAILiveBalance update = TaviAIClient::extractBillingBalance(std::nullopt, chunk);
        // Only the values a chunk carries overwrite the balance, so a chunk holding only credits
        // keeps the earlier USD amount.
        if (update.availableUSD)
            m_balance.availableUSD = update.availableUSD;
        if (update.creditsAvailable)
            m_balance.creditsAvailable = update.creditsAvailable;
    }
    if (const std::optional<QString> piece = TaviAIChatAnswers::openAIStreamDelta(*chunk); piece && !piece->isEmpty())
        addPiece(*piece);
    return true;
}

void TaviAIChatStream::addPiece(const QString &piece)
{
    m_pieces.push_back(piece);
    m_unannounced = true;
}

void TaviAIChatStream::complete()
{
    if (m_finished)
        return;
    const QPointer<TaviAIChatStream> alive(this);
    // The balance is handed on only when a streaming answer ends; the callback may delete the
    // stream, which the QPointer check catches.
    if (m_phase == Phase::streaming && m_setup.provider == TaviAIProvider::brimsteadCredits && m_balance.hasValue()
        && m_setup.onBalance) {
        // Detached first, so no reply signal arrives while the callback runs.
        detachReply();
        m_setup.onBalance(m_balance);
        if (!alive)
            return;
    }
    end(nullptr);
}
