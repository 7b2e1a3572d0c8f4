// Whole-application benchmark on the private Tor network: an installed Quillon against a bare
// tor client with the same network lines.
//
//   bench_app --prefix <install prefix> [--runs N] [--idle-seconds S]
//
// 1. Connect time: a second launch `Quillon quillon://connect` hands the link to the running
//    Quillon; the time runs until its live tile turns success (bootstrap 100 %). The bare tor
//    runs the same wrapper with a SOCKS port of its own; its time runs until it logs
//    "Bootstrapped 100%". Both keep their data folders between runs, as a user's do (the first
//    run is a cold start). Median of N each, and the ratio.
// 2. Idle cost: the connected Quillon left alone for S seconds; CPU time and resident memory
//    of the application and of its tor apart, read from /proc.
//
// Everything stays on loopback: the network's relays listen on 127.0.0.x and tor joins no
// other network. The program runs inside a private session bus (run.sh starts one) and gives
// Quillon a private HOME and XDG tree and the offscreen platform.

#include "PrivateTorNetwork.h"
#include "QuillonCore/Models/TorSettings.h"
#include "QuillonCore/Services/TorDaemonSupervisor.h"
#include "QuillonCore/Services/TorSettingsStore.h"
#include "TaviKit/Platform/TaviSuiteFileIO.h"
#include "TaviKit/Suite/TaviLiveActivityTile.h"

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

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <optional>

namespace {

constexpr int kLimitMs = 180000;

void fail(const QString &message)
{
    std::fprintf(stderr, "bench_app: %s\n", qPrintable(message));
    std::exit(1);
}

// Waits (turning the event loop) until `done` holds; false after `limitMs`.
bool waitFor(const std::function<bool()> &done, int limitMs = kLimitMs, int stepMs = 10)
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

// /proc/<pid>/stat: fields after the command name; user and system time in clock ticks.
std::optional<quint64> cpuTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return std::nullopt;
    return fields.at(11).toULongLong() + fields.at(12).toULongLong(); // utime, stime
}

qint64 parentOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() : -1;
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
        if (!numeric || parentOf(pid) != parent)
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().split('\0').contains(argument))
            found << pid;
    }
    return found;
}

// A private desktop session: HOME and the XDG folders of this process (Quillon inherits them).
struct Session
{
    QTemporaryDir root;
    QString home() const { return root.filePath(QStringLiteral("home")); }
    QString productDirectory() const { return home() + QStringLiteral("/.local/share/Brimstead/Quillon"); }

    void enter(const QString &prefix) const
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
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_QUICK_BACKEND", "software");
        qputenv("GSETTINGS_BACKEND", "keyfile");
    }
};

struct Options
{
    QString prefix;
    int runs = 5;
    int idleSeconds = 60;
};

Options parse(const QStringList &arguments)
{
    Options options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        const QString value = arguments.value(i + 1);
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

class Bench
{
public:
    explicit Bench(Options options) : m_options(std::move(options)) {}

    int run()
    {
        m_session.enter(m_options.prefix);
        std::fprintf(stderr, "starting the private Tor network...\n");
        if (!m_network.start())
            fail(QStringLiteral("the private network did not start: ") + m_network.errorString());
        std::fprintf(stderr, "network ready after %lld ms\n", m_network.readyMilliseconds());

        // The prefix's tor is the network's wrapper: Quillon's binary locator finds it first.
        const QString torFolder = m_options.prefix + QStringLiteral("/libexec/quillon/bin");
        m_wrapper = m_network.writeTorWrapper(torFolder);
        if (m_wrapper.isEmpty())
            fail(QStringLiteral("cannot write the tor wrapper into ") + torFolder);

        TorSettings settings;
        settings.socksPort = PrivateTorNetwork::freeLoopbackPort();
        settings.controlPort = PrivateTorNetwork::freeLoopbackPort();
        settings.httpBridgePort = PrivateTorNetwork::freeLoopbackPort();
        settings.dnsPort = PrivateTorNetwork::freeLoopbackPort();
        settings.enableHTTPBridge = false;
        settings.autoEnableSystemSOCKSProxy = false;
        TorSettingsStore(m_session.productDirectory()).save(settings);

        startQuillon();
        QList<double> quillonMs;
        for (int run = 1; run <= m_options.runs; ++run) {
            quillonMs << connectQuillon();
            std::fprintf(stderr, "Quillon connect %d: %.0f ms\n", run, quillonMs.last());
            disconnectQuillon();
        }
        QList<double> torMs;
        QTemporaryDir torData;
        for (int run = 1; run <= m_options.runs; ++run) {
            torMs << bootstrapBareTor(torData.path());
            std::fprintf(stderr, "bare tor bootstrap %d: %.0f ms\n", run, torMs.last());
        }

        connectQuillon();
        const Idle idle = measureIdle();
        stopQuillon();
        m_network.stop();

        const double q = median(quillonMs);
        const double t = median(torMs);
        const auto list = [](const QList<double> &values) {
            QStringList texts;
            for (double v : values)
                texts << QString::number(v, 'f', 0);
            return texts.join(QStringLiteral(", "));
        };
        std::printf("\nQuillon on the private Tor network (%d runs, idle %d s)\n\n", m_options.runs, m_options.idleSeconds);
        std::printf("| measure | Quillon | bare tor | ratio |\n|---|---:|---:|---:|\n");
        std::printf("| connect to 100 %%, median | %.0f ms | %.0f ms | %.2f |\n", q, t, t > 0 ? q / t : 0.0);
        std::printf("| connect runs (ms) | %s | %s | |\n", qPrintable(list(quillonMs)), qPrintable(list(torMs)));
        std::printf("\n| idle, connected, %d s | CPU | RSS (mean) | RSS (peak) |\n|---|---:|---:|---:|\n", m_options.idleSeconds);
        std::printf("| Quillon (application) | %.2f %% | %.1f MiB | %.1f MiB |\n", idle.appCpu, idle.appMeanKiB / 1024.0,
                    idle.appPeakKiB / 1024.0);
        std::printf("| its tor | %.2f %% | %.1f MiB | %.1f MiB |\n", idle.torCpu, idle.torMeanKiB / 1024.0,
                    idle.torPeakKiB / 1024.0);
        return 0;
    }

private:
    struct Idle
    {
        double appCpu = 0, torCpu = 0;
        double appMeanKiB = 0, torMeanKiB = 0;
        qint64 appPeakKiB = 0, torPeakKiB = 0;
    };

    QString quillon() const { return m_options.prefix + QStringLiteral("/bin/Quillon"); }
    QString liveTile() const { return TaviSuiteFileIO::defaultTelemetryRoot() + QStringLiteral("/LiveTile/quillon.json"); }
    QString torrc() const { return TorDaemonSupervisor(m_session.productDirectory()).runtimePaths().torrcFile; }

    std::optional<TaviLiveActivityTile::Tone> tileTone() const
    {
        QFile file(liveTile());
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        const auto tile = TaviLiveActivityTile::fromJson(file.readAll());
        return tile ? std::optional(tile->tone) : std::nullopt;
    }

    void startQuillon()
    {
        m_quillon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_quillon.setStandardOutputFile(QProcess::nullDevice());
        m_quillon.start(quillon(), {});
        QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
        if (!m_quillon.waitForStarted() || !bus)
            fail(QStringLiteral("Quillon did not start (is a session bus there? run.sh starts one)"));
        if (!waitFor([&] { return bus->isServiceRegistered(QStringLiteral("com.brimstead.quillon")).value(); }))
            fail(QStringLiteral("Quillon did not take its name on the session bus"));
    }

    // A second launch with a link, as xdg-open starts one.
    void openLink(const QString &link)
    {
        QProcess second;
        second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        second.start(quillon(), {link});
        if (!second.waitForFinished(60000) || second.exitCode() != 0)
            fail(QStringLiteral("the second launch with %1 failed").arg(link));
    }

    double connectQuillon()
    {
        QElapsedTimer clock;
        clock.start();
        openLink(QStringLiteral("quillon://connect"));
        if (!waitFor([&] { return tileTone() == TaviLiveActivityTile::Tone::success; }))
            fail(QStringLiteral("Quillon did not reach 100 % (live tile: %1)").arg(QFile::exists(liveTile()) ? "present" : "none"));
        return double(clock.nsecsElapsed()) / 1e6;
    }

    void disconnectQuillon()
    {
        openLink(QStringLiteral("quillon://disconnect"));
        if (!waitFor([&] { return !QFile::exists(liveTile()) && childrenWithArgument(m_quillon.processId(), torrc().toUtf8()).isEmpty(); }))
            fail(QStringLiteral("Quillon did not disconnect"));
    }

    double bootstrapBareTor(const QString &dataDirectory)
    {
        QProcess tor;
        tor.setProcessChannelMode(QProcess::MergedChannels);
        QElapsedTimer clock;
        clock.start();
        // An empty torrc of its own (none of the system's), then the network's lines.
        const QString torrcFile = dataDirectory + QStringLiteral("/torrc");
        QFile(torrcFile).open(QIODevice::WriteOnly);
        tor.start(m_wrapper, {QStringLiteral("-f"), torrcFile, QStringLiteral("--DataDirectory"), dataDirectory, QStringLiteral("--SocksPort"),
                              QString::number(PrivateTorNetwork::freeLoopbackPort()), QStringLiteral("--ControlPort"),
                              QStringLiteral("0"), QStringLiteral("--Log"), QStringLiteral("notice stdout"),
                              QStringLiteral("__OwningControllerProcess"), QString::number(QCoreApplication::applicationPid())});
        QByteArray output;
        const bool done = waitFor([&] {
            output += tor.readAll();
            return output.contains("Bootstrapped 100%") || tor.state() == QProcess::NotRunning;
        });
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        tor.terminate();
        if (!tor.waitForFinished(10000)) {
            tor.kill();
            tor.waitForFinished();
        }
        if (!done || !output.contains("Bootstrapped 100%"))
            fail(QStringLiteral("the bare tor did not bootstrap:\n") + QString::fromUtf8(output.right(2000)));
        return ms;
    }

    Idle measureIdle()
    {
        const qint64 app = m_quillon.processId();
        const QList<qint64> tors = childrenWithArgument(app, torrc().toUtf8());
        if (tors.size() != 1)
            fail(QStringLiteral("Quillon's tor was not found"));
        const qint64 tor = tors.first();
        std::fprintf(stderr, "idle for %d s (Quillon %lld, its tor %lld)...\n", m_options.idleSeconds, app, tor);

        const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
        const std::optional<quint64> appStart = cpuTicks(app);
        const std::optional<quint64> torStart = cpuTicks(tor);
        QElapsedTimer clock;
        clock.start();
        Idle idle;
        int samples = 0;
        qint64 appSum = 0, torSum = 0;
        while (clock.elapsed() < qint64(m_options.idleSeconds) * 1000) {
            const qint64 a = residentKiB(app), t = residentKiB(tor);
            appSum += a;
            torSum += t;
            idle.appPeakKiB = std::max(idle.appPeakKiB, a);
            idle.torPeakKiB = std::max(idle.torPeakKiB, t);
            ++samples;
            QThread::msleep(1000); // sampling only; nothing else of this process runs meanwhile
        }
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        const std::optional<quint64> appEnd = cpuTicks(app);
        const std::optional<quint64> torEnd = cpuTicks(tor);
        if (!appStart || !appEnd || !torStart || !torEnd)
            fail(QStringLiteral("a process ended while idle"));
        idle.appCpu = double(*appEnd - *appStart) / double(ticksPerSecond) / seconds * 100.0;
        idle.torCpu = double(*torEnd - *torStart) / double(ticksPerSecond) / seconds * 100.0;
        idle.appMeanKiB = double(appSum) / samples;
        idle.torMeanKiB = double(torSum) / samples;
        return idle;
    }

    void stopQuillon()
    {
        ::kill(pid_t(m_quillon.processId()), SIGTERM);
        if (!m_quillon.waitForFinished(30000)) {
            m_quillon.kill();
            m_quillon.waitForFinished();
        }
    }

    Options m_options;
    PrivateTorNetwork m_network;
    Session m_session;
    QString m_wrapper;
    QProcess m_quillon;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Bench bench(parse(app.arguments()));
    return bench.run();
}
