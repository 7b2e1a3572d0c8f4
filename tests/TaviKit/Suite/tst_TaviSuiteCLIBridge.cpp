/*
 * Checks the bridge that turns a command envelope into a command-line call to a sibling tool, runs
 * that tool and condenses its output into a result. Data-driven rows fix the argument list each
 * command kind maps to and the summary picked from stdout, stderr and the exit code. Other tests
 * place small shell scripts on PATH, in the home folder and in extra folders to check lookup
 * order, execution, the missing-tool result and the time limit. The last test reruns this same
 * binary with a flag that main handles before QTest starts, so a data-changed notification is
 * posted from a separate process.
 */
#include "QuillonTestEnvironment.h"
#include "TaviSuiteTestFiles.h"
#include "TaviKit/Utilities/TaviProcessError.h"
#include "TaviKit/Suite/TaviSuiteCLIBridge.h"
#include "TaviKit/Suite/TaviSuiteCommandBus.h"

#include <QCoroTask>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <cstring>

using namespace TaviSuiteTestFiles;

namespace {

// Every envelope gets a fresh id and the current UTC time and comes from gallivor. The target
// defaults to sorrelin, but the invocation rows expect the bridge's target app to equal the kind's
// group app, so this field does not choose the tool.
TaviSuiteCommandEnvelope envelope(TaviSuiteCommandKind kind, std::optional<QString> payload = {},
                                  std::optional<QString> name = {}, std::optional<qint32> pid = {},
                                  TaviSuiteApp target = TaviSuiteApp::sorrelin)
{
    return {QUuid::createUuid(), QDateTime::currentDateTimeUtc(), TaviSuiteApp::gallivor, target, kind, pid, name,
            payload};
}

// Blocks on the coroutine until it finishes, so results can be compared as plain values.
TaviSuiteCommandResult await(QCoro::Task<TaviSuiteCommandResult> task)
{
    return QCoro::waitFor(std::move(task));
}

} // namespace

class TestTaviSuiteCLIBridge : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void invocations_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("payload"); // "<none>" for absent
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("pid"); // 0 for absent
        QTest::addColumn<QStringList>("arguments"); // empty: no invocation
        const QString none = "<none>";
        using K = TaviSuiteCommandKind;
        // torNewIdentity ignores payload, name and pid altogether.
        QTest::newRow("new identity, whatever else")
            << int(K::torNewIdentity) << "x" << "y" << 99 << QStringList{"newnym", "--json"};
        QTest::newRow("toggle connection has no command line")
            << int(K::torToggleConnection) << none << none << 0 << QStringList{};
        // The shield word is matched without regard to case and after trimming, so "ON" gives "on"
        // and "  off \n" gives "off". Any other word, or no payload, gives "toggle".
        QTest::newRow("toggle ON") << int(K::dnsToggleShield) << "ON" << none << 0
                                   << QStringList{"shield", "on", "--json"};
        QTest::newRow("toggle off, spaced") << int(K::dnsToggleShield) << "  off \n" << none << 0
                                            << QStringList{"shield", "off", "--json"};
        QTest::newRow("toggle other word") << int(K::dnsToggleShield) << "maybe" << none << 0
                                           << QStringList{"shield", "toggle", "--json"};
        QTest::newRow("toggle absent") << int(K::dnsToggleShield) << none << none << 0
                                       << QStringList{"shield", "toggle", "--json"};
        // A payload of only spaces counts as missing for a kind that needs a value, so no call is
        // made. A real value loses its surrounding spaces: " tor relays " becomes "tor relays".
        QTest::newRow("required value of spaces") << int(K::searchQuery) << "   " << none << 0 << QStringList{};
        QTest::newRow("required value") << int(K::searchQuery) << " tor relays " << none << 0
                                        << QStringList{"query", "tor relays", "--json"};
        // workflowRun takes the payload over the name when both are present.
        QTest::newRow("payload beats name") << int(K::workflowRun) << "p" << "n" << 0
                                            << QStringList{"run", "p", "--json"};
        // The payload and name are dropped, and the mode is always "gentle".
        QTest::newRow("smart offload, gently") << int(K::pellucidSmartOffload) << "p" << "n" << 0
                                               << QStringList{"offload", "--mode", "gentle", "--json"};
        QTest::newRow("thaw every frozen app") << int(K::pellucidThawAll) << none << none << 0
                                               << QStringList{"thaw", "--all", "--json"};
        QTest::newRow("kill every frozen app") << int(K::strakenAllFrozen) << none << none << 0
                                               << QStringList{"kill", "--all-frozen", "--json"};
        // A value starting with "-" is refused outright, so it cannot be read by the tool as an
        // option.
        QTest::newRow("value looking like an option") << int(K::searchQuery) << "--exec=rm" << none << 0
                                                      << QStringList{};
        // A name such as "-9" is refused in the same way, even with a usable pid of 300.
        QTest::newRow("name looking like an option") << int(K::strakenKillProcess) << none << "-9" << 300 << QStringList{};
        // The pid becomes a positional argument, and the name follows --json as --name.
        QTest::newRow("pid with name") << int(K::strakenKillProcess) << none << "Safari" << 300
                                       << QStringList{"kill", "300", "--json", "--name", "Safari"};
        // Pid 1 is treated as no pid, and with no name there is nothing to call.
        QTest::newRow("pid 1 does not count") << int(K::strakenKillProcess) << none << none << 1 << QStringList{};
        // With no pid, freeze falls back to the name.
        QTest::newRow("pid else name") << int(K::pellucidFreezeApp) << none << "Mail" << 0
                                       << QStringList{"freeze", "Mail", "--json"};
        // A database query payload may be JSON with "file" and "query" keys (the file is trimmed),
        // "file :: query" with the spaces around the separator trimmed, or only the query with the
        // file taken from the name. Text that fails to parse as JSON yields no call.
        QTest::newRow("sql from json")
            << int(K::databaseRunQuery) << "{\"file\":\" /tmp/a.db \",\"query\":\"select 1\"}" << none << 0
            << QStringList{"query", "/tmp/a.db", "select 1", "--json"};
        QTest::newRow("sql with separator") << int(K::databaseRunQuery) << "/tmp/a.db  ::  select 2" << none << 0
                                            << QStringList{"query", "/tmp/a.db", "select 2", "--json"};
        QTest::newRow("sql with target name") << int(K::databaseRunQuery) << "select 3" << "/tmp/b.db" << 0
                                              << QStringList{"query", "/tmp/b.db", "select 3", "--json"};
        QTest::newRow("sql unusable") << int(K::databaseRunQuery) << "{not json" << none << 0 << QStringList{};
        // An optional value that is absent is simply left out of the arguments.
        QTest::newRow("optional value absent") << int(K::vmStart) << none << none << 0
                                               << QStringList{"start", "--json"};
        // With no value, photoOptimizeFolder uses the word "Pictures", and this kind gets no
        // --json.
        QTest::newRow("default word") << int(K::photoOptimizeFolder) << none << none << 0
                                      << QStringList{"optimize", "Pictures"};
        // phoneSendFile puts the name before the payload.
        QTest::newRow("name then payload") << int(K::phoneSendFile) << "/tmp/f" << "Phone" << 0
                                           << QStringList{"send", "Phone", "/tmp/f"};
        // Without a payload focusStart uses --default and drops the name. With a payload (next
        // row) the name is added as --title.
        QTest::newRow("titled default") << int(K::focusStart) << none << "Write" << 0
                                        << QStringList{"start", "--default", "--json"};
        QTest::newRow("titled") << int(K::focusStart) << "25" << "Write" << 0
                                << QStringList{"start", "25", "--json", "--title", "Write"};
        // taskNext falls back to the --today option and gets no --json.
        QTest::newRow("option fallback") << int(K::taskNext) << none << none << 0
                                         << QStringList{"next", "--today"};
    }
    // Turns the sentinels back into optionals, asks for the invocation and checks whether one
    // exists, its arguments, and that its target app is the kind's group app.
    void invocations()
    {
        QFETCH(int, kind);
        QFETCH(QString, payload);
        QFETCH(QString, name);
        QFETCH(int, pid);
        QFETCH(QStringList, arguments);
        const auto opt = [](const QString &s) { return s == "<none>" ? std::nullopt : std::optional(s); };
        // Pid 0 becomes absent here, so the "pid 1" row exercises the bridge's own rule rather
        // than this conversion.
        const auto call = TaviSuiteCLIBridge::invocation(
            envelope(TaviSuiteCommandKind::Value(kind), opt(payload), opt(name), pid ? std::optional(pid) : std::nullopt));
        QCOMPARE(call.has_value(), !arguments.isEmpty());
        if (call) {
            QCOMPARE(call->arguments, arguments);
            QCOMPARE(call->targetApp, TaviSuiteCommandKind(TaviSuiteCommandKind::Value(kind)).groupApp());
        }
    }

    // Each row gives stdout, stderr, the exit code and the summary expected for a tool named
    // "tool".
    void summaries_data()
    {
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("summary");
        // A JSON "summary" wins even on failure and keeps its trailing space; stderr is not
        // consulted.
        QTest::newRow("json summary, failed") << "{\"summary\":\"Done \",\"message\":\"m\"}" << "boom" << 3 << "Done ";
        // An empty "summary" falls back to "message".
        QTest::newRow("json message") << "{\"summary\":\"\",\"message\":\"Saved\"}" << "" << 0 << "Saved";
        // A top-level array is reported as a count: three elements give "tool: 3 item(s)".
        QTest::newRow("json array") << "[1,2,3]" << "" << 0 << "tool: 3 item(s)";
        // An object without either key yields the raw stdout text.
        QTest::newRow("json without keys") << "{\"ok\":true}" << "" << 0 << "{\"ok\":true}";
        // On failure the first non-blank stderr line, trimmed, comes before stdout.
        QTest::newRow("stderr first on failure") << "out" << "\n   \nfirst line  \nsecond" << 1 << "first line";
        // U+2028, U+2029 and U+0085 split lines just as a newline does. The blank leading pieces
        // are skipped, so "hello" is the first line.
        QTest::newRow("separators") << QString::fromUtf8("\u2028 \t\u2029hello\u0085x") << "" << 0 << "hello";
        // No output and a non-zero code give a fixed sentence with the tool name and code.
        QTest::newRow("failed silently") << "" << "" << 1 << "tool exited with code 1.";
        // On success with empty stdout, stderr is ignored.
        QTest::newRow("succeeded silently") << "" << "ignored on success" << 0 << "tool completed.";
    }
    void summaries()
    {
        QFETCH(QString, out);
        QFETCH(QString, err);
        QFETCH(int, code);
        QFETCH(QString, summary);
        QCOMPARE(TaviSuiteCLIBridge::extractSummary(out, err, "tool", code), summary);
    }

    // Each newly written location overrides the ones before it, so priority rises from PATH to
    // ~/.local/bin to the app bundle's Helpers to caller-given folders. PATH points at an empty
    // folder so no installed tool interferes, and it is put back at the end.
    void findsTheToolInOrder()
    {
        QuillonTestEnvironment env;
        const QByteArray savedPath = qgetenv("PATH");
        qputenv("PATH", (env.root() + "/path").toLocal8Bit());
        const TaviSuiteApp app = TaviSuiteApp::quillon;
        // With nothing installed there is no path and the CLI reports unavailable.
        QVERIFY(!app.cliExecutableURL());
        QVERIFY(!app.isCLIAvailable());

        writeExecutable(env.root() + "/path/quillon", "exit 0\n");
        QCOMPARE(app.cliExecutableURL(), std::optional(env.root() + "/path/quillon"));

        writeExecutable(env.home() + "/.local/bin/quillon", "exit 0\n");
        QCOMPARE(app.cliExecutableURL(), std::optional(env.home() + "/.local/bin/quillon"));

        writeExecutable(env.home() + "/Applications/Quillon.app/Contents/Helpers/quillon", "exit 0\n");
        QCOMPARE(app.cliExecutableURL(),
                 std::optional(env.home() + "/Applications/Quillon.app/Contents/Helpers/quillon"));

        const QString extra = env.root() + "/extra";
        writeExecutable(extra + "/quillon", "exit 0\n");
        QCOMPARE(app.cliExecutableURL({extra}), std::optional(extra + "/quillon"));
        writeExecutable(extra + "/quillon-cli", "exit 0\n");
        // Within one folder the "-cli" name is preferred over the plain name.
        QCOMPARE(app.cliExecutableURL({extra}), std::optional(extra + "/quillon-cli"));

        // Not executable: skipped.
        QFile::setPermissions(extra + "/quillon-cli", QFile::ReadOwner | QFile::WriteOwner);
        // Once the execute bits are removed, lookup falls back to the plain name in the same
        // folder.
        QCOMPARE(app.cliExecutableURL({extra}), std::optional(extra + "/quillon"));
        qputenv("PATH", savedPath);
    }

    void runsTheToolAndCondensesItsAnswer()
    {
        QuillonTestEnvironment env;
        const QString extra = env.root() + "/bin";
        // The script answers only "newnym --json" and otherwise writes to stderr and exits 2, so a
        // wrong argument list shows up as a failed result.
        writeExecutable(extra + "/quillon-cli",
                        "if [ \"$1 $2\" = \"newnym --json\" ]; then\n"
                        "  echo '{\"ok\":true,\"summary\":\"New identity requested.\"}'; exit 0\n"
                        "fi\necho \"unexpected: $*\" >&2; exit 2\n");
        // The felspar target and the "ignored" payload do not matter. The tool comes from the
        // kind's group app, the transport records "quillon-cli", and the summary is taken from the
        // JSON stdout.
        const auto result = QCoro::waitFor(TaviSuiteCLIBridge::runCLI(
            envelope(TaviSuiteCommandKind::torNewIdentity, "ignored", {}, {}, TaviSuiteApp::felspar), {extra}, 10));
        QVERIFY(result);
        QCOMPARE(*result, (TaviSuiteCommandResult{true, 0, "{\"ok\":true,\"summary\":\"New identity requested.\"}", "",
                                                  TaviSuiteCommandTransport::cli("quillon-cli"),
                                                  "New identity requested."}));

        // No mapping, or no tool: nothing, so the caller falls back.
        QVERIFY(!QCoro::waitFor(TaviSuiteCLIBridge::runCLI(envelope(TaviSuiteCommandKind::torToggleConnection),
                                                           {extra}, 10)));
        // vpnDisconnect has a mapping, but no veilmark tool has been written into the folder yet,
        // so runCLI returns nothing.
        QVERIFY(!QCoro::waitFor(TaviSuiteCLIBridge::runCLI(envelope(TaviSuiteCommandKind::vpnDisconnect), {extra}, 10)));

        writeExecutable(extra + "/veilmark-cli", "echo '  ' >&2; echo 'tunnel down  ' >&2; exit 4\n");
        // runRawCLI takes an app and literal arguments and always returns a result. The blank
        // stderr line is skipped and trailing spaces are trimmed, both in stderrText and in the
        // summary.
        const auto failed = await(TaviSuiteCLIBridge::runRawCLI(TaviSuiteApp::veilmark, {"disconnect"}, {extra}, 10));
        QCOMPARE(failed, (TaviSuiteCommandResult{false, 4, "", "tunnel down",
                                                 TaviSuiteCommandTransport::cli("veilmark-cli"), "tunnel down"}));

        // A missing tool gives exit code 127, fixed not-installed texts and the unavailable
        // transport.
        const auto missing = await(TaviSuiteCLIBridge::runRawCLI(TaviSuiteApp::archevel, {"verify"}, {extra}, 10));
        QCOMPARE(missing.exitCode, 127);
        QCOMPARE(missing.stderrText, QStringLiteral("Archevel CLI binary not found."));
        QCOMPARE(missing.summary, QStringLiteral("Archevel CLI is not installed."));
        QCOMPARE(missing.transport, TaviSuiteCommandTransport::unavailable());
    }

    void stopsAToolThatRunsPastTheLimit()
    {
        QuillonTestEnvironment env;
        const QString extra = env.root() + "/bin";
        // Ignores SIGTERM: ended by the kill after the grace period.
        writeExecutable(extra + "/kegmoor-cli", "trap '' TERM\nwhile :; do sleep 1; done\n");
        // With a limit of 0.2 the tool is stopped: exit -1, empty stdout, the cancellation
        // description as both stderr and summary, while the transport still names the tool.
        const auto result = await(TaviSuiteCLIBridge::runRawCLI(TaviSuiteApp::kegmoor, {"ps"}, {extra}, 0.2));
        QCOMPARE(result.succeeded, false);
        QCOMPARE(result.exitCode, -1);
        QCOMPARE(result.stdoutText, QString());
        QCOMPARE(result.stderrText, TaviProcessError::cancelled().description());
        QCOMPARE(result.summary, result.stderrText);
        QCOMPARE(result.transport, TaviSuiteCommandTransport::cli("kegmoor-cli"));
    }

    void dataChangedReachesAnotherProcess()
    {
        TaviSuiteCommandBus bus;
        int calls = 0;
        // The observer must run on the main thread, even though the post comes from another
        // process.
        const auto token = bus.observeDataChanged(TaviSuiteApp::tessaline, [&] {
            QCOMPARE(QThread::currentThread(), qApp->thread());
            ++calls;
        });
        // The notification name is a fixed prefix followed by the app's raw value.
        QCOMPARE(TaviSuiteCLIBridge::dataChangedNotificationName(TaviSuiteApp::quillon),
                 QStringLiteral("com.brimstead.suite.datachanged.quillon"));
        QProcess child;
        // Reruns this binary with the flag that main handles, so the post really leaves this
        // process.
        child.start(QCoreApplication::applicationFilePath(), {"--post-data-changed", "Tessaline"});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitCode(), 0);
        // QTRY_COMPARE spins the event loop, which is where the notification is delivered.
        QTRY_COMPARE(calls, 1);
        TaviDistributedNotificationCenter::removeObserver(token);
    }
};

int main(int argc, char **argv)
{
    // The application object is created first, so both the helper path and the QTest path have
    // one.
    QCoreApplication app(argc, argv);
    // Exactly a flag and an app name. The name goes through fromRaw and is dereferenced, so it
    // must name a known app.
    if (argc == 3 && std::strcmp(argv[1], "--post-data-changed") == 0) {
        TaviSuiteCLIBridge::postDataChanged(*TaviSuiteApp::fromRaw(QString::fromLatin1(argv[2])));
        return 0;
    }
    // Any other command line runs the tests normally.
    TestTaviSuiteCLIBridge test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_TaviSuiteCLIBridge.moc"

