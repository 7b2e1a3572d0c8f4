/*
 * Hands a suite command to a sibling tool by one of two paths. deliverDirect() builds an envelope
 * with a fresh id and the current UTC time, and writes it through the shared command bus. It then
 * wakes a running sibling by notification or starts an installed one. deliverThroughBus() awaits
 * the bus's execute() with busTimeoutSeconds. startThroughBus() wraps that in a coroutine that
 * passes the result to a report callback.
 */
#include "TaviKit/Design/Suite/TaviSuiteSiblingDelivery.h"

#include "TaviKit/Platform/TaviDistributedNotificationCenter.h"
#include "TaviKit/Suite/TaviSuiteCommandBus.h"

#include <QDateTime>
#include <QUuid>

namespace TaviSuiteSiblingDelivery {

bool isReachable(TaviSuiteApp app)
{
    // Either test is enough. CLI availability is asked first, so isInstalled() is not called when
    // a CLI is found.
    return app.isCLIAvailable() || app.isInstalled();
}

DirectOutcome deliverDirect(TaviSuiteCommandKind kind, TaviSuiteApp from, TaviSuiteApp to, bool opensScreen)
{
    const TaviSuiteCommandEnvelope envelope{QUuid::createUuid(), QDateTime::currentDateTimeUtc(), from, to, kind, {},
                                            {}, {}};
    // The running state is read once, so the reachability test and the wake-or-start choice below
    // use the same answer.
    const bool running = to.isRunning();
    // Nothing is written for a sibling that is neither running nor installed.
    if (!running && !to.isInstalled())
        return DirectOutcome::unreachable;
    TaviSuiteCommandBus &bus = TaviSuiteCommandBus::shared();
    if (!bus.enqueue(envelope))
        return DirectOutcome::writeFailed;
    if (running) {
        // The notification is named for the target, so only that sibling is woken to read its
        // pending command.
        TaviDistributedNotificationCenter::post(TaviSuiteCommandBus::notificationName(to));
        if (opensScreen)
            to.launch();
        return DirectOutcome::delivered;
    }
    // The file stays for the sibling's next start even when this one fails.
    return to.openInstalled(opensScreen) ? DirectOutcome::delivered : DirectOutcome::unreachable;
}

QCoro::Task<TaviSuiteCommandResult> deliverThroughBus(TaviSuiteCommandKind kind, TaviSuiteApp from, TaviSuiteApp to)
{
    const TaviSuiteCommandBus::Command command{.kind = kind, .from = from, .to = to};
    co_return co_await TaviSuiteCommandBus::shared().execute(command, {}, busTimeoutSeconds);
}

namespace {

QCoro::Task<> runThroughBus(TaviSuiteCommandKind kind, TaviSuiteApp from, TaviSuiteApp to,
                            std::function<void(const TaviSuiteCommandResult &)> report)
{
    QCoro::Task<TaviSuiteCommandResult> delivery = deliverThroughBus(kind, from, to);
    // The result is awaited on the coroutine's own task, so report runs only after the bus answers
    // or times out.
    const TaviSuiteCommandResult result = co_await std::move(delivery);
    report(result);
}

} // namespace

void startThroughBus(TaviSuiteCommandKind kind, TaviSuiteApp from, TaviSuiteApp to,
                     std::function<void(const TaviSuiteCommandResult &)> report)
{
    // The task is not kept or awaited here, so this function returns at once while runThroughBus()
    // goes on.
    runThroughBus(kind, from, to, std::move(report));
}

} // namespace TaviSuiteSiblingDelivery
