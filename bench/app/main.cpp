// Whole-application benchmark: an installed Quillon on an X server of its own (Xvfb, Mesa's
// software OpenGL, as on a desktop without a GPU) and the private Tor network, against a bare
// tor client and a bare Qt Quick window, each measure once on a quiet machine and once with
// every core busy (stress-ng).
//
//   bench_app --prefix <install prefix> [--runs N] [--idle-seconds S] [--quiet-only]
//
// Quillon is measured two ways: with no tray host on the session bus (GNOME without the
// AppIndicator extension: the Studio window is the way in and stays open) and with one served
// (the Studio window closed, so hidden; Quillon lives in the tray).
//
// Rows (medians of N runs where a row is timed):
//   connect          a second launch `Quillon quillon://connect` until the live tile turns success
//                    (bootstrap 100 %), beside a bare tor's own "Bootstrapped 100%", both from
//                    the same state: both fresh (empty data directories) and both warm (each
//                    with its own data directory kept from the run before). Window open.
//   connect → map    from that moment until Quillon logs that its circuit map shows a three-hop
//                    circuit; after a fresh connect and after a warm one (a fresh tor builds
//                    its first circuits after it reports 100 %).
//   kill switch      tor SIGKILLed while the desktop proxy points at it, until GNOME's proxy
//                    settings read exactly as before the switch; window open and tray.
//   quit             SIGTERM to a connected Quillon with the proxy switched: until the proxy
//                    settings read as before, and until the process is gone; window open and
//                    tray. The bare tor's SIGTERM → gone beside it.
//   idle             the connected Quillon left alone for S seconds with its Studio window open
//                    (no tray host), and with it closed (tray host): CPU and resident memory of
//                    the application from /proc, its tor apart; the bare Qt Quick window (on
//                    the software scene graph, as Quillon on this display, and on OpenGL) and
//                    the bare tor over S seconds too.
//
// Everything stays on loopback. The program runs inside a private session bus (run.sh starts
// one), serves a tray host on it when a measure asks for one and gives Quillon a private HOME
// and XDG tree with GNOME's keyfile settings backend.

#include "FakeStatusNotifierWatcher.h"
#include "PrivateTorNetwork.h"
#include "QuillonCore/Models/TorSettings.h"
#include "QuillonCore/Services/TorDaemonSupervisor.h"
#include "QuillonCore/Services/TorSettingsStore.h"
#include "TaviKit/Platform/TaviSuiteFileIO.h"
#include "TaviKit/Suite/TaviLiveActivityTile.h"
#include "TaviKit/Utilities/TaviAppLogger.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <thread>

namespace {

constexpr int kLimitMs = 180000;
const QByteArray kStudioTitle = "Quillon \u2014 by Brimstead";

void fail(const QString &message)
{
    std::fprintf(stderr, "bench_app: %s\n", qPrintable(message));
    std::exit(1);
}

void note(const QString &message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

// Waits (turning the event loop) until `done` holds; false after `limitMs`.
bool waitFor(const std::function<bool()> &done, int limitMs = kLimitMs, int stepMs = 2)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, stepMs);
        QThread::msleep(stepMs);
    }
    return true;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n == 0 ? 0 : n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

double elapsedMs(const QElapsedTimer &clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

QList<QByteArray> statFields(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2).split(' ');
}

// User and system time in clock ticks.
std::optional<quint64> cpuTicks(qint64 pid)
{
    const QList<QByteArray> fields = statFields(pid);
    if (fields.size() < 13)
        return std::nullopt;
    return fields.at(11).toULongLong() + fields.at(12).toULongLong();
}

qint64 parentOf(qint64 pid)
{
    const QList<QByteArray> fields = statFields(pid);
    return fields.size() > 1 ? fields.at(1).toLongLong() : -1;
}

bool isRunning(qint64 pid)
{
    const QList<QByteArray> fields = statFields(pid);
    return !fields.isEmpty() && fields.first() != "Z" && fields.first() != "X";
}

// Resident memory in KiB (VmRSS).
qint64 residentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// The live children of `parent` whose command line holds `argument`.
QList<qint64> childrenWithArgument(qint64 parent, const QByteArray &argument)
{
    QList<qint64> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric || parentOf(pid) != parent || !isRunning(pid))
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().split('\0').contains(argument))
            found << pid;
    }
    return found;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// CPU (percent of one core) and resident memory of a set of processes over a stretch of time.
struct Usage
{
    double cpu = 0;
    double meanMiB = 0;
    double peakMiB = 0;
};

// Sampled after a few seconds of rest, so that what a start or a change left to do is not counted.
constexpr unsigned long kSettleMs = 5000;

QList<Usage> measureUsage(const QList<qint64> &pids, int seconds)
{
    QThread::msleep(kSettleMs);
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    QList<std::optional<quint64>> start;
    for (qint64 pid : pids)
        start << cpuTicks(pid);
    QList<qint64> sums(pids.size(), 0), peaks(pids.size(), 0);
    int samples = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < qint64(seconds) * 1000) {
        for (qsizetype i = 0; i < pids.size(); ++i) {
            const qint64 kib = residentKiB(pids.at(i));
            sums[i] += kib;
            peaks[i] = std::max(peaks.at(i), kib);
        }
        ++samples;
        QThread::msleep(1000); // sampling only; nothing else of this process runs meanwhile
    }
    const double elapsed = double(clock.nsecsElapsed()) / 1e9;
    QList<Usage> usages;
    for (qsizetype i = 0; i < pids.size(); ++i) {
        const std::optional<quint64> end = cpuTicks(pids.at(i));
        if (!start.at(i) || !end)
            fail(QStringLiteral("process %1 ended while idle").arg(pids.at(i)));
        usages << Usage{double(*end - *start.at(i)) / double(ticksPerSecond) / elapsed * 100.0,
                        double(sums.at(i)) / samples / 1024.0, double(peaks.at(i)) / 1024.0};
    }
    return usages;
}

// MARK: - X server

// An X server of our own; Quillon draws on it as on a desktop without a GPU.
class XServer
{
public:
    ~XServer() { stop(); }

    void start()
    {
        m_process.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                                 QStringLiteral("0"), QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"),
                                                 QStringLiteral("tcp")});
        if (!m_process.waitForStarted() || !waitFor([&] { return m_process.canReadLine(); }, 60000))
            fail(QStringLiteral("Xvfb did not start"));
        m_display = ":" + m_process.readLine().trimmed();
    }
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    QByteArray display() const { return m_display; }

private:
    QProcess m_process;
    QByteArray m_display;
};

// A top-level window on the display, as the window manager that Xvfb lacks would see it.
struct XWindows
{
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = 0;

    explicit XWindows(const QByteArray &display)
    {
        int screen = 0;
        connection = xcb_connect(display.constData(), &screen);
        if (xcb_connection_has_error(connection))
            fail(QStringLiteral("cannot open the display ") + QString::fromLatin1(display));
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    }
    ~XWindows() { xcb_disconnect(connection); }

    xcb_atom_t atom(const char *name) const
    {
        xcb_intern_atom_reply_t *reply =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }
    QByteArray property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type) const
    {
        xcb_get_property_reply_t *reply =
            xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, name, type, 0, 1024), nullptr);
        QByteArray value;
        if (reply)
            value = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
        std::free(reply);
        return value;
    }
    // The top-level windows of process `pid` titled `title`, with whether each is shown.
    QList<std::pair<xcb_window_t, bool>> find(qint64 pid, const QByteArray &title) const
    {
        const xcb_atom_t pidAtom = atom("_NET_WM_PID");
        const xcb_atom_t nameAtom = atom("_NET_WM_NAME");
        const xcb_atom_t utf8 = atom("UTF8_STRING");
        QList<std::pair<xcb_window_t, bool>> found;
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
        if (!tree)
            return found;
        const xcb_window_t *children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            const QByteArray owner = property(children[i], pidAtom, XCB_ATOM_CARDINAL);
            if (owner.size() != 4 || *reinterpret_cast<const quint32 *>(owner.constData()) != quint32(pid))
                continue;
            if (property(children[i], nameAtom, utf8) != title)
                continue;
            xcb_get_window_attributes_reply_t *attributes =
                xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, children[i]), nullptr);
            found << std::pair(children[i], attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE);
            std::free(attributes);
        }
        std::free(tree);
        return found;
    }
    bool isShown(qint64 pid, const QByteArray &title) const
    {
        const auto windows = find(pid, title);
        return std::any_of(windows.cbegin(), windows.cend(), [](const auto &window) { return window.second; });
    }
    // What a window manager's close button sends: WM_DELETE_WINDOW.
    void close(qint64 pid, const QByteArray &title) const
    {
        const xcb_atom_t protocols = atom("WM_PROTOCOLS");
        const xcb_atom_t deleteWindow = atom("WM_DELETE_WINDOW");
        for (const auto &[window, shown] : find(pid, title)) {
            if (!shown)
                continue;
            xcb_client_message_event_t event{};
            event.response_type = XCB_CLIENT_MESSAGE;
            event.format = 32;
            event.window = window;
            event.type = protocols;
            event.data.data32[0] = deleteWindow;
            event.data.data32[1] = XCB_CURRENT_TIME;
            xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
        }
        xcb_flush(connection);
    }
};

// MARK: - Session

// A private desktop session: HOME and the XDG folders of this process (Quillon inherits them),
// the X server, GNOME's keyfile settings backend.
struct Session
{
    QTemporaryDir root;
    QString home() const { return root.filePath(QStringLiteral("home")); }
    QString productDirectory() const { return home() + QStringLiteral("/.local/share/Brimstead/Quillon"); }
    QString keyfile() const { return home() + QStringLiteral("/.config/glib-2.0/settings/keyfile"); }

    void enter(const QString &prefix, const QByteArray &display) const
    {
        QDir().mkpath(home());
        QDir().mkpath(productDirectory());
        QDir().mkpath(root.filePath(QStringLiteral("runtime")));
        QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("HOME", home().toUtf8());
        qputenv("XDG_DATA_HOME", (home() + QStringLiteral("/.local/share")).toUtf8());
        qputenv("XDG_CONFIG_HOME", (home() + QStringLiteral("/.config")).toUtf8());
        qputenv("XDG_CACHE_HOME", (home() + QStringLiteral("/.cache")).toUtf8());
        qputenv("XDG_RUNTIME_DIR", root.filePath(QStringLiteral("runtime")).toUtf8());
        qputenv("XDG_DATA_DIRS", (prefix + QStringLiteral("/share:/usr/local/share:/usr/share")).toUtf8());
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("DISPLAY", display);
        // Quillon chooses its scene graph itself, as on a user's desktop.
        qunsetenv("QT_QUICK_BACKEND");
        qunsetenv("QSG_RHI_BACKEND");
        qputenv("GSETTINGS_BACKEND", "keyfile");
    }
};

QString gsettings(const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("gsettings"), arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        fail(QStringLiteral("gsettings %1 failed").arg(arguments.join(QLatin1Char(' '))));
    return QString::fromUtf8(process.readAll());
}

QString proxySettings()
{
    return gsettings({QStringLiteral("list-recursively"), QStringLiteral("org.gnome.system.proxy")});
}

struct Options
{
    QString prefix;
    int runs = 5;
    int idleSeconds = 60;
    bool busy = true;
};

Options parse(const QStringList &arguments)
{
    Options options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        const QString value = arguments.value(i + 1);
        if (a == QLatin1String("--quiet-only")) {
            options.busy = false;
            continue;
        }
        if (a == QLatin1String("--prefix"))
            options.prefix = value;
        else if (a == QLatin1String("--runs"))
            options.runs = std::max(1, value.toInt());
        else if (a == QLatin1String("--idle-seconds"))
            options.idleSeconds = std::max(1, value.toInt());
        else
            fail(QStringLiteral("unknown argument ") + a);
        ++i;
    }
    if (options.prefix.isEmpty() || !QFileInfo(options.prefix + QStringLiteral("/bin/Quillon")).isExecutable())
        fail(QStringLiteral("--prefix must name a folder holding an installed Quillon (bin/Quillon)"));
    return options;
}

// How Quillon lives on the desktop during a measure.
enum class Way {
    windowOpen, // no tray host: the Studio window stays open
    tray,       // a tray host served: the Studio window closed (hidden)
};

// Quit and kill switch, measured one way.
struct WayResults
{
    QList<double> killSwitchMs, quitProxyMs, quitGoneMs;
};

// What one machine state (quiet or busy) measured.
struct Results
{
    // Connects from the same state as the bare tor's: empty data directories, or each with its
    // own kept from the run before.
    QList<double> connectFreshMs, connectWarmMs, mapFreshMs, mapWarmMs, bareTorFreshMs, bareTorWarmMs, bareTorQuitMs;
    WayResults windowOpen, tray;
    // bareWindow: the platform's default scene graph (OpenGL); bareSoftwareWindow: Qt Quick's
    // software scene graph, the one Quillon takes on this display.
    Usage visible, visibleTor, hidden, bareWindow, bareSoftwareWindow, bareTor;
    QString renderer;

    WayResults &way(Way w) { return w == Way::tray ? tray : windowOpen; }
};

class Bench
{
public:
    explicit Bench(Options options) : m_options(std::move(options)) {}

    int run()
    {
        m_x.start();
        m_session.enter(m_options.prefix, m_x.display());
        note(QStringLiteral("X server %1").arg(QString::fromLatin1(m_x.display())));
        if (!QDBusConnection::sessionBus().isConnected())
            fail(QStringLiteral("no session bus (run.sh starts one)"));
        note(QStringLiteral("starting the private Tor network..."));
        if (!m_network.start())
            fail(QStringLiteral("the private network did not start: ") + m_network.errorString());
        note(QStringLiteral("network ready after %1 ms").arg(m_network.readyMilliseconds()));

        // The prefix's tor is the network's wrapper: Quillon's binary locator finds it first.
        const QString torFolder = m_options.prefix + QStringLiteral("/libexec/quillon/bin");
        m_wrapper = m_network.writeTorWrapper(torFolder);
        if (m_wrapper.isEmpty())
            fail(QStringLiteral("cannot write the tor wrapper into ") + torFolder);

        // The user's own proxy, which the switch replaces and every way out must put back.
        gsettings({"set", "org.gnome.system.proxy", "mode", "'none'"});
        gsettings({"set", "org.gnome.system.proxy.socks", "host", "'socks.example.internal'"});
        gsettings({"set", "org.gnome.system.proxy.socks", "port", "1080"});
        m_proxyBefore = proxySettings();

        TorSettings settings;
        settings.socksPort = PrivateTorNetwork::freeLoopbackPort();
        settings.controlPort = PrivateTorNetwork::freeLoopbackPort();
        settings.httpBridgePort = PrivateTorNetwork::freeLoopbackPort();
        settings.dnsPort = PrivateTorNetwork::freeLoopbackPort();
        settings.enableHTTPBridge = false;
        settings.autoEnableSystemSOCKSProxy = true;
        TorSettingsStore(m_session.productDirectory()).save(settings);

        const Results quiet = measure(QStringLiteral("quiet"));
        std::optional<Results> busy;
        if (m_options.busy) {
            startStress();
            busy = measure(QStringLiteral("busy"));
            stopStress();
        }
        m_network.stop();
        printTable(quiet, busy);
        return 0;
    }

private:
    QString quillon() const { return m_options.prefix + QStringLiteral("/bin/Quillon"); }
    QString liveTile() const { return TaviSuiteFileIO::defaultTelemetryRoot() + QStringLiteral("/LiveTile/quillon.json"); }
    QString torrc() const { return TorDaemonSupervisor(m_session.productDirectory()).runtimePaths().torrcFile; }
    QString logFile() const
    {
        return TaviAppLogger::defaultDirectory(QStringLiteral("Quillon")) + QLatin1Char('/')
            + TaviAppLogger::slug(QStringLiteral("Quillon")) + QStringLiteral(".log");
    }
    int logCount(const QByteArray &text) const { return int(readFile(logFile()).count(text)); }

    std::optional<TaviLiveActivityTile::Tone> tileTone() const
    {
        const auto tile = TaviLiveActivityTile::fromJson(readFile(liveTile()));
        return tile ? std::optional(tile->tone) : std::nullopt;
    }

    bool proxySwitched() const { return readFile(m_session.keyfile()).contains("mode='manual'"); }

    // Waits until GNOME's proxy settings read as before the switch: gsettings is asked again
    // each time the keyfile changes; the time is that of the change.
    std::optional<double> waitForProxyRestored(const QElapsedTimer &clock)
    {
        QByteArray last = readFile(m_session.keyfile());
        if (proxySettings() == m_proxyBefore)
            return elapsedMs(clock);
        std::optional<double> restoredAt;
        waitFor([&] {
            const QByteArray now = readFile(m_session.keyfile());
            if (now == last)
                return false;
            const double at = elapsedMs(clock);
            last = now;
            if (proxySettings() != m_proxyBefore)
                return false;
            restoredAt = at;
            return true;
        });
        return restoredAt;
    }

    // MARK: Quillon

    // Quillon started one way: without a tray host its Studio window opens and stays open;
    // with one, the window it opens at launch is closed (so hidden), as a user closes it.
    void startQuillon(Way way)
    {
        if (way == Way::tray && !m_tray.isRunning() && !m_tray.start())
            fail(QStringLiteral("the tray host did not start: ") + m_tray.lastError());
        if (way == Way::windowOpen && m_tray.isRunning())
            m_tray.stop();
        m_quillon = std::make_unique<QProcess>();
        m_quillon->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_quillon->setStandardOutputFile(QProcess::nullDevice());
        m_quillon->start(quillon(), {});
        QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
        if (!m_quillon->waitForStarted() || !bus)
            fail(QStringLiteral("Quillon did not start"));
        if (!waitFor([&] { return bus->isServiceRegistered(QStringLiteral("com.brimstead.quillon")).value(); }))
            fail(QStringLiteral("Quillon did not take its name on the session bus"));
        const qint64 app = m_quillon->processId();
        XWindows windows(m_x.display());
        if (!waitFor([&] { return windows.isShown(app, kStudioTitle); }))
            fail(QStringLiteral("the Studio window did not open at launch"));
        if (way == Way::tray) {
            windows.close(app, kStudioTitle);
            if (!waitFor([&] { return !windows.isShown(app, kStudioTitle); }))
                fail(QStringLiteral("the Studio window did not close"));
        }
    }

    // Whether the Studio window is on screen now.
    bool studioShown() const { return XWindows(m_x.display()).isShown(m_quillon->processId(), kStudioTitle); }

    // Quillon's tor data directory, emptied: the next connect starts as the bare tor's fresh one.
    void forgetQuillonTorData() const
    {
        const QString data = TorDaemonSupervisor(m_session.productDirectory()).runtimePaths().dataDirectory;
        if (quillonTor() > 0)
            fail(QStringLiteral("tor still runs; its data directory stays"));
        if (!QDir(data).removeRecursively())
            fail(QStringLiteral("cannot empty ") + data);
    }

    // A second launch with a link, as xdg-open starts one.
    void openLink(const QString &link)
    {
        QProcess second;
        second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        second.start(quillon(), {link});
        if (!second.waitForFinished(kLimitMs) || second.exitCode() != 0)
            fail(QStringLiteral("the second launch with %1 failed").arg(link));
    }

    qint64 quillonTor() const
    {
        const QList<qint64> tors = childrenWithArgument(m_quillon->processId(), torrc().toUtf8());
        return tors.size() == 1 ? tors.first() : -1;
    }

    // Connect through a link: the time to bootstrap 100 % and from there to a three-hop map;
    // returns once the proxy is switched too.
    std::pair<double, double> connect()
    {
        const int mapsBefore = logCount("Circuit map shows a 3-hop circuit");
        QElapsedTimer clock;
        clock.start();
        openLink(QStringLiteral("quillon://connect"));
        if (!waitFor([&] { return tileTone() == TaviLiveActivityTile::Tone::success; }))
            fail(QStringLiteral("Quillon did not reach 100 %"));
        const double connected = elapsedMs(clock);
        if (!waitFor([&] { return logCount("Circuit map shows a 3-hop circuit") > mapsBefore; }))
            fail(QStringLiteral("Quillon's map did not show a three-hop circuit"));
        const double map = elapsedMs(clock) - connected;
        if (!waitFor([&] { return proxySwitched(); }))
            fail(QStringLiteral("Quillon did not switch the desktop proxy"));
        return {connected, map};
    }

    // tor SIGKILLed: until the proxy reads as before. Quillon is left in its error state.
    double killSwitch()
    {
        const qint64 tor = quillonTor();
        if (tor < 0 || !proxySwitched())
            fail(QStringLiteral("no tor or no switched proxy before the kill switch"));
        QElapsedTimer clock;
        clock.start();
        ::kill(pid_t(tor), SIGKILL);
        const std::optional<double> restored = waitForProxyRestored(clock);
        if (!restored)
            fail(QStringLiteral("the kill switch did not restore the proxy"));
        if (!waitFor([&] { return tileTone() == TaviLiveActivityTile::Tone::danger; }))
            fail(QStringLiteral("Quillon did not show the kill switch"));
        return *restored;
    }

    // SIGTERM while connected with the proxy switched: until the proxy reads as before, and
    // until the process is gone. The end is seen on a thread of its own (the process's pidfd),
    // so that asking gsettings about the proxy meanwhile does not delay it.
    std::pair<double, double> quit()
    {
        if (!proxySwitched())
            fail(QStringLiteral("no switched proxy before the quit"));
        const int pidfd = int(::syscall(SYS_pidfd_open, pid_t(m_quillon->processId()), 0));
        if (pidfd < 0)
            fail(QStringLiteral("pidfd_open: ") + QString::fromLocal8Bit(std::strerror(errno)));
        QByteArray last = readFile(m_session.keyfile());
        std::optional<double> restored;
        std::atomic<double> gone{-1};
        QElapsedTimer clock;
        clock.start();
        std::thread watcher([&] {
            pollfd p{pidfd, POLLIN, 0};
            while (::poll(&p, 1, kLimitMs) < 0 && errno == EINTR) {
            }
            gone = elapsedMs(clock);
        });
        ::kill(pid_t(m_quillon->processId()), SIGTERM);
        waitFor([&] {
            const QByteArray now = readFile(m_session.keyfile());
            if (!restored && now != last) {
                const double at = elapsedMs(clock);
                last = now;
                if (proxySettings() == m_proxyBefore)
                    restored = at;
            }
            return restored && gone >= 0;
        });
        watcher.join();
        ::close(pidfd);
        if (!restored || gone < 0)
            fail(QStringLiteral("Quillon did not end with the proxy restored"));
        m_quillon->waitForFinished(kLimitMs); // already gone: only its status is collected
        m_quillon.reset();
        return {*restored, gone};
    }

    // MARK: Bare references

    struct BareTor
    {
        std::unique_ptr<QProcess> process;
        double bootstrapMs = 0;
    };

    BareTor startBareTor(const QString &dataDirectory)
    {
        BareTor bare{std::make_unique<QProcess>(), 0};
        QProcess &tor = *bare.process;
        tor.setProcessChannelMode(QProcess::MergedChannels);
        const QString torrcFile = dataDirectory + QStringLiteral("/torrc");
        QDir().mkpath(dataDirectory);
        QFile(torrcFile).open(QIODevice::WriteOnly); // an empty torrc of its own, none of the system's
        QElapsedTimer clock;
        clock.start();
        tor.start(m_wrapper, {QStringLiteral("-f"), torrcFile, QStringLiteral("--DataDirectory"), dataDirectory,
                              QStringLiteral("--SocksPort"), QString::number(PrivateTorNetwork::freeLoopbackPort()),
                              QStringLiteral("--ControlPort"), QStringLiteral("0"), QStringLiteral("--Log"),
                              QStringLiteral("notice stdout"), QStringLiteral("__OwningControllerProcess"),
                              QString::number(QCoreApplication::applicationPid())});
        QByteArray output;
        const bool done = waitFor([&] {
            output += tor.readAll();
            return output.contains("Bootstrapped 100%") || tor.state() == QProcess::NotRunning;
        });
        bare.bootstrapMs = elapsedMs(clock);
        if (!done || !output.contains("Bootstrapped 100%"))
            fail(QStringLiteral("the bare tor did not bootstrap:\n") + QString::fromUtf8(output.right(2000)));
        return bare;
    }

    // SIGTERM → gone.
    static double stopBareTor(BareTor &bare)
    {
        QElapsedTimer clock;
        clock.start();
        bare.process->terminate();
        if (!bare.process->waitForFinished(kLimitMs)) {
            bare.process->kill();
            bare.process->waitForFinished();
        }
        return elapsedMs(clock);
    }

    // MARK: One machine state

    static QString wayName(Way way) { return way == Way::tray ? QStringLiteral("tray") : QStringLiteral("window open"); }

    // Connect, then the kill switch; returns the connect time. `fresh`: tor's data directory
    // was emptied before (its first circuits are built after the bootstrap's 100 %).
    double connectAndKill(Results &results, Way way, const QString &label, bool fresh = false)
    {
        const auto [connected, map] = connect();
        (fresh ? results.mapFreshMs : results.mapWarmMs) << map;
        results.way(way).killSwitchMs << killSwitch();
        note(QStringLiteral("%1: connect %2 ms, map +%3 ms, kill switch %4 ms")
                 .arg(label)
                 .arg(connected, 0, 'f', 0)
                 .arg(map, 0, 'f', 0)
                 .arg(results.way(way).killSwitchMs.last(), 0, 'f', 1));
        return connected;
    }

    // Quit N times one way, each from a fresh start (the first from the running Quillon).
    void quitRuns(Results &results, Way way, const QString &state)
    {
        for (int run = 1; run <= m_options.runs; ++run) {
            if (run > 1) {
                startQuillon(way);
                connect();
            }
            if (studioShown() != (way == Way::windowOpen))
                fail(QStringLiteral("the Studio window is not as the measure needs it"));
            const auto [proxy, gone] = quit();
            results.way(way).quitProxyMs << proxy;
            results.way(way).quitGoneMs << gone;
            note(QStringLiteral("%1 run %2, %3: quit, proxy restored %4 ms, gone %5 ms")
                     .arg(state)
                     .arg(run)
                     .arg(wayName(way))
                     .arg(proxy, 0, 'f', 1)
                     .arg(gone, 0, 'f', 1));
        }
    }

    Results measure(const QString &state)
    {
        Results results;
        note(QStringLiteral("== %1").arg(state));

        // No tray host: the Studio window stays open. Each run connects fresh (tor's data
        // directory emptied) and then warm (the directory that connect left).
        startQuillon(Way::windowOpen);
        for (int run = 1; run <= m_options.runs; ++run) {
            forgetQuillonTorData();
            results.connectFreshMs << connectAndKill(results, Way::windowOpen,
                                                     QStringLiteral("%1 run %2, fresh").arg(state).arg(run), true);
            results.connectWarmMs << connectAndKill(results, Way::windowOpen,
                                                    QStringLiteral("%1 run %2, warm").arg(state).arg(run));
        }
        connect();
        results.renderer = rendererLine();
        if (!studioShown())
            fail(QStringLiteral("the Studio window is not shown"));
        note(QStringLiteral("%1: idle for %2 s with the window open...").arg(state).arg(m_options.idleSeconds));
        const QList<Usage> shown = measureUsage({m_quillon->processId(), quillonTor()}, m_options.idleSeconds);
        results.visible = shown.at(0);
        results.visibleTor = shown.at(1);
        quitRuns(results, Way::windowOpen, state);

        // A tray host: the Studio window closed.
        startQuillon(Way::tray);
        for (int run = 1; run <= m_options.runs; ++run)
            connectAndKill(results, Way::tray, QStringLiteral("%1 run %2, tray").arg(state).arg(run));
        connect();
        note(QStringLiteral("%1: idle for %2 s with the window closed...").arg(state).arg(m_options.idleSeconds));
        results.hidden = measureUsage({m_quillon->processId()}, m_options.idleSeconds).at(0);
        quitRuns(results, Way::tray, state);

        // The bare tor from the same states: fresh (a new data directory each run) and warm
        // (one directory, filled by a first run that is not counted).
        for (int run = 1; run <= m_options.runs; ++run) {
            QTemporaryDir fresh;
            BareTor bare = startBareTor(fresh.path());
            results.bareTorFreshMs << bare.bootstrapMs;
            results.bareTorQuitMs << stopBareTor(bare);
        }
        QTemporaryDir torData;
        {
            BareTor first = startBareTor(torData.path());
            stopBareTor(first);
        }
        XWindows windows(m_x.display());
        for (int run = 1; run <= m_options.runs; ++run) {
            BareTor bare = startBareTor(torData.path());
            results.bareTorWarmMs << bare.bootstrapMs;
            if (run < m_options.runs) {
                results.bareTorQuitMs << stopBareTor(bare);
                continue;
            }
            // The last one stays for the idle measure, beside the bare window.
            QProcess window, softwareWindow;
            QProcessEnvironment software = QProcessEnvironment::systemEnvironment();
            software.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
            softwareWindow.setProcessEnvironment(software);
            for (QProcess *w : {&window, &softwareWindow}) {
                w->setProcessChannelMode(QProcess::ForwardedErrorChannel);
                w->start(QStringLiteral(QUILLON_BENCH_BARE_WINDOW), {});
                if (!w->waitForStarted() || !waitFor([&] { return windows.isShown(w->processId(), "Bare Qt Quick window"); }))
                    fail(QStringLiteral("the bare Qt Quick window did not show"));
            }
            note(QStringLiteral("%1: bare windows and bare tor idle for %2 s...").arg(state).arg(m_options.idleSeconds));
            const QList<Usage> bareUsage = measureUsage(
                {window.processId(), softwareWindow.processId(), bare.process->processId()}, m_options.idleSeconds);
            results.bareWindow = bareUsage.at(0);
            results.bareSoftwareWindow = bareUsage.at(1);
            results.bareTor = bareUsage.at(2);
            for (QProcess *w : {&window, &softwareWindow}) {
                w->terminate();
                w->waitForFinished();
            }
            results.bareTorQuitMs << stopBareTor(bare);
        }
        return results;
    }

    // The log's word on the scene graph ("Views render with the software scene graph (...)").
    QString rendererLine() const
    {
        const QList<QByteArray> lines = readFile(logFile()).split('\n');
        for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
            const qsizetype at = line->indexOf("Views render ");
            if (at >= 0)
                return QString::fromUtf8(line->mid(at, line->indexOf('"', at) - at));
        }
        return QStringLiteral("(not logged)");
    }

    // MARK: Every core busy

    void startStress()
    {
        const int cores = QThread::idealThreadCount();
        note(QStringLiteral("stress-ng on %1 cores").arg(cores));
        m_stress.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_stress.setStandardOutputFile(QProcess::nullDevice());
        m_stress.start(QStringLiteral("stress-ng"), {QStringLiteral("--cpu"), QString::number(cores), QStringLiteral("--quiet")});
        if (!m_stress.waitForStarted())
            fail(QStringLiteral("stress-ng did not start (install-deps.sh installs it)"));
        QThread::msleep(2000);
    }
    void stopStress()
    {
        ::kill(pid_t(m_stress.processId()), SIGINT);
        if (!m_stress.waitForFinished(30000)) {
            m_stress.kill();
            m_stress.waitForFinished();
        }
    }

    // MARK: The table

    static QString ms(double value) { return QString::number(value, 'f', value < 10 ? 1 : 0) + QStringLiteral(" ms"); }
    static QString ratio(double a, double b) { return b > 0 ? QString::number(a / b, 'f', 2) + QStringLiteral("×") : QStringLiteral("—"); }
    static QString cpu(double value) { return QString::number(value, 'f', 2) + QStringLiteral(" %"); }
    static QString mib(double value) { return QString::number(value, 'f', 1) + QStringLiteral(" MiB"); }

    void printTable(const Results &quiet, const std::optional<Results> &busy) const
    {
        const auto cell = [&](const std::function<QString(const Results &)> &format, bool fromBusy) {
            return fromBusy ? (busy ? format(*busy) : QStringLiteral("—")) : format(quiet);
        };
        std::printf("\nQuillon on Xvfb %s and the private Tor network (%d runs, idle %d s), %s\n",
                    m_x.display().constData(), m_options.runs, m_options.idleSeconds, qPrintable(quiet.renderer));
        std::printf("\n| measure | goal | quiet | every core busy | reference | reference, quiet | reference, busy | ratio, quiet | ratio, busy |\n"
                    "|---|---|---:|---:|---|---:|---:|---:|---:|\n");
        const auto row = [&](const char *measure, const char *goal, const std::function<double(const Results &)> &value,
                             const char *reference, const std::function<double(const Results &)> &referenceValue,
                             const std::function<QString(double)> &format) {
            const auto measured = [&](bool fromBusy) { return cell([&](const Results &r) { return format(value(r)); }, fromBusy); };
            const auto referenceCell = [&](bool fromBusy) {
                return referenceValue ? cell([&](const Results &r) { return format(referenceValue(r)); }, fromBusy)
                                      : QStringLiteral("—");
            };
            const auto ratioCell = [&](bool fromBusy) {
                return referenceValue ? cell([&](const Results &r) { return ratio(value(r), referenceValue(r)); }, fromBusy)
                                      : QStringLiteral("—");
            };
            std::printf("| %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", measure, goal, qPrintable(measured(false)),
                        qPrintable(measured(true)), *reference ? reference : "—", qPrintable(referenceCell(false)),
                        qPrintable(referenceCell(true)), qPrintable(ratioCell(false)), qPrintable(ratioCell(true)));
        };
        row("connect → bootstrap 100 %, both fresh (empty data directories), median", "—",
            [](const Results &r) { return median(r.connectFreshMs); }, "bare tor, fresh",
            [](const Results &r) { return median(r.bareTorFreshMs); }, ms);
        row("connect → bootstrap 100 %, both warm (each its data directory kept from the run before), median", "—",
            [](const Results &r) { return median(r.connectWarmMs); }, "bare tor, warm",
            [](const Results &r) { return median(r.bareTorWarmMs); }, ms);
        row("connect → map shows three hops, after 100 %, fresh, median", "≤ 500 ms",
            [](const Results &r) { return median(r.mapFreshMs); }, "", nullptr, ms);
        row("connect → map shows three hops, after 100 %, warm, median", "≤ 500 ms",
            [](const Results &r) { return median(r.mapWarmMs); }, "", nullptr, ms);
        row("kill switch, window open (no tray host): tor SIGKILL → proxy as before, median", "≤ 100 ms; busy ≤ 1 s",
            [](const Results &r) { return median(r.windowOpen.killSwitchMs); }, "", nullptr, ms);
        row("kill switch, tray (window closed): tor SIGKILL → proxy as before, median", "≤ 100 ms; busy ≤ 1 s",
            [](const Results &r) { return median(r.tray.killSwitchMs); }, "", nullptr, ms);
        row("quit, window open (no tray host): SIGTERM → proxy as before, median", "first; ≤ 300 ms; busy ≤ 1 s",
            [](const Results &r) { return median(r.windowOpen.quitProxyMs); }, "", nullptr, ms);
        row("quit, window open (no tray host): SIGTERM → gone, median", "≤ 300 ms; busy ≤ 1 s",
            [](const Results &r) { return median(r.windowOpen.quitGoneMs); }, "bare tor SIGTERM → gone",
            [](const Results &r) { return median(r.bareTorQuitMs); }, ms);
        row("quit, tray (window closed): SIGTERM → proxy as before, median", "first; ≤ 300 ms; busy ≤ 1 s",
            [](const Results &r) { return median(r.tray.quitProxyMs); }, "", nullptr, ms);
        row("quit, tray (window closed): SIGTERM → gone, median", "≤ 300 ms; busy ≤ 1 s",
            [](const Results &r) { return median(r.tray.quitGoneMs); }, "bare tor SIGTERM → gone",
            [](const Results &r) { return median(r.bareTorQuitMs); }, ms);
        row("idle, window open (no tray host): CPU", "≤ 0.5 %", [](const Results &r) { return r.visible.cpu; },
            "bare window, software", [](const Results &r) { return r.bareSoftwareWindow.cpu; }, cpu);
        row("idle, window open (no tray host): RSS (mean)", "≤ 1.5× bare window",
            [](const Results &r) { return r.visible.meanMiB; }, "bare window, software",
            [](const Results &r) { return r.bareSoftwareWindow.meanMiB; }, mib);
        row("idle, tray (window closed): CPU", "≤ 0.5 %", [](const Results &r) { return r.hidden.cpu; },
            "bare window, software", [](const Results &r) { return r.bareSoftwareWindow.cpu; }, cpu);
        row("idle, tray (window closed): RSS (mean)", "≤ 1.5× bare window", [](const Results &r) { return r.hidden.meanMiB; },
            "bare window, software", [](const Results &r) { return r.bareSoftwareWindow.meanMiB; }, mib);
        row("idle, window open: RSS against the bare window on OpenGL", "—",
            [](const Results &r) { return r.visible.meanMiB; }, "bare window, OpenGL",
            [](const Results &r) { return r.bareWindow.meanMiB; }, mib);
        row("idle: Quillon's tor CPU", "—", [](const Results &r) { return r.visibleTor.cpu; }, "bare tor",
            [](const Results &r) { return r.bareTor.cpu; }, cpu);
        row("idle: Quillon's tor RSS (mean)", "—", [](const Results &r) { return r.visibleTor.meanMiB; }, "bare tor",
            [](const Results &r) { return r.bareTor.meanMiB; }, mib);

        const auto list = [](const QList<double> &values) {
            QStringList texts;
            for (double v : values)
                texts << QString::number(v, 'f', v < 10 ? 1 : 0);
            return texts.join(QStringLiteral(", "));
        };
        const auto runs = [&](const char *state, const Results &r) {
            std::printf("Runs (ms), %s: connect fresh %s, warm %s; bare tor fresh %s, warm %s; map fresh %s, warm %s; kill switch, "
                        "window open %s, tray %s; quit (proxy / gone), window open %s / %s, tray %s / %s\n",
                        state, qPrintable(list(r.connectFreshMs)), qPrintable(list(r.connectWarmMs)),
                        qPrintable(list(r.bareTorFreshMs)), qPrintable(list(r.bareTorWarmMs)),
                        qPrintable(list(r.mapFreshMs)), qPrintable(list(r.mapWarmMs)),
                        qPrintable(list(r.windowOpen.killSwitchMs)), qPrintable(list(r.tray.killSwitchMs)),
                        qPrintable(list(r.windowOpen.quitProxyMs)), qPrintable(list(r.windowOpen.quitGoneMs)),
                        qPrintable(list(r.tray.quitProxyMs)), qPrintable(list(r.tray.quitGoneMs)));
        };
        std::printf("\n");
        runs("quiet", quiet);
        if (busy)
            runs("busy", *busy);
        std::printf("Peak RSS, quiet: window open %s, closed %s, bare window %s (software), %s (OpenGL)\n",
                    qPrintable(mib(quiet.visible.peakMiB)), qPrintable(mib(quiet.hidden.peakMiB)),
                    qPrintable(mib(quiet.bareSoftwareWindow.peakMiB)), qPrintable(mib(quiet.bareWindow.peakMiB)));
    }

    Options m_options;
    XServer m_x;
    Session m_session;
    FakeStatusNotifierWatcher m_tray;
    PrivateTorNetwork m_network;
    QString m_wrapper;
    QString m_proxyBefore;
    std::unique_ptr<QProcess> m_quillon;
    QProcess m_stress;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Bench bench(parse(app.arguments()));
    return bench.run();
}
