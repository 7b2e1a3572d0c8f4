/*
 * Runs the `quillon` command line. main() parses the arguments, creates a settings store and a
 * daemon supervisor, and awaits one coroutine per command. Each command loads the stored settings
 * and checks the port it will use. It then talks to tor over the control port, using the cookie
 * file from the supervisor's runtime paths, or asks the exit verifier. Finally it prints either a
 * text summary or one JSON payload. Ending a run early goes through emitError, which prints and
 * throws QuillonCLIExit; main catches that and returns its code.
 */
#include "QuillonCLI/QuillonCLI.h"

#include "QuillonCLI/CountryPayload.h"
#include "QuillonCLI/Err.h"
#include "QuillonCLI/NewIdentityPayload.h"
#include "QuillonCLI/QuillonCLIExit.h"
#include "QuillonCLI/QuillonCLIInvocation.h"
#include "QuillonCLI/QuillonCLIJson.h"
#include "QuillonCLI/QuillonCLIText.h"
#include "QuillonCLI/StatusPayload.h"
#include "QuillonCLI/VerifyPayload.h"

#include "TaviKit/Utilities/TaviAppVersion.h"
#include "TaviKit/Platform/TaviBundle.h"
#include "TaviKit/Localization/TaviError.h"
#include "TaviKit/Localization/TaviLanguage.h"
#include "TaviKit/Suite/TaviSuiteApp.h"
#include "TaviKit/Suite/TaviSuiteCLIBridge.h"
#include "TaviKit/Utilities/TaviTerminalText.h"
#include "QuillonCore/Models/TorBridgeMode.h"
#include "QuillonCore/Engine/TorConfigGenerator.h"
#include "QuillonCore/Engine/TorConfigValidationError.h"
#include "QuillonCore/Engine/TorControlClient.h"
#include "QuillonCore/Services/TorDaemonSupervisor.h"
#include "QuillonCore/Models/TorExitCountry.h"
#include "QuillonCore/Services/TorExitIPVerifier.h"
#include "QuillonCore/Services/TorSettingsStore.h"

#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <exception>

namespace {

// Writes the text as UTF-8 with a line feed and flushes at once, so lines on standard output and
// standard error leave in the order they were written.
void writeLine(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// One line of text output. Our own texts hold no control characters, but tor's replies, the
// check service's answers, settings values, paths and arguments may: every one is shown
// escaped, so nothing but the line feed here reaches the terminal as a control.
void writeTextLine(FILE *stream, const QString &text)
{
    writeLine(stream, TaviTerminalText::escapeControls(text));
}

// Our own errors in the interface language; anything else as the platform words it.
QString describe(const std::exception &error)
{
    // A TaviError carries a localized description; any other exception falls back to its what()
    // text, read as UTF-8.
    if (const auto *ours = dynamic_cast<const TaviError *>(&error))
        return ours->description();
    return QString::fromUtf8(error.what());
}

// A stored port is a 64-bit number: one that tor cannot use is reported as it
// stands (exit code 3) before anything narrows it into some other port.
int usablePort(const TorSettingsStore &store, const QString &name, qint64 port, bool json)
{
    if (!TorConfigGenerator::validPortRange().contains(port))
        QuillonCLI::emitError(QuillonCLIText::invalidStoredPort(name, port, store.settingsURL()), json,
                              QuillonCLI::invalidSettingsExitCode);
    // Reached only when the range check passed, because emitError throws.
    return int(port);
}

int usableControlPort(const TorSettingsStore &store, const TorSettings &settings, bool json)
{
    return usablePort(store, QStringLiteral("Control"), settings.controlPort, json);
}

QCoro::Task<void> runStatus(const TorSettingsStore &store, const TorDaemonSupervisor &supervisor, bool json)
{
    const TorSettings settings = store.load();
    // The control port is checked even for status, so a bad stored port ends the command with code
    // 3 before any connection is tried.
    const int controlPort = usableControlPort(store, settings, json);
    // Only whether a tor binary is found goes into the payload.
    const bool torInstalled = TorDaemonSupervisor::locateTorBinary().has_value();
    const QString cookie = supervisor.runtimePaths().cookieAuthFile;
    TorControlClient client;

    bool running = false;
    qint64 progress = 0;
    qint64 circuits = 0;
    // Without a cookie there is no daemon to ask: answer at once.
    if (QFileInfo::exists(cookie)) {
        try {
            // A failed connect leaves running false and drops the error, so status reports a
            // stopped daemon rather than failing.
            co_await client.connect(controlPort, cookie, 1.5);
            running = true;
        } catch (const std::exception &) {
        }
    }
    if (running) {
        // Each query fails on its own and leaves its value at zero; a missing phase also counts as
        // zero progress.
        try {
            const auto phase = co_await client.fetchBootstrapStatus();
            progress = phase ? phase->progress : 0;
        } catch (const std::exception &) {
        }
        try {
            const auto list = co_await client.fetchCircuits();
            // Counts only the circuits whose isBuilt() is true. For example, five listed circuits
            // with three built give 3.
            circuits = std::count_if(list.cbegin(), list.cend(), [](const TorCircuit &c) { return c.isBuilt(); });
        } catch (const std::exception &) {
        }
        client.disconnect();
    }

    // The summary shows the stored ports as they stand, not the narrowed control port.
    const QString summary = QuillonCLIText::statusSummary(QuillonCLIText::statusState(running, progress, circuits),
                                                          settings.exitCountryCode, settings.socksPort, settings.controlPort);
    // Text mode prints only the summary; JSON mode adds the fields behind it.
    if (!json) {
        QuillonCLI::printLine(summary);
        co_return;
    }
    StatusPayload payload;
    payload.running = running;
    payload.bootstrapProgress = progress;
    payload.builtCircuits = circuits;
    payload.torBinaryInstalled = torInstalled;
    payload.socksPort = settings.socksPort;
    payload.controlPort = settings.controlPort;
    payload.httpBridgePort = settings.httpBridgePort;
    payload.exitCountryCode = settings.exitCountryCode;
    payload.bridgeMode = settings.bridgeMode.rawValue();
    payload.summary = summary;
    QuillonCLI::printJSON(payload.toJson());
}

QCoro::Task<void> runNewIdentity(const TorSettingsStore &store, const TorDaemonSupervisor &supervisor, bool json)
{
    const TorSettings settings = store.load();
    // Unlike status, this command does not check that the cookie file exists first. Any failure in
    // connecting or signalling becomes the error below.
    const int controlPort = usableControlPort(store, settings, json);
    const QString cookie = supervisor.runtimePaths().cookieAuthFile;
    TorControlClient client;
    QString failure;
    try {
        co_await client.connect(controlPort, cookie, 3.0);
        co_await client.signalNewIdentity();
    } catch (const std::exception &e) {
        failure = describe(e);
    }
    // failure is set only in the catch. emitError then ends the run with code 1, so the disconnect
    // below runs only after success.
    if (!failure.isNull())
        QuillonCLI::emitError(QuillonCLIText::daemonNotReachable(settings.controlPort, failure), json, 1);
    client.disconnect();

    const QString summary = QuillonCLIText::newIdentitySummary(settings.controlPort);
    if (json)
        QuillonCLI::printJSON(NewIdentityPayload{true, settings.controlPort, summary}.toJson());
    else
        QuillonCLI::printLine(summary);
}

QCoro::Task<void> runVerify(const TorSettingsStore &store, bool json)
{
    const TorSettings settings = store.load();
    // Only the port of the road taken is checked; the other one is not used.
    const int socksPort = settings.enableHTTPBridge ? 0 : usablePort(store, QStringLiteral("SOCKS"), settings.socksPort, json);
    const int bridgePort =
        settings.enableHTTPBridge ? usablePort(store, QStringLiteral("HTTP Bridge"), settings.httpBridgePort, json) : 0;
    // The check gets the chosen road, both ports (0 for the one not used), the expected exit
    // country and the current language.
    const TorExitIPVerifier::Check check{.socksPort = socksPort,
                                         .httpBridgePort = bridgePort,
                                         .useHTTPBridge = settings.enableHTTPBridge,
                                         .expectedCountryCode = settings.exitCountryCode,
                                         .language = TaviLanguage::current()};
    std::optional<TorLeakCheckResult> result;
    QString failure;
    try {
        result = co_await TorExitIPVerifier::verifyExitIP(check);
    } catch (const std::exception &e) {
        failure = describe(e);
    }
    // result stays empty only when verifyExitIP threw, and then failure holds its description; the
    // run ends with code 1.
    if (!result)
        QuillonCLI::emitError(failure, json, 1);

    const QString summary = QuillonCLIText::verifySummary(result->exitIP(), result->isUsingTor(), result->dnsLeakSuspected());
    if (json) {
        QuillonCLI::printJSON(VerifyPayload{true, result->isUsingTor(), result->exitIP(), result->exitCountry(), result->dnsLeakSuspected(),
                                            result->note(), summary}
                                  .toJson());
        co_return;
    }
    // In text mode a non-empty note follows the summary on its own indented line; in JSON it is a
    // field of the payload.
    QuillonCLI::printLine(summary);
    if (!result->note().isEmpty())
        QuillonCLI::printLine(QStringLiteral("  ") + result->note());
}

QCoro::Task<void> runCountry(const QuillonCLIInvocation &inv, const TorSettingsStore &store, const TorDaemonSupervisor &supervisor)
{
    const bool json = inv.jsonMode;
    // A missing argument prints the usage for country and ends with code 2.
    if (!inv.countryArgument)
        QuillonCLI::emitError(QuillonCLIText::countryUsage(), json, 2);
    const QString typed = *inv.countryArgument;
    // The argument is trimmed and upper-cased before the check, so " de " becomes "DE". The error
    // message still quotes it as typed.
    const QString code = typed.trimmed().toUpper();
    if (!TorConfigGenerator::isValidExitCountryCode(code))
        QuillonCLI::emitError(TorConfigValidationError::invalidExitCountryCode(typed).description(), json, 2);

    TorSettings settings = store.load();
    // The control port is checked before saving, so a bad stored port ends with code 3 and nothing
    // is written.
    const int controlPort = usableControlPort(store, settings, json);
    settings.exitCountryCode = code;
    // inv.strict can only set strictExitNodes; without it, the stored value is kept whether true
    // or false.
    if (inv.strict)
        settings.strictExitNodes = true;
    QString saveFailure;
    try {
        store.save(settings);
    } catch (const std::exception &e) {
        saveFailure = describe(e);
    }
    // A failed save ends with code 2 before the daemon is contacted.
    if (!saveFailure.isNull())
        QuillonCLI::emitError(saveFailure, json, 2);

    bool live = false;
    const QString cookie = supervisor.runtimePaths().cookieAuthFile;
    // Applying the change to the running daemon is best effort. A missing cookie, a failed connect
    // or a refused command leaves live false, while the saved setting stands.
    if (QFileInfo::exists(cookie)) {
        TorControlClient client;
        bool connected = false;
        try {
            co_await client.connect(controlPort, cookie, 1.5);
            connected = true;
        } catch (const std::exception &) {
        }
        if (connected) {
            try {
                co_await client.setExitCountry(code, settings.strictExitNodes);
                live = true;
            } catch (const std::exception &) {
            }
            client.disconnect();
        }
    }

    // A running Quillon reloads its settings from disk on this signal.
    TaviSuiteCLIBridge::postDataChanged(TaviSuiteApp::quillon);

    // The summary names the country in English and says whether it took effect live.
    const QString summary = QuillonCLIText::countrySummary(code, TorExitCountry::find(code).nameEN, live);
    if (json)
        QuillonCLI::printJSON(CountryPayload{true, code, live, summary}.toJson());
    else
        QuillonCLI::printLine(summary);
}

} // namespace

void QuillonCLI::printLine(const QString &text)
{
    writeTextLine(stdout, text);
}

// Splits on every line feed, so a trailing one prints an empty last line. For example, "a\nb\n"
// gives a, b and an empty line.
void QuillonCLI::printLines(const QString &text)
{
    for (const QString &line : text.split(QLatin1Char('\n')))
        printLine(line);
}

bool QuillonCLI::printJSON(const QJsonObject &record)
{
    // The encoder's output is written as it stands, not through the control escaping of printLine.
    const QByteArray text = QuillonCLIJson::encode(record);
    // An empty encoding means the record could not be encoded, so nothing is written.
    if (text.isEmpty())
        return false;
    writeLine(stdout, QString::fromUtf8(text));
    return true;
}

void QuillonCLI::emitError(const QString &message, bool jsonMode, int exitCode)
{
    // The message fills both the error and summary fields of the Err record, which goes to
    // standard output like every JSON answer.
    if (jsonMode)
        printJSON(Err{false, message, message}.toJson());
    else
        writeTextLine(stderr, QStringLiteral("Error: ") + message);
    // Thrown in both modes, so callers never continue past an error.
    throw QuillonCLIExit{exitCode};
}

QCoro::Task<int> QuillonCLI::main(QStringList arguments)
{
    const QuillonCLIInvocation inv = QuillonCLIInvocation::parse(arguments);
    // Plain usage returns before the store and supervisor are created.
    if (inv.command == QuillonCLIInvocation::Command::usage) {
        printLines(QuillonCLIText::usage());
        co_return 0;
    }

    // Neither touches a file when it is created. The tool writes no log: the
    // store's warning about an unreadable settings file goes to standard error.
    TorSettingsStore store;
    // Warnings go to standard error with the same escaping as text lines.
    store.setWarningHandler([](const QString &warning) { writeTextLine(stderr, QStringLiteral("Warning: ") + warning); });
    const TorDaemonSupervisor supervisor;

    try {
        // Each branch either prints and falls through to exit code 0, or ends through emitError
        // with its own code.
        switch (inv.command) {
        case QuillonCLIInvocation::Command::usage:
        case QuillonCLIInvocation::Command::help:
            printLines(QuillonCLIText::usage());
            break;
        case QuillonCLIInvocation::Command::version:
            printLine(QuillonCLIText::versionLine(
                TaviAppVersion::current(TaviBundle::main(), QStringLiteral("1.0.0"), QStringLiteral("100")).detailedDisplay()));
            break;
        case QuillonCLIInvocation::Command::status:
            co_await runStatus(store, supervisor, inv.jsonMode);
            break;
        case QuillonCLIInvocation::Command::newIdentity:
            co_await runNewIdentity(store, supervisor, inv.jsonMode);
            break;
        case QuillonCLIInvocation::Command::verify:
            co_await runVerify(store, inv.jsonMode);
            break;
        case QuillonCLIInvocation::Command::country:
            co_await runCountry(inv, store, supervisor);
            break;
        case QuillonCLIInvocation::Command::unknown:
            // An unknown command word ends with code 2.
            emitError(QuillonCLIText::unknownCommand(inv.commandWord), inv.jsonMode, 2);
        }
    } catch (const QuillonCLIExit &exit) {
        // Only QuillonCLIExit is caught here. The code chosen where the run ended becomes the
        // process's exit code.
        co_return exit.code;
    }
    co_return 0;
}
