#pragma once

#include "TaviKit/AI/TaviAILiveBalance.h"
#include "TaviKit/AI/TaviAIProvider.h"
#include "TaviKit/AI/TaviAIStreamLineReader.h"
#include "TaviKit/Utilities/TaviCancellation.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// One streamed chat completion: it posts its request when made and hands the answer on piece by
// piece as the provider produces it, in order, until it ends once, normally or with an error.
// Pieces wait in the stream until taken (none is dropped); take them like the bytes of a device:
//
//   connect(stream, &TaviAIChatStream::piecesAvailable, ... { while (stream->hasPendingPieces())
//       text += stream->takePiece(); });
//   connect(stream, &TaviAIChatStream::finished, ... { stream->error() ? ... : done; });
//
// Formats. Ollama answers with one JSON object per line: the text is its message's "content"
// (else its "response"), and "done": true ends the answer; the rest is not read. Every other
// provider answers with Server-Sent Events: "data:" lines (and bare JSON lines) whose first
// choice carries the text in its "delta" (else its "message" or "text"); comments, "event:",
// "id:" and "retry:" lines are skipped, and "data: [DONE]" ends the answer. Lines that are not a
// JSON object, or hold no text, are skipped; pieces are handed on exactly as sent, empty ones
// left out. A body that ends without "[DONE]" or "done" is a complete answer.
//
// Ends with an error:
//   a status outside 2xx: TaviAIClient::parseHTTPError of at most 8192 bytes of its body;
//   an answer that is not HTTP: TaviAIClientError::emptyResponse;
//   a chunk (or Ollama line) that carries an "error" and no answer: the providerError
//     TaviAIClient::parseStreamError makes of it;
//   refused, reset or broken off mid-body (also a body shorter than its Content-Length), or no
//     byte for the idle time-out: TaviURLError. Qt's HTTP layer may take a chunked body that a
//     close cuts off for a complete one, depending on how the last bytes and the close arrive;
//     such a stream then ends normally;
//   a line longer than 1 MiB: TaviURLError (other).
//
// Gateway balance: taken from the response's headers, then replaced value by value by every
// chunk's "brimstead_billing"; handed to `onBalance` once, when the answer completes, before
// `finished` is emitted. An error end, Ollama's "done", a cancellation or a dropped stream hand
// on nothing.
//
// Destroying the stream, or cancel(), aborts the request at once (the server sees the
// connection close). One thread: the one that made it, which must run an event loop.
class TaviAIChatStream : public QObject
{
    Q_OBJECT
public:
    struct Setup
    {
        QNetworkRequest request;
        QByteArray body;
        TaviAIProvider provider = TaviAIProvider::ollamaLocal;
        // Carries the request; none: one of the stream's own. Must outlive the stream.
        QNetworkAccessManager *session = nullptr;
        // The gateway's kept balance at a complete end (when it holds a value).
        std::function<void(const TaviAILiveBalance &)> onBalance{};
        // Cancelling it cancels the stream; cancelled already, nothing is sent.
        TaviCancellation cancellation{};
    };

    // Posts the request.
    explicit TaviAIChatStream(Setup setup, QObject *parent = nullptr);
    // A stream that sends nothing and ends with `error` once the event loop runs.
    static std::unique_ptr<TaviAIChatStream> failed(std::exception_ptr error, QObject *parent = nullptr);
    ~TaviAIChatStream() override;

    bool hasPendingPieces() const { return !m_pieces.empty(); }
    // The next piece; the empty text when none is waiting.
    QString takePiece();
    bool isFinished() const { return m_finished; }
    // What an error end carries; null for a normal end (and while the stream runs).
    std::exception_ptr error() const { return m_error; }
    // Ends the stream normally at once (emitting finished), without the balance; the request is
    // aborted. Nothing when it has ended.
    void cancel();

Q_SIGNALS:
    // One or more pieces are waiting.
    void piecesAvailable();
    // The stream has ended; pieces taken or not stay waiting.
    void finished();

private:
    enum class Phase { requesting, readingErrorBody, streaming, ended };
    struct FailedTag {};
    TaviAIChatStream(FailedTag, std::exception_ptr error, QObject *parent);

    void onReadyRead();
    void onFinished();
    // The status has come: 2xx streams, anything else is read as an error body.
    void beginAnswer(int status);
    // False once the stream has ended (or was destroyed meanwhile).
    bool readErrorBody();
    bool readLines(const QByteArray &bytes);
    bool handleLine(const QString &line);
    bool handleOllamaLine(const QString &line);
    bool handleEventLine(const QString &line);
    void addPiece(const QString &piece);
    // Emits piecesAvailable for pieces added since the last time; false when that destroyed the
    // stream.
    bool announcePieces();
    void complete();
    void end(std::exception_ptr error);
    void detachReply();

    Setup m_setup;
    QPointer<QNetworkReply> m_reply;
    Phase m_phase = Phase::requesting;
    int m_status = 0;
    QByteArray m_errorBody;
    qint64 m_bodyBytes = 0; // of a 2xx body, read so far
    TaviAIStreamLineReader m_lines;
    TaviAILiveBalance m_balance;
    std::deque<QString> m_pieces;
    std::exception_ptr m_error;
    bool m_unannounced = false;
    bool m_finished = false;
    quint64 m_cancelWakeUp = 0;
};
