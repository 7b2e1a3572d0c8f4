/*
 * Implements the loopback callback listener: bindEphemeralLoopback opens the socket,
 * blockingAcceptLoop waits on it on a worker thread, and awaitCallback bridges that thread to a
 * coroutine. Each wake-up of the loop reads pending connections without blocking, moves finished
 * or expired ones to a queue that decide() answers through readCallback and the page builders, and
 * only then accepts new connections. The Connections holders close every descriptor still held
 * when the loop returns or throws, so only the hit's descriptor leaves it. The cancel signal is
 * shared between the worker and the wake-up that awaitCallback installs, and it must outlive both.
 */
#include "TaviKit/Credits/TaviLoopbackHTTP.h"

#include "TaviKit/Credits/TaviCreditsError.h"
#include "TaviKit/Localization/TaviText.h"

#include <QFuture>
#include <QHash>
#include <QLoggingCategory>
#include <QPromise>
#include <QStringList>
#include <QUrl>

#include <QCoro/QCoroFuture>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <deque>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

namespace TaviLoopbackHTTP {

namespace {

Q_LOGGING_CATEGORY(lcLoopback, "tavi.credits.loopback")

using Clock = std::chrono::steady_clock;

// One year: 365 × 24 × 3600 = 31,536,000 seconds, the cap for wait.timeoutSeconds before it is
// turned into a clock duration.
constexpr double maxTimeoutSeconds = 365.0 * 24 * 3600;
// Floor on every poll timeout, so a deadline already reached or a few microseconds away never
// makes poll return at once over and over; the deadline can therefore be passed by up to 100 ms
// before the loop notices.
constexpr std::chrono::milliseconds minPollWait{100};
constexpr std::chrono::milliseconds maxPollWait{60000};
// Without a cancel pipe the flag is looked at this often.
constexpr std::chrono::milliseconds maxPollWaitWithoutPipe{250};
// Connections accepted in one wake-up, at most.
constexpr int maxAcceptsPerWakeUp = 64;
// Unread bytes discarded before a close, at most.
constexpr qsizetype maxDrainedBytes = 64 * 1024;

// The page texts of one wait, in its language.
struct Pages
{
    QString invalidTitle;
    QString invalidMessage;
    QString declinedTitle;
    QString missingCodeTitle;
    QString missingCodeMessage;
    QString mismatchTitle;
    QString mismatchMessage;

    // All texts are chosen once for the wait's language, so every page of one wait speaks the same
    // language.
    explicit Pages(TaviLanguage language)
        : invalidTitle(taviText(QStringLiteral("Invalid request"), QStringLiteral("Geçersiz istek"), language))
        , invalidMessage(taviText(QStringLiteral("You can close this tab and try again."),
                                  QStringLiteral("Bu sekmeyi kapatıp yeniden deneyebilirsiniz."), language))
        , declinedTitle(taviText(QStringLiteral("Connection declined"), QStringLiteral("Bağlantı reddedildi"), language))
        , missingCodeTitle(taviText(QStringLiteral("Missing authorization code"),
                                    QStringLiteral("Yetkilendirme kodu eksik"), language))
        , missingCodeMessage(taviText(QStringLiteral("You can close this tab and try connecting again."),
                                      QStringLiteral("Bu sekmeyi kapatıp yeniden bağlanmayı deneyebilirsiniz."), language))
        , mismatchTitle(taviText(QStringLiteral("Connection verification failed"),
                                 QStringLiteral("Bağlantı doğrulanamadı"), language))
        , mismatchMessage(taviText(QStringLiteral("Security state mismatch. Please close this tab and try again."),
                                   QStringLiteral("Güvenlik durumu uyuşmadı. Bu sekmeyi kapatıp yeniden deneyebilirsiniz."),
                                   language))
    {
    }
};

// Red marks the refusals and failed checks; amber is used only for the missing-code page.
const QString kRed = QStringLiteral("#ff647c");
const QString kAmber = QStringLiteral("#ffb84d");

// Every page the listener writes itself goes out as 400 Bad Request and its connection is closed
// right after; only the 204 answer takes another path.
void answer(int fd, const QString &title, const QString &accent, const QString &message)
{
    writeRawResponse(fd, htmlResponse(400, QStringLiteral("Bad Request"), resultPage(title, accent, message)));
    closeConnection(fd);
}

// Equal texts, compared in a time that does not depend on where they differ.
bool sameSecret(const QString &given, const QString &expected)
{
    // Only the length shows in the timing: byte lengths that differ return at once. Otherwise the
    // OR collects the difference of every byte pair and the loop always runs to the end.
    const QByteArray a = given.toUtf8();
    const QByteArray b = expected.toUtf8();
    if (a.size() != b.size())
        return false;
    volatile unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference = difference | static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return difference == 0;
}

// The query items written with "=", percent-decoded; a repeated name keeps its last value.
QHash<QString, QString> queryParameters(const QString &target)
{
    QHash<QString, QString> parameters;
    // Works on the raw target. Example: "/cb?code=a%2Bb&state=x#f" gives code "a+b" and state "x";
    // an item like "flag" without "=" is skipped.
    const qsizetype question = target.indexOf(QLatin1Char('?'));
    if (question < 0)
        return parameters;
    QString query = target.mid(question + 1);
    // Everything from the first "#" is dropped; when there is none, indexOf gives -1 and the full
    // size is kept.
    query.truncate(query.indexOf(QLatin1Char('#')) < 0 ? query.size() : query.indexOf(QLatin1Char('#')));
    const QStringList items = query.split(QLatin1Char('&'));
    for (const QString &item : items) {
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        // insert replaces an earlier value, so "a=1&a=2" leaves "2".
        parameters.insert(QUrl::fromPercentEncoding(item.left(equals).toUtf8()),
                          QUrl::fromPercentEncoding(item.mid(equals + 1).toUtf8()));
    }
    return parameters;
}

// Answers one request that has been read whole. A hit when it carries the expected state and a
// code; nothing when the wait goes on; throws when the browser refused the sign-in.
std::optional<TaviLoopbackCallbackHit> decide(int fd, const QByteArray &request, const Wait &wait, const Pages &pages)
{
    const Callback callback = readCallback(request, wait.expectedState);
    switch (callback.kind) {
    // Nothing usable was sent, so no answer is written.
    case Callback::Kind::dropped:
        closeConnection(fd);
        return std::nullopt;
    case Callback::Kind::invalid:
        answer(fd, pages.invalidTitle, kRed, pages.invalidMessage);
        return std::nullopt;
    case Callback::Kind::noContent:
        writeRawResponse(fd, noContentResponse());
        closeConnection(fd);
        return std::nullopt;
    // The log line carries neither state, only the fact that it differed.
    case Callback::Kind::otherState:
        qCWarning(lcLoopback) << "a sign-in callback came with another state; it was refused and the wait goes on";
        answer(fd, pages.mismatchTitle, kRed, pages.mismatchMessage);
        return std::nullopt;
    case Callback::Kind::noState:
        answer(fd, pages.mismatchTitle, kRed, pages.mismatchMessage);
        return std::nullopt;
    // The page is written and the connection closed before the throw, so the browser sees the
    // refusal; the other connections are closed by blockingAcceptLoop's holders as the exception
    // leaves it.
    case Callback::Kind::declined:
        answer(fd, pages.declinedTitle, kRed, callback.text);
        throw TaviCreditsError::signInFailed(callback.text);
    case Callback::Kind::missingCode:
        answer(fd, pages.missingCodeTitle, kAmber, pages.missingCodeMessage);
        return std::nullopt;
    case Callback::Kind::code:
        break;
    }
    // The descriptor is not closed here: it goes to the hit, whose receiver answers and closes it.
    return TaviLoopbackCallbackHit{.code = callback.text, .clientFD = fd};
}

// A connection still sending its request line.
struct Connection
{
    int fd = -1;
    QByteArray bytes;
    // Accept time plus requestLineTimeout; when it passes, whatever was read counts as the whole
    // request.
    Clock::time_point deadline;
};

// Connections that are closed unanswered when they go.
struct Connections
{
    // A deque, because the oldest waiting connection is dropped from the front when too many wait.
    std::deque<Connection> list;

    Connections() = default;
    Connections(const Connections &) = delete;
    Connections &operator=(const Connections &) = delete;
    // Closes plainly, with no answer and no draining; answered connections have already left the
    // list by then.
    ~Connections()
    {
        for (const Connection &connection : list)
            ::close(connection.fd);
    }
};

// Only the request line is read as text: what follows it (headers a local web page may have
// planted, such as cookies for 127.0.0.1) may be anything.
bool lineEnded(const QByteArray &bytes)
{
    return bytes.contains("\r\n");
}

// Reads what the connection has sent so far; true when its request is complete.
bool readMore(Connection &connection)
{
    // Each recv is limited to the room left, so the bytes never exceed maxRequestBytes. True means
    // complete: the buffer is full, a CR LF arrived, the peer ended its stream, or a read failed.
    // False only when the socket has nothing more for now. Example: 8192 bytes with no CR LF fill
    // the room, and requestTarget then takes the whole buffer as the request line.
    char buffer[maxRequestBytes];
    for (;;) {
        const qsizetype room = maxRequestBytes - connection.bytes.size();
        if (room <= 0)
            return true;
        const ssize_t received = ::recv(connection.fd, buffer, size_t(room), 0);
        if (received > 0) {
            connection.bytes.append(buffer, received);
            if (lineEnded(connection.bytes))
                return true;
            continue;
        }
        if (received == 0)
            return true;
        if (errno == EINTR)
            continue;
        // A failed read counts as complete, so the connection is decided on what it had sent,
        // often nothing, which readCallback drops.
        return errno != EAGAIN && errno != EWOULDBLOCK;
    }
}

// The errors accept() passes on from a connection that broke before it was taken: that
// connection is lost, the listener is fine.
bool isLostConnection(int error)
{
    // For these the accept loop stops for this wake-up instead of failing the whole wait.
    switch (error) {
    case ECONNABORTED:
    case EPROTO:
    case ENOPROTOOPT:
    case ENETDOWN:
    case ENETUNREACH:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENONET:
    case EOPNOTSUPP:
        return true;
    default:
        return false;
    }
}

std::chrono::milliseconds roundedUp(Clock::duration duration)
{
    // Rounds up, so 0.3 ms left becomes 1 ms and 1.2 ms becomes 2 ms; poll then never wakes just
    // before the time it waits for.
    return std::chrono::ceil<std::chrono::milliseconds>(duration);
}

} // namespace

Listener bindEphemeralLoopback()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        throw TaviCreditsError::signInFailed(taviText(QStringLiteral("Could not open local loopback socket."),
                                                      QStringLiteral("Yerel bağlantı soketi açılamadı."),
                                                      TaviLanguage::current()));
    // Port 0 below lets the system choose a free port; the option is set on the fresh socket
    // before bind.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);

    // Each failure after the socket exists closes it first, so no failed step keeps the descriptor
    // open.
    const auto fail = [fd](const QString &en, const QString &tr) {
        ::close(fd);
        return TaviCreditsError::signInFailed(taviText(en, tr, TaviLanguage::current()));
    };
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = 0;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        throw fail(QStringLiteral("Could not bind loopback callback port."),
                   QStringLiteral("Yerel geri çağrı portu bağlanamadı."));
    if (::listen(fd, listenBacklog) != 0)
        throw fail(QStringLiteral("Could not listen on loopback callback port."),
                   QStringLiteral("Yerel geri çağrı portu dinlenemedi."));
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    // Reads back the port the system assigned; a reported 0 is treated as failure, so
    // Listener.port is never 0.
    if (::getsockname(fd, reinterpret_cast<sockaddr *>(&bound), &length) != 0 || ntohs(bound.sin_port) == 0)
        throw fail(QStringLiteral("Could not determine assigned loopback port."),
                   QStringLiteral("Atanan yerel port okunamadı."));
    return Listener{.fd = fd, .port = ntohs(bound.sin_port)};
}

std::optional<QString> requestTarget(const QByteArray &request)
{
    // Example: "GET /cb?code=x HTTP/1.1\r\nHost: …" gives "/cb?code=x". With no CR LF, the whole
    // buffer is taken as the line.
    const qsizetype lineEnd = request.indexOf("\r\n");
    const QByteArray bytes = lineEnd < 0 ? request : request.left(lineEnd);
    if (bytes.isEmpty() || !QUtf8StringView(bytes).isValidUtf8())
        return std::nullopt;
    const QString line = QString::fromUtf8(bytes);
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // "GET" alone, or a line of spaces only, has fewer than two words.
    if (words.size() < 2)
        return std::nullopt;
    return words.at(1);
}

Callback readCallback(const QByteArray &request, const QString &expectedState)
{
    const std::optional<QString> target = requestTarget(request);
    if (!target)
        return {Callback::Kind::dropped};
    // The target is parsed strictly under a fixed origin, so only its path and query count; a
    // target the parser refuses gets the invalid page.
    const QUrl url(QStringLiteral("http://127.0.0.1") + *target, QUrl::StrictMode);
    if (!url.isValid())
        return {Callback::Kind::invalid};
    // Compared fully decoded, so a percent-encoded spelling of these paths is matched too.
    const QString path = url.path(QUrl::FullyDecoded);
    if (path == QLatin1String("/favicon.ico") || path == QLatin1String("/robots.txt"))
        return {Callback::Kind::noContent};

    // Parameters come from the raw target with this module's own decoding, not from the parsed
    // URL.
    const QHash<QString, QString> parameters = queryParameters(*target);
    const QString state = parameters.value(QStringLiteral("state")).trimmed();
    // A present but wrong state is checked before "error", so a refusal carrying another sign-in's
    // state is refused and logged, not taken.
    if (!state.isEmpty() && !sameSecret(state, expectedState))
        return {Callback::Kind::otherState};
    // A refusal grants nothing, so it is taken without a state too.
    const QString error = parameters.value(QStringLiteral("error"));
    if (!error.isEmpty()) {
        const auto description = parameters.constFind(QStringLiteral("error_description"));
        // A given description wins even when empty: "error=x&error_description=" ends the wait
        // with an empty detail.
        return {Callback::Kind::declined, description != parameters.cend() ? *description : error};
    }
    // Reached without a state only when there is no error, so a code without a state is never a
    // hit.
    if (state.isEmpty())
        return {Callback::Kind::noState};
    const QString code = parameters.value(QStringLiteral("code")).trimmed();
    if (code.isEmpty())
        return {Callback::Kind::missingCode};
    return {Callback::Kind::code, code};
}

QString escapeHTML(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    escaped.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    escaped.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    return escaped;
}

QString resultPage(const QString &title, const QString &accent, const QString &message)
{
    const QString t = escapeHTML(title);
    const QString m = escapeHTML(message);
    const QStringList lines{
        QStringLiteral("<!doctype html>"),
        QStringLiteral("<html lang=\"en\">"),
        QStringLiteral("<head><meta charset=\"utf-8\"><title>") + t + QStringLiteral("</title></head>"),
        QStringLiteral("<body style=\"font-family:-apple-system,BlinkMacSystemFont,system-ui,sans-serif;"
                       "background:#0d0e1a;color:#f8fafc;padding:48px;text-align:center;line-height:1.5\">"),
        QStringLiteral("<div style=\"max-width:460px;margin:0 auto;padding:28px;border-radius:16px;"
                       "background:rgba(255,255,255,0.06);border:1px solid rgba(255,255,255,0.14)\">"),
        QStringLiteral("<h2 style=\"color:") + accent + QStringLiteral(";margin:0 0 12px 0\">") + t
            + QStringLiteral("</h2>"),
        QStringLiteral("<p style=\"color:rgba(255,255,255,0.78);margin:0\">") + m + QStringLiteral("</p>"),
        QStringLiteral("</div>"),
        QStringLiteral("</body>"),
        QStringLiteral("</html>"),
    };
    return lines.join(QLatin1Char('\n'));
}

QString htmlResponse(int status, const QString &reason, const QString &page)
{
    return QStringLiteral("HTTP/1.1 ") + QString::number(status) + QLatin1Char(' ') + reason
           + QStringLiteral("\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: ")
           + QString::number(page.toUtf8().size()) + QStringLiteral("\r\nConnection: close\r\n\r\n") + page;
}

QString noContentResponse()
{
    return QStringLiteral("HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n");
}

void writeRawResponse(int fd, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // One deadline for the whole answer: five seconds from the first send, not per chunk.
    const Clock::time_point giveUp = Clock::now() + requestLineTimeout;
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t written = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent),
                                       MSG_NOSIGNAL | MSG_DONTWAIT);
        if (written > 0) {
            sent += written;
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        // Zero bytes or any error other than "would block" ends the write; errno is only read
        // after a negative result.
        if (written == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            return;
        // The peer takes nothing at the moment: wait for room, for a while.
        const Clock::duration left = giveUp - Clock::now();
        if (left <= Clock::duration::zero())
            return;
        pollfd room{.fd = fd, .events = POLLOUT, .revents = 0};
        // The poll result itself is not used: on readiness or timeout the loop sends again, and
        // the giveUp check ends it once time is up.
        if (::poll(&room, 1, int(roundedUp(left).count())) < 0 && errno != EINTR)
            return;
    }
}

void closeConnection(int fd)
{
    if (fd < 0)
        return;
    ::shutdown(fd, SHUT_WR);
    char buffer[4096];
    // Reads without blocking up to 64 KiB; it stops when nothing is waiting, at the end of stream
    // or on an error, and retries only after an interrupted call.
    for (qsizetype drained = 0; drained < maxDrainedBytes;) {
        const ssize_t received = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (received > 0)
            drained += received;
        else if (!(received < 0 && errno == EINTR))
            break;
    }
    ::close(fd);
}

TaviLoopbackCallbackHit blockingAcceptLoop(const Wait &wait, TaviLoopbackCancelSignal &signal)
{
    // Examples: NaN and 0.2 become 1 second; 1e9 becomes 31,536,000.
    const double seconds = std::isnan(wait.timeoutSeconds)
                               ? 1.0
                               : std::clamp(wait.timeoutSeconds, 1.0, maxTimeoutSeconds);
    const Clock::time_point deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    // The pages are built once for the whole wait.
    const Pages pages(wait.language);

    // Connections still sending their request line (oldest first), and those read whole and not
    // yet answered; whatever is left in either is closed on every way out.
    Connections waiting;
    Connections complete;
    std::vector<pollfd> polled;
    for (;;) {
        // Checked before each poll, so a signal cancelled before the wait began ends it here
        // without waiting.
        if (signal.isCancelled())
            throw TaviCreditsError::signInCancelled();
        const Clock::time_point now = Clock::now();
        if (now >= deadline)
            throw TaviCreditsError::signInTimedOut();

        // Read under the signal's lock on every pass; -1 means there is no pipe and only the flag
        // and the shorter poll cap remain.
        const int cancelPipe = signal.readFD();
        Clock::time_point wakeUp = deadline;
        polled.clear();
        // Fixed order that the code below relies on: the listener at index 0, the cancel pipe at 1
        // when there is one, then the waiting connections in list order from firstConnection.
        polled.push_back({.fd = wait.listenFD, .events = POLLIN, .revents = 0});
        if (cancelPipe >= 0)
            polled.push_back({.fd = cancelPipe, .events = POLLIN, .revents = 0});
        const size_t firstConnection = polled.size();
        for (const Connection &connection : waiting.list) {
            polled.push_back({.fd = connection.fd, .events = POLLIN, .revents = 0});
            // The wake-up is the earliest of the overall deadline and every waiting connection's
            // deadline.
            wakeUp = std::min(wakeUp, connection.deadline);
        }
        const std::chrono::milliseconds longest = cancelPipe >= 0 ? maxPollWait : maxPollWaitWithoutPipe;
        // Example: 3.2 s left overall and a connection due in 40 ms gives 40 ms, raised to 100; 10
        // minutes left gives 60,000 ms with a pipe and 250 ms without.
        const std::chrono::milliseconds pollWait = std::clamp(roundedUp(wakeUp - now), minPollWait, longest);

        const int ready = ::poll(polled.data(), nfds_t(polled.size()), int(pollWait.count()));
        if (ready < 0) {
            // An interrupted poll starts the pass over, rebuilding the set and checking cancel and
            // deadline again.
            if (errno == EINTR)
                continue;
            throw TaviCreditsError::signInFailed(QStringLiteral("Loopback poll error (%1).").arg(errno));
        }
        // A cancellation wins over a waiting connection.
        if (signal.isCancelled())
            throw TaviCreditsError::signInCancelled();
        // Any readiness of the pipe, including an error or hang-up, ends the wait as cancelled.
        if (cancelPipe >= 0 && (polled.at(1).revents & (POLLIN | POLLERR | POLLHUP)))
            throw TaviCreditsError::signInCancelled();

        // Requests read whole, or whose time is up, are decided in the order they came.
        const Clock::time_point readAt = Clock::now();
        std::deque<Connection> stillWaiting;
        for (size_t i = 0; i < waiting.list.size(); ++i) {
            Connection &connection = waiting.list.at(i);
            const bool readable = polled.at(firstConnection + i).revents != 0;
            // Any revents, an error or hang-up included, leads to a read; readMore then reports
            // the end of stream or failure as complete.
            if ((readable && readMore(connection)) || readAt >= connection.deadline)
                complete.list.push_back(std::move(connection));
            else
                stillWaiting.push_back(std::move(connection));
        }
        waiting.list = std::move(stillWaiting);
        while (!complete.list.empty()) {
            // Popped before decide runs, so the holder's destructor never closes a descriptor that
            // decide has closed or handed out in a hit.
            const Connection connection = std::move(complete.list.front());
            complete.list.pop_front();
            // A hit returns at once; the connections still queued or waiting are closed unanswered
            // as the holders go.
            if (std::optional<TaviLoopbackCallbackHit> hit = decide(connection.fd, connection.bytes, wait, pages))
                return *hit;
        }

        // New connections are accepted only after the waiting ones are decided.
        if (!(polled.front().revents & POLLIN))
            continue;
        // At most 64 accepts per wake-up, so a flood of connections cannot hold off the deadline
        // and cancel checks; an interrupted accept still counts toward the 64.
        for (int accepted = 0; accepted < maxAcceptsPerWakeUp; ++accepted) {
            const int fd = ::accept4(wait.listenFD, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EINTR)
                    continue;
                // The listener stays readable while connections are pending, so those not taken
                // now are accepted on the next pass.
                if (errno == EAGAIN || errno == EWOULDBLOCK || isLostConnection(errno))
                    break;
                throw TaviCreditsError::signInFailed(QStringLiteral("Loopback accept error (%1).").arg(errno));
            }
            waiting.list.push_back(Connection{.fd = fd, .bytes = {}, .deadline = Clock::now() + requestLineTimeout});
            // Example: the 17th waiting connection pushes out the oldest, which is closed without
            // an answer.
            if (int(waiting.list.size()) > maxWaitingConnections) {
                ::close(waiting.list.front().fd);
                waiting.list.pop_front();
            }
        }
    }
}

QCoro::Task<TaviLoopbackCallbackHit> awaitCallback(Wait wait, TaviLoopbackCancelSignal &signal,
                                                   TaviCancellation cancellation)
{
    // The outcome travels as a value: a QFuture that carries an exception counts as cancelled.
    struct Outcome
    {
        std::optional<TaviLoopbackCallbackHit> hit;
        std::exception_ptr error;
    };
    quint64 wakeUp = 0;
    // Already cancelled: the flag is set before the thread starts and the loop ends at its first
    // check.
    if (cancellation.isCancelled())
        signal.cancel();
    else
        wakeUp = cancellation.addWakeUp([&signal] { signal.cancel(); });

    // Shared so the worker thread keeps the promise alive on its own.
    auto promise = std::make_shared<QPromise<Outcome>>();
    QFuture<Outcome> future = promise->future();
    promise->start();
    std::thread worker;
    try {
        // The wait is copied into the thread; the signal is held by reference and must outlive the
        // thread.
        worker = std::thread([promise, wait, &signal] {
            Outcome outcome;
            try {
                outcome.hit = blockingAcceptLoop(wait, signal);
            } catch (...) {
                outcome.error = std::current_exception();
            }
            // A result is added whether the loop returned or threw, so the awaited future always
            // carries a value.
            promise->addResult(outcome);
            promise->finish();
        });
    } catch (const std::system_error &) {
        cancellation.removeWakeUp(wakeUp);
        throw TaviCreditsError::signInFailed(QStringLiteral("Could not start the loopback callback wait."));
    }
    const Outcome outcome = co_await future;
    // The future is finished, so join waits only for the lambda's last steps after finish().
    worker.join();
    cancellation.removeWakeUp(wakeUp);
    // The worker's error is thrown again on the resuming thread, with its TaviCreditsError type as
    // it was thrown.
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    co_return *outcome.hit;
}

} // namespace TaviLoopbackHTTP
