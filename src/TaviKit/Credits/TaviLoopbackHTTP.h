#pragma once

#include "TaviKit/Credits/TaviLoopbackCallbackHit.h"
#include "TaviKit/Credits/TaviLoopbackCancelSignal.h"
#include "TaviKit/Localization/TaviLanguage.h"
#include "TaviKit/Utilities/TaviCancellation.h"

#include <QByteArray>
#include <QString>

#include <QCoroTask>

#include <chrono>
#include <optional>

// The one-shot HTTP listener on 127.0.0.1 that receives the browser's redirect at the end of a
// browser sign-in. It speaks just enough HTTP/1.1 for that: it reads the request line of each
// connection, answers stray and broken requests with a small page and closes them, and hands
// back the one connection that carries the expected state and a code, unanswered.
//
// The wait (blockingAcceptLoop) blocks a thread of its own; awaitCallback runs it there. One
// poll() holds the listening socket, the cancel pipe and every connection still sending its
// request line (each read without blocking), and the deadline and the cancel flag are looked at
// on every wake-up, so no silent, slow or flooding local client holds up the browser's redirect,
// the deadline or a cancellation:
//   - a connection's request line ends at CR LF, at 8192 bytes, at the end of its stream, at a
//     failed read, or 5 seconds after it was accepted; what was read is then taken as the
//     request, of which only the request line is read as text (what follows may be anything);
//   - at most 16 connections wait for their request line; beyond that the oldest is closed.
// A request is then decided in this order (readCallback):
//   1. no request line, or no target on it: closed without an answer;
//   2. a target that is no URL: the "Invalid request" page;
//   3. /favicon.ico and /robots.txt: 204 No Content;
//   4. a "state" that is not the expected one (compared in constant time after trimming, letter
//      case counting): the "Connection verification failed" page, and it is logged. The wait
//      goes on: only the browser that was sent to the portal knows the state, so no other local
//      page or program can steer the sign-in or end it with a callback of another sign-in;
//   5. a non-empty "error", with the expected state or none: the "Connection declined" page with
//      "error_description" (when given, even empty) or else "error" as its message, and the wait
//      fails with signInFailed(that detail). A refusal grants nothing, so it needs no state;
//   6. "state" missing or blank: the "Connection verification failed" page; the wait goes on;
//   7. no code (missing or blank after trimming): the "Missing authorization code" page; the
//      wait goes on;
//   8. otherwise the hit: the trimmed code and the open connection.
// Query items count only when written with "="; names and values are percent-decoded ("+" stays
// "+"); a repeated name keeps its last value. Every answer the listener writes itself closes its
// connection, and no connection but the hit outlives the wait.
namespace TaviLoopbackHTTP {

inline constexpr int listenBacklog = 8;
inline constexpr qsizetype maxRequestBytes = 8192;
inline constexpr std::chrono::seconds requestLineTimeout{5};
inline constexpr int maxWaitingConnections = 16;

struct Listener
{
    int fd = -1;
    quint16 port = 0; // never 0
};

// A listening TCP socket on 127.0.0.1 with a port the system chose (close-on-exec, non-blocking,
// backlog 8). Throws TaviCreditsError::signInFailed in the current language when a step fails.
// The caller closes `fd`.
Listener bindEphemeralLoopback();

// The request target of an HTTP request line: the second space-separated word of the first line
// (runs of spaces count as one). Nothing when that line is empty or not UTF-8, or has fewer than
// two words; the bytes after it are not looked at.
std::optional<QString> requestTarget(const QByteArray &request);

// What a request read whole asks of the wait, decided as the namespace comment says.
struct Callback
{
    enum class Kind {
        dropped,     // no request line, or no target on it
        invalid,     // the target is no URL
        noContent,   // /favicon.ico or /robots.txt
        otherState,  // a state, not the expected one
        declined,    // a refusal: `text` is its detail
        noState,     // no state (or a blank one)
        missingCode, // no code (or a blank one)
        code,        // the hit: `text` is the trimmed code, never empty
    };
    Kind kind = Kind::dropped;
    QString text{};
};
Callback readCallback(const QByteArray &request, const QString &expectedState);

// "&", "<", ">" and '"' as HTML entities, in that order; apostrophes stay.
QString escapeHTML(const QString &text);
// The kit's result page: `title` (shown twice) in the `accent` colour ("#" and six hex digits)
// over `message`; title and message are escaped here.
QString resultPage(const QString &title, const QString &accent, const QString &message);
// "HTTP/1.1 <status> <reason>" with a UTF-8 HTML body, its length in bytes, and Connection: close.
QString htmlResponse(int status, const QString &reason, const QString &page);
// "HTTP/1.1 204 No Content" with Connection: close and no body.
QString noContentResponse();

// Writes the text's UTF-8 bytes to a connection; a write that fails or stops, or a peer that
// takes nothing for 5 seconds, ends it silently. Never raises SIGPIPE.
void writeRawResponse(int fd, const QString &text);
// Ends a connection after its answer: no more writes, the bytes the peer sent and nobody read are
// discarded (so the peer sees an orderly close, not a reset), and the descriptor is closed.
void closeConnection(int fd);

struct Wait
{
    int listenFD = -1;
    QString expectedState;
    // At least 1 second (also for NaN); seconds beyond a year count as a year.
    double timeoutSeconds = 0;
    // The language of every page of this wait.
    TaviLanguage language = TaviLanguage::en;
};

// Blocks the calling thread until a hit, or fails with TaviCreditsError: signInCancelled (the
// signal cancelled before or during the wait; a cancellation wins over a waiting connection),
// signInTimedOut, signInFailed (a refused sign-in, or a poll or accept error). Never closes the
// listening socket. Never call it on the main thread.
TaviLoopbackCallbackHit blockingAcceptLoop(const Wait &wait, TaviLoopbackCancelSignal &signal);

// Runs blockingAcceptLoop on a thread of its own and resumes on the caller's thread with its hit
// or its error. Cancelling `cancellation` (at once when it already is) cancels `signal`, which
// ends the wait. `signal` and the listening socket must stay open until this returns.
QCoro::Task<TaviLoopbackCallbackHit> awaitCallback(Wait wait, TaviLoopbackCancelSignal &signal,
                                                   TaviCancellation cancellation = {});

} // namespace TaviLoopbackHTTP
