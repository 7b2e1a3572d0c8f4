#include "QuillonCLI/Err.h"
#include "QuillonCLI/QuillonCLIJson.h"
#include "QuillonCLIProcess.h"
#include "QuillonCLI/QuillonCLIText.h"
#include "QuillonTestEnvironment.h"

#include "PrivateTorNetwork.h"
#include "TaviKit/Utilities/TaviAppVersion.h"
#include "TaviKit/Platform/TaviBundle.h"
#include "TaviKit/Platform/TaviDistributedNotificationCenter.h"
#include "QuillonCore/Engine/TorConfigValidationError.h"
#include "QuillonCore/Engine/TorControlClientError.h"
#include "QuillonCore/Services/TorDaemonSupervisor.h"
#include "QuillonCore/Services/TorSettingsStore.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QScopeGuard>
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
        m_env = std::make_unique<QuillonTestEnvironment>();
        // No check may ever leave loopback: the exit check goes to a port
        // where nothing listens.
        m_processEnv = QProcessEnvironment::systemEnvironment();
        m_processEnv.insert(QStringLiteral("BRIMSTEAD_TOR_CHECK_URL"),
                            QStringLiteral("http://127.0.0.1:%1/api/ip").arg(PrivateTorNetwork::freeLoopbackPort()));
    }

    void cleanup() { m_env.reset(); }

    void answers_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");

        const QString usage = QuillonCLIText::usage() + QLatin1Char('\n');
        const QString version = QStringLiteral("quillon ")
                                + TaviAppVersion::current(TaviBundle::main(), QStringLiteral("1.0.0"), QStringLiteral("100")).detailedDisplay()
                                + QStringLiteral(" (Brimstead Headless Tor Control CLI)\n");
        const QString idle = QString::fromUtf8("Quillon: IDLE · Exit=AUTO · SOCKS: 9150 · Control: 9151\n");
        const QString unknownJson = QString::fromUtf8(
            "{\"error\":\"Unknown command '--json'. Run `quillon --help`.\",\"ok\":false,"
            "\"summary\":\"Unknown command '--json'. Run `quillon --help`.\"}\n");
        const QString countryUsage = QStringLiteral("Error: ") + QuillonCLIText::countryUsage() + QLatin1Char('\n');

        QTest::newRow("no arguments") << QStringList{} << 0 << usage << QString();
        QTest::newRow("help --json prints usage") << QStringList{"help", "--json"} << 0 << usage << QString();
        QTest::newRow("-h") << QStringList{"-h"} << 0 << usage << QString();
        QTest::newRow("version") << QStringList{"--version", "--json"} << 0 << version << QString();
        QTest::newRow("unknown") << QStringList{"Frob"} << 2 << QString()
                                 << QStringLiteral("Error: Unknown command 'frob'. Run `quillon --help`.\n");
        QTest::newRow("--json alone") << QStringList{"--json"} << 2 << unknownJson << QString();
        QTest::newRow("STATUS --JSON answers in text") << QStringList{"STATUS", "--JSON"} << 0 << idle << QString();
        QTest::newRow("country alone") << QStringList{"country"} << 2 << QString() << countryUsage;
        QTest::newRow("country only options") << QStringList{"country", "--strict", "-x"} << 2 << QString() << countryUsage;
        QTest::newRow("country deu") << QStringList{"country", "deu"} << 2 << QString()
                                     << QStringLiteral("Error: ") + TorConfigValidationError::invalidExitCountryCode("deu").errorDescription()
                                            + QLatin1Char('\n');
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
        const auto run = QuillonCLIProcess::quillon(args, m_processEnv);
        QVERIFY(run.finished);
        QCOMPARE(run.outText(), out);
        QCOMPARE(run.errText(), err);
        QCOMPARE(run.exitCode, code);
    }

    void statusIdleInJson_data()
    {
        QTest::addColumn<bool>("staleCookie");
        QTest::newRow("no cookie") << false;
        QTest::newRow("cookie left behind") << true;
    }

    void statusIdleInJson()
    {
        QFETCH(bool, staleCookie);
        TorSettings settings;
        settings.controlPort = PrivateTorNetwork::freeLoopbackPort();
        TorSettingsStore().save(settings);
        if (staleCookie) {
            const QString cookie = TorDaemonSupervisor().runtimePaths().cookieAuthFile;
            QVERIFY(QDir().mkpath(QFileInfo(cookie).path()));
            QFile f(cookie);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(32, 'x'));
        }
        const auto run = QuillonCLIProcess::quillon({QStringLiteral("status"), QStringLiteral("--json")}, m_processEnv);
        QCOMPARE(run.exitCode, 0);
        const QJsonObject o = QJsonDocument::fromJson(run.out).object();
        QCOMPARE(o.value("running").toBool(true), false);
        QCOMPARE(o.value("bootstrapProgress").toInt(-1), 0);
        QCOMPARE(o.value("builtCircuits").toInt(-1), 0);
        QCOMPARE(o.value("torBinaryInstalled").toBool(), TorDaemonSupervisor::locateTorBinary().has_value());
        QCOMPARE(o.value("controlPort").toInt(), int(settings.controlPort));
        QCOMPARE(o.value("bridgeMode").toString(), QStringLiteral("disabled"));
        QVERIFY(o.value("summary").toString().contains(QStringLiteral("IDLE")));
    }

    // Without a daemon newnym fails with 1; the JSON form escapes the path's slashes.
    void newIdentityWithoutDaemon()
    {
        const QString cookie = TorDaemonSupervisor().runtimePaths().cookieAuthFile;
        const QString message = QuillonCLIText::daemonNotReachable(9151, TorControlClientError::missingCookieFile(cookie).description());
        QVERIFY(message.endsWith(QStringLiteral(").")));

        auto run = QuillonCLIProcess::quillon({QStringLiteral("newnym")}, m_processEnv);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.errText(), QStringLiteral("Error: ") + message + QLatin1Char('\n'));
        QVERIFY(run.out.isEmpty());

        run = QuillonCLIProcess::quillon({QStringLiteral("new-identity"), QStringLiteral("--json")}, m_processEnv);
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.err.isEmpty());
        QCOMPARE(run.out, QuillonCLIJson::encode(Err{false, message, message}.toJson()) + '\n');
        QVERIFY(run.out.contains("\\/"));
    }

    // The HTTP-bridge setting picks the bridge road; with nothing listening
    // the check fails (no fallback to curl).
    void verifyFailsWithoutBridge()
    {
        TorSettings settings;
        settings.enableHTTPBridge = true;
        settings.httpBridgePort = PrivateTorNetwork::freeLoopbackPort();
        TorSettingsStore().save(settings);
        const auto run = QuillonCLIProcess::quillon({QStringLiteral("verify")}, m_processEnv);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errText().startsWith(QStringLiteral("Error: ")), run.err.constData());
        QVERIFY(run.out.isEmpty());
    }

    // country saves the code trimmed and upper-cased; --strict switches strict
    // exit nodes on and a later run without it leaves them on; every run posts
    // the data-changed signal.
    void countrySavesSettingsAndPostsDataChanged()
    {
        int posted = 0;
        const auto token = TaviDistributedNotificationCenter::addObserver(QStringLiteral("com.brimstead.suite.datachanged.quillon"),
                                                                          [&posted](const std::optional<QString> &) { ++posted; });
        const auto removeObserver = qScopeGuard([token] { TaviDistributedNotificationCenter::removeObserver(token); });

        struct Step { QStringList args; QString code; bool strict; };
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
            const TorSettings saved = TorSettingsStore().load();
            QCOMPARE(saved.exitCountryCode, step.code);
            QCOMPARE(saved.strictExitNodes, step.strict);
            if (step.args.contains(QStringLiteral("--json"))) {
                const QJsonObject o = QJsonDocument::fromJson(run.out).object();
                QCOMPARE(o.value("countryCode").toString(), step.code);
                QCOMPARE(o.value("liveApplied").toBool(true), false);
                QCOMPARE(o.value("ok").toBool(), true);
            } else {
                QVERIFY(run.outText().endsWith(QStringLiteral(").\n")));
            }
            QTRY_COMPARE(posted, runs);
        }
    }

    void countryReportsSaveFailure()
    {
        // The product folder is a file: the settings cannot be written.
        const QString folder = TorSettingsStore().settingsURL().section(QLatin1Char('/'), 0, -2);
        QVERIFY(QDir().mkpath(QFileInfo(folder).path()));
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const auto run = QuillonCLIProcess::quillon({QStringLiteral("country"), QStringLiteral("de"), QStringLiteral("--json")}, m_processEnv);
        QCOMPARE(run.exitCode, 2);
        const QJsonObject o = QJsonDocument::fromJson(run.out).object();
        QCOMPARE(o.value("ok").toBool(true), false);
        QVERIFY(!o.value("error").toString().isEmpty());
    }

private:
    std::unique_ptr<QuillonTestEnvironment> m_env;
    QProcessEnvironment m_processEnv;
};

QTEST_GUILESS_MAIN(tst_QuillonCLICommands)
#include "tst_QuillonCLICommands.moc"
