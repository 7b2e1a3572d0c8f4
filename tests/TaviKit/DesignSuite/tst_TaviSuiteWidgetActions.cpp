/*
 * Checks the suite widgets' action backends (gauge card, memory pill and quick-actions strip)
 * against fake siblings. Shell scripts on PATH stand in for sibling command-line tools, and fake
 * app bundles under home/Applications append their activation token to a .started file. D-Bus
 * objects own a sibling's bus name and count Activate calls. An action either runs a tool and
 * reports its JSON summary or error through the feedback callback, or writes a command envelope to
 * the bus directory, then notifies the sibling and activates or starts it. init wipes the fakes
 * before each test, so every test installs only what it needs.
 */
#include "QuillonTestEnvironment.h"
#include "TaviKit/Design/Suite/TaviSuiteQuickActionsBackend.h"
#include "TaviKit/Design/Suite/TaviVirtualMemoryGaugeCardBackend.h"
#include "TaviKit/Design/Suite/TaviVirtualMemoryPillBackend.h"
#include "TaviKit/Platform/TaviDistributedNotificationCenter.h"
#include "TaviKit/Suite/TaviSuiteCommandBus.h"
#include "TaviSuiteTestFiles.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>

using namespace TaviSuiteTestFiles;

namespace {

// The freedesktop activation interface of a running sibling; records each call.
class ActivationRecorder : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    // Incremented by each Activate call, whatever its options.
    int activations = 0;
public Q_SLOTS:
    void Activate(const QVariantMap &) { ++activations; }
};

// A sibling that runs: it owns its bus name and answers Activate.
class RunningSibling
{
public:
    // Each sibling gets its own named bus connection, so it can own the bundle identifier as a
    // service. The object path is the identifier with dots turned into slashes: "a.b.c" becomes
    // "/a/b/c".
    explicit RunningSibling(TaviSuiteApp app) : m_app(app), m_connection("running-" + app.rawValue())
    {
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connection);
        QString path = QLatin1Char('/') + app.bundleIdentifier();
        path.replace(QLatin1Char('.'), QLatin1Char('/'));
        bus.registerObject(path, &recorder, QDBusConnection::ExportAllSlots);
        bus.registerService(app.bundleIdentifier());
    }
    // Releases the name and closes the connection, so a later test's sibling can claim the same
    // name again.
    ~RunningSibling()
    {
        QDBusConnection(m_connection).unregisterService(m_app.bundleIdentifier());
        QDBusConnection::disconnectFromBus(m_connection);
    }
    ActivationRecorder recorder;

private:
    TaviSuiteApp m_app;
    QString m_connection;
};

// Counts one sibling's command notifications.
struct NotificationSpy
{
    // Counts every notification under the sibling's command name, ignoring its payload.
    explicit NotificationSpy(TaviSuiteApp app)
        : token(TaviDistributedNotificationCenter::addObserver(TaviSuiteCommandBus::notificationName(app),
                                                               [this](const std::optional<QString> &) { ++count; }))
    {
    }
    // Removing the observer keeps the callback, which captures this, from running after the spy is
    // gone.
    ~NotificationSpy() { TaviDistributedNotificationCenter::removeObserver(token); }
    int count = 0;
    TaviDistributedNotificationCenter::ObserverToken token;
};

// A summary with only the frozen-app count set. The thaw chip's title carries this count.
TaviVirtualMemorySummary frozen(int count)
{
    TaviVirtualMemorySummary s;
    s.frozenAppCount = count;
    return s;
}

// Keeps chip order, so list comparisons check the order too.
QStringList actionsOf(const QList<TaviSuiteActionChip> &chips)
{
    QStringList out;
    for (const auto &chip : chips)
        out << chip.action;
    return out;
}

} // namespace

class tst_TaviSuiteWidgetActions : public QObject
{
    Q_OBJECT

    // One home for the whole run: the shared bus keeps the folder it found first.
    QuillonTestEnvironment m_env;
    // The PATH found at start, restored in cleanupTestCase.
    QByteArray m_path;
    QStringList m_feedback;

    QString bin() const { return m_env.root() + QStringLiteral("/bin"); }
    QString commands() const { return TaviSuiteCommandBus::shared().commandsDirectory(); }

    // A command-line tool that records its arguments and answers `json` with `code`.
    void fakeCLI(const QString &name, const QByteArray &json, int code)
    {
        // The script writes its arguments to $HOME/<name>.args, prints the JSON and exits with
        // `code`. The JSON sits inside single quotes, so it must not contain one. For example
        // fakeCLI("straken-cli", "{}", 0) prints {} and exits 0.
        writeExecutable(bin() + u'/' + name, "echo \"$@\" > \"$HOME/" + name.toUtf8() + ".args\"\necho '" + json
                                                 + "'\nexit " + QByteArray::number(code) + "\n");
    }

    // An installed sibling whose program records how it was started.
    void install(TaviSuiteApp app)
    {
        const QString name = app.rawValue();
        // The program at Applications/<name>.app/Contents/MacOS/<name> appends "token=" plus
        // XDG_ACTIVATION_TOKEN, or "none" when that is unset, once per start.
        writeExecutable(m_env.home() + "/Applications/" + name + ".app/Contents/MacOS/" + name,
                        "echo \"token=${XDG_ACTIVATION_TOKEN:-none}\" >> \"$HOME/" + name.toUtf8() + ".started\"\n");
    }

    QString started(TaviSuiteApp app) const
    {
        // The tests rely on this being empty when the sibling was never started, since init
        // deletes the files.
        return QString::fromUtf8(readFile(m_env.home() + u'/' + app.rawValue() + QStringLiteral(".started"))).trimmed();
    }

    std::function<void(const QString &)> recordFeedback()
    {
        return [this](const QString &text) { m_feedback << text; };
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_path = qgetenv("PATH");
        QVERIFY(QDir().mkpath(bin()));
        // Prepended so the fake tools are found before any real ones of the same name.
        qputenv("PATH", bin().toUtf8() + ':' + m_path);
        // The activation token this program was started with.
        qputenv("XDG_ACTIVATION_TOKEN", "host-token");
        TaviLanguage::setCurrent(TaviLanguage::en);
    }

    void cleanupTestCase()
    {
        qputenv("PATH", m_path);
        qunsetenv("XDG_ACTIVATION_TOKEN");
    }

    void init()
    {
        m_feedback.clear();
        QDir(bin()).removeRecursively();
        QVERIFY(QDir().mkpath(bin()));
        QDir(m_env.home() + "/Applications").removeRecursively();
        // Removed both as a folder and as a file, since directChipFailures puts a plain file at
        // this path.
        QDir(commands()).removeRecursively();
        QFile::remove(commands());
        // install's scripts append, so stale start records must go before each test.
        for (const char *name : {"Pellucid.started", "Straken.started", "Verrine.started"})
            QFile::remove(m_env.home() + u'/' + QLatin1String(name));
    }

    void cardWithTheCommandLineOnly()
    {
        fakeCLI("pellucid-cli", R"({"summary":"Freed 1.2 GB"})", 0);
        TaviVirtualMemoryGaugeCardBackend card({.summary = frozen(2), .sourceApp = TaviSuiteApp::quillon},
                                               recordFeedback());
        // With two frozen apps and no sibling installed, the card offers offload and thaw, and the
        // thaw title shows the count.
        QCOMPARE(actionsOf(card.card().actions), (QStringList{"pellucidSmartOffload", "pellucidThawAll"}));
        QCOMPARE(card.card().actions.at(1).title, QStringLiteral("Thaw (2)"));

        card.trigger("pellucidSmartOffload");
        QTRY_COMPARE(m_feedback, QStringList{"Freed 1.2 GB"});
        QCOMPARE(readFile(m_env.home() + "/pellucid-cli.args").trimmed(), QByteArray("offload --mode gentle --json"));

        // A nonzero exit with an error field turns the error text into the feedback.
        fakeCLI("pellucid-cli", R"({"error":"nothing is frozen"})", 3);
        card.trigger("pellucidThawAll");
        QTRY_COMPARE(m_feedback.size(), 2);
        QCOMPARE(m_feedback.at(1), QStringLiteral("nothing is frozen"));
        QCOMPARE(readFile(m_env.home() + "/pellucid-cli.args").trimmed(), QByteArray("thaw --all --json"));
    }

    void cardWithoutFeedbackActionStaysSilent()
    {
        fakeCLI("pellucid-cli", R"({"summary":"done"})", 0);
        auto card = std::make_unique<TaviVirtualMemoryGaugeCardBackend>(
            TaviVirtualMemoryGaugeCardBackend::Inputs{.summary = frozen(0)});
        card->trigger("pellucidSmartOffload");
        // The args file appearing proves the tool ran even though nobody was told of its result.
        QTRY_VERIFY(QFile::exists(m_env.home() + "/pellucid-cli.args"));
        QVERIFY(m_feedback.isEmpty());
    }

    // A widget gone before the bus answered: its host still hears the result.
    void resultReachesTheHostAfterTheWidgetIsGone_data()
    {
        QTest::addColumn<QString>("cli");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("strip");
        QTest::newRow("gauge card") << "pellucid-cli" << "pellucidSmartOffload" << false;
        // The strip row uses a different sibling's tool to show that the strip also reports after
        // it is gone.
        QTest::newRow("quick-actions strip") << "straken-cli" << "strakenAllFrozen" << true;
    }
    void resultReachesTheHostAfterTheWidgetIsGone()
    {
        QFETCH(QString, cli);
        QFETCH(QString, action);
        QFETCH(bool, strip);
        fakeCLI(cli, R"({"summary":"Done while the widget was gone"})", 0);
        std::unique_ptr<QObject> widget;
        if (strip) {
            auto backend = std::make_unique<TaviSuiteQuickActionsBackend>(
                TaviSuiteQuickActionsBackend::Inputs{.currentApp = TaviSuiteApp::quillon}, recordFeedback());
            backend->trigger(action);
            widget = std::move(backend);
        } else {
            auto backend = std::make_unique<TaviVirtualMemoryGaugeCardBackend>(
                TaviVirtualMemoryGaugeCardBackend::Inputs{.summary = frozen(0)}, recordFeedback());
            backend->trigger(action);
            widget = std::move(backend);
        }
        widget.reset(); // before the event loop lets the bus answer
        QTRY_COMPARE(m_feedback, QStringList{"Done while the widget was gone"});
    }

    void diskLabWhileTheSiblingRuns()
    {
        install(TaviSuiteApp::pellucid);
        RunningSibling running(TaviSuiteApp::pellucid);
        NotificationSpy notified(TaviSuiteApp::pellucid);
        TaviVirtualMemoryGaugeCardBackend card({.summary = frozen(0), .sourceApp = TaviSuiteApp::quillon},
                                               recordFeedback());
        QCOMPARE(actionsOf(card.card().actions), (QStringList{"pellucidSmartOffload", "pellucidOpenDiskLab"}));
        card.trigger("pellucidOpenDiskLab");
        // The envelope is readable right after trigger, so it is written synchronously. Activation
        // and notification follow asynchronously.
        const auto envelope = TaviSuiteCommandEnvelope::fromJson(readFile(commands() + "/pellucid-cmd.json"));
        QVERIFY(envelope.has_value());
        QCOMPARE(envelope->kind, TaviSuiteCommandKind(TaviSuiteCommandKind::pellucidOpenDiskLab));
        QCOMPARE(envelope->sourceApp, TaviSuiteApp(TaviSuiteApp::quillon));
        QTRY_COMPARE(running.recorder.activations, 1);
        QTRY_COMPARE(notified.count, 1);
        QVERIFY(started(TaviSuiteApp::pellucid).isEmpty()); // activated, not started again
        QVERIFY(m_feedback.isEmpty());
    }

    void pillWithoutTapBringsTheSiblingForward()
    {
        install(TaviSuiteApp::pellucid);
        RunningSibling running(TaviSuiteApp::pellucid);
        // Without a tap action, tapping the pill activates the running sibling. The hosted pill
        // calls its own action instead.
        TaviVirtualMemoryPillBackend pill({frozen(0), TaviLanguage::en});
        pill.tap();
        QTRY_COMPARE(running.recorder.activations, 1);

        int taps = 0;
        TaviVirtualMemoryPillBackend hosted({frozen(0), TaviLanguage::en}, [&taps] { ++taps; });
        hosted.tap();
        pill.tap();
        QTRY_COMPARE(running.recorder.activations, 2); // only the pill without a tap action
        QCOMPARE(taps, 1);
    }

    void stripGroupsFollowTheSiblings_data()
    {
        QTest::addColumn<int>("currentApp");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<QStringList>("actions");
        QTest::newRow("shown by the offload tool")
            << int(TaviSuiteApp::pellucid) << false
            << QStringList{"strakenAllFrozen", "strakenOpenCrosshair", "strakenToggleQuickHUD",
                           "strakenOpenAnalytics24h", "verrineToggleHUD", "verrineOpenThermalsPower"};
        QTest::newRow("compact") << int(TaviSuiteApp::quillon) << true
                                 << QStringList{"pellucidSmartOffload", "pellucidThawAll", "strakenAllFrozen",
                                                "strakenOpenCrosshair", "strakenToggleQuickHUD", "verrineToggleHUD"};
    }
    void stripGroupsFollowTheSiblings()
    {
        QFETCH(int, currentApp);
        QFETCH(bool, compact);
        QFETCH(QStringList, actions);
        install(TaviSuiteApp::pellucid);
        fakeCLI("straken-cli", "{}", 0);
        install(TaviSuiteApp::verrine);
        // pellucid and verrine are installed, straken is reachable only through its tool, and one
        // app is frozen.
        TaviSuiteQuickActionsBackend strip({.currentApp = TaviSuiteApp::Value(currentApp), .vmSummary = frozen(1),
                                            .compact = compact});
        QCOMPARE(actionsOf(strip.strip().chips), actions);
    }

    void directChipsWakeOrStartTheSibling_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("token"); // what the started sibling was given
        QTest::addColumn<QString>("feedback");
        QTest::newRow("crosshair, without activation")
            << "strakenOpenCrosshair" << int(TaviSuiteApp::straken) << "token=none"
            << "Straken window targeter activated";
        QTest::newRow("thermals, with activation") << "verrineOpenThermalsPower" << int(TaviSuiteApp::verrine)
                                                   << "token=host-token" << "Opening Verrine Thermals & Power";
    }
    void directChipsWakeOrStartTheSibling()
    {
        QFETCH(QString, action);
        QFETCH(int, target);
        QFETCH(QString, token);
        QFETCH(QString, feedback);
        const TaviSuiteApp app = TaviSuiteApp::Value(target);
        install(app);
        TaviSuiteQuickActionsBackend strip({.currentApp = TaviSuiteApp::quillon}, recordFeedback());
        // The feedback arrives synchronously. The envelope file is named after the lowercased raw
        // value plus "-cmd.json", and the sibling starts asynchronously.
        strip.trigger(action);
        QCOMPARE(m_feedback, QStringList{feedback});
        const auto envelope =
            TaviSuiteCommandEnvelope::fromJson(readFile(commands() + u'/' + app.lowercasedRawValue() + "-cmd.json"));
        QVERIFY(envelope.has_value());
        QCOMPARE(envelope->kind.rawValue(), action);
        QTRY_COMPARE(started(app), token);
    }

    void directChipFailures_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("commandsBlocked");
        QTest::addColumn<QString>("feedback");
        QTest::newRow("not installed") << false << false << "Straken is not installed";
        QTest::newRow("command file cannot be written") << true << true << "Failed to send command to Straken.";
    }
    void directChipFailures()
    {
        QFETCH(bool, installed);
        QFETCH(bool, commandsBlocked);
        QFETCH(QString, feedback);
        if (installed)
            install(TaviSuiteApp::straken);
        fakeCLI("straken-cli", "{}", 0); // reachable, so the strip offers the chip
        if (commandsBlocked)
            writeFile(commands(), "a plain file where the folder belongs");
        NotificationSpy notified(TaviSuiteApp::straken);
        TaviSuiteQuickActionsBackend strip({.currentApp = TaviSuiteApp::quillon}, recordFeedback());
        QVERIFY(actionsOf(strip.strip().chips).contains("strakenToggleQuickHUD"));
        strip.trigger("strakenToggleQuickHUD");
        QCOMPARE(m_feedback, QStringList{feedback});
        QVERIFY(!QFile::exists(commands() + "/straken-cmd.json"));
        QVERIFY(started(TaviSuiteApp::straken).isEmpty());
        // Delivers any pending notifications, so a count of 0 means none was sent.
        TaviDistributedNotificationCenter::flush();
        QCOMPARE(notified.count, 0);
    }

    void busChipReportsTheCommandLine()
    {
        fakeCLI("straken-cli", R"({"summary":"Killed 2 frozen apps"})", 0);
        // The strip is in Turkish, yet the tool's summary reaches the feedback verbatim.
        TaviSuiteQuickActionsBackend strip({.currentApp = TaviSuiteApp::quillon, .language = TaviLanguage::tr},
                                           recordFeedback());
        strip.trigger("strakenAllFrozen");
        QTRY_COMPARE(m_feedback, QStringList{"Killed 2 frozen apps"});
        QCOMPARE(readFile(m_env.home() + "/straken-cli.args").trimmed(), QByteArray("kill --all-frozen --json"));
    }
};

QTEST_MAIN(tst_TaviSuiteWidgetActions)
#include "tst_TaviSuiteWidgetActions.moc"
