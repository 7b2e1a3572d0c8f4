/*
 * Runs the command-line executable as a child process for each command line and checks its exit
 * code, its standard output and standard error, and what it leaves on disk. Before each test, init
 * builds a fresh test environment and a child environment whose exit-check URL points at an unused
 * loopback port, and cleanup tears the environment down again. Most cases first write settings
 * through TorSettingsStore, then run the child, then reload the settings to see what it saved. A
 * listening QTcpServer, a scripted control port and a fake check service take the daemon's or the
 * check's part only where a case needs a reply.
 */
#include "QuillonCLI/Err.h"
#include "QuillonCLI/QuillonCLIJson.h"
#include "QuillonCLIProcess.h"
#include "QuillonCLI/QuillonCLIText.h"
#include "QuillonTestEnvironment.h"

#include "FakeTorCheckService.h"
#include "PrivateFolderLinks.h"
#include "PrivateTorNetwork.h"
#include "TorEngineScriptedControlPort.h"
#include "TaviKit/Utilities/TaviAppVersion.h"
#include "TaviKit/Platform/TaviBundle.h"
#include "TaviKit/Platform/TaviDistributedNotificationCenter.h"
#include "QuillonCore/Engine/TorConfigValidationError.h"
#include "QuillonCore/Engine/TorControlClientError.h"
#include "QuillonCore/Services/TorDaemonSupervisor.h"
#include "QuillonCore/Services/TorSettingsStore.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTest>

#include <memory>

// The `quillon` executable without a running daemon: every command line's
// answer, exit code and output channel, and what `country` leaves on disk.
class tst_QuillonCLICommands : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // A new environment is made before each test so that settings, cookies and folders written
        // by one case cannot leak into the next; cleanup destroys it.
        m_env = std::make_unique<QuillonTestEnvironment>();
        // No check may ever leave loopback: the exit check goes to a port
        // where nothing listens.
        m_processEnv = QProcessEnvironment::systemEnvironment();
        // The check case in outsideTextIsEscaped replaces this variable in its own copy, so
        // m_processEnv itself stays unchanged across rows.
        m_processEnv.insert(QStringLiteral("BRIMSTEAD_TOR_CHECK_URL"),
                            QStringLiteral("http://127.0.0.1:%1/api/ip").arg(PrivateTorNetwork::freeLoopbackPort()));
    }

    // Resetting here destroys the environment before the next init makes a new one, so two
    // environments never exist at once.
    void cleanup() { m_env.reset(); }

    void answers_data()
    {
        // The arguments are passed to the child exactly as listed, including case and surrounding
        // spaces.
        QTest::addColumn<QStringList>("args");
        // The expected exit code: 0 for success and 2 for an unknown command or a bad country
        // argument in these rows.
        QTest::addColumn<int>("code");
        // Standard output is compared in full, so the trailing newline counts.
        QTest::addColumn<QString>("out");
        // Standard error is compared in full too; an empty QString means nothing at all may be
        // written there.
        QTest::addColumn<QString>("err");

        // The no-arguments, help --json and -h rows all expect this on standard output, so --json
        // does not change the help text.
        const QString usage = QuillonCLIText::usage() + QLatin1Char('\n');
        // Built from the same version helper and main bundle, so the row does not fix a version
        // number; --json leaves this line as plain text.
        const QString version = QStringLiteral("quillon ")
                                + TaviAppVersion::current(TaviBundle::main(), QStringLiteral("1.0.0"), QStringLiteral("100")).detailedDisplay()
                                + QStringLiteral(" (Brimstead Headless Tor Control CLI)\n");
        // The text status with no daemon and default settings; the STATUS --JSON row shows that
        // the upper-case command is accepted but the upper-case flag does not switch to JSON.
        const QString idle = QString::fromUtf8("Quillon: IDLE · Exit=AUTO · SOCKS: 9150 · Control: 9151\n");
        // With --json as the only argument the child answers in JSON with these keys in this
        // order, on standard output, and still exits 2.
        const QString unknownJson = QString::fromUtf8(
            "{\"error\":\"Unknown command '--json'. Run `quillon --help`.\",\"ok\":false,"
            "\"summary\":\"Unknown command '--json'. Run `quillon --help`.\"}\n");
        // Both country with no code and country followed only by options end in this usage error,
        // so an option such as -x is not taken as a code.
        const QString countryUsage = QStringLiteral("Error: ") + QuillonCLIText::countryUsage() + QLatin1Char('\n');

        QTest::newRow("no arguments") << QStringList{} << 0 << usage << QString();
        QTest::newRow("help --json prints usage") << QStringList{"help", "--json"} << 0 << usage << QString();
        QTest::newRow("-h") << QStringList{"-h"} << 0 << usage << QString();
        QTest::newRow("version") << QStringList{"--version", "--json"} << 0 << version << QString();
        // The command name is lower-cased in the message, so Frob is reported as 'frob'.
        QTest::newRow("unknown") << QStringList{"Frob"} << 2 << QString()
                                 << QStringLiteral("Error: Unknown command 'frob'. Run `quillon --help`.\n");
        QTest::newRow("--json alone") << QStringList{"--json"} << 2 << unknownJson << QString();
        QTest::newRow("STATUS --JSON answers in text") << QStringList{"STATUS", "--JSON"} << 0 << idle << QString();
        QTest::newRow("country alone") << QStringList{"country"} << 2 << QString() << countryUsage;
        QTest::newRow("country only options") << QStringList{"country", "--strict", "-x"} << 2 << QString() << countryUsage;
        // A three-letter code fails validation, and the child prints the same description that
        // TorConfigValidationError produces.
        QTest::newRow("country deu") << QStringList{"country", "deu"} << 2 << QString()
                                     << QStringLiteral("Error: ") + TorConfigValidationError::invalidExitCountryCode("deu").description()
                                            + QLatin1Char('\n');
        // AUTO is accepted with its display name; an unlisted two-letter code such as zz is
        // upper-cased and named by itself, giving ZZ (ZZ).
        QTest::newRow("country AUTO") << QStringList{"country", "AUTO"} << 0
                                      << QStringLiteral("Tor exit country set to AUTO (Automatic (Fastest)).\n") << QString();
        QTest::newRow("country ZZ") << QStringList{"country", "zz"} << 0 << QStringLiteral("Tor exit country set to ZZ (ZZ).\n") << QString();
    }

    void answers()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, out);
        QFETCH(QString, err);
        // The child gets the environment built in init, so any exit check it makes goes to a port
        // where nothing listens.
        const auto run = QuillonCLIProcess::quillon(args, m_processEnv);
        // A child that did not finish fails here, before its partial output is compared.
        QVERIFY(run.finished);
        QCOMPARE(run.outText(), out);
        QCOMPARE(run.errText(), err);
        QCOMPARE(run.exitCode, code);
    }

    void statusIdleInJson_data()
    {
        // Whether a cookie file is left in the runtime folder; either way status must still report
        // the daemon as not running.
        QTest::addColumn<bool>("staleCookie");
        QTest::newRow("no cookie") << false;
        QTest::newRow("cookie left behind") << true;
    }

    void statusIdleInJson()
    {
        QFETCH(bool, staleCookie);
        TorSettings settings;
        // Nothing listens on this port, so any attempt to reach the control port finds no daemon.
        settings.controlPort = PrivateTorNetwork::freeLoopbackPort();
        TorSettingsStore().save(settings);
        if (staleCookie) {
            const QString cookie = TorDaemonSupervisor().runtimePaths().cookieAuthFile;
            QVERIFY(QDir().mkpath(QFileInfo(cookie).path()));
            QFile f(cookie);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // A 32-byte file is enough for the cookie to exist; its content is never checked
            // against a daemon.
            f.write(QByteArray(32, 'x'));
        }
        const auto run = QuillonCLIProcess::quillon({QStringLiteral("status"), QStringLiteral("--json")}, m_processEnv);
        QCOMPARE(run.exitCode, 0);
        const QJsonObject o = QJsonDocument::fromJson(run.out).object();
        // Defaults that differ from the expected value make a missing key fail too: true for
        // running, -1 for the two counts.
        QCOMPARE(o.value("running").toBool(true), false);
        QCOMPARE(o.value("bootstrapProgress").toInt(-1), 0);
        QCOMPARE(o.value("builtCircuits").toInt(-1), 0);
        // Compared with the test process's own lookup, so the row passes whether or not a tor
        // binary is installed.
        QCOMPARE(o.value("torBinaryInstalled").toBool(), TorDaemonSupervisor::locateTorBinary().has_value());
        QCOMPARE(o.value("controlPort").toInt(), int(settings.controlPort));
        QCOMPARE(o.value("bridgeMode").toString(), QStringLiteral("disabled"));
        QVERIFY(o.value("summary").toString().contains(QStringLiteral("IDLE")));
    }

    // Without a daemon newnym fails with 1; the JSON form escapes the path's slashes.
    void newIdentityWithoutDaemon()
    {
        // The expected message is built from the same text helpers, using port 9151 and the
        // missing-cookie error for the runtime cookie path.
        const QString cookie = TorDaemonSupervisor().runtimePaths().cookieAuthFile;
        const QString message = QuillonCLIText::daemonNotReachable(9151, TorControlClientError::missingCookieFile(cookie).description());
        // The cookie error sits inside the outer message, which therefore ends with a closing
        // parenthesis and a full stop.
        QVERIFY(message.endsWith(QStringLiteral(").")));

        // newnym and new-identity are both run: the text form writes to standard error, the JSON
        // form to standard output.
        auto run = QuillonCLIProcess::quillon({QStringLiteral("newnym")}, m_processEnv);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.errText(), QStringLiteral("Error: ") + message + QLatin1Char('\n'));
        QVERIFY(run.out.isEmpty());

        run = QuillonCLIProcess::quillon({QStringLiteral("new-identity"), QStringLiteral("--json")}, m_processEnv);
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.err.isEmpty());
        // The JSON answer must be exactly the encoder's rendering of Err with the message twice,
        // followed by a newline.
        QCOMPARE(run.out, QuillonCLIJson::encode(Err{false, message, message}.toJson()) + '\n');
        // The cookie path contains slashes, and the encoder escapes each one as a backslash and a
        // slash.
        QVERIFY(run.out.contains("\\/"));
    }

    // The HTTP-bridge setting picks the bridge road; with nothing listening
    // the check fails (no fallback to curl).
    void verifyFailsWithoutBridge()
    {
        // Turning the bridge on makes verify go through the bridge port; that port and the check
        // URL from init both lead to ports where nothing listens.
        TorSettings settings;
        settings.enableHTTPBridge = true;
        settings.httpBridgePort = PrivateTorNetwork::freeLoopbackPort();
        TorSettingsStore().save(settings);
        const auto run = QuillonCLIProcess::quillon({QStringLiteral("verify")}, m_processEnv);
        QCOMPARE(run.exitCode, 1);
        // The child's raw standard error is shown if the prefix check fails.
        QVERIFY2(run.errText().startsWith(QStringLiteral("Error: ")), run.err.constData());
        QVERIFY(run.out.isEmpty());
    }

    // country saves the code trimmed and upper-cased; --strict switches strict
    // exit nodes on and a later run without it leaves them on; every run posts
    // the data-changed signal.
    void countrySavesSettingsAndPostsDataChanged()
    {
        // Counts the data-changed notifications this process receives while the three runs take
        // place.
        int posted = 0;
        const auto token = TaviDistributedNotificationCenter::addObserver(QStringLiteral("com.brimstead.suite.datachanged.quillon"),
                                                                          [&posted](const std::optional<QString> &) { ++posted; });
        // QCOMPARE returns from the test on failure, and the guard still removes the observer in
        // that case.
        const auto removeObserver = qScopeGuard([token] { TaviDistributedNotificationCenter::removeObserver(token); });

        // The expected stored code and strict flag after each step; the steps depend on their
        // order.
        struct Step { QStringList args; QString code; bool strict; };
        // The first step checks trimming and upper-casing; the second turns strict on; the third
        // leaves out --strict and expects strict to stay on.
        const Step steps[] = {
            {{"country", " de "}, "DE", false},
            {{"country", "--strict", "nl", "--json"}, "NL", true},
            {{"country", "nl"}, "NL", true},
        };
        int runs = 0;
        for (const Step &step : steps) {
            const auto run = QuillonCLIProcess::quillon(step.args, m_processEnv);
            QCOMPARE(run.exitCode, 0);
            ++runs;
            // The settings are reloaded from disk after every run, so each check sees what the
            // child saved.
            const TorSettings saved = TorSettingsStore().load();
            QCOMPARE(saved.exitCountryCode, step.code);
            QCOMPARE(saved.strictExitNodes, step.strict);
            if (step.args.contains(QStringLiteral("--json"))) {
                const QJsonObject o = QJsonDocument::fromJson(run.out).object();
                QCOMPARE(o.value("countryCode").toString(), step.code);
                // No daemon is running, so the change is saved but not applied live; the default
                // true makes a missing key fail.
                QCOMPARE(o.value("liveApplied").toBool(true), false);
                QCOMPARE(o.value("ok").toBool(), true);
            } else {
                // The text form ends like the "set to ZZ (ZZ)." line in the answers rows.
                QVERIFY(run.outText().endsWith(QStringLiteral(").\n")));
            }
            // Notifications arrive through the event loop, so this waits for them; matching the
            // run count means exactly one post per run.
            QTRY_COMPARE(posted, runs);
        }
    }

    void countryReportsSaveFailure()
    {
        // The product folder is a file: the settings cannot be written.
        const QString folder = TorSettingsStore().settingsURL().section(QLatin1Char('/'), 0, -2);
        // The parent is created and an empty file is put where the folder should be, so the child
        // can neither create the folder nor save into it.
        QVERIFY(QDir().mkpath(QFileInfo(folder).path()));
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const auto run = QuillonCLIProcess::quillon({QStringLiteral("country"), QStringLiteral("de"), QStringLiteral("--json")}, m_processEnv);
        // A failed save exits with 2 and reports ok false with a non-empty error in JSON.
        QCOMPARE(run.exitCode, 2);
        const QJsonObject o = QJsonDocument::fromJson(run.out).object();
        QCOMPARE(o.value("ok").toBool(true), false);
        QVERIFY(!o.value("error").toString().isEmpty());
    }

    // The product folder in a link's place: the command saves through the user's own link into
    // the folder it leads to, made private; a link to another user's (sticky) folder fails with
    // whose folder it is, one that leads nowhere as a folder that could not be created, and the
    // folder named keeps its mode and gets nothing.
    void countryThroughALinkedProductFolder_data()
    {
        // Each row supplies a PrivateFolderLinks::Kind in the "link" column.
        PrivateFolderLinks::addRows();
    }
    void countryThroughALinkedProductFolder()
    {
        QFETCH(PrivateFolderLinks::Kind, link);
        const QString folder = TorSettingsStore().settingsURL().section(QLatin1Char('/'), 0, -2);
        // The folder's place is taken by a link of the given kind; made reports the link target,
        // whether the command should follow it, the target's mode before the run and its owner.
        const PrivateFolderLinks::Made made = PrivateFolderLinks::make(link, folder, m_env->root());
        const auto run = QuillonCLIProcess::quillon({QStringLiteral("country"), QStringLiteral("de")}, m_processEnv);
        // Both channels are joined because the message text, not the channel it goes to, is what
        // is checked.
        const QString output = QString::fromUtf8(run.out + run.err);
        // Only a followed link succeeds; the refused kinds exit with 2.
        QCOMPARE(run.exitCode, made.followed ? 0 : 2);
        QCOMPARE(QFileInfo::exists(made.target + "/settings.json"), made.followed);
        // A followed target is made private (0700); any other target keeps the mode it had.
        QCOMPARE(PrivateFolderLinks::modeOf(made.target), made.followed ? 0700 : made.mode);
        if (made.followed)
            QCOMPARE(TorSettingsStore().load().exitCountryCode, QStringLiteral("DE"));
        else if (link == PrivateFolderLinks::Kind::toOtherUsersFolder)
            QVERIFY2(output.contains(QStringLiteral("The folder %1 is a link to %2, a folder of the user %3, not yours.")
                                         .arg(folder, made.target, made.owner)),
                     qPrintable(output));
        else
            QVERIFY2(output.contains(QStringLiteral("Could not create the folder %1 (is a symbolic link to %2, which does "
                                                    "not exist).").arg(folder, made.target)),
                     qPrintable(output));
    }

    // A stored port is a 64-bit number. One that tor cannot use is reported as
    // it stands, with its own exit code, and nothing connects to or saves
    // anything: 2^32 + p would otherwise be narrowed into port p, where a
    // listener here waits to see whether anything arrives.
    void invalidStoredPortIsReported_data()
    {
        // The arguments run against the damaged settings file.
        QTest::addColumn<QStringList>("args");
        // The JSON key rewritten in the settings file.
        QTest::addColumn<QString>("key");
        // The port's label as it appears in the error message.
        QTest::addColumn<QString>("name");
        // Turns on the HTTP bridge so that verify reads the bridge port.
        QTest::addColumn<bool>("viaBridge");
        QTest::addColumn<bool>("wrapsAround"); // 2^32 + a listening port, else just out of range

        // status, newnym and country read the control port; verify reads the SOCKS port, or the
        // bridge port when the bridge is on.
        const QStringList status{"status"}, newnym{"newnym", "--json"}, country{"country", "de"}, verify{"verify"};
        QTest::newRow("status, control 2^32+p") << status << "controlPort" << "Control" << false << true;
        QTest::newRow("newnym, control 2^32+p") << newnym << "controlPort" << "Control" << false << true;
        QTest::newRow("country, control 2^32+p") << country << "controlPort" << "Control" << false << true;
        QTest::newRow("newnym, control 65536") << newnym << "controlPort" << "Control" << false << false;
        QTest::newRow("verify, socks 2^32+p") << verify << "socksPort" << "SOCKS" << false << true;
        QTest::newRow("verify, bridge 2^32+p") << verify << "httpBridgePort" << "HTTP Bridge" << true << true;
    }

    void invalidStoredPortIsReported()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, key);
        QFETCH(QString, name);
        QFETCH(bool, viaBridge);
        QFETCH(bool, wrapsAround);

        QTcpServer listener;
        QVERIFY(listener.listen(QHostAddress::LocalHost));
        // With the listener on port 40000 the stored value is 4294967296 + 40000 = 4295007296; cut
        // down to 32 or 16 bits it would become 40000 again, the port being watched.
        const qint64 port = wrapsAround ? (qint64(1) << 32) + listener.serverPort() : 65536;

        // A cookie is in place, so a daemon would be tried if the port passed.
        const QString cookie = TorDaemonSupervisor().runtimePaths().cookieAuthFile;
        QVERIFY(QDir().mkpath(QFileInfo(cookie).path()));
        QFile cookieFile(cookie);
        QVERIFY(cookieFile.open(QIODevice::WriteOnly));
        cookieFile.write(QByteArray(32, 'x'));
        cookieFile.close();

        const TorSettingsStore store;
        TorSettings settings;
        settings.enableHTTPBridge = viaBridge;
        // Defaults are saved first so the file has every key; the chosen key is then rewritten in
        // the JSON, because TorSettings is not used to hold the large value.
        store.save(settings);
        QFile file(store.settingsURL());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QJsonObject stored = QJsonDocument::fromJson(file.readAll()).object();
        file.close();
        // Checks that save writes this key, so the insert below replaces the stored value rather
        // than adding a new key.
        QVERIFY(stored.contains(key));
        stored.insert(key, double(port)); // exact: far below 2^53
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(stored).toJson());
        file.close();
        // Loaded before the run, so a save by the child, for example by country, would show up as
        // a difference.
        const TorSettings before = store.load();

        const auto run = QuillonCLIProcess::quillon(args, m_processEnv);
        QVERIFY(run.finished);
        // The message must carry the full 64-bit number, not the narrowed one.
        const QString message = QuillonCLIText::invalidStoredPort(name, port, store.settingsURL());
        QVERIFY(message.contains(QString::number(port)));
        // Exit code 3 keeps this case apart from 1 (no daemon) and 2 (usage or save error).
        QCOMPARE(run.exitCode, 3);
        if (args.contains(QStringLiteral("--json"))) {
            QCOMPARE(run.out, QuillonCLIJson::encode(Err{false, message, message}.toJson()) + '\n');
            QVERIFY(run.err.isEmpty());
        } else {
            QCOMPARE(run.errText(), QStringLiteral("Error: ") + message + QLatin1Char('\n'));
            QVERIFY(run.out.isEmpty());
        }
        // The process has ended: a connection it made would be waiting here.
        QVERIFY(!listener.waitForNewConnection(0));
        // Equal settings show that the child saved nothing, country included.
        QVERIFY(store.load() == before);
    }

    // The command-line tool writes no log: the warning about a settings file
    // that does not decode goes to standard error, and the run goes on with the
    // default settings.
    void unreadableSettingsWarnOnStandardError_data()
    {
        // Both output forms of status and a command that saves are covered.
        QTest::addColumn<QStringList>("args");
        QTest::newRow("status") << QStringList{"status"};
        QTest::newRow("status --json") << QStringList{"status", "--json"};
        QTest::newRow("country") << QStringList{"country", "nl"};
    }

    void unreadableSettingsWarnOnStandardError()
    {
        QFETCH(QStringList, args);
        const TorSettingsStore store;
        QVERIFY(QDir().mkpath(QFileInfo(store.settingsURL()).path()));
        QFile file(store.settingsURL());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Unterminated JSON with a string where a number belongs, so the file does not decode.
        file.write("{\"socksPort\": \"not a number\"");
        file.close();

        const auto run = QuillonCLIProcess::quillon(args, m_processEnv);
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 0);
        // Both paths come from the store, so the expected text follows wherever the store keeps
        // its files.
        QString expected = QStringLiteral("Warning: Could not read %1; using the default settings. The file is kept "
                                          "and copied to %2 before it is next saved.\n")
                               .arg(store.settingsURL(), store.backupURL());
        // `country` saves: the file is kept where the warning said, and that is said too.
        if (args.contains(QStringLiteral("country")))
            expected += QStringLiteral("Warning: Kept the unreadable settings file %1 as %2.\n")
                            .arg(store.settingsURL(), store.backupURL());
        QCOMPARE(run.errText(), expected);
        // The run still gives its normal answer from the default settings.
        QVERIFY(!run.out.isEmpty());

        QStringList logs;
        // The whole environment is walked, hidden entries included; any entry named logs, or any
        // path ending in .log, fails the test.
        QDirIterator it(m_env->root(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (it.fileName() == QLatin1String("logs") || path.endsWith(QLatin1String(".log")))
                logs << path;
        }
        QVERIFY2(logs.isEmpty(), qPrintable(logs.join(QLatin1Char(' '))));
    }

    // `country` saves over a settings file that does not decode as Quillon does: each damaged
    // file is kept under a name of its own (a second one never replaces the first), and the
    // warning names it.
    void countryKeepsEachUnreadableFile()
    {
        const TorSettingsStore store;
        QVERIFY(QDir().mkpath(QFileInfo(store.settingsURL()).path()));
        // Overwrites the settings with damaged bytes, runs country, expects the warning to name
        // the place it was kept, then checks that the new file decodes with the upper-cased code.
        const auto damageAndSetCountry = [&](const QByteArray &edit, const QString &code, const QString &place) {
            QFile file(store.settingsURL());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(edit);
            file.close();
            const auto run = QuillonCLIProcess::quillon({"country", code}, m_processEnv);
            QVERIFY(run.finished);
            QCOMPARE(run.exitCode, 0);
            QVERIFY2(run.errText().endsWith(
                         QStringLiteral("Warning: Kept the unreadable settings file %1 as %2.\n").arg(store.settingsURL(), place)),
                     qPrintable(run.errText()));
            QVERIFY(file.open(QIODevice::ReadOnly));
            // If the file still does not decode, value_or gives defaults whose code does not
            // match, so the check fails.
            QCOMPARE(TorSettings::fromJsonData(file.readAll()).value_or(TorSettings()).exitCountryCode, code.toUpper());
        };
        // Returns an empty array when the file cannot be opened, so a missing backup fails the
        // comparison below.
        const auto kept = [](const QString &place) {
            QFile file(place);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        // The first file is cut off before its closing brace; the second gives the SOCKS port as a
        // string.
        const QByteArray first = R"({"bridgeMode":"custom","customBridgeLines":["obfs4 192.0.2.1:443 AAAA"],)";
        const QByteArray second = R"({"socksPort":"9050"})";
        damageAndSetCountry(first, "nl", store.backupURL());
        // The second damaged file must go to the backup path with ".2" appended, leaving the first
        // one unchanged.
        damageAndSetCountry(second, "de", store.backupURL() + ".2");
        QCOMPARE(kept(store.backupURL()), first);
        QCOMPARE(kept(store.backupURL() + ".2"), second);
    }

    // Text from outside reaches the terminal with its control characters shown escaped, so a
    // reply cannot clear the screen or set the window title: tor's reply, the check service's
    // answer, a settings value, a path and an argument. Nor can it turn the line around or break
    // it: direction marks, overrides and isolates and the line and paragraph separators are
    // escaped as well. Printable text (Turkish, emoji) stays as it is. In JSON the encoder
    // escapes them.
    void outsideTextIsEscaped_data()
    {
        // Selects what supplies the text: tor's reply, the check service, a stored setting, the
        // data path or an argument.
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("outside"); // what the source gives
        QTest::addColumn<bool>("json");
        // Expected exit code: 1 when newnym fails, 0 for verify and status, 2 for an unknown
        // command.
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("shown"); // a part of the output
        // The expected number of line feeds in standard output and standard error together.
        QTest::addColumn<int>("lines");

        const QString title = QStringLiteral("515 \x1b[2J\x1b]0;TITLE\x07" "Authentication required.");
        QTest::newRow("tor's reply") << "tor" << title << false << 1
                                     << "Tor ControlPort error 515: 515 \\x1b[2J\\x1b]0;TITLE\\x07Authentication required." << 1;
        QTest::newRow("tor's reply, JSON") << "tor" << title << true << 1
                                           << "515: 515 \\u001b[2J\\u001b]0;TITLE\\u0007Authentication required." << 1;
        const QString turned = QStringLiteral("515 \u202eKO\u202c \u2066x\u2069 \u2028line\u2029par");
        QTest::newRow("tor's reply, turned around") << "tor" << turned << false << 1
                                                    << "515: 515 \\u202eKO\\u202c \\u2066x\\u2069 \\u2028line\\u2029par" << 1;
        QTest::newRow("tor's reply, turned around, JSON")
            << "tor" << turned << true << 1 << "515: 515 \\u202eKO\\u202c \\u2066x\\u2069 \\u2028line\\u2029par" << 1;
        const QString exitIP = QStringLiteral("{\"IsTor\":true,\"IP\":\"\\u001b[2J203.0.113.9 İstanbul 🧅\u009b31m\x7f\"}");
        // The second line is the check's note.
        QTest::newRow("check service") << "check" << exitIP << false << 0
                                       << QStringLiteral("Exit IP \\x1b[2J203.0.113.9 İstanbul 🧅\\u009b31m\\x7f · Tor=YES") << 2;
        QTest::newRow("check service, JSON")
            << "check" << exitIP << true << 0 << QStringLiteral("\"exitIP\":\"\\u001b[2J203.0.113.9 İstanbul 🧅\\u009b31m\\u007f\"") << 1;
        // The embedded newline becomes \x0a, so the forged text stays on the Exit line and the
        // output has one line.
        QTest::newRow("settings value") << "settings" << QStringLiteral("\x1b]0;X\x07\nFORGED") << false << 0
                                        << "Exit=\\x1b]0;X\\x07\\x0aFORGED · SOCKS" << 1;
        QTest::newRow("settings value, turned around") << "settings" << QStringLiteral("\u202eLN\u2028X") << false << 0
                                                       << "Exit=\\u202eLN\\u2028X · SOCKS" << 1;
        QTest::newRow("settings value, turned around, JSON") << "settings" << QStringLiteral("\u202eLN\u2028X") << true << 0
                                                             << "\"exitCountryCode\":\"\\u202eLN\\u2028X\"" << 1;
        // The data folder's name is put into XDG_DATA_HOME and comes back, escaped, in the path
        // newnym reports when it fails.
        QTest::newRow("path") << "path" << QStringLiteral("data\x1b[2J\u009b") << false << 1
                              << "data\\x1b[2J\\u009b/Brimstead" << 1;
        // An unknown command made only of control characters is echoed escaped inside the error.
        QTest::newRow("argument") << "argument" << QStringLiteral("\x1b]0;title\x07") << false << 2
                                  << "Unknown command '\\x1b]0;title\\x07'" << 1;
    }

    void outsideTextIsEscaped()
    {
        QFETCH(QString, source);
        QFETCH(QString, outside);
        QFETCH(bool, json);
        QFETCH(int, code);
        QFETCH(QString, shown);
        QFETCH(int, lines);

        // A copy, so the check row can point the check URL at the fake service.
        QProcessEnvironment env = m_processEnv;
        QStringList args;
        TorSettings settings;
        FakeTorCheckService check;
        // The scripted port expects this 32-byte cookie; the tor row writes the same bytes into
        // the cookie file so that authentication can go ahead.
        const QByteArray cookie(32, '\x42');
        TorEngineScriptedControlPort tor(cookie);
        if (source == "tor") {
            const QString cookieFile = TorDaemonSupervisor().runtimePaths().cookieAuthFile;
            QVERIFY(QDir().mkpath(QFileInfo(cookieFile).path()));
            QFile file(cookieFile);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(cookie);
            file.close();
            settings.controlPort = tor.port();
            // One reply line, ended by CR LF, is queued for newnym; the row expects an exit of 1
            // and the reply shown as a control-port error.
            tor.enqueue(outside.toUtf8() + "\r\n");
            args = QStringList{"newnym"};
        } else if (source == "check") {
            // verify goes through the bridge at the fake service's port, and the check URL points
            // at the same service, which answers with the given body.
            QVERIFY(check.start());
            check.body = outside.toUtf8();
            settings.enableHTTPBridge = true;
            settings.httpBridgePort = check.serverPort();
            env.insert(QStringLiteral("BRIMSTEAD_TOR_CHECK_URL"), check.endpoint());
            args = QStringList{"verify"};
        } else if (source == "settings") {
            settings.exitCountryCode = outside;
            args = QStringList{"status"};
        } else if (source == "path") {
            env.insert(QStringLiteral("XDG_DATA_HOME"), m_env->root() + QLatin1Char('/') + outside);
            args = QStringList{"newnym"};
        } else {
            args = QStringList{outside};
        }
        // Saved for every source, so the rows that change nothing run with default settings.
        TorSettingsStore().save(settings);
        if (json)
            args << QStringLiteral("--json");

        const auto run = QuillonCLIProcess::quillon(args, env);
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, code);
        const QByteArray output = run.out + run.err;
        // The joined output is printed if the expected text is missing.
        QVERIFY2(QString::fromUtf8(output).contains(shown), output.constData());
        // No control character but the line feed that ends each line: no C0, DEL or C1, and
        // nothing that turns the line around or breaks it.
        QVERIFY2(output.endsWith('\n'), output.constData());
        // Each UTF-16 unit is checked: emoji arrive as surrogate pairs, whose values lie above
        // every range tested, so they pass.
        for (const QChar c : QString::fromUtf8(output)) {
            const char16_t u = c.unicode();
            // Covers the LRM and RLM marks, U+2028 to U+202E (the separators, embeddings and
            // overrides) and the isolates U+2066 to U+2069.
            const bool turnsOrBreaks = u == 0x200e || u == 0x200f || (u >= 0x2028 && u <= 0x202e) || (u >= 0x2066 && u <= 0x2069);
            QVERIFY2(u == u'\n' || (u >= 0x20 && u != 0x7f && (u < 0x80 || u > 0x9f) && !turnsOrBreaks),
                     qPrintable(QStringLiteral("U+%1 in: ").arg(int(u), 4, 16, QLatin1Char('0')) + QString::fromUtf8(output)));
        }
        // Catches a line break slipped in through outside text that the character check alone
        // would allow, since the line feed itself is permitted.
        QCOMPARE(output.count('\n'), lines);
    }

private:
    // Set in init and reset in cleanup; its root() is used as the base folder for links, paths and
    // the log search.
    std::unique_ptr<QuillonTestEnvironment> m_env;
    // The child's environment, taken from this process with the exit-check URL replaced.
    QProcessEnvironment m_processEnv;
};

// A non-GUI application object gives the event loop that QTRY_COMPARE, the sockets and the
// notifications need.
QTEST_GUILESS_MAIN(tst_QuillonCLICommands)
#include "tst_QuillonCLICommands.moc"
