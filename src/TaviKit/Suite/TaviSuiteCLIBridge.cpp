/*
 * Turns a suite command envelope into a command line for the target tool's own program and runs
 * it. kMappings gives each command kind a Form plus a verb, option and fixed word. buildArguments
 * fills that shape from the envelope's payload, target name and process ID, and invocation refuses
 * the call when any value taken from the envelope begins with "-". runCLI then finds the program
 * through TaviSuiteApp::cliExecutableURL, and runTool runs it on a separate thread under a timeout
 * watchdog, returning a result whose summary extractSummary draws from the output. Changed data is
 * announced through a distributed notification named after the tool's lower-cased raw value.
 */
#include "TaviKit/Suite/TaviSuiteCLIBridge.h"

#include "TaviKit/Platform/TaviDistributedNotificationCenter.h"
#include "TaviKit/Utilities/TaviProcessRunner.h"
#include "TaviKit/Localization/TaviText.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPromise>
#include <QRegularExpression>

#include <array>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

using Kind = TaviSuiteCommandKind;

// The shapes a command line can take; the comment shows the arguments.
enum class Form {
    fixedJson,              // verb --json
    fixedOptionJson,        // verb option --json
    fixedOptionValueJson,   // verb option fixed --json
    fixedOption,            // verb option
    toggle,                 // verb on|off|toggle --json
    // The payload is taken before the target name; with neither, no command line is built.
    payloadOrName,          // verb value --json (required)
    payloadOnly,            // verb payload --json (required)
    // Same value order as payloadOrName, with the option and fixed word appended after it, for
    // example "block <app> --minutes 60 --json".
    valueWithOption,        // verb (payload|name) option fixed --json (required)
    // The target name is taken before the payload; with neither, only the verb and "--json"
    // remain.
    optionalNameOrPayload,  // verb [value] --json
    // The payload is taken before the target name; as in optionalNameOrPayload, the value may be
    // left out.
    optionalPayloadOrName,  // verb [value] --json
    rawPayload,             // verb payload (required)
    rawNameOrPayload,       // verb value (required)
    rawNameOrPayloadOption, // verb value option (required)
    // The value is taken name first; when both a name and a payload exist, the payload follows as
    // a second argument.
    rawNameThenPayload,     // verb (name|payload) [payload when both]
    payloadOrFixedWord,     // verb (payload|fixed)
    payloadOrFixedPathJson, // verb (payload|fixed) --json
    // The process ID must be at least 2, and the option and name are appended only when a name is
    // present.
    pidWithName,            // verb pid --json [option name]
    pidOrNameOrPayload,     // verb (pid|name|payload) --json (one required)
    pathAndSQL,             // verb path sql --json
    // With no payload the fixed word stands in, giving "start --default --json"; with one, the
    // form is "start <payload> --json --title <name>".
    payloadOrTitledDefault, // verb payload --json [option name] | verb fixed --json
    // With neither payload nor name the option alone is sent, for example "next --today".
    payloadOrNameOrOption,  // verb (payload|name) | verb option
};

// One table row. A null option or fixed word becomes an empty string in buildArguments, and only
// forms whose shape includes it place it in the command line.
struct MappingRow
{
    Kind::Value kind;
    Form form;
    const char *verb;
    const char *option = nullptr;
    const char *fixed = nullptr;
};

// Every kind that has a command-line form. The verbs and options are those of
// the sibling tools' own command lines.
constexpr std::array<MappingRow, 50> kMappings{{
    {Kind::pellucidSmartOffload, Form::fixedOptionValueJson, "offload", "--mode", "gentle"},
    {Kind::pellucidThawAll, Form::fixedOptionJson, "thaw", "--all"},
    {Kind::pellucidFreezeApp, Form::pidOrNameOrPayload, "freeze"},
    {Kind::pellucidSetAutoOffload, Form::toggle, "auto-offload"},
    {Kind::strakenAllFrozen, Form::fixedOptionJson, "kill", "--all-frozen"},
    {Kind::strakenKillProcess, Form::pidWithName, "kill", "--name"},
    {Kind::powerToggleCaffeinate, Form::toggle, "caffeinate"},
    {Kind::torNewIdentity, Form::fixedJson, "newnym"},
    {Kind::dnsToggleShield, Form::toggle, "shield"},
    {Kind::dnsBlockDomain, Form::payloadOnly, "block"},
    {Kind::workflowRun, Form::payloadOrName, "run"},
    {Kind::searchQuery, Form::payloadOnly, "query"},
    {Kind::readingSaveURL, Form::payloadOnly, "save"},
    {Kind::aiAsk, Form::payloadOnly, "ask"},
    {Kind::aiSummarizeClipboard, Form::fixedJson, "summarize-clipboard"},
    {Kind::databaseRunQuery, Form::pathAndSQL, "query"},
    {Kind::serverStart, Form::payloadOrFixedPathJson, "start", nullptr, "public"},
    {Kind::serverStop, Form::fixedJson, "stop"},
    {Kind::containerStart, Form::payloadOrName, "start"},
    {Kind::containerStop, Form::payloadOrName, "stop"},
    {Kind::containerPruneImages, Form::fixedOptionJson, "prune", "--images"},
    {Kind::containerList, Form::fixedJson, "ps"},
    {Kind::gitPullAll, Form::fixedJson, "pull-all"},
    {Kind::gitCommitAll, Form::rawPayload, "commit-all"},
    {Kind::diskEject, Form::rawNameOrPayload, "eject"},
    {Kind::diskVerify, Form::rawPayload, "verify"},
    {Kind::sheetQueryCSV, Form::pathAndSQL, "sql"},
    {Kind::firewallToggle, Form::toggle, "filter"},
    {Kind::firewallBlockApp, Form::valueWithOption, "block", "--minutes", "60"},
    {Kind::firewallAllowApp, Form::valueWithOption, "allow", "--minutes", "15"},
    {Kind::firewallListRules, Form::fixedJson, "rules"},
    {Kind::vmStart, Form::optionalPayloadOrName, "start"},
    {Kind::vmStop, Form::optionalPayloadOrName, "stop"},
    {Kind::vmSnapshot, Form::rawNameOrPayloadOption, "snapshot", "--live"},
    {Kind::vmList, Form::fixedJson, "list"},
    {Kind::photoExportLatest, Form::fixedOptionValueJson, "export", "--format", "jpeg"},
    {Kind::photoOptimizeFolder, Form::payloadOrFixedWord, "optimize", nullptr, "Pictures"},
    {Kind::phoneSync, Form::fixedJson, "sync"},
    {Kind::phoneBackup, Form::fixedOptionValueJson, "backup", "--mode", "incremental"},
    {Kind::phoneSendFile, Form::rawNameThenPayload, "send"},
    {Kind::recoveryScan, Form::optionalPayloadOrName, "scan"},
    {Kind::vpnConnect, Form::optionalNameOrPayload, "connect"},
    {Kind::vpnDisconnect, Form::fixedJson, "disconnect"},
    {Kind::vpnStatus, Form::fixedOption, "status", "--brief"},
    {Kind::backupRunNow, Form::optionalPayloadOrName, "run"},
    {Kind::backupVerify, Form::fixedJson, "verify"},
    {Kind::focusStart, Form::payloadOrTitledDefault, "start", "--title", "--default"},
    {Kind::focusToggleShield, Form::toggle, "shield"},
    {Kind::taskAdd, Form::payloadOrName, "add"},
    {Kind::taskNext, Form::payloadOrNameOrOption, "next", "--today"},
}};

// Counts the rows of one form at compile time, for the static_asserts below.
constexpr int countForm(Form form)
{
    int n = 0;
    for (const MappingRow &row : kMappings)
        n += row.form == form ? 1 : 0;
    return n;
}

// These counts add up to 50, the table's size, so every row is accounted for. Adding, removing or
// re-forming a row fails the build until the matching count is changed.
static_assert(countForm(Form::fixedJson) == 10 && countForm(Form::fixedOptionJson) == 3
              && countForm(Form::fixedOptionValueJson) == 3 && countForm(Form::fixedOption) == 1);
static_assert(countForm(Form::toggle) == 5);
static_assert(countForm(Form::payloadOrName) == 4
              && countForm(Form::payloadOnly) == 4);
static_assert(countForm(Form::valueWithOption) == 2);
static_assert(countForm(Form::optionalNameOrPayload) == 1 && countForm(Form::optionalPayloadOrName) == 4);
static_assert(countForm(Form::rawPayload) == 2 && countForm(Form::rawNameOrPayload) == 1
              && countForm(Form::rawNameOrPayloadOption) == 1 && countForm(Form::rawNameThenPayload) == 1);
static_assert(countForm(Form::payloadOrFixedWord) == 1 && countForm(Form::payloadOrFixedPathJson) == 1);
static_assert(countForm(Form::pidWithName) == 1 && countForm(Form::pidOrNameOrPayload) == 1);
static_assert(countForm(Form::pathAndSQL) == 2);
static_assert(countForm(Form::payloadOrTitledDefault) == 1 && countForm(Form::payloadOrNameOrOption) == 1);

// Fails the build if any command kind has two rows, since mappingFor would only ever pick the
// first.
constexpr bool mappingsAreHeadlessAndDistinct()
{
    for (std::size_t i = 0; i < kMappings.size(); ++i)
        for (std::size_t j = i + 1; j < kMappings.size(); ++j)
            if (kMappings[i].kind == kMappings[j].kind)
                return false;
    return true;
}
static_assert(mappingsAreHeadlessAndDistinct());

// Linear search of the 50 rows; a kind without a row has no command-line form and yields null.
const MappingRow *mappingFor(Kind kind)
{
    for (const MappingRow &row : kMappings)
        if (row.kind == kind.value())
            return &row;
    return nullptr;
}

// Trimmed; empty counts as absent.
std::optional<QString> present(const std::optional<QString> &value)
{
    // For example, "  db.sqlite  " becomes "db.sqlite" and "   " becomes absent, so a blank
    // envelope field behaves like a missing one in every form.
    if (!value)
        return std::nullopt;
    const QString trimmed = value->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

// Returns the first engaged value, or nothing when both are absent.
std::optional<QString> firstOf(const std::optional<QString> &a, const std::optional<QString> &b)
{
    return a ? a : b;
}

// Matches the payload case-insensitively against two fixed word lists. For example, "Enabled"
// gives "on", "0" gives "off", and any other word or no payload gives "toggle", so a toggle form
// never fails.
QString normalizeToggleAction(const std::optional<QString> &payload)
{
    if (!payload)
        return QStringLiteral("toggle");
    const QString word = payload->toLower();
    static const QStringList on{"on", "enable", "enabled", "true", "1"};
    static const QStringList off{"off", "disable", "disabled", "false", "0"};
    if (on.contains(word))
        return QStringLiteral("on");
    if (off.contains(word))
        return QStringLiteral("off");
    return QStringLiteral("toggle");
}

// Tries three layouts in order and returns the first that yields both a non-empty path and
// non-empty SQL.
std::optional<std::pair<QString, QString>> parsePathAndSQL(const std::optional<QString> &payload,
                                                           const std::optional<QString> &targetName)
{
    if (!payload)
        return std::nullopt;
    // A JSON object may give the path under "path" or "file" and the SQL under "sql" or "query",
    // the first key winning when it holds a string. Unparsable or incomplete JSON falls through to
    // the later layouts.
    if (payload->startsWith(QLatin1Char('{'))) {
        const QJsonDocument document = QJsonDocument::fromJson(payload->toUtf8());
        if (document.isObject()) {
            const QJsonObject o = document.object();
            const auto text = [&](const char *first, const char *second) {
                const QJsonValue a = o.value(QLatin1String(first));
                if (a.isString())
                    return a.toString().trimmed();
                const QJsonValue b = o.value(QLatin1String(second));
                return b.isString() ? b.toString().trimmed() : QString();
            };
            const QString path = text("path", "file");
            const QString sql = text("sql", "query");
            if (!path.isEmpty() && !sql.isEmpty())
                return std::pair(path, sql);
        }
    }
    // Splits at the first "::", so "data.db :: SELECT 1" gives "data.db" and "SELECT 1", and any
    // later "::" stays inside the SQL.
    const qsizetype split = payload->indexOf(QStringLiteral("::"));
    if (split >= 0) {
        const QString path = payload->left(split).trimmed();
        const QString sql = payload->mid(split + 2).trimmed();
        if (!path.isEmpty() && !sql.isEmpty())
            return std::pair(path, sql);
    }
    // Otherwise the target name serves as the path and the whole payload as the SQL.
    if (targetName && !targetName->isEmpty() && !payload->isEmpty())
        return std::pair(*targetName, *payload);
    return std::nullopt;
}

// `refused` is set when a value taken from the envelope starts with "-".
std::optional<QStringList> buildArguments(const MappingRow &row, const TaviSuiteCommandEnvelope &envelope,
                                          bool &refused)
{
    // Every value that can come from the envelope passes through this check. The value is returned
    // unchanged and a leading "-" is only recorded; the caller then discards the whole command
    // line.
    const auto v = [&refused](const QString &value) {
        if (value.startsWith(QLatin1Char('-')))
            refused = true;
        return value;
    };
    // Both values are trimmed first, so a payload of " -rf" still counts as beginning with "-".
    const auto payload = present(envelope.payload);
    const auto name = present(envelope.targetName);
    // A plain number rather than a copied optional: GCC 12 at -O3 cannot see that a
    // copied std::optional<int> is only read when engaged (-Wmaybe-uninitialized).
    const qint32 pid = envelope.targetPID.value_or(0);
    // Process IDs 0, 1 and negative values count as no process ID, and so does a missing one,
    // which is read as 0.
    const bool hasPid = pid >= 2;
    const QString verb = QString::fromLatin1(row.verb);
    const QString option = row.option ? QString::fromLatin1(row.option) : QString();
    const QString fixed = row.fixed ? QString::fromLatin1(row.fixed) : QString();
    const QString json = QStringLiteral("--json");

    // Each case builds the whole list or returns nothing, and returning nothing means a required
    // value is missing.
    switch (row.form) {
    case Form::fixedJson:
        return QStringList{verb, json};
    case Form::fixedOptionJson:
        return QStringList{verb, option, json};
    case Form::fixedOptionValueJson:
        return QStringList{verb, option, fixed, json};
    case Form::fixedOption:
        return QStringList{verb, option};
    case Form::toggle:
        // The raw payload never reaches the command line here; only the three normalised words can
        // appear.
        return QStringList{verb, normalizeToggleAction(payload), json};
    case Form::payloadOrName:
    case Form::payloadOnly: {
        const auto value = row.form == Form::payloadOrName ? firstOf(payload, name) : payload;
        if (!value)
            return std::nullopt;
        return QStringList{verb, v(*value), json};
    }
    case Form::valueWithOption: {
        const auto value = firstOf(payload, name);
        if (!value)
            return std::nullopt;
        return QStringList{verb, v(*value), option, fixed, json};
    }
    case Form::optionalNameOrPayload:
    case Form::optionalPayloadOrName: {
        const auto value =
            row.form == Form::optionalNameOrPayload ? firstOf(name, payload) : firstOf(payload, name);
        QStringList args{verb};
        if (value)
            args << v(*value);
        return args << json;
    }
    case Form::rawPayload:
        if (!payload)
            return std::nullopt;
        return QStringList{verb, v(*payload)};
    case Form::rawNameOrPayload:
    case Form::rawNameOrPayloadOption: {
        const auto value = firstOf(name, payload);
        if (!value)
            return std::nullopt;
        QStringList args{verb, v(*value)};
        if (row.form == Form::rawNameOrPayloadOption)
            args << option;
        return args;
    }
    case Form::rawNameThenPayload: {
        const auto value = firstOf(name, payload);
        if (!value)
            return std::nullopt;
        QStringList args{verb, v(*value)};
        if (name && payload)
            args << v(*payload);
        return args;
    }
    case Form::payloadOrFixedWord:
        // Without a payload the table's fixed word is used, giving "optimize Pictures" for
        // photoOptimizeFolder.
        return QStringList{verb, v(payload.value_or(fixed))};
    case Form::payloadOrFixedPathJson:
        return QStringList{verb, v(payload.value_or(fixed)), json};
    case Form::pidWithName: {
        if (!hasPid)
            return std::nullopt;
        QStringList args{verb, QString::number(pid), json};
        if (name)
            args << option << v(*name);
        return args;
    }
    case Form::pidOrNameOrPayload: {
        // A usable process ID takes precedence over both name and payload; otherwise the name
        // comes before the payload.
        const auto value = hasPid ? std::optional(QString::number(pid)) : firstOf(name, payload);
        if (!value)
            return std::nullopt;
        return QStringList{verb, v(*value), json};
    }
    case Form::pathAndSQL: {
        const auto pair = parsePathAndSQL(payload, name);
        if (!pair)
            return std::nullopt;
        return QStringList{verb, v(pair->first), v(pair->second), json};
    }
    case Form::payloadOrTitledDefault: {
        if (!payload)
            return QStringList{verb, fixed, json};
        QStringList args{verb, v(*payload), json};
        if (name)
            args << option << v(*name);
        return args;
    }
    case Form::payloadOrNameOrOption: {
        const auto value = firstOf(payload, name);
        if (!value)
            return QStringList{verb, option};
        return QStringList{verb, v(*value)};
    }
    }
    // Reached only by a Form value with no case above.
    return std::nullopt;
}

// Wakes the watchdog early once the run is over.
struct Watch
{
    // Guards done; the watchdog reads it only under this lock.
    std::mutex lock;
    std::condition_variable changed;
    // Set once the tool run has ended, whether it returned or threw one of the caught exceptions.
    bool done = false;
};

} // namespace

namespace TaviSuiteCLIBridge {

// Runs the tool on the calling thread, blocking until it ends or the watchdog cancels it.
TaviSuiteCommandResult runToolBlocking(const QString &executable, const QStringList &arguments,
                                       double timeoutSeconds)
{
    const QString binaryName = QFileInfo(executable).fileName();
    // The detached watchdog may wake after this call has returned, so the watch lives behind a
    // shared pointer and the thread captures its own copies of both handles.
    auto cancellation = TaviProcessCancellation::create();
    auto watch = std::make_shared<Watch>();

    // A limit that is not a number or below one second acts as one second; an
    // absurdly large one as about thirty years.
    double limit = std::isnan(timeoutSeconds) ? 1.0 : std::max(timeoutSeconds, 1.0);
    limit = std::min(limit, 1.0e9);
    // For example, 0.25 becomes 1 s and 1000 ms, and 2.5 becomes 2500 ms; the cap keeps the
    // millisecond count at most 10^12, well inside qint64.
    const auto wait = std::chrono::milliseconds(static_cast<qint64>(limit * 1000.0));

    // The watchdog waits for done or for the limit and cancels the run only when the limit passes
    // first. The predicate covers spurious wakes and a done that was set before the wait began.
    std::thread([watch, cancellation, wait] {
        std::unique_lock guard(watch->lock);
        if (!watch->changed.wait_for(guard, wait, [&] { return watch->done; }))
            cancellation->cancel();
    }).detach();

    std::optional<TaviProcessResult> result;
    QString error;
    try {
        result = TaviProcessRunner::run(
            {.executable = executable, .arguments = arguments, .captureFullStdout = true, .cancellation = cancellation});
    } catch (const TaviProcessError &e) {
        error = e.description();
    } catch (const std::exception &e) {
        error = QString::fromLocal8Bit(e.what());
    }
    {
        // Setting done under the lock and notifying afterwards wakes the watchdog at once, so it
        // neither cancels a finished run nor sleeps out the whole limit.
        std::lock_guard guard(watch->lock);
        watch->done = true;
    }
    watch->changed.notify_all();

    // A run that threw has no exit code, so -1 is used, and the error text serves as both the
    // stderr and the summary.
    if (!result)
        return TaviSuiteCommandResult{false, -1, QString(), error, TaviSuiteCommandTransport::cli(binaryName), error};
    const QString out = result->stdoutString().trimmed();
    const QString err = result->stderrString().trimmed();
    const qint32 code = result->exitCode;
    // Success means exit code 0; the output is trimmed before the summary is drawn from it.
    return TaviSuiteCommandResult{code == 0, code, out, err, TaviSuiteCommandTransport::cli(binaryName),
                                  extractSummary(out, err, binaryName, code)};
}

QCoro::Task<TaviSuiteCommandResult> runTool(QString executable, QStringList arguments, double timeoutSeconds)
{
    // The blocking run goes to its own detached thread, which fills the promise. The coroutine
    // suspends on the future, so the awaiting thread is not blocked.
    auto promise = std::make_shared<QPromise<TaviSuiteCommandResult>>();
    QFuture<TaviSuiteCommandResult> future = promise->future();
    promise->start();
    std::thread([promise, executable, arguments, timeoutSeconds] {
        promise->addResult(runToolBlocking(executable, arguments, timeoutSeconds));
        promise->finish();
    }).detach();
    co_return co_await future;
}


// Returns nothing when the kind has no table row, when a required value is missing, or when any
// envelope value starts with "-". The target is the kind's group tool.
std::optional<TaviSuiteCLIInvocation> invocation(const TaviSuiteCommandEnvelope &envelope)
{
    const MappingRow *row = mappingFor(envelope.kind);
    if (!row)
        return std::nullopt;
    // A value from the envelope must never read as an option of the tool.
    bool refused = false;
    const auto arguments = buildArguments(*row, envelope, refused);
    if (!arguments || refused)
        return std::nullopt;
    return TaviSuiteCLIInvocation{envelope.kind.groupApp(), *arguments};
}

QCoro::Task<std::optional<TaviSuiteCommandResult>> runCLI(TaviSuiteCommandEnvelope envelope,
                                                          QStringList extraSearchDirectories, double timeoutSeconds)
{
    // Returns nothing for a kind with no command line or a refused envelope, and also when the
    // tool's program cannot be found; only otherwise is the tool run.
    const auto call = invocation(envelope);
    if (!call)
        co_return std::nullopt;
    const auto executable = call->targetApp.cliExecutableURL(extraSearchDirectories);
    if (!executable)
        co_return std::nullopt;
    co_return co_await runTool(*executable, call->arguments, timeoutSeconds);
}

QCoro::Task<TaviSuiteCommandResult> runRawCLI(TaviSuiteApp app, QStringList arguments,
                                              QStringList extraSearchDirectories, double timeoutSeconds)
{
    // Unlike runCLI, a missing program is reported as a failed result with code 127, so callers
    // always get a result.
    const auto executable = app.cliExecutableURL(extraSearchDirectories);
    if (!executable) {
        const QString name = app.rawValue();
        co_return TaviSuiteCommandResult{
            false, 127, QString(), name + QStringLiteral(" CLI binary not found."),
            TaviSuiteCommandTransport::unavailable(),
            taviText(name + QStringLiteral(" CLI is not installed."), name + QStringLiteral(" CLI aracı kurulu değil."))};
    }
    co_return co_await runTool(*executable, arguments, timeoutSeconds);
}

// Picks a one-line summary from the tool output by a fixed order of preference.
QString extractSummary(const QString &stdoutText, const QString &stderrText, const QString &binaryName,
                       qint32 exitCode)
{
    const QJsonDocument document = QJsonDocument::fromJson(stdoutText.toUtf8());
    if (document.isObject()) {
        const QJsonObject o = document.object();
        // The first non-empty string among "summary", "message" and "error" wins; an object with
        // none of them falls through to the text rules below.
        for (const char *key : {"summary", "message", "error"}) {
            const QJsonValue v = o.value(QLatin1String(key));
            if (v.isString() && !v.toString().isEmpty())
                return v.toString();
        }
    } else if (document.isArray()) {
        // For example, a JSON array of three elements from a binary named "vm" gives "vm: 3
        // item(s)".
        return binaryName + QStringLiteral(": ") + QString::number(document.array().size())
            + QStringLiteral(" item(s)");
    }

    // stderr is preferred only on failure; for example, exit 2 with stderr "no such disk\nhint"
    // gives "no such disk".
    const QString text = exitCode != 0 && !stderrText.isEmpty() ? stderrText : stdoutText;
    // Splits on every Unicode line break, counting CRLF as one break; blank and whitespace-only
    // lines are skipped.
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|[\\n\\r\\x{000B}\\x{000C}\\x{0085}\\x{2028}\\x{2029}]"));
    for (const QString &line : text.split(lineBreak, Qt::SkipEmptyParts)) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    // With no usable text, exit 2 gives "<binary> exited with code 2." and exit 0 gives "<binary>
    // completed.".
    if (exitCode != 0)
        return binaryName + QStringLiteral(" exited with code ") + QString::number(exitCode) + QLatin1Char('.');
    return binaryName + QStringLiteral(" completed.");
}

QString dataChangedNotificationName(TaviSuiteApp app)
{
    // For example, Quillon gives "com.brimstead.suite.datachanged.quillon".
    return QStringLiteral("com.brimstead.suite.datachanged.") + app.lowercasedRawValue();
}

void postDataChanged(TaviSuiteApp app)
{
    TaviDistributedNotificationCenter::post(dataChangedNotificationName(app));
    TaviDistributedNotificationCenter::flush();
}

} // namespace TaviSuiteCLIBridge
