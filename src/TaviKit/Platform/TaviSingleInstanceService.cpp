/*
 * Answers the hand-over call on the service's own thread. A closed service refuses with
 * errorEnding. A call whose monotonic deadline has passed refuses with errorExpired. An empty list
 * becomes a reopen. Otherwise each text goes through linkFromText, and the links that parse are
 * emitted as one list.
 */
#include "TaviKit/Platform/TaviSingleInstanceService.h"

#include "TaviKit/Platform/TaviSingleInstance.h"

#include <chrono>

const QString TaviSingleInstanceService::interfaceName = QStringLiteral("com.brimstead.Application");
const QString TaviSingleInstanceService::errorEnding = QStringLiteral("com.brimstead.Application.Error.Ending");
const QString TaviSingleInstanceService::errorExpired = QStringLiteral("com.brimstead.Application.Error.Expired");

TaviSingleInstanceService::TaviSingleInstanceService(QObject *parent)
    : QObject(parent)
{
}

qint64 TaviSingleInstanceService::monotonicNow()
{
    // steady_clock is CLOCK_MONOTONIC on Linux: one clock for every process of the machine.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void TaviSingleInstanceService::HandOver(const QStringList &urls, qlonglong deadline)
{
    if (m_closed.load()) {
        // Only a call that came over the bus can get an error reply; a direct call just returns.
        if (calledFromDBus())
            sendErrorReply(errorEnding, QStringLiteral("The application is ending"));
        return;
    }
    // The caller's clock and this one are the same, so a call sent with 4 s left that waited 5 s
    // in a frozen process is refused.
    if (monotonicNow() >= deadline) {
        if (calledFromDBus())
            sendErrorReply(errorExpired, QStringLiteral("The hand-over arrived after its caller gave up"));
        return;
    }
    if (urls.isEmpty()) {
        Q_EMIT reopenRequested();
        return;
    }
    QList<QUrl> parsed;
    for (const QString &text : urls) {
        if (const std::optional<QUrl> url = TaviSingleInstance::linkFromText(text))
            parsed << *url;
    }
    // Texts that are not links are dropped; if none parses, this still emits an empty list, not a
    // reopen.
    Q_EMIT openURLsRequested(parsed);
}
