#include "QuillonCore/Services/SystemSOCKSProxyGuard.h"

#include "QuillonCore/Platform/TorGnomeProxySettings.h"
#include "QuillonCore/Platform/TorProcessExecutable.h"
#include "QuillonCore/Platform/TorProcessStartTime.h"
#include "QuillonCore/Services/SystemSOCKSProxyError.h"
#include "QuillonCore/Services/TorProductDirectory.h"
#include "TaviKit/Localization/TaviText.h"
#include "TaviKit/Platform/TaviAtomicFile.h"
#include "TaviKit/Platform/TaviDesktopNotifier.h"
#include "TaviKit/Platform/TaviOwnFile.h"
#include "TaviKit/Suite/TaviSuiteTelemetryBus.h"
#include "TaviKit/Utilities/TaviAppLogger.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QHash>
#include <QPromise>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUuid>

#include <QCoro/QCoroFuture>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <limits>
#include <mutex>
#include <thread>

#include <unistd.h>

namespace {

using Kind = TorGnomeProxyState::Kind;

void logLine(TaviLogLevel level, const QString &category, const QString &message)
{
    TaviAppLogger::shared(QStringLiteral("Quillon")).log(level, category, message);
}

const QString kLoopback = QStringLiteral("127.0.0.1");
const QString kCategory = QStringLiteral("proxy-guard");

// One kind of proxy as networksetup names it in messages.
QString kindTitle(Kind kind)
{
    switch (kind) {
    case Kind::socks: return QStringLiteral("SOCKS proxy");
    case Kind::http: return QStringLiteral("web proxy");
    case Kind::https: return QStringLiteral("secure web proxy");
    case Kind::ftp: return QStringLiteral("FTP proxy");
    }
    return {};
}

// One proxy setting of a backup with the kind that puts it back.
struct RecordedProxy
{
    Kind kind;
    bool enabled;
    QString server;
    int port;

    // Switched on only with a server and a port to point at.
    bool on() const { return enabled && !server.isEmpty() && port > 0; }
};

QList<RecordedProxy> recordedProxies(const TorServiceProxyBackup &b)
{
    QList<RecordedProxy> proxies{
        {Kind::socks, b.socksEnabled, b.socksServer, b.socksPort},
        {Kind::http, b.webEnabled, b.webServer, b.webPort},
        {Kind::https, b.secureWebEnabled, b.secureWebServer, b.secureWebPort},
    };
    if (b.ftpProxy)
        proxies.append({Kind::ftp, b.ftpProxy->enabled, b.ftpProxy->server, b.ftpProxy->port});
    return proxies;
}

// What networksetup's "-get<kind>" reports of a kind.
SystemSOCKSProxyStatus statusOf(const TorGnomeProxyState &state, Kind kind)
{
    const auto &e = state.endpoint(kind);
    return SystemSOCKSProxyStatus{state.isEnabled(kind), e.host, e.port};
}

// The whole switch as one batch: SOCKS to Tor, the web proxies through the bridge when it runs,
// and the local addresses that bypass the proxy. No other proxy of the desktop may carry
// traffic around Tor meanwhile: a web proxy the user had (a company proxy in manual mode) is
// cleared when no bridge takes its place, and so is the FTP proxy. The backup holds every one
// of them for the restore.
TorGnomeProxyState switchedState(const TorGnomeProxyState &state, int socksPort, std::optional<int> httpPort)
{
    TorGnomeProxyState target = state;
    target.setProxy(Kind::socks, kLoopback, socksPort);
    target.setProxyState(Kind::socks, true);
    const bool bridge = httpPort && *httpPort >= 1024 && *httpPort <= 65535;
    for (Kind kind : {Kind::http, Kind::https, Kind::ftp}) {
        if (bridge && kind != Kind::ftp)
            target.setProxy(kind, kLoopback, *httpPort);
        else
            target.setProxy(kind, QString(), 0);
    }
    target.setBypassDomains({QStringLiteral("localhost"), kLoopback, QStringLiteral("::1"), QStringLiteral("*.local")});
    return target;
}

// A marker is far smaller; a larger file is no backup of ours.
constexpr qint64 kMaximumMarkerBytes = 1024 * 1024;

bool isThisProcess(const TorProxyGuardSnapshot &snapshot)
{
    // Also when no start time can be read here: then the marker was written without one.
    return snapshot.ownerPID == qint32(::getpid()) && snapshot.ownerStartTime == TorProcessStartTime::ofCurrentProcess();
}

} // namespace

// MARK: - The shared part

// Everything the worker's calls use. The worker holds it too, so a call the settings store
// keeps past the guard's end still finds it.
struct SystemSOCKSProxyGuard::Core
{
    QString markerPath;
    QString notificationService;
    QString desktopEntry;
    int quitRestoreDeadlineMs = kDefaultQuitRestoreDeadlineMs;

    // The marker as found, and whose it is.
    struct Found
    {
        enum class Kind {
            missing,
            unreadable,     // a file that cannot be decoded
            notQuillons,    // not a backup Quillon wrote (`problem` says why): never used
            thisProcess,
            runningQuillon, // another running Quillon's (its PID, start time and program)
            endedRun,       // written by a process that has ended
        };
        Kind kind = Kind::missing;
        std::optional<TorProxyGuardSnapshot> snapshot; // thisProcess, runningQuillon, endedRun
        QString problem;                               // unreadable, notQuillons: for the log
    };
    Found examineMarker() const;
    // The marker's content when it is a file only this user can have written, in this user's
    // private folder, and decodes; whoever it names as its writer.
    std::optional<TorProxyGuardSnapshot> readMarker() const;
    // Creates the marker's folder when missing and makes it private; throws when it cannot, or
    // when a link or another user's folder stands in its place.
    void makeMarkerFolderPrivate() const;
    void writeMarker(const TorProxyGuardSnapshot &snapshot) const;
    void removeMarker() const;
    // Keeps a marker that is not to be used beside the place of the next one, with a warning;
    // returns where it went. Throws when it cannot be moved.
    QString moveMarkerAside(const Found &found) const;

    TorServiceProxyBackup backupOf(const QString &service, const TorGnomeProxyState &state) const;
    static bool readsBackAsRecorded(const TorServiceProxyBackup &backup, const TorGnomeProxyState &state);
    // Nothing when every backup was put back and reads back as recorded; otherwise what failed.
    std::optional<QString> restoreSnapshot(const TorProxyGuardSnapshot &snapshot) const;

    TorProxyGuardSnapshot enable(int socksPort, std::optional<int> httpPort) const;
    RestoreOutcome restore() const;
    LaunchRecovery recoverOnLaunch() const;
};

// MARK: - The worker

// One thread that runs the guard's calls in the order they were given. A restore drops the
// switches queued before it that have not started.
class SystemSOCKSProxyGuard::Worker
{
public:
    using Role = CallRole;

    struct Job
    {
        Role role = Role::query;
        std::function<void()> run;
        std::function<void()> drop;
    };

    explicit Worker(int finishDeadlineMs)
        : m_state(std::make_shared<State>())
        , m_finishDeadlineMs(finishDeadlineMs)
    {
        m_thread = std::thread([state = m_state] { loop(*state); });
    }

    ~Worker()
    {
        std::deque<Job> dropped;
        bool finished = false;
        // The quit's deadline, once a teardown set one, bounds this wait too: one deadline for
        // the restore and the end of the call it left running.
        const std::chrono::milliseconds wait = m_finishBy.isForever()
            ? std::chrono::milliseconds(m_finishDeadlineMs)
            : std::chrono::milliseconds(std::max<qint64>(0, m_finishBy.remainingTime()));
        {
            std::unique_lock lock(m_state->lock);
            m_state->closed = true;
            dropped.swap(m_state->queue);
            m_state->changed.notify_all();
            // A worker between calls ends at once; only a call in progress is waited for.
            finished = m_state->changed.wait_for(lock, wait, [this] { return m_state->ended || !m_state->busy; });
        }
        for (Job &job : dropped)
            job.drop();
        if (finished) {
            m_thread.join();
        } else {
            // The running call waits for a settings store that does not answer: it keeps the
            // state it needs and ends by itself, if ever.
            logLine(TaviLogLevel::warn, kCategory,
                    QStringLiteral("A system proxy call is still waiting for the settings store; leaving it behind."));
            m_thread.detach();
        }
    }

    // The destructor waits for a running call until then at the latest.
    void finishBy(const QDeadlineTimer &deadline) { m_finishBy = deadline; }

    void post(Job job)
    {
        std::deque<Job> dropped;
        {
            std::lock_guard lock(m_state->lock);
            if (m_state->closed) {
                dropped.push_back(std::move(job));
            } else {
                if (job.role == Role::restore) {
                    // A restore undoes whatever switch would run before it: those are dropped.
                    auto moot = std::stable_partition(m_state->queue.begin(), m_state->queue.end(),
                                                      [](const Job &queued) { return queued.role != Role::switchOn; });
                    std::move(moot, m_state->queue.end(), std::back_inserter(dropped));
                    m_state->queue.erase(moot, m_state->queue.end());
                }
                m_state->queue.push_back(std::move(job));
                m_state->changed.notify_all();
            }
        }
        for (Job &d : dropped)
            d.drop();
    }

private:
    struct State
    {
        std::mutex lock;
        std::condition_variable changed;
        std::deque<Job> queue;
        bool closed = false;
        bool busy = false; // a call runs
        bool ended = false;
    };

    static void loop(State &state)
    {
        std::unique_lock lock(state.lock);
        for (;;) {
            state.changed.wait(lock, [&] { return state.closed || !state.queue.empty(); });
            if (state.queue.empty())
                break;
            Job job = std::move(state.queue.front());
            state.queue.pop_front();
            state.busy = true;
            lock.unlock();
            job.run();
            job = {};
            lock.lock();
            state.busy = false;
            state.changed.notify_all();
        }
        state.ended = true;
        state.changed.notify_all();
    }

    std::shared_ptr<State> m_state;
    int m_finishDeadlineMs;
    QDeadlineTimer m_finishBy{QDeadlineTimer::Forever};
    std::thread m_thread;
};

// Runs `work` on the worker and resumes the awaiting coroutine on its own thread (through its
// event loop) with the result or the exception; a dropped switch ends with Superseded.
template <typename T, typename Work>
QCoro::Task<T> SystemSOCKSProxyGuard::submit(CallRole role, Work work)
{
    struct Outcome
    {
        std::optional<T> value;
        std::exception_ptr error;
    };
    auto promise = std::make_shared<QPromise<std::shared_ptr<Outcome>>>();
    QFuture<std::shared_ptr<Outcome>> future = promise->future();
    promise->start();
    auto finish = [promise](std::shared_ptr<Outcome> outcome) {
        promise->addResult(std::move(outcome));
        promise->finish();
    };
    Worker::Job job;
    job.role = role;
    job.run = [work = std::move(work), finish] {
        auto outcome = std::make_shared<Outcome>();
        try {
            outcome->value.emplace(work());
        } catch (...) {
            outcome->error = std::current_exception();
        }
        finish(outcome);
    };
    job.drop = [finish] {
        auto outcome = std::make_shared<Outcome>();
        outcome->error = std::make_exception_ptr(Superseded());
        finish(outcome);
    };
    m_worker->post(std::move(job));
    const std::shared_ptr<Outcome> outcome = co_await future;
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    co_return std::move(*outcome->value);
}

// MARK: - Construction

const QString SystemSOCKSProxyGuard::markerFileName = QStringLiteral("tor-proxy-guard.json");
const QString SystemSOCKSProxyGuard::serviceName = QStringLiteral("GNOME Proxy");

SystemSOCKSProxyGuard::Superseded::Superseded()
    : std::runtime_error("superseded by a later restore of the system proxy")
{
}

SystemSOCKSProxyGuard::SystemSOCKSProxyGuard()
    : SystemSOCKSProxyGuard(std::nullopt, Options())
{
}

SystemSOCKSProxyGuard::SystemSOCKSProxyGuard(const std::optional<QString> &baseDirectory)
    : SystemSOCKSProxyGuard(baseDirectory, Options())
{
}

SystemSOCKSProxyGuard::SystemSOCKSProxyGuard(const std::optional<QString> &baseDirectory, const Options &options)
    : m_core(std::make_shared<Core>())
{
    m_core->markerPath = (baseDirectory ? *baseDirectory : TorProductDirectory::path()) + QLatin1Char('/') + markerFileName;
    m_core->notificationService =
        options.notificationService.isEmpty() ? TaviDesktopNotifier::defaultService : options.notificationService;
    m_core->desktopEntry = options.desktopEntry;
    m_core->quitRestoreDeadlineMs = options.quitRestoreDeadlineMs > 0 ? options.quitRestoreDeadlineMs : kDefaultQuitRestoreDeadlineMs;
    m_worker = std::make_unique<Worker>(m_core->quitRestoreDeadlineMs);
}

SystemSOCKSProxyGuard::~SystemSOCKSProxyGuard() = default;

QString SystemSOCKSProxyGuard::markerPath() const
{
    return m_core->markerPath;
}

// MARK: - Parsers

QStringList SystemSOCKSProxyGuard::filterServiceList(const QString &output)
{
    QStringList services;
    const auto pieces = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &piece : pieces) {
        const QString name = piece.trimmed();
        if (name.isEmpty() || name.startsWith(QLatin1String("An asterisk")) || name.startsWith(QLatin1Char('*')))
            continue;
        services << name;
    }
    return services;
}

std::optional<QString> SystemSOCKSProxyGuard::selectPrimaryNetworkService(const QString &output)
{
    const QStringList services = filterServiceList(output);
    static const char *const kPreferred[] = {"Wi-Fi", "Ethernet", "USB 10/100/1000 LAN", "Thunderbolt Ethernet"};
    for (const char *preferred : kPreferred) {
        for (const QString &s : services) {
            if (s.compare(QLatin1String(preferred), Qt::CaseInsensitive) == 0)
                return s;
        }
    }
    if (services.isEmpty())
        return std::nullopt;
    return services.first();
}

std::optional<QString> SystemSOCKSProxyGuard::mapDeviceToNetworkService(const QString &deviceText, const QString &output)
{
    const QString device = deviceText.trimmed();
    if (device.isEmpty())
        return std::nullopt;
    std::optional<QString> current;
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    const auto lines = output.split(lineBreak);
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('(')) && line.contains(QLatin1Char(')'))
            && !line.startsWith(QLatin1String("(Hardware Port:"))) {
            const QString name = line.mid(line.indexOf(QLatin1Char(')')) + 1).trimmed();
            if (name.isEmpty() || name.startsWith(QLatin1Char('*')))
                current.reset();
            else
                current = name;
            continue;
        }
        if (current
            && (line.contains(QStringLiteral("Device: ") + device + QLatin1Char(')'))
                || line.contains(QStringLiteral("Device: ") + device + QLatin1Char(','))))
            return current;
    }
    return std::nullopt;
}

SystemSOCKSProxyStatus SystemSOCKSProxyGuard::parseNetworkSetupSOCKSStatus(const QString &output)
{
    SystemSOCKSProxyStatus status;
    const auto pieces = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    for (const QString &piece : pieces) {
        const QString line = piece.trimmed();
        const QString lower = line.toLower();
        if (lower.startsWith(QLatin1String("enabled:"))) {
            const QString value = line.mid(8).trimmed().toLower();
            status.enabled = value == QLatin1String("yes") || value == QLatin1String("on") || value == QLatin1String("1");
        } else if (lower.startsWith(QLatin1String("server:"))) {
            status.server = line.mid(7).trimmed();
        } else if (lower.startsWith(QLatin1String("port:"))) {
            const QString value = line.mid(5).trimmed();
            bool ok = false;
            const qint64 port = integer.match(value).hasMatch() ? value.toLongLong(&ok) : 0;
            // Kept in an int like the rest of the guard; out-of-range values read as 0.
            status.port = ok && port >= std::numeric_limits<int>::min() && port <= std::numeric_limits<int>::max() ? int(port) : 0;
        }
    }
    return status;
}

QStringList SystemSOCKSProxyGuard::parseBypassDomains(const QString &output)
{
    QStringList domains;
    const auto pieces = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &piece : pieces) {
        const QString line = piece.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("There aren't any bypass domains")))
            continue;
        domains << line;
    }
    return domains;
}

std::optional<QString> SystemSOCKSProxyGuard::parseProxyMode(const QString &output)
{
    const auto pieces = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &piece : pieces) {
        const QString line = piece.trimmed();
        if (!line.startsWith(QLatin1String("Mode:"), Qt::CaseInsensitive))
            continue;
        const QString mode = line.mid(5).trimmed().toLower();
        if (TorServiceProxyBackup::isValidProxyMode(mode))
            return mode;
        return std::nullopt;
    }
    return std::nullopt;
}

// MARK: - Detection and reading

std::optional<QString> SystemSOCKSProxyGuard::detectPrimaryNetworkService() const
{
    // GNOME keeps one set of proxy settings for the whole session: one service.
    if (!TorGnomeProxySettings::isInstalled())
        return std::nullopt;
    return serviceName;
}

QStringList SystemSOCKSProxyGuard::detectActiveNetworkServices() const
{
    const std::optional<QString> primary = detectPrimaryNetworkService();
    return primary ? QStringList{*primary} : QStringList{};
}

namespace {

std::optional<SystemSOCKSProxyStatus> readStatus(const QString &service, Kind kind)
{
    if (service != SystemSOCKSProxyGuard::serviceName)
        return std::nullopt;
    try {
        return statusOf(TorGnomeProxySettings::read(), kind);
    } catch (const TorGnomeProxySettings::Failure &) {
        return std::nullopt;
    }
}

} // namespace

std::optional<SystemSOCKSProxyStatus> SystemSOCKSProxyGuard::readCurrentSystemSOCKS(const QString &service) const
{
    return readStatus(service, Kind::socks);
}

std::optional<SystemSOCKSProxyStatus> SystemSOCKSProxyGuard::readCurrentWebProxy(const QString &service) const
{
    return readStatus(service, Kind::http);
}

std::optional<SystemSOCKSProxyStatus> SystemSOCKSProxyGuard::readCurrentSecureWebProxy(const QString &service) const
{
    return readStatus(service, Kind::https);
}

SystemSOCKSProxyGuard::LiveState SystemSOCKSProxyGuard::verifySystemProxyLive(int expectedSocksPort,
                                                                              std::optional<int> expectedHTTPPort) const
{
    const auto service = detectPrimaryNetworkService();
    if (!service)
        return {};
    auto pointsHere = [](const std::optional<SystemSOCKSProxyStatus> &s, int port) {
        return s && s->enabled && s->server == kLoopback && s->port == port;
    };
    const bool socksActive = pointsHere(readCurrentSystemSOCKS(*service), expectedSocksPort);
    if (!expectedHTTPPort)
        return {socksActive, service, socksActive, false};
    const bool httpActive = pointsHere(readCurrentWebProxy(*service), *expectedHTTPPort)
        && pointsHere(readCurrentSecureWebProxy(*service), *expectedHTTPPort);
    return {socksActive || httpActive, service, socksActive, httpActive};
}

TorServiceProxyBackup SystemSOCKSProxyGuard::Core::backupOf(const QString &service, const TorGnomeProxyState &state) const
{
    // The backup must hold every setting exactly as it is, or a restore would change what the
    // user had. A setting whose value cannot be handed back safely stops the switch before
    // anything is changed.
    auto cannotKeep = [&service](const QString &what) {
        return SystemSOCKSProxyError::commandFailed(what + QStringLiteral(" of '") + service
                                                    + QStringLiteral("' cannot be kept for a later restore; nothing was changed"));
    };
    auto read = [&](Kind kind) {
        const SystemSOCKSProxyStatus status = statusOf(state, kind);
        if (!TorServiceProxyBackup::isValidServer(status.server))
            throw cannotKeep(QStringLiteral("the %1 server '%2'").arg(kindTitle(kind), status.server));
        if (!TorServiceProxyBackup::isValidPort(status.port))
            throw cannotKeep(QStringLiteral("the %1 port %2").arg(kindTitle(kind)).arg(status.port));
        return status;
    };
    const SystemSOCKSProxyStatus socks = read(Kind::socks);
    const SystemSOCKSProxyStatus web = read(Kind::http);
    const SystemSOCKSProxyStatus secure = read(Kind::https);

    TorServiceProxyBackup b;
    b.serviceName = service;
    b.socksEnabled = socks.enabled;
    b.socksServer = socks.server;
    b.socksPort = socks.port;
    b.webEnabled = web.enabled;
    b.webServer = web.server;
    b.webPort = web.port;
    b.secureWebEnabled = secure.enabled;
    b.secureWebServer = secure.server;
    b.secureWebPort = secure.port;
    // Switching GNOME into manual mode clears a dormant FTP proxy host, so it is kept too.
    b.ftpProxy = read(Kind::ftp);
    for (const QString &domain : state.ignoreHosts) {
        if (!TorServiceProxyBackup::isValidBypassDomain(domain))
            throw cannotKeep(QStringLiteral("the bypass entry '%1'").arg(domain));
    }
    b.bypassDomains = state.ignoreHosts;
    if (TorServiceProxyBackup::isValidProxyMode(state.mode))
        b.proxyMode = state.mode;
    return b;
}

bool SystemSOCKSProxyGuard::Core::readsBackAsRecorded(const TorServiceProxyBackup &b, const TorGnomeProxyState &state)
{
    // Outside manual mode a proxy that is off keeps its server and port; in manual mode a proxy
    // switched off has its server cleared, so only its state can be compared.
    const bool offKeepsValues = b.proxyMode && *b.proxyMode != QLatin1String("manual");
    for (const RecordedProxy &p : recordedProxies(b)) {
        const SystemSOCKSProxyStatus now = statusOf(state, p.kind);
        if (now.enabled != p.on())
            return false;
        if ((p.on() || offKeepsValues) && (now.server != p.server || now.port != p.port))
            return false;
    }
    if (b.proxyMode && state.mode != *b.proxyMode)
        return false;
    if (b.bypassDomains && state.ignoreHosts != *b.bypassDomains)
        return false;
    return true;
}

// MARK: - Marker

bool SystemSOCKSProxyGuard::hasActiveGuardMarker() const
{
    return QFileInfo::exists(m_core->markerPath);
}

bool SystemSOCKSProxyGuard::ownsGuardMarker() const
{
    return m_core->examineMarker().kind == Core::Found::Kind::thisProcess;
}

std::optional<TorProxyGuardSnapshot> SystemSOCKSProxyGuard::readGuardMarker() const
{
    return m_core->readMarker();
}

SystemSOCKSProxyGuard::Core::Found SystemSOCKSProxyGuard::Core::examineMarker() const
{
    using Kind = Found::Kind;
    // Only a file that nobody but this user can have put there, or changed, is a backup: GNOME's
    // settings are written from it. Nothing here follows a link.
    const TaviOwnFile::Contents contents = TaviOwnFile::read(markerPath, kMaximumMarkerBytes);
    if (contents.missing)
        return {Kind::missing, {}, {}};
    if (contents.refusal)
        return {Kind::notQuillons, {}, *contents.refusal};
    if (const auto folder = TaviOwnFile::privateFolderProblem(QFileInfo(markerPath).absolutePath()))
        return {Kind::notQuillons, {}, QStringLiteral("lies in a folder that ") + folder->reason};
    std::optional<TorProxyGuardSnapshot> snapshot = TorProxyGuardSnapshot::decode(contents.bytes);
    if (!snapshot)
        return {Kind::unreadable, {}, QStringLiteral("cannot be read")};

    const qint64 owner = snapshot->ownerPID;
    if (isThisProcess(*snapshot))
        return {Kind::thisProcess, snapshot, {}};
    if (owner <= 0 || owner == qint64(::getpid()) || !TaviSuiteTelemetryBus::isPIDAlive(qint32(owner)))
        return {Kind::endedRun, snapshot, {}};
    // The PID runs. It names the writer only with the writer's start time (a later process may
    // have the PID now), and only a Quillon writes backups: any other process owns nothing.
    if (!snapshot->ownerStartTime)
        return {Kind::notQuillons, {}, QStringLiteral("names the running process %1 without its start time").arg(owner)};
    if (TorProcessStartTime::of(owner) != snapshot->ownerStartTime)
        return {Kind::endedRun, snapshot, {}};
    if (!TorProcessExecutable::runsThisProgram(owner))
        return {Kind::notQuillons, {}, QStringLiteral("names the running process %1, which is not Quillon").arg(owner)};
    return {Kind::runningQuillon, snapshot, {}};
}

std::optional<TorProxyGuardSnapshot> SystemSOCKSProxyGuard::Core::readMarker() const
{
    const TaviOwnFile::Contents contents = TaviOwnFile::read(markerPath, kMaximumMarkerBytes);
    if (!contents.ok() || TaviOwnFile::privateFolderProblem(QFileInfo(markerPath).absolutePath()))
        return std::nullopt;
    return TorProxyGuardSnapshot::decode(contents.bytes);
}

void SystemSOCKSProxyGuard::Core::makeMarkerFolderPrivate() const
{
    // The backup names the user's proxies: only the user reads it, in a folder only the user
    // opens.
    const QString dir = QFileInfo(markerPath).absolutePath();
    // Set through the folder itself, or the one the user's own link leads to (TaviOwnFile's
    // private folder rule); nothing is written into (or moved about in) a folder it refuses.
    if (const auto problem = TaviAtomicFile::makePrivateFolder(dir))
        throw std::runtime_error(("Could not make the folder " + dir + " private: " + problem->reason).toStdString());
}

void SystemSOCKSProxyGuard::Core::writeMarker(const TorProxyGuardSnapshot &snapshot) const
{
    makeMarkerFolderPrivate();
    QSaveFile file(markerPath);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw std::runtime_error((markerPath + QStringLiteral(": ") + file.errorString()).toStdString());
    file.write(snapshot.encode());
    if (!file.commit())
        throw std::runtime_error((markerPath + QStringLiteral(": ") + file.errorString()).toStdString());
}

void SystemSOCKSProxyGuard::Core::removeMarker() const
{
    QFile::remove(markerPath);
}

QString SystemSOCKSProxyGuard::Core::moveMarkerAside(const Found &found) const
{
    // The file may be the only record of the settings from before Tor: it is kept, never
    // overwritten, and never replaces an earlier one kept the same way. Renaming moves a link
    // itself, not what it points to.
    QString aside = markerPath + QStringLiteral(".bak");
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = markerPath + QStringLiteral(".bak.") + QString::number(n);
    if (!QFile::rename(markerPath, aside))
        throw std::runtime_error((QStringLiteral("Could not move the proxy backup ") + markerPath
                                  + QStringLiteral(" aside to ") + aside)
                                     .toStdString());
    if (found.kind == Found::Kind::unreadable) {
        logLine(TaviLogLevel::warn, kCategory,
                QStringLiteral("The proxy backup ") + markerPath + QStringLiteral(" could not be read; moved it to ") + aside
                    + QStringLiteral("."));
    } else {
        logLine(TaviLogLevel::warn, kCategory,
                QStringLiteral("The proxy backup ") + markerPath + QStringLiteral(" is not one this Quillon may use (it ")
                    + found.problem + QStringLiteral("); moved it to ") + aside
                    + QStringLiteral(" without putting anything of it into the proxy settings."));
    }
    return aside;
}

// MARK: - Switching and restoring

std::optional<QString> SystemSOCKSProxyGuard::Core::restoreSnapshot(const TorProxyGuardSnapshot &snapshot) const
{
    TorGnomeProxyState target;
    try {
        target = TorGnomeProxySettings::read();
    } catch (const TorGnomeProxySettings::Failure &failure) {
        return failure.message();
    }
    // Every backup is put into one batch; a value that cannot be handed back is switched off
    // and makes the restore count as failed.
    std::optional<QString> problem;
    const QList<TorServiceProxyBackup> backups = snapshot.effectiveBackups();
    for (const TorServiceProxyBackup &b : backups) {
        if (b.serviceName != serviceName) {
            problem = QStringLiteral("'%1' is not a network service of this system").arg(b.serviceName);
            continue;
        }
        // The mode goes back first, so that the switches below land in the user's own mode
        // (a kind switched off outside manual mode keeps its host and port).
        if (b.proxyMode)
            target.setMode(*b.proxyMode);
        for (const RecordedProxy &p : recordedProxies(b)) {
            if (!TorServiceProxyBackup::isValidServer(p.server) || !TorServiceProxyBackup::isValidPort(p.port)) {
                problem = QStringLiteral("the recorded %1 cannot be put back").arg(kindTitle(p.kind));
                target.setProxyState(p.kind, false);
                continue;
            }
            // The server and port go back even for a proxy that was off, so that a setting the
            // user kept switched off is not lost.
            if (p.on() || !p.server.isEmpty() || p.port > 0 || b.proxyMode)
                target.setProxy(p.kind, p.server, p.port);
            target.setProxyState(p.kind, p.on());
        }
        if (b.bypassDomains)
            target.setBypassDomains(*b.bypassDomains);
    }
    try {
        TorGnomeProxySettings::write(target);
    } catch (const TorGnomeProxySettings::Failure &failure) {
        return failure.message();
    }
    if (problem)
        return problem;
    // Only what the settings report back counts as restored.
    TorGnomeProxyState stored;
    try {
        stored = TorGnomeProxySettings::read();
    } catch (const TorGnomeProxySettings::Failure &failure) {
        return failure.message();
    }
    for (const TorServiceProxyBackup &b : backups) {
        if (!readsBackAsRecorded(b, stored))
            return QStringLiteral("the proxy settings of '%1' do not read back as recorded").arg(b.serviceName);
    }
    return std::nullopt;
}

TorProxyGuardSnapshot SystemSOCKSProxyGuard::Core::enable(int socksPort, std::optional<int> httpPort) const
{
    const QStringList services = TorGnomeProxySettings::isInstalled() ? QStringList{serviceName} : QStringList{};
    if (services.isEmpty())
        throw SystemSOCKSProxyError::noActiveNetworkService();

    // Backups carried over from an earlier enable of this process keep the settings from before
    // Tor. Any other marker says nothing about what GNOME holds now: the backup is read afresh,
    // and the file is kept aside (another running Quillon's is left to it, and nothing switched).
    QHash<QString, TorServiceProxyBackup> carried;
    const Found previous = examineMarker();
    if (previous.kind == Found::Kind::thisProcess) {
        for (const auto &b : previous.snapshot->effectiveBackups())
            carried.insert(b.serviceName, b);
    }
    if (previous.kind == Found::Kind::runningQuillon)
        throw SystemSOCKSProxyError::commandFailed(
            QStringLiteral("another running Quillon (process %1) has switched the system proxy and restores it")
                .arg(previous.snapshot->ownerPID));
    TorGnomeProxyState state;
    try {
        state = TorGnomeProxySettings::read();
    } catch (const TorGnomeProxySettings::Failure &failure) {
        throw SystemSOCKSProxyError::commandFailed(failure.message());
    }
    QList<TorServiceProxyBackup> backups;
    for (const QString &svc : services)
        backups << (carried.contains(svc) ? carried.value(svc) : backupOf(svc, state));

    TorProxyGuardSnapshot snapshot;
    snapshot.serviceName = services.first();
    snapshot.wasEnabled = backups.first().socksEnabled;
    snapshot.previousServer = backups.first().socksServer;
    snapshot.previousPort = backups.first().socksPort;
    snapshot.appliedPort = socksPort;
    snapshot.appliedHTTPPort = httpPort;
    snapshot.services = backups;
    snapshot.ownerPID = qint32(::getpid());
    snapshot.appliedAt = QDateTime::currentDateTimeUtc();
    snapshot.ownerStartTime = TorProcessStartTime::ofCurrentProcess();
    if (previous.kind != Found::Kind::missing && previous.kind != Found::Kind::thisProcess) {
        Found aside = previous;
        if (aside.kind == Found::Kind::endedRun)
            aside.problem = QStringLiteral("was left by process %1, which has ended").arg(previous.snapshot->ownerPID);
        makeMarkerFolderPrivate();
        moveMarkerAside(aside);
    }
    writeMarker(snapshot);

    TorGnomeProxyState target = switchedState(state, socksPort, httpPort);
    try {
        TorGnomeProxySettings::write(target);
    } catch (const TorGnomeProxySettings::Failure &failure) {
        logLine(TaviLogLevel::warn, kCategory,
                QStringLiteral("Could not apply system proxy on '") + services.first() + QStringLiteral("': ") + failure.message());
        // Part of the batch may have been stored: put back what was there. When that does not
        // fully work the marker stays, so that a later restore can finish the job.
        if (!restoreSnapshot(snapshot))
            removeMarker();
        throw SystemSOCKSProxyError::commandFailed(failure.message());
    }
    snapshot.switchedServices = services;

    QString line = QStringLiteral("Enabled System Proxy on ") + services.join(QStringLiteral(", "))
        + QStringLiteral(" -> SOCKS5 127.0.0.1:") + QString::number(socksPort);
    if (httpPort)
        line += QStringLiteral(" + HTTP/HTTPS :") + QString::number(*httpPort);
    logLine(TaviLogLevel::info, kCategory, line);
    return snapshot;
}

SystemSOCKSProxyGuard::RestoreOutcome SystemSOCKSProxyGuard::Core::restore() const
{
    const Found found = examineMarker();
    switch (found.kind) {
    case Found::Kind::missing:
    case Found::Kind::unreadable:
        return {RestoreOutcome::Result::nothingToRestore, {}};
    case Found::Kind::notQuillons:
        logLine(TaviLogLevel::warn, kCategory,
                QStringLiteral("The proxy backup ") + markerPath + QStringLiteral(" is not one this Quillon may use (it ")
                    + found.problem + QStringLiteral("); nothing of it is restored."));
        return {RestoreOutcome::Result::nothingToRestore, {}};
    case Found::Kind::runningQuillon:
        logLine(TaviLogLevel::info, kCategory,
                QStringLiteral("The proxy backup belongs to the running process ") + QString::number(found.snapshot->ownerPID)
                    + QStringLiteral("; leaving it to that process."));
        return {RestoreOutcome::Result::leftToItsOwner, {}};
    case Found::Kind::thisProcess:
    case Found::Kind::endedRun:
        break;
    }
    const std::optional<TorProxyGuardSnapshot> &snapshot = found.snapshot;
    if (const std::optional<QString> failure = restoreSnapshot(*snapshot)) {
        logLine(TaviLogLevel::warn, kCategory,
                QStringLiteral("Could not fully restore System Proxy on '") + snapshot->serviceName + QStringLiteral("': ")
                    + *failure + QStringLiteral("; keeping the backup for the next attempt."));
        return {RestoreOutcome::Result::failed, *failure};
    }
    removeMarker();
    logLine(TaviLogLevel::info, kCategory,
            QStringLiteral("Restored System Proxy on '") + snapshot->serviceName + QStringLiteral("' (wasEnabled=")
                + (snapshot->wasEnabled ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(")"));
    return {RestoreOutcome::Result::restored, {}};
}

SystemSOCKSProxyGuard::LaunchRecovery SystemSOCKSProxyGuard::Core::recoverOnLaunch() const
{
    const Found found = examineMarker();
    switch (found.kind) {
    case Found::Kind::missing:
        return {LaunchRecovery::Result::nothingToRecover, {}};
    case Found::Kind::unreadable:
    case Found::Kind::notQuillons:
        // What it holds is not to be restored; kept aside, it no longer counts as a switched
        // proxy.
        try {
            const QString aside = moveMarkerAside(found);
            return {found.kind == Found::Kind::unreadable ? LaunchRecovery::Result::movedAside
                                                          : LaunchRecovery::Result::notQuillons,
                    aside};
        } catch (const std::exception &e) {
            return {LaunchRecovery::Result::failed, QString::fromUtf8(e.what())};
        }
    case Found::Kind::runningQuillon:
        return {LaunchRecovery::Result::leftToItsOwner, {}};
    case Found::Kind::thisProcess:
    case Found::Kind::endedRun:
        break;
    }
    std::optional<TorProxyGuardSnapshot> snapshot = found.snapshot;
    logLine(TaviLogLevel::warn, kCategory,
            QStringLiteral("Detected stale proxy guard from crashed PID ") + QString::number(snapshot->ownerPID)
                + QStringLiteral("; restoring system proxy state."));
    const RestoreOutcome outcome = restore();
    if (outcome.restored())
        return {LaunchRecovery::Result::restored, {}};
    if (outcome.result != RestoreOutcome::Result::failed)
        return {LaunchRecovery::Result::nothingToRecover, {}};
    // This process takes the backup over: it keeps trying, and a later launch restores it once
    // this process is gone.
    snapshot->ownerPID = qint32(::getpid());
    snapshot->ownerStartTime = TorProcessStartTime::ofCurrentProcess();
    try {
        writeMarker(*snapshot);
    } catch (const std::exception &e) {
        logLine(TaviLogLevel::warn, kCategory, QString::fromUtf8(e.what()));
    }
    return {LaunchRecovery::Result::failed, outcome.failure};
}

TorProxyGuardSnapshot SystemSOCKSProxyGuard::enableSystemProxy(int socksPort, std::optional<int> httpPort)
{
    return m_core->enable(socksPort, httpPort);
}

TorProxyGuardSnapshot SystemSOCKSProxyGuard::enableSystemSOCKS(int port)
{
    return enableSystemProxy(port, std::nullopt);
}

SystemSOCKSProxyGuard::RestoreOutcome SystemSOCKSProxyGuard::restore()
{
    return m_core->restore();
}

SystemSOCKSProxyGuard::LaunchRecovery SystemSOCKSProxyGuard::recoverOnLaunch()
{
    return m_core->recoverOnLaunch();
}

// MARK: - Kill-switch alert

void SystemSOCKSProxyGuard::postKillSwitchAlert(const QString &reason, TaviLanguage language) const
{
    logLine(TaviLogLevel::error, QStringLiteral("kill-switch"), QStringLiteral("Kill-Switch alert triggered: ") + reason);
    if (m_core->desktopEntry.isEmpty())
        return;
    TaviDesktopNotifier::Notification n;
    n.appName = QStringLiteral("Quillon");
    n.title = taviText(QStringLiteral("Quillon Kill-Switch Alert"), QStringLiteral("Quillon Kill-Switch Uyarısı"), language);
    n.body = taviText(QStringLiteral("Tor daemon stopped unexpectedly (") + reason
                          + QStringLiteral("). System proxy was restored to prevent dangling leaks."),
                      QStringLiteral("Tor motoru beklenmedik şekilde durdu (") + reason
                          + QStringLiteral("). Sızıntıyı önlemek için sistem proxy ayarı geri yüklendi."),
                      language);
    n.identifier = QStringLiteral("com.brimstead.quillon.killswitch.") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    n.desktopEntry = m_core->desktopEntry;
    n.critical = true;
    TaviDesktopNotifier(m_core->notificationService).post(n);
}

// MARK: - On the worker

QCoro::Task<TorProxyGuardSnapshot> SystemSOCKSProxyGuard::enableSystemProxyAsync(int socksPort, std::optional<int> httpPort)
{
    return submit<TorProxyGuardSnapshot>(CallRole::switchOn, [core = m_core, socksPort, httpPort] { return core->enable(socksPort, httpPort); });
}

QCoro::Task<SystemSOCKSProxyGuard::RestoreOutcome> SystemSOCKSProxyGuard::restoreIfNeededAsync()
{
    return submit<RestoreOutcome>(CallRole::restore, [core = m_core] { return core->restore(); });
}

QCoro::Task<SystemSOCKSProxyGuard::LaunchRecovery> SystemSOCKSProxyGuard::recoverOnLaunchAsync()
{
    return submit<LaunchRecovery>(CallRole::restore, [core = m_core] { return core->recoverOnLaunch(); });
}

QCoro::Task<std::optional<QString>> SystemSOCKSProxyGuard::detectPrimaryNetworkServiceAsync()
{
    return submit<std::optional<QString>>(CallRole::query, [] {
        return TorGnomeProxySettings::isInstalled() ? std::optional<QString>(serviceName) : std::nullopt;
    });
}

bool SystemSOCKSProxyGuard::restoreIfNeededAndWait()
{
    return restoreIfNeededAndWait(QDeadlineTimer(m_core->quitRestoreDeadlineMs));
}

bool SystemSOCKSProxyGuard::restoreIfNeededAndWait(QDeadlineTimer deadline)
{
    m_worker->finishBy(deadline);
    auto done = std::make_shared<std::promise<bool>>();
    std::future<bool> result = done->get_future();
    Worker::Job job;
    job.role = CallRole::restore;
    job.run = [core = m_core, done] {
        bool restored = false;
        try {
            restored = core->restore().restored();
        } catch (...) {
        }
        done->set_value(restored);
    };
    job.drop = [done] { done->set_value(false); };
    m_worker->post(std::move(job));
    if (result.wait_for(std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime())))
        == std::future_status::ready)
        return result.get();
    logLine(TaviLogLevel::warn, kCategory,
            QStringLiteral("The system proxy was not restored by the quit's deadline (the settings store does not answer); "
                           "keeping the backup for the next launch."));
    return false;
}
