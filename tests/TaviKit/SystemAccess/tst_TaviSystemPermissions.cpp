#include "QuillonTestEnvironment.h"
#include "TaviKit/SystemAccess/Platform/TaviAutostartEntry.h"
#include "TaviKit/SystemAccess/TaviLaunchAtLogin.h"
#include "TaviKit/SystemAccess/TaviPermissionCenter.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTest>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

#include <memory>

using Status = TaviCodeSignatureStatus;

namespace {

// The accessibility bus's status object, as at-spi's bus launcher exports it.
class FakeAccessibilityStatus : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.a11y.Status")
    Q_PROPERTY(bool IsEnabled READ isEnabled)
public:
    FakeAccessibilityStatus(QObject *parent, bool enabled) : QDBusAbstractAdaptor(parent), m_enabled(enabled) {}
    bool isEnabled() const { return m_enabled; }

private:
    bool m_enabled;
};

// Sets environment variables for its lifetime (an empty value unsets one).
class ScopedEnvironment
{
public:
    void set(const char *name, const QString &value)
    {
        m_saved.append({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value.toUtf8());
    }
    ~ScopedEnvironment()
    {
        for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
            if (it->had)
                qputenv(it->name, it->value);
            else
                qunsetenv(it->name);
        }
    }

private:
    struct Saved {
        const char *name;
        bool had;
        QByteArray value;
    };
    QList<Saved> m_saved;
};

// Records every open and close of the full-disk probe; opens for real unless refusing.
struct RecordingOpener {
    QStringList opened;  // "path flags"
    QList<int> closed;
    bool refuse = false;

    TaviPermissionCenter::FileOpener opener()
    {
        return {[this](const QByteArray &path, int flags) {
                    opened.append(QFile::decodeName(path) + QLatin1Char(' ') + QString::number(flags));
                    return refuse ? -1 : ::open(path.constData(), flags | O_CLOEXEC);
                },
                [this](int descriptor) {
                    closed.append(descriptor);
                    ::close(descriptor);
                }};
    }
};

void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

} // namespace

class TestTaviSystemPermissions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // MARK: - Kinds and signatures

    void permissionKindsRoundTrip()
    {
        const QList<TaviSystemPermissionKind> all = TaviSystemPermissionKinds::allCases();
        QCOMPARE(all.size(), 9);
        QStringList raws;
        for (TaviSystemPermissionKind kind : all) {
            raws.append(TaviSystemPermissionKinds::toRaw(kind));
            QCOMPARE(TaviSystemPermissionKinds::id(kind), TaviSystemPermissionKinds::toRaw(kind));
            QCOMPARE(TaviSystemPermissionKinds::fromRaw(TaviSystemPermissionKinds::toRaw(kind)), kind);
        }
        QCOMPARE(raws, (QStringList{"accessibility", "screenRecording", "systemAudio", "fullDiskAccess", "filesAndFolders",
                                    "automation", "camera", "microphone", "localNetwork"}));
        QCOMPARE(TaviSystemPermissionKinds::fromRaw("fullDiskAccess"), TaviSystemPermissionKind::fullDiskAccess);
        QCOMPARE(TaviSystemPermissionKinds::fromRaw("FullDiskAccess"), std::nullopt);
        QCOMPARE(TaviSystemPermissionKinds::fromRaw(""), std::nullopt);
    }

    void settingsUrlsNameThePanes_data()
    {
        QTest::addColumn<TaviSystemPermissionKind>("kind");
        QTest::addColumn<QString>("anchor");
        QTest::newRow("screen") << TaviSystemPermissionKind::screenRecording << "Privacy_ScreenCapture";
        QTest::newRow("audio") << TaviSystemPermissionKind::systemAudio << "Privacy_AudioCapture";
        QTest::newRow("disk") << TaviSystemPermissionKind::fullDiskAccess << "Privacy_AllFiles";
        QTest::newRow("network") << TaviSystemPermissionKind::localNetwork << "Privacy_LocalNetwork";
    }
    void settingsUrlsNameThePanes()
    {
        QFETCH(TaviSystemPermissionKind, kind);
        QFETCH(QString, anchor);
        const QString expected = "x-apple.systempreferences:com.apple.preference.security?" + anchor;
        QCOMPARE(TaviSystemPermissionKinds::settingsURL(kind).toString(), expected);
        QList<QUrl> opened;
        TaviPermissionCenter::openSystemSettings(kind, [&](const QUrl &url) { opened.append(url); });
        QCOMPARE(opened, QList<QUrl>{QUrl(expected)});
        TaviPermissionCenter::openSystemSettings(kind); // no opener: nothing happens
    }

    void requirementsAreClassified_data()
    {
        QTest::addColumn<QString>("requirement");
        QTest::addColumn<Status>("expected");
        QTest::newRow("blank") << " \n\t \n" << Status::unknown();
        QTest::newRow("upper-case leaf")
            << "  IDENTIFIER \"com.x\" AND CERTIFICATE LEAF = H\"ab\"\n"
            << Status::stableCertificate("IDENTIFIER \"com.x\" AND CERTIFICATE LEAF = H\"ab\"");
        QTest::newRow("root") << "anchor trusted and certificate root = H\"1\""
                              << Status::stableCertificate("anchor trusted and certificate root = H\"1\"");
        QTest::newRow("anchor apple") << "anchor apple generic" << Status::stableCertificate("anchor apple generic");
        QTest::newRow("hash only") << "cdhash H\"0123\"" << Status::adHocCDHash("cdhash H\"0123\"");
        QTest::newRow("hash and certificate") << "cdhash H\"01\" or certificate leaf = H\"2\""
                                              << Status::stableCertificate("cdhash H\"01\" or certificate leaf = H\"2\"");
        QTest::newRow("identifier only") << "identifier \"com.brimstead.quillon\"" << Status::unknown();
    }
    void requirementsAreClassified()
    {
        QFETCH(QString, requirement);
        QFETCH(Status, expected);
        QCOMPARE(TaviPermissionCenter::classifyCodeRequirement(requirement), expected);
    }

    void signatureStatusSummaries()
    {
        QCOMPARE(Status::unsignedCode().requirementSummary(), QStringLiteral("unsigned"));
        QCOMPARE(Status::unknown().requirementSummary(), QStringLiteral("unknown"));
        QCOMPARE(Status::adHocCDHash("cdhash H\"1\"").requirementSummary(), QStringLiteral("cdhash H\"1\""));
        QVERIFY(Status::stableCertificate("x").isStableForTCC());
        QVERIFY(!Status::adHocCDHash("x").isStableForTCC());
        QVERIFY(Status::adHocCDHash("x") != Status::adHocCDHash("y"));
        // Programs here carry no signature.
        QCOMPARE(TaviPermissionCenter::codeSignatureStatus(QUrl::fromLocalFile(QCoreApplication::applicationFilePath())),
                 Status::unknown());
    }

    // MARK: - Full disk access probe

    void probeOpensTheGuardedPathsInOrder_data()
    {
        QTest::addColumn<bool>("includeSystem");
        QTest::addColumn<QString>("homeForm"); // how the home folder is given
        QTest::newRow("expanded") << false << "home";
        QTest::newRow("tilde") << false << "~";
        QTest::newRow("trailing slash") << false << "home/";
        QTest::newRow("with the system database") << true << "home";
    }
    void probeOpensTheGuardedPathsInOrder()
    {
        QFETCH(bool, includeSystem);
        QFETCH(QString, homeForm);
        QuillonTestEnvironment env;
        const QString home = env.home();
        const QString given = homeForm == "~" ? QStringLiteral("~") : homeForm.replace("home", home);
        RecordingOpener recorder;
        QVERIFY(!TaviPermissionCenter::isFullDiskAccessGranted(given, includeSystem, recorder.opener()));
        QStringList expected;
        if (includeSystem)
            expected << "/Library/Application Support/com.apple.TCC/TCC.db 0";
        expected << home + "/Library/Safari/Bookmarks.plist 0" << home + "/Library/Messages/chat.db 0"
                 << home + "/Library/Mail " + QString::number(O_DIRECTORY) << home + "/.Trash " + QString::number(O_DIRECTORY);
        QCOMPARE(recorder.opened, expected);
        QVERIFY(recorder.closed.isEmpty());
    }

    void probeStopsAtTheFirstReadableEntry()
    {
        QuillonTestEnvironment env;
        touch(env.home() + "/Library/Safari/Bookmarks.plist");
        QDir().mkpath(env.home() + "/.Trash");
        RecordingOpener recorder;
        QVERIFY(TaviPermissionCenter::isFullDiskAccessGranted(env.home(), false, recorder.opener()));
        QCOMPARE(recorder.opened, QStringList{env.home() + "/Library/Safari/Bookmarks.plist 0"});
        QCOMPARE(recorder.closed.size(), 1);

        // A folder is opened as a folder: the trash counts, the mail folder as a file would not.
        QFile::remove(env.home() + "/Library/Safari/Bookmarks.plist");
        touch(env.home() + "/Library/Mail");
        RecordingOpener folders;
        QVERIFY(TaviPermissionCenter::isFullDiskAccessGranted(env.home(), false, folders.opener()));
        QCOMPARE(folders.opened.last(), env.home() + "/.Trash " + QString::number(O_DIRECTORY));

        // Every open refused: no access, nothing to close.
        RecordingOpener refusing;
        refusing.refuse = true;
        QVERIFY(!TaviPermissionCenter::isFullDiskAccessGranted(env.home(), true, refusing.opener()));
        QCOMPARE(refusing.opened.size(), 5);
        QVERIFY(refusing.closed.isEmpty());

        // The C library's own open finds the same.
        QVERIFY(TaviPermissionCenter::isFullDiskAccessGranted(env.home(), false));
    }

    // MARK: - Session checks

    void screenCaptureFollowsTheSessionType_data()
    {
        QTest::addColumn<QString>("sessionType");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("waylandDisplay");
        QTest::addColumn<bool>("expected");
        QTest::newRow("x11") << "x11" << ":0" << "" << true;
        QTest::newRow("wayland with xwayland") << "wayland" << ":0" << "wayland-0" << false;
        QTest::newRow("unstated, x server") << "" << ":99" << "" << true;
        QTest::newRow("tty, x server") << "tty" << ":99" << "" << true;
        QTest::newRow("unstated, wayland") << "" << ":0" << "wayland-0" << false;
        QTest::newRow("no display") << "" << "" << "" << false;
        QTest::newRow("mir") << "mir" << ":0" << "" << false;
    }
    void screenCaptureFollowsTheSessionType()
    {
        QFETCH(QString, sessionType);
        QFETCH(QString, display);
        QFETCH(QString, waylandDisplay);
        QFETCH(bool, expected);
        ScopedEnvironment env;
        env.set("XDG_SESSION_TYPE", sessionType);
        env.set("DISPLAY", display);
        env.set("WAYLAND_DISPLAY", waylandDisplay);
        QCOMPARE(TaviPermissionCenter::isScreenRecordingGranted(), expected);
    }

    void accessibilityReadsTheStatusOfTheAccessibilityBus_data()
    {
        QTest::addColumn<int>("service"); // -1 none, 0 disabled, 1 enabled
        QTest::newRow("absent") << -1;
        QTest::newRow("disabled") << 0;
        QTest::newRow("enabled") << 1;
    }
    void accessibilityReadsTheStatusOfTheAccessibilityBus()
    {
        QFETCH(int, service);
        // The service on a connection of its own, asked from a worker thread while this
        // thread serves it.
        const QString connectionName = QStringLiteral("fake-a11y-%1").arg(service);
        std::unique_ptr<QObject> root;
        {
            QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName);
            QVERIFY(bus.isConnected());
            if (service >= 0) {
                root = std::make_unique<QObject>();
                new FakeAccessibilityStatus(root.get(), service == 1);
                QVERIFY(bus.registerObject(QStringLiteral("/org/a11y/bus"), root.get()));
                QVERIFY(bus.registerService(QStringLiteral("org.a11y.Bus")));
            }
        }
        std::optional<bool> granted;
        std::unique_ptr<QThread> worker(QThread::create([&] { granted = TaviPermissionCenter::isAccessibilityGranted(true); }));
        worker->start();
        QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 30000);
        QCOMPARE(granted, std::optional<bool>(service == 1));
        {
            QDBusConnection bus(connectionName);
            bus.unregisterService(QStringLiteral("org.a11y.Bus"));
            bus.unregisterObject(QStringLiteral("/org/a11y/bus"));
        }
        QDBusConnection::disconnectFromBus(connectionName);
    }

    // MARK: - Launch at login

    void launchAtLoginRoundTrip()
    {
        QuillonTestEnvironment env;
        const TaviLaunchAtLogin::Application app{"com.brimstead.test", "Quillon Test", "/opt/Quill on/bin/Quillon%"};
        const QString file = env.configHome() + "/autostart/com.brimstead.test.desktop";
        QVERIFY(!TaviLaunchAtLogin::isEnabled(app));

        QVERIFY(TaviLaunchAtLogin::setEnabled(true, app));
        QVERIFY(TaviLaunchAtLogin::isEnabled(app));
        QFile entry(file);
        QVERIFY(entry.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(entry.readAll());
        QVERIFY2(text.startsWith("[Desktop Entry]\nType=Application\nName=Quillon Test\n"), qPrintable(text));
        // Quoted (it holds a space), the percent sign doubled.
        QVERIFY2(text.contains("\nExec=\"/opt/Quill on/bin/Quillon%%\"\n"), qPrintable(text));

        QVERIFY(TaviLaunchAtLogin::setEnabled(false, app));
        QVERIFY(!QFile::exists(file));
        QVERIFY(!TaviLaunchAtLogin::isEnabled(app));
        QVERIFY(TaviLaunchAtLogin::setEnabled(false, app)); // nothing left to remove
    }

    void launchAtLoginReadsSwitchedOffEntries_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("expected");
        QTest::newRow("plain") << "[Desktop Entry]\nType=Application\nExec=x\n" << true;
        QTest::newRow("hidden") << "[Desktop Entry]\nExec=x\nHidden=true\n" << false;
        QTest::newRow("switched off") << "[Desktop Entry]\nExec=x\nX-GNOME-Autostart-enabled=false\n" << false;
        QTest::newRow("hidden in another group") << "[Desktop Entry]\nExec=x\n[Desktop Action a]\nHidden=true\n" << true;
        QTest::newRow("no entry group") << "Exec=x\n" << false;
    }
    void launchAtLoginReadsSwitchedOffEntries()
    {
        QFETCH(QString, content);
        QFETCH(bool, expected);
        QuillonTestEnvironment env;
        QDir().mkpath(env.configHome() + "/autostart");
        QFile file(env.configHome() + "/autostart/com.brimstead.test.desktop");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content.toUtf8());
        file.close();
        QCOMPARE(TaviLaunchAtLogin::isEnabled({"com.brimstead.test", "T", "/bin/true"}), expected);
    }

    void launchAtLoginFailsWhereNoEntryCanBe()
    {
        QuillonTestEnvironment env;
        // A plain file where the autostart folder must be.
        touch(env.configHome() + "/autostart");
        const TaviLaunchAtLogin::Application app{"com.brimstead.test", "T", "/bin/true"};
        QVERIFY(!TaviLaunchAtLogin::setEnabled(true, app));
        QVERIFY(!TaviLaunchAtLogin::isEnabled(app));
        // Ids that would leave the folder, or name nothing.
        for (const QString &id : {QString(), QStringLiteral("../evil"), QStringLiteral(".hidden"), QStringLiteral("a b")}) {
            QVERIFY(!TaviAutostartEntry::isValidApplicationId(id));
            QVERIFY(!TaviLaunchAtLogin::setEnabled(true, {id, "T", "/bin/true"}));
        }
    }

    void mainApplicationIsTheDesktopEntry()
    {
        QGuiApplication::setDesktopFileName(QStringLiteral("com.brimstead.probe.desktop"));
        const TaviLaunchAtLogin::Application app = TaviLaunchAtLogin::mainApplication();
        QCOMPARE(app.id, QStringLiteral("com.brimstead.probe"));
        QCOMPARE(app.executable, QCoreApplication::applicationFilePath());
        QGuiApplication::setDesktopFileName(QString());
        QCOMPARE(TaviLaunchAtLogin::mainApplication().id, QString());
        QVERIFY(!TaviLaunchAtLogin::setEnabled(true));
    }
};

QTEST_MAIN(TestTaviSystemPermissions)
#include "tst_TaviSystemPermissions.moc"
