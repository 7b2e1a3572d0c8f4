#pragma once

#include "TaviKit/Suite/TaviSuiteApp.h"
#include "TaviKit/Suite/TaviSuiteCLIInvocation.h"
#include "TaviKit/Suite/TaviSuiteCommandEnvelope.h"
#include "TaviKit/Suite/TaviSuiteCommandResult.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

// Carries out a sibling's headless command by running its command-line tool,
// and owns the suite's data-changed signal.
//
// Values taken from an envelope (payload, target name) never become options of
// the tool: a value that starts with "-" after trimming gives no invocation, so
// the command falls back to a pending command for the running target.
namespace TaviSuiteCLIBridge {

// The arguments for an envelope, by its kind alone (the row is the kind's
// group); nothing for the kinds without a command-line form or when a required
// value is missing.
std::optional<TaviSuiteCLIInvocation> invocation(const TaviSuiteCommandEnvelope &envelope);

// Nothing when the envelope has no invocation or its tool is not found;
// else the result of running the tool (see runRawCLI).
QCoro::Task<std::optional<TaviSuiteCommandResult>> runCLI(TaviSuiteCommandEnvelope envelope,
                                                          QStringList extraSearchDirectories, double timeoutSeconds);

// Runs the row's tool with `arguments` on a worker thread. After
// max(timeoutSeconds, 1) seconds the tool is asked to end (SIGTERM) and, when
// it ignores that, killed after the process runner's grace period.
QCoro::Task<TaviSuiteCommandResult> runRawCLI(TaviSuiteApp app, QStringList arguments,
                                              QStringList extraSearchDirectories, double timeoutSeconds);

// Runs `executable` on the calling thread (which it blocks) with the time
// limit of runRawCLI, and turns the outcome into a result.
TaviSuiteCommandResult runToolBlocking(const QString &executable, const QStringList &arguments,
                                       double timeoutSeconds);
// The same on a worker thread.
QCoro::Task<TaviSuiteCommandResult> runTool(QString executable, QStringList arguments, double timeoutSeconds);

// The one-line summary of a tool's answer.
QString extractSummary(const QString &stdoutText, const QString &stderrText, const QString &binaryName,
                       qint32 exitCode);

// "com.brimstead.suite.datachanged." + raw value in lower case.
QString dataChangedNotificationName(TaviSuiteApp app);
// Posts that notification and waits until it has left this process, so a
// command-line program may exit right after.
void postDataChanged(TaviSuiteApp app);

} // namespace TaviSuiteCLIBridge
