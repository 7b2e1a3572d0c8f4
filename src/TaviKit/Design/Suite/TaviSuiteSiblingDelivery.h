#pragma once

#include "TaviKit/Suite/TaviSuiteApp.h"
#include "TaviKit/Suite/TaviSuiteCommandKind.h"
#include "TaviKit/Suite/TaviSuiteCommandResult.h"

#include <QCoroTask>

#include <functional>

// How the suite widgets hand a command to a sibling tool, on the main thread.
namespace TaviSuiteSiblingDelivery {

// The command bus's wait for a sibling's command-line tool.
inline constexpr double busTimeoutSeconds = 45;

enum class DirectOutcome {
    delivered,   // the command file is written and the sibling woken or started
    unreachable, // neither running nor installed, or the installed sibling could not be started
    writeFailed, // the command file could not be written
};

// The widgets' test of a sibling: its command-line tool is found (asked
// first) or it is installed.
bool isReachable(TaviSuiteApp app);

// Writes the command as the sibling's pending command (through the shared
// bus, replacing one still pending). A running sibling is then woken by its
// command notification and, when `opensScreen`, brought forward; an installed
// one is started, with activation when `opensScreen`, and reads the file when
// it starts.
DirectOutcome deliverDirect(TaviSuiteCommandKind kind, TaviSuiteApp from, TaviSuiteApp to, bool opensScreen);

// Hands the command to the shared bus: the sibling's command-line tool when
// it has one, else a pending command for the running sibling.
QCoro::Task<TaviSuiteCommandResult> deliverThroughBus(TaviSuiteCommandKind kind, TaviSuiteApp from, TaviSuiteApp to);

// Starts deliverThroughBus() and returns at once; `report` gets the result on
// the main thread, also when the widget that started it is gone by then (it
// must hold nothing of the widget).
void startThroughBus(TaviSuiteCommandKind kind, TaviSuiteApp from, TaviSuiteApp to,
                     std::function<void(const TaviSuiteCommandResult &)> report);

} // namespace TaviSuiteSiblingDelivery
