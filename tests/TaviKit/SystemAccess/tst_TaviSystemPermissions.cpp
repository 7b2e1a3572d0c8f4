/*
 * Exercises the permission center, launch at login and sandbox detection against a faked system.
 * Each test builds a throwaway root, home and config folder through QuillonTestEnvironment, and
 * points environment variables at them with ScopedEnvironment, which restores every variable when
 * the test ends. Where a D-Bus service is needed, a fake is exported on a named private
 * session-bus connection. The code under test is then called from a worker thread while the test
 * thread polls in QTRY_VERIFY_WITH_TIMEOUT, and the named connection is dropped before the next
 * data row reuses the name. Data-driven slots pair a _data table with a body that fetches its
 * columns.
 */
#include "QuillonTestEnvironment.h"
#include "TaviKit/SystemAccess/Platform/TaviAutostartEntry.h"
#include "TaviKit/SystemAccess/Platform/TaviSandbox.h"
#include "TaviKit/SystemAccess/TaviLaunchAtLogin.h"
#include "TaviKit/SystemAccess/TaviPermissionCenter.h"

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcessEnvironment>
#include <QTest>
#include <QThread>

#include <memory>
#include <mutex>

using Status = TaviCodeSignatureStatus;

namespace {

// The accessibility bus's status object, as at-spi's bus launcher exports it.
class FakeAccessibilityStatus : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.a11y.Status")
    Q_PROPERTY(bool IsEnabled READ isEnabled)
public:
    // The adaptor hangs off `parent`, which is the object actually registered on the bus;
    // `enabled` is the fixed answer its IsEnabled property gives.
    FakeAccessibilityStatus(QObject *parent, bool enabled) : QDBusAbstractAdaptor(parent), m_enabled(enabled) {}
    bool isEnabled() const { return m_enabled; }

private:
    // Fixed for the adaptor's lifetime; a row wanting the other answer builds a new adaptor.
    bool m_enabled;
};

// Sets environment variables for its lifetime (an empty value unsets one).
class ScopedEnvironment
{
public:
    // Records the prior state before changing anything, so that setting one name twice saves both
    // states. For example, with A originally unset, set("A","x") and then set("A","y") save
    // (unset) and then "x".
    void set(const char *name, const QString &value)
    {
        m_saved.append({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value.toUtf8());
    }
    // Walks the saved list backwards so the earliest saved state of a name is restored last; in
    // the set("A","x"), set("A","y") example, A goes back to "x" and then to unset.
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
    // `had` is kept apart from `value` because qgetenv returns an empty array both for an unset
    // variable and for one set to empty, and restoring must tell them apart.
    struct Saved {
        const char *name;
        bool had;
        QByteArray value;
    };
    QList<Saved> m_saved;
};

// GNOME Settings' application object on the session bus: records each action it is asked to
// activate, as "action panel".
class FakeGnomeSettings : public QDBusVirtualObject
{
public:
    QString introspect(const QString &) const override { return {}; }
    // Handles only org.gtk.Actions.Activate with the signature sava{sv}: an action name, an array
    // of variant parameters and platform data. It returns false for anything else, so such a call
    // is neither recorded nor answered here.
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.interface() != QLatin1String("org.gtk.Actions") || message.member() != QLatin1String("Activate")
            || message.signature() != QLatin1String("sava{sv}"))
            return false;
        // The second argument is the parameter array. Each variant is unpacked as a structure
        // whose first field is read as the panel name. With several parameters the last one wins,
        // and with none the panel stays empty, so the record ends in a bare space.
        const QDBusArgument parameters = message.arguments().at(1).value<QDBusArgument>();
        QString panel;
        parameters.beginArray();
        while (!parameters.atEnd()) {
            QDBusVariant item;
            parameters >> item;
            const QDBusArgument launch = item.variant().value<QDBusArgument>();
            launch.beginStructure();
            launch >> panel;
            launch.endStructure();
        }
        parameters.endArray();
        {
            // The lock pairs with activated(), so that handleMessage and the test body's read can
            // run on different threads without racing on the list.
            std::lock_guard guard(m_lock);
            m_activated.append(message.arguments().at(0).toString() + QLatin1Char(' ') + panel);
        }
        // An empty reply completes the caller's method call, so the worker thread does not sit
        // until a D-Bus timeout.
        connection.send(message.createReply());
        return true;
    }
    QStringList activated() const
    {
        std::lock_guard guard(m_lock);
        return m_activated;
    }

private:
    mutable std::mutex m_lock;
    QStringList m_activated;
};

// Writes a sandbox's own files below `root`: a Flatpak's "/.flatpak-info", or a Snap's
// "meta/snap.yaml" (with $SNAP and $SNAP_NAME in the returned environment).
QProcessEnvironment sandboxFiles(const QString &root, const QString &kind, const QString &setting)
{
    // With kind "snap" and setting "confinement: classic", this writes
    // root/snap/quillon/7/meta/snap.yaml holding that line and returns SNAP=root/snap/quillon/7.
    // Any other kind, including an empty one, writes nothing and returns an empty environment,
    // which the "no sandbox" row relies on. The write lambda creates parent folders and skips the
    // write if the file cannot be opened.
    QProcessEnvironment environment;
    const auto write = [](const QString &path, const QByteArray &content) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
    };
    if (kind == QLatin1String("flatpak")) {
        // `setting` becomes the value of filesystems= in the [Context] group, for example
        // "host:ro;".
        write(root + "/.flatpak-info", "[Application]\nname=com.brimstead.Quillon\n\n[Context]\nshared=ipc;\nfilesystems="
                                           + setting.toUtf8() + "\n\n[Instance]\ninstance-id=1\n");
    } else if (kind == QLatin1String("snap")) {
        write(root + "/snap/quillon/7/meta/snap.yaml", "name: quillon\nversion: '1'\n" + setting.toUtf8() + "\n");
        environment.insert("SNAP", root + "/snap/quillon/7");
        environment.insert("SNAP_NAME", "quillon");
    }
    return environment;
}

// A failing QVERIFY inside this helper records the failure and returns only from touch, so the
// calling test keeps running after it.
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
        // The test expects exactly nine kinds, in the order of the list checked below, with id
        // equal to the raw name and fromRaw inverting toRaw.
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
        // fromRaw is expected to be case-sensitive and to reject an empty string.
        QCOMPARE(TaviSystemPermissionKinds::fromRaw("FullDiskAccess"), std::nullopt);
        QCOMPARE(TaviSystemPermissionKinds::fromRaw(""), std::nullopt);
    }

    // The panels GNOME Settings 43 installs (their desktop entries), and GNOME Settings itself
    // on the session bus.
    void settingsOpenTheDesktopsOwnPanels_data()
    {
        // A kind whose panel is empty is expected to give an empty URL, never call the opener,
        // return false from both overloads and leave no recorded activation.
        QTest::addColumn<TaviSystemPermissionKind>("kind");
        QTest::addColumn<QString>("panel"); // empty: none exists
        QTest::newRow("accessibility") << TaviSystemPermissionKind::accessibility << "universal-access";
        QTest::newRow("camera") << TaviSystemPermissionKind::camera << "camera";
        QTest::newRow("microphone") << TaviSystemPermissionKind::microphone << "microphone";
        QTest::newRow("full disk") << TaviSystemPermissionKind::fullDiskAccess << "applications";
        QTest::newRow("files and folders") << TaviSystemPermissionKind::filesAndFolders << "applications";
        QTest::newRow("screen") << TaviSystemPermissionKind::screenRecording << "";
        QTest::newRow("audio") << TaviSystemPermissionKind::systemAudio << "";
        QTest::newRow("automation") << TaviSystemPermissionKind::automation << "";
        QTest::newRow("network") << TaviSystemPermissionKind::localNetwork << "";
    }
    void settingsOpenTheDesktopsOwnPanels()
    {
        QFETCH(TaviSystemPermissionKind, kind);
        QFETCH(QString, panel);
        QuillonTestEnvironment env;
        const QString system = env.root() + "/usr/share";
        // Writes a gnome-<id>-panel.desktop for each listed id, including network, sharing and
        // sound, which no kind maps to, so only the table decides which entry a kind picks.
        for (const char *id : {"applications", "camera", "microphone", "network", "sharing", "sound", "universal-access"}) {
            QDir().mkpath(system + "/applications");
            QFile entry(system + "/applications/gnome-" + id + "-panel.desktop");
            QVERIFY(entry.open(QIODevice::WriteOnly));
            entry.write(QByteArray("[Desktop Entry]\nType=Application\nExec=gnome-control-center ") + id + "\n");
        }
        ScopedEnvironment scoped;
        // Points the desktop-entry lookup at the fake /usr/share only, for this test's lifetime.
        scoped.set("XDG_DATA_DIRS", system);
        const QString entry = system + "/applications/gnome-" + panel + "-panel.desktop";
        // For "camera" this expects the file URL of
        // root/usr/share/applications/gnome-camera-panel.desktop. For an empty panel the built
        // path would end in gnome--panel.desktop, but an empty QUrl is expected instead.
        QCOMPARE(TaviSystemPermissionKinds::settingsURL(kind), panel.isEmpty() ? QUrl() : QUrl::fromLocalFile(entry));

        // The caller's opener gets the panel's desktop entry.
        QList<QUrl> opened;
        // The overload taking an opener hands it the entry's URL and returns true only when a
        // panel exists.
        QCOMPARE(TaviPermissionCenter::openSystemSettings(kind, [&](const QUrl &url) { opened.append(url); }), !panel.isEmpty());
        QCOMPARE(opened, panel.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl::fromLocalFile(entry)});

        // Without one, GNOME Settings shows it; asked from a worker thread while this one serves it.
        const QString connectionName = QStringLiteral("fake-gnome-settings");
        FakeGnomeSettings settings;
        {
            // Named so that disconnectFromBus can drop it later. The local handle going out of
            // scope leaves the connection, its object and its service name in place.
            QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName);
            QVERIFY(bus.registerVirtualObject(QStringLiteral("/org/gnome/Settings"), &settings));
            QVERIFY(bus.registerService(QStringLiteral("org.gnome.Settings")));
        }
        std::optional<bool> shown;
        // The overload without an opener has to reach GNOME Settings over the session bus. `shown`
        // stays nullopt unless the call returns, which the compare below would catch.
        std::unique_ptr<QThread> worker(QThread::create([&] { shown = TaviPermissionCenter::openSystemSettings(kind); }));
        worker->start();
        // Spins this thread's event loop while polling, for up to 30 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 30000);
        // Drops the named connection, and with it the exported object and service name, before the
        // next row connects under the same name.
        QDBusConnection::disconnectFromBus(connectionName);
        QCOMPARE(shown, std::optional<bool>(!panel.isEmpty()));
        // Each record is the action name, a space and the panel, for example "launch-panel
        // camera".
        QCOMPARE(settings.activated(), panel.isEmpty() ? QStringList() : QStringList{"launch-panel " + panel});
    }

    // With XDG_DATA_DIRS at a folder that holds nothing and no fake service exported, every kind
    // should give an empty URL, never call the opener (the lambda fails the test if it does), and
    // return false from both overloads.
    void withoutGnomeSettingsNoPanelExists()
    {
        QuillonTestEnvironment env;
        ScopedEnvironment scoped;
        scoped.set("XDG_DATA_DIRS", env.root() + "/nothing-installed");
        for (TaviSystemPermissionKind kind : TaviSystemPermissionKinds::allCases()) {
            QCOMPARE(TaviSystemPermissionKinds::settingsURL(kind), QUrl());
            QVERIFY(!TaviPermissionCenter::openSystemSettings(kind, [](const QUrl &) { QFAIL("opened"); }));
            QVERIFY(!TaviPermissionCenter::openSystemSettings(kind));
        }
    }

    void requirementsAreClassified_data()
    {
        QTest::addColumn<QString>("requirement");
        QTest::addColumn<Status>("expected");
        // Expected classes: whitespace alone is unknown. A certificate clause (leaf, root or an
        // anchor), in any letter case, is a stable certificate even when a cdhash is also present.
        // A cdhash alone is ad hoc, and an identifier alone is unknown. The requirement text is
        // expected back trimmed: "  IDENTIFIER … H\"ab\"\n" is stored without its leading spaces
        // and trailing newline.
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
        // Only certificate statuses count as stable. Ad hoc statuses with different requirement
        // text compare unequal, so equality takes in the text as well as the kind.
        QVERIFY(Status::stableCertificate("x").isStableForTCC());
        QVERIFY(!Status::adHocCDHash("x").isStableForTCC());
        QVERIFY(Status::adHocCDHash("x") != Status::adHocCDHash("y"));
        // Programs here carry no signature.
        QCOMPARE(TaviPermissionCenter::codeSignatureStatus(QUrl::fromLocalFile(QCoreApplication::applicationFilePath())),
                 Status::unknown());
    }

    // MARK: - Full disk access

    void fullDiskAccessIsTheSandboxsQuestion_data()
    {
        QTest::addColumn<QString>("sandbox");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("expected");
        // Access is expected when there is no sandbox, when a Flatpak lists host (read-only too),
        // and for a classic or devmode Snap. It is refused for home or folder grants only, an
        // empty list, host revoked by a later !host, and a strict Snap or one with no stated
        // confinement.
        QTest::newRow("no sandbox") << "" << "" << true;
        QTest::newRow("flatpak with the host") << "flatpak" << "xdg-download;host;" << true;
        QTest::newRow("flatpak with the host read-only") << "flatpak" << "host:ro;" << true;
        QTest::newRow("flatpak with the home folder") << "flatpak" << "home;xdg-documents:ro;" << false;
        QTest::newRow("flatpak with nothing") << "flatpak" << "" << false;
        QTest::newRow("flatpak with the host taken back") << "flatpak" << "host;!host;" << false;
        QTest::newRow("strict snap") << "snap" << "confinement: strict" << false;
        QTest::newRow("snap of no stated confinement") << "snap" << "" << false;
        QTest::newRow("classic snap") << "snap" << "confinement: classic" << true;
        QTest::newRow("devmode snap") << "snap" << "confinement: 'devmode'" << true;
    }
    void fullDiskAccessIsTheSandboxsQuestion()
    {
        QFETCH(QString, sandbox);
        QFETCH(QString, setting);
        QFETCH(bool, expected);
        QuillonTestEnvironment env;
        const QString root = env.root() + "/root";
        QDir().mkpath(root);
        // detect is given the environment that sandboxFiles returned and the fake root, so no real
        // /.flatpak-info or $SNAP is read.
        const TaviSandbox found = TaviSandbox::detect(sandboxFiles(root, sandbox, setting), root);
        QCOMPARE(found.kind, sandbox == "flatpak" ? TaviSandbox::Kind::flatpak
                             : sandbox == "snap"  ? TaviSandbox::Kind::snap
                                                  : TaviSandbox::Kind::none);
        // The same answer is expected for every home, including a literal "~" and a missing
        // folder, and for both includeSystem values.
        for (const QString &home : {env.home(), QStringLiteral("~"), QStringLiteral("/nonexistent")}) {
            for (bool includeSystem : {false, true})
                QCOMPARE(TaviPermissionCenter::isFullDiskAccessGranted(home, includeSystem, found), expected);
        }
    }

    void thisProcessHasFullDiskAccess()
    {
        // The tests run outside any sandbox, in an empty home where no guarded file exists.
        QuillonTestEnvironment env;
        QCOMPARE(TaviSandbox::current().kind, TaviSandbox::Kind::none);
        // Both the test's empty home and includeSystem true are expected to give access.
        QVERIFY(TaviPermissionCenter::isFullDiskAccessGranted(env.home(), true));
    }

    // MARK: - Session checks

    void screenCaptureFollowsTheSessionType_data()
    {
        QTest::addColumn<QString>("sessionType");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("waylandDisplay");
        QTest::addColumn<bool>("expected");
        // Capture is expected for an x11 session, or for an unstated or tty session type with
        // DISPLAY set and no WAYLAND_DISPLAY. It is refused for wayland even with an XWayland
        // DISPLAY, whenever WAYLAND_DISPLAY is set, with no display at all, and for another type
        // such as mir.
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
        // An empty column unsets its variable, so the "no display" row runs with none of the three
        // set.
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
            // For -1 nothing is exported or named on this connection.
            if (service >= 0) {
                root = std::make_unique<QObject>();
                // The adaptor is owned by `root` and destroyed with it; its IsEnabled is true only
                // for row 1.
                new FakeAccessibilityStatus(root.get(), service == 1);
                QVERIFY(bus.registerObject(QStringLiteral("/org/a11y/bus"), root.get()));
                QVERIFY(bus.registerService(QStringLiteral("org.a11y.Bus")));
            }
        }
        std::optional<bool> granted;
        // `granted` is written only by the worker, so it stays nullopt unless
        // isAccessibilityGranted returns.
        std::unique_ptr<QThread> worker(QThread::create([&] { granted = TaviPermissionCenter::isAccessibilityGranted(true); }));
        worker->start();
        QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 30000);
        QCOMPARE(granted, std::optional<bool>(service == 1));
        {
            // A new handle to the same named connection, used to unregister the service and object
            // before the connection is dropped.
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
        // The executable path holds a space and a percent sign, which the Exec line has to quote
        // and escape. The id names the file under configHome()/autostart.
        const TaviLaunchAtLogin::Application app{"com.brimstead.test", "Quillon Test", "/opt/Quill on/bin/Quillon%"};
        const QString file = env.configHome() + "/autostart/com.brimstead.test.desktop";
        QVERIFY(!TaviLaunchAtLogin::isEnabled(app));

        // Enabling is expected to write the entry, and isEnabled is then expected to read it back
        // as true.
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
        // Disabling when no entry exists is still expected to succeed.
        QVERIFY(TaviLaunchAtLogin::setEnabled(false, app)); // nothing left to remove
    }

    void launchAtLoginReadsSwitchedOffEntries_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("expected");
        // Expected: a plain entry is enabled; Hidden=true or X-GNOME-Autostart-enabled=false in
        // the [Desktop Entry] group disables it; the same key in another group is ignored; and a
        // file with no [Desktop Entry] group counts as not enabled.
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
        // Closed so that the bytes are on disk before isEnabled reads the file.
        file.close();
        QCOMPARE(TaviLaunchAtLogin::isEnabled({"com.brimstead.test", "T", "/bin/true"}), expected);
    }

    void launchAtLoginFailsWhereNoEntryCanBe()
    {
        QuillonTestEnvironment env;
        // A plain file where the autostart folder must be.
        touch(env.configHome() + "/autostart");
        const TaviLaunchAtLogin::Application app{"com.brimstead.test", "T", "/bin/true"};
        // The folder cannot be created over the plain file, so enabling is expected to fail and
        // nothing to read as enabled.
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
        // The desktop file name carries a ".desktop" suffix; mainApplication is expected to drop
        // it for the id and to use the running binary as the executable.
        QGuiApplication::setDesktopFileName(QStringLiteral("com.brimstead.probe.desktop"));
        const TaviLaunchAtLogin::Application app = TaviLaunchAtLogin::mainApplication();
        QCOMPARE(app.id, QStringLiteral("com.brimstead.probe"));
        QCOMPARE(app.executable, QCoreApplication::applicationFilePath());
        // Clearing this process-wide name leaves later tests unaffected, and an empty name is
        // expected to give an empty id, so the default setEnabled(true) fails.
        QGuiApplication::setDesktopFileName(QString());
        QCOMPARE(TaviLaunchAtLogin::mainApplication().id, QString());
        QVERIFY(!TaviLaunchAtLogin::setEnabled(true));
    }
};

QTEST_MAIN(TestTaviSystemPermissions)
#include "tst_TaviSystemPermissions.moc"
