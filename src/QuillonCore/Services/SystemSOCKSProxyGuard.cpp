#include "QuillonCore/Services/SystemSOCKSProxyGuard.h"

#include "QuillonCore/Services/SystemSOCKSProxyError.h"
#include "TaviKit/Utilities/TaviAppLogger.h"
#include "TaviKit/Utilities/TaviProcessRunner.h"
#include "TaviKit/Utilities/TaviThreadPoolTask.h"
#include "TaviKit/Suite/TaviSuiteTelemetryBus.h"
#include "TaviKit/Localization/TaviText.h"
#include "QuillonCore/Platform/TorDesktopNotifier.h"
#include "QuillonCore/Platform/TorProcessStartTime.h"
#include "QuillonCore/Services/TorProductDirectory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QThreadPool>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <future>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <unistd.h>

namespace {

void logLine(TaviLogLevel level, const QString &category, const QString &message)
{
    TaviAppLogger::shared(QStringLiteral("Quillon")).log(level, category, message);
}

// Cancels a tool run that outlives its time limit.
class ToolWatchdog
{
public:
    ToolWatchdog(std::shared_ptr<TaviProcessCancellation> cancellation, std::chrono::milliseconds limit)
        : m_thread([this, cancellation = std::move(cancellation), limit] {
            std::unique_lock lock(m_lock);
            if (!m_done.wait_for(lock, limit, [this] { return m_finished; })) {
                cancellation->cancel();
            }
        })
    {
    }
    ~ToolWatchdog()
    {
        {
            std::lock_guard lock(m_lock);
            m_finished = true;
        }
        m_done.notify_all();
        m_thread.join();
    }
private:
    std::mutex m_lock;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};

QString describe(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const TaviError &e) {
        return e.description();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return {};
    }
}

const QString kLoopback = QStringLiteral("127.0.0.1");
const QString kCategory = QStringLiteral("proxy-guard");

// The tool's verbs for one kind of proxy, and its name in messages.
struct ProxyVerbs
{
    const char *get;
    const char *set;
    const char *state;
    const char *name;
};

constexpr ProxyVerbs kSocksVerbs{"-getsocksfirewallproxy", "-setsocksfirewallproxy", "-setsocksfirewallproxystate", "SOCKS proxy"};
constexpr ProxyVerbs kWebVerbs{"-getwebproxy", "-setwebproxy", "-setwebproxystate", "web proxy"};
constexpr ProxyVerbs kSecureWebVerbs{"-getsecurewebproxy", "-setsecurewebproxy", "-setsecurewebproxystate", "secure web proxy"};
constexpr ProxyVerbs kFtpVerbs{"-getftpproxy", "-setftpproxy", "-setftpproxystate", "FTP proxy"};

// One proxy setting of a backup with the verbs that put it back.
struct RecordedProxy
{
    const ProxyVerbs *verbs;
    bool enabled;
    QString server;
    int port;

    // Switched on only with a server and a port to point at.
    bool on() const { return enabled && !server.isEmpty() && port > 0; }
};

QList<RecordedProxy> recordedProxies(const TorServiceProxyBackup &b)
{
    QList<RecordedProxy> proxies{
        {&kSocksVerbs, b.socksEnabled, b.socksServer, b.socksPort},
        {&kWebVerbs, b.webEnabled, b.webServer, b.webPort},
        {&kSecureWebVerbs, b.secureWebEnabled, b.secureWebServer, b.secureWebPort},
    };
    if (b.ftpProxy)
        proxies.append({&kFtpVerbs, b.ftpProxy->enabled, b.ftpProxy->server, b.ftpProxy->port});
    return proxies;
}

} // namespace

const QString SystemSOCKSProxyGuard::markerFileName = QStringLiteral("tor-proxy-guard.json");

struct SystemSOCKSProxyGuard::ToolRun
{
    std::exception_ptr launchError; // set when the tool could not be started
    int exitCode = -1;
    QString out;
    QString err;

    bool ok() const { return !launchError && exitCode == 0; }

    // Throws the launch error unchanged, or for a non-zero exit `commandFailed` with the tool's
    // standard error text (`fallback` when the tool said nothing).
    void throwIfFailed(const QString &fallback = QString()) const
    {
        if (launchError)
            std::rethrow_exception(launchError);
        if (exitCode != 0)
            throw SystemSOCKSProxyError::commandFailed(err.trimmed().isEmpty() && !fallback.isEmpty() ? fallback : err);
    }
};

SystemSOCKSProxyGuard::SystemSOCKSProxyGuard()
    : SystemSOCKSProxyGuard(std::nullopt, Options())
{
}

SystemSOCKSProxyGuard::SystemSOCKSProxyGuard(const std::optional<QString> &baseDirectory)
    : SystemSOCKSProxyGuard(baseDirectory, Options())
{
}

SystemSOCKSProxyGuard::SystemSOCKSProxyGuard(const std::optional<QString> &baseDirectory, const Options &options)
    : m_markerPath((baseDirectory ? *baseDirectory : TorProductDirectory::path()) + QLatin1Char('/') + markerFileName)
    , m_networksetupPath(options.networksetupPath.isEmpty() ? defaultToolPath() : options.networksetupPath)
    , m_routePath(options.routePath.isEmpty() ? defaultToolPath() : options.routePath)
    , m_toolTimeoutMs(options.toolTimeoutMs > 0 ? options.toolTimeoutMs : kDefaultToolTimeoutMs)
    , m_notificationService(options.notificationService.isEmpty() ? TorDesktopNotifier::defaultService
                                                                  : options.notificationService)
    , m_desktopEntry(options.desktopEntry)
    , m_worker(std::make_unique<QThreadPool>())
{
    m_worker->setMaxThreadCount(1);
}

SystemSOCKSProxyGuard::~SystemSOCKSProxyGuard()
{
    m_worker->waitForDone();
}

QString SystemSOCKSProxyGuard::defaultToolPath()
{
    const QString name = QStringLiteral("quillon-netconf");
    QStringList candidates;
    if (QCoreApplication::instance())
        candidates << QCoreApplication::applicationDirPath() + QStringLiteral("/../libexec/quillon/") + name;
    candidates << QStringLiteral(QUILLON_NETCONF_INSTALL_PATH) << QStringLiteral(QUILLON_NETCONF_BUILD_PATH);
    for (const QString &c : std::as_const(candidates)) {
        const QFileInfo info(c);
        if (info.isFile() && info.isExecutable())
            return info.absoluteFilePath();
    }
    return QStringLiteral(QUILLON_NETCONF_INSTALL_PATH);
}

// MARK: - Tool runs

SystemSOCKSProxyGuard::ToolRun SystemSOCKSProxyGuard::runTool(const QString &path, const QStringList &arguments) const
{
    ToolRun run;
    const auto cancellation = TaviProcessCancellation::create();
    ToolWatchdog watchdog(cancellation, std::chrono::milliseconds(m_toolTimeoutMs));
    try {
        const TaviProcessResult result = TaviProcessRunner::run({.executable = path,
                                                                 .arguments = arguments,
                                                                 .captureFullStdout = true,
                                                                 .cancellation = cancellation,
                                                                 .terminationGrace = std::chrono::milliseconds(1000)});
        run.exitCode = result.terminatedBySignal && result.exitCode == 0 ? -1 : result.exitCode;
        run.out = result.stdoutString();
        run.err = result.stderrString();
    } catch (const TaviProcessError &) {
        // Only the watchdog cancels these runs.
        run.exitCode = -1;
        run.err = QFileInfo(path).fileName()
            + QStringLiteral(" did not finish within %1 seconds").arg(m_toolTimeoutMs / 1000.0);
    } catch (...) {
        run.launchError = std::current_exception();
    }
    return run;
}

SystemSOCKSProxyGuard::ToolRun SystemSOCKSProxyGuard::networksetup(const QStringList &arguments) const
{
    return runTool(m_networksetupPath, arguments);
}

bool SystemSOCKSProxyGuard::isExecutable(const QString &path) const
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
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

// MARK: - Detection

std::optional<QString> SystemSOCKSProxyGuard::detectPrimaryNetworkService() const
{
    if (!isExecutable(m_networksetupPath))
        return std::nullopt;
    if (isExecutable(m_routePath)) {
        const ToolRun route = runTool(m_routePath, {QStringLiteral("-n"), QStringLiteral("get"), QStringLiteral("default")});
        if (route.ok()) {
            static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
            QString device;
            const auto lines = route.out.split(lineBreak);
            for (const QString &raw : lines) {
                const QString line = raw.trimmed();
                if (line.startsWith(QLatin1String("interface:"))) {
                    device = line.mid(10).trimmed();
                    break;
                }
            }
            if (!device.isEmpty()) {
                const ToolRun order = networksetup({QStringLiteral("-listnetworkserviceorder")});
                if (order.ok()) {
                    if (auto service = mapDeviceToNetworkService(device, order.out))
                        return service;
                }
            }
        }
    }
    const ToolRun list = networksetup({QStringLiteral("-listallnetworkservices")});
    if (!list.ok())
        return std::nullopt;
    return selectPrimaryNetworkService(list.out);
}

QStringList SystemSOCKSProxyGuard::detectActiveNetworkServices() const
{
    QStringList services;
    if (auto primary = detectPrimaryNetworkService())
        services << *primary;
    if (!isExecutable(m_networksetupPath))
        return services;
    const ToolRun list = networksetup({QStringLiteral("-listallnetworkservices")});
    if (!list.ok())
        return services;
    const QStringList all = filterServiceList(list.out);
    for (const QString &name : all) {
        const QString lower = name.toLower();
        if (!lower.contains(QLatin1String("wi-fi")) && !lower.contains(QLatin1String("ethernet"))
            && !lower.contains(QLatin1String("lan")) && !lower.contains(QLatin1String("usb")))
            continue;
        const bool listed = std::any_of(services.cbegin(), services.cend(), [&](const QString &s) {
            return s.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (!listed)
            services << name;
    }
    return services;
}

// MARK: - Reading

std::optional<SystemSOCKSProxyStatus> SystemSOCKSProxyGuard::readProxyStatus(const QString &flag, const QString &serviceName) const
{
    const ToolRun run = networksetup({flag, serviceName});
    if (!run.ok())
        return std::nullopt;
    return parseNetworkSetupSOCKSStatus(run.out);
}

std::optional<SystemSOCKSProxyStatus> SystemSOCKSProxyGuard::readCurrentSystemSOCKS(const QString &serviceName) const
{
    return readProxyStatus(QStringLiteral("-getsocksfirewallproxy"), serviceName);
}

std::optional<SystemSOCKSProxyStatus> SystemSOCKSProxyGuard::readCurrentWebProxy(const QString &serviceName) const
{
    return readProxyStatus(QStringLiteral("-getwebproxy"), serviceName);
}

std::optional<SystemSOCKSProxyStatus> SystemSOCKSProxyGuard::readCurrentSecureWebProxy(const QString &serviceName) const
{
    return readProxyStatus(QStringLiteral("-getsecurewebproxy"), serviceName);
}

TorServiceProxyBackup SystemSOCKSProxyGuard::readBackup(const QString &serviceName) const
{
    // The backup must hold every setting exactly as it is, or a restore would change what the
    // user had. A setting that cannot be read, or whose value cannot be handed back to the tool
    // safely, stops the switch before anything is changed.
    auto query = [&](const QStringList &arguments) {
        const ToolRun run = networksetup(arguments);
        try {
            run.throwIfFailed(QStringLiteral("could not read ") + arguments.first() + QStringLiteral(" of '") + serviceName
                              + QLatin1Char('\''));
        } catch (const SystemSOCKSProxyError &) {
            throw;
        } catch (...) {
            throw SystemSOCKSProxyError::commandFailed(describe(std::current_exception()));
        }
        return run.out;
    };
    auto cannotKeep = [&serviceName](const QString &what) {
        return SystemSOCKSProxyError::commandFailed(what + QStringLiteral(" of '") + serviceName
                                                    + QStringLiteral("' cannot be kept for a later restore; nothing was changed"));
    };
    auto read = [&](const ProxyVerbs &verbs) {
        const SystemSOCKSProxyStatus status = parseNetworkSetupSOCKSStatus(query({QLatin1String(verbs.get), serviceName}));
        if (!TorServiceProxyBackup::isValidServer(status.server))
            throw cannotKeep(QStringLiteral("the %1 server '%2'").arg(QLatin1String(verbs.name), status.server));
        if (!TorServiceProxyBackup::isValidPort(status.port))
            throw cannotKeep(QStringLiteral("the %1 port %2").arg(QLatin1String(verbs.name)).arg(status.port));
        return status;
    };
    const SystemSOCKSProxyStatus socks = read(kSocksVerbs);
    const SystemSOCKSProxyStatus web = read(kWebVerbs);
    const SystemSOCKSProxyStatus secure = read(kSecureWebVerbs);

    TorServiceProxyBackup b;
    b.serviceName = serviceName;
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
    b.ftpProxy = read(kFtpVerbs);

    const QStringList domains = parseBypassDomains(query({QStringLiteral("-getproxybypassdomains"), serviceName}));
    for (const QString &domain : domains) {
        if (!TorServiceProxyBackup::isValidBypassDomain(domain))
            throw cannotKeep(QStringLiteral("the bypass entry '%1'").arg(domain));
    }
    b.bypassDomains = domains;
    // networksetup has no proxy mode; a tool without the verb leaves it unrecorded.
    const ToolRun mode = networksetup({QStringLiteral("-getproxymode"), serviceName});
    if (mode.ok())
        b.proxyMode = parseProxyMode(mode.out);
    return b;
}

bool SystemSOCKSProxyGuard::readsBackAsRecorded(const TorServiceProxyBackup &b) const
{
    // Outside manual mode a proxy that is off keeps its server and port; in manual mode the
    // tool clears the server of a proxy it switches off, so only its state can be compared.
    const bool offKeepsValues = b.proxyMode && *b.proxyMode != QLatin1String("manual");
    for (const RecordedProxy &p : recordedProxies(b)) {
        const auto now = readProxyStatus(QLatin1String(p.verbs->get), b.serviceName);
        if (!now || now->enabled != p.on())
            return false;
        if ((p.on() || offKeepsValues) && (now->server != p.server || now->port != p.port))
            return false;
    }
    if (b.proxyMode) {
        const ToolRun run = networksetup({QStringLiteral("-getproxymode"), b.serviceName});
        if (!run.ok() || parseProxyMode(run.out) != b.proxyMode)
            return false;
    }
    if (b.bypassDomains) {
        const ToolRun run = networksetup({QStringLiteral("-getproxybypassdomains"), b.serviceName});
        if (!run.ok() || parseBypassDomains(run.out) != *b.bypassDomains)
            return false;
    }
    return true;
}

// MARK: - Marker

bool SystemSOCKSProxyGuard::hasActiveGuardMarker() const
{
    return QFileInfo::exists(m_markerPath);
}

std::optional<TorProxyGuardSnapshot> SystemSOCKSProxyGuard::readGuardMarker() const
{
    QFile file(m_markerPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return TorProxyGuardSnapshot::decode(file.readAll());
}

void SystemSOCKSProxyGuard::writeMarker(const TorProxyGuardSnapshot &snapshot) const
{
    const QString dir = QFileInfo(m_markerPath).absolutePath();
    if (!QDir().mkpath(dir))
        throw std::runtime_error(("Could not create the folder " + dir).toStdString());
    QSaveFile file(m_markerPath);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error((m_markerPath + QStringLiteral(": ") + file.errorString()).toStdString());
    file.write(snapshot.encode());
    if (!file.commit())
        throw std::runtime_error((m_markerPath + QStringLiteral(": ") + file.errorString()).toStdString());
}

void SystemSOCKSProxyGuard::removeMarker() const
{
    QFile::remove(m_markerPath);
}

void SystemSOCKSProxyGuard::moveUnreadableMarkerAside() const
{
    // The file may be the only record of the settings from before Tor: it is kept, never
    // overwritten, and never replaces an earlier one kept the same way.
    QString aside = m_markerPath + QStringLiteral(".bak");
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = m_markerPath + QStringLiteral(".bak.") + QString::number(n);
    if (!QFile::rename(m_markerPath, aside))
        throw std::runtime_error((QStringLiteral("Could not move the unreadable proxy backup ") + m_markerPath
                                  + QStringLiteral(" aside to ") + aside)
                                     .toStdString());
    logLine(TaviLogLevel::warn, kCategory,
            QStringLiteral("The proxy backup ") + m_markerPath + QStringLiteral(" could not be read; moved it to ") + aside
                + QStringLiteral(" and backing up the current settings anew."));
}

// MARK: - Switching

void SystemSOCKSProxyGuard::applyProxy(const QString &svc, int socksPort, std::optional<int> httpPort, bool &changed) const
{
    auto optional = [this, &changed](const QStringList &arguments) {
        ToolRun run = networksetup(arguments);
        changed = changed || run.ok();
        return run;
    };
    auto required = [&optional](const QStringList &arguments) { optional(arguments).throwIfFailed(); };
    required({QStringLiteral("-setsocksfirewallproxy"), svc, kLoopback, QString::number(socksPort)});
    required({QStringLiteral("-setsocksfirewallproxystate"), svc, QStringLiteral("on")});

    if (httpPort && *httpPort >= 1024 && *httpPort <= 65535) {
        const QString port = QString::number(*httpPort);
        for (const auto &[set, state] : {std::pair{QStringLiteral("-setwebproxy"), QStringLiteral("-setwebproxystate")},
                                         std::pair{QStringLiteral("-setsecurewebproxy"), QStringLiteral("-setsecurewebproxystate")}}) {
            const ToolRun run = optional({set, svc, kLoopback, port});
            if (run.launchError)
                std::rethrow_exception(run.launchError);
            if (run.exitCode == 0)
                optional({state, svc, QStringLiteral("on")});
        }
    }
    optional({QStringLiteral("-setproxybypassdomains"), svc, QStringLiteral("localhost"), kLoopback, QStringLiteral("::1"),
              QStringLiteral("*.local")});
}

bool SystemSOCKSProxyGuard::restoreSnapshot(const TorProxyGuardSnapshot &snapshot) const
{
    // Every backup is processed whatever failed before; any refused or failed step, and any
    // setting that does not read back as recorded, makes the restore count as failed.
    bool ok = true;
    for (const TorServiceProxyBackup &b : snapshot.effectiveBackups()) {
        const QString &svc = b.serviceName;
        if (!TorServiceProxyBackup::isValidServiceName(svc)) {
            ok = false;
            continue;
        }
        bool serviceOk = true;
        auto step = [&](const QStringList &arguments) {
            if (!networksetup(arguments).ok())
                serviceOk = false;
        };
        // The mode goes back first, so that the switches below land in the user's own mode
        // (in GNOME's settings a kind switched off outside manual mode keeps its host and port).
        if (b.proxyMode)
            step({QStringLiteral("-setproxymode"), svc, *b.proxyMode});

        for (const RecordedProxy &p : recordedProxies(b)) {
            const QString set = QLatin1String(p.verbs->set);
            const QString state = QLatin1String(p.verbs->state);
            if (!TorServiceProxyBackup::isValidServer(p.server) || !TorServiceProxyBackup::isValidPort(p.port)) {
                serviceOk = false;
                step({state, svc, QStringLiteral("off")});
                continue;
            }
            // The server and port go back even for a proxy that was off, so that a setting the
            // user kept switched off is not lost.
            if (p.on() || !p.server.isEmpty() || p.port > 0 || b.proxyMode)
                step({set, svc, p.server, QString::number(p.port)});
            step({state, svc, p.on() ? QStringLiteral("on") : QStringLiteral("off")});
        }
        if (b.bypassDomains) {
            QStringList arguments{QStringLiteral("-setproxybypassdomains"), svc};
            if (b.bypassDomains->isEmpty())
                arguments << QStringLiteral("Empty");
            else
                arguments << *b.bypassDomains;
            step(arguments);
        }
        // Only what the tool reports back counts as restored: a settings store may accept a
        // change without keeping it.
        if (!serviceOk || !readsBackAsRecorded(b))
            ok = false;
    }
    return ok;
}

TorProxyGuardSnapshot SystemSOCKSProxyGuard::enableSystemProxy(int socksPort, std::optional<int> httpPort)
{
    const QStringList services = detectActiveNetworkServices();
    if (services.isEmpty())
        throw SystemSOCKSProxyError::noActiveNetworkService();

    // Backups carried over from an earlier enable keep the settings from before Tor.
    QHash<QString, TorServiceProxyBackup> carried;
    const auto previous = readGuardMarker();
    if (previous) {
        for (const auto &b : previous->effectiveBackups())
            carried.insert(b.serviceName, b);
    }
    const bool previousUnreadable = !previous && hasActiveGuardMarker();
    QList<TorServiceProxyBackup> backups;
    for (const QString &svc : services)
        backups << (carried.contains(svc) ? carried.value(svc) : readBackup(svc));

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
    if (previousUnreadable)
        moveUnreadableMarkerAside();
    writeMarker(snapshot);

    std::exception_ptr lastError;
    bool changed = false;
    for (const QString &svc : services) {
        try {
            applyProxy(svc, socksPort, httpPort, changed);
            snapshot.switchedServices << svc;
        } catch (...) {
            lastError = std::current_exception();
            logLine(TaviLogLevel::warn, kCategory,
                    QStringLiteral("Could not apply system proxy on '") + svc + QStringLiteral("': ") + describe(lastError));
        }
    }

    if (snapshot.switchedServices.isEmpty()) {
        // Nothing switched: put back what the failed attempts may have changed. When some command
        // went through and the restore did not fully work, the marker stays so that a later
        // restore can finish the job; when nothing went through there is nothing to undo.
        if (!changed || restoreSnapshot(snapshot))
            removeMarker();
        QString detail;
        try {
            std::rethrow_exception(lastError);
        } catch (const SystemSOCKSProxyError &e) {
            detail = e.kind() == SystemSOCKSProxyError::Kind::commandFailed ? e.detail().trimmed() : e.description();
        } catch (const std::exception &e) {
            detail = QString::fromUtf8(e.what());
        } catch (...) {
        }
        if (detail.isEmpty())
            detail = QStringLiteral("the system proxy could not be switched on ") + services.first();
        throw SystemSOCKSProxyError::commandFailed(detail);
    }

    QString line = QStringLiteral("Enabled System Proxy on ") + snapshot.switchedServices.join(QStringLiteral(", "))
        + QStringLiteral(" -> SOCKS5 127.0.0.1:") + QString::number(socksPort);
    if (httpPort)
        line += QStringLiteral(" + HTTP/HTTPS :") + QString::number(*httpPort);
    logLine(TaviLogLevel::info, kCategory, line);
    return snapshot;
}

TorProxyGuardSnapshot SystemSOCKSProxyGuard::enableSystemSOCKS(int port)
{
    return enableSystemProxy(port, std::nullopt);
}

bool SystemSOCKSProxyGuard::restoreIfNeeded()
{
    const auto snapshot = readGuardMarker();
    if (!snapshot)
        return false;
    if (!restoreSnapshot(*snapshot)) {
        logLine(TaviLogLevel::warn, kCategory,
                QStringLiteral("Could not fully restore System Proxy on '") + snapshot->serviceName
                    + QStringLiteral("'; keeping the backup for the next attempt."));
        return false;
    }
    removeMarker();
    logLine(TaviLogLevel::info, kCategory,
            QStringLiteral("Restored System Proxy on '") + snapshot->serviceName + QStringLiteral("' (wasEnabled=")
                + (snapshot->wasEnabled ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(")"));
    return true;
}

bool SystemSOCKSProxyGuard::restoreStaleGuardOnLaunch()
{
    const auto snapshot = readGuardMarker();
    if (!snapshot)
        return false;
    if (snapshot->ownerPID != qint32(::getpid()) && TaviSuiteTelemetryBus::isPIDAlive(snapshot->ownerPID)) {
        // A live PID is the writer only if it is still the same process; a marker written
        // before start times were recorded trusts the PID alone.
        if (!snapshot->ownerStartTime || TorProcessStartTime::of(snapshot->ownerPID) == snapshot->ownerStartTime)
            return false;
    }
    logLine(TaviLogLevel::warn, kCategory,
            QStringLiteral("Detected stale proxy guard from crashed PID ") + QString::number(snapshot->ownerPID)
                + QStringLiteral("; restoring system proxy state."));
    return restoreIfNeeded();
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

// MARK: - Kill-switch alert

void SystemSOCKSProxyGuard::postKillSwitchAlert(const QString &reason, TaviLanguage language) const
{
    logLine(TaviLogLevel::error, QStringLiteral("kill-switch"), QStringLiteral("Kill-Switch alert triggered: ") + reason);
    if (m_desktopEntry.isEmpty())
        return;
    TorDesktopNotifier::Notification n;
    n.appName = QStringLiteral("Quillon");
    n.title = taviText(QStringLiteral("Quillon Kill-Switch Alert"), QStringLiteral("Quillon Kill-Switch Uyarısı"), language);
    n.body = taviText(QStringLiteral("Tor daemon stopped unexpectedly (") + reason
                          + QStringLiteral("). System proxy was restored to prevent dangling leaks."),
                      QStringLiteral("Tor motoru beklenmedik şekilde durdu (") + reason
                          + QStringLiteral("). Sızıntıyı önlemek için sistem proxy ayarı geri yüklendi."),
                      language);
    n.identifier = QStringLiteral("com.brimstead.quillon.killswitch.") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    n.desktopEntry = m_desktopEntry;
    n.critical = true;
    TorDesktopNotifier(m_notificationService).post(n);
}

// MARK: - Off the GUI thread

QCoro::Task<TorProxyGuardSnapshot> SystemSOCKSProxyGuard::enableSystemProxyAsync(int socksPort, std::optional<int> httpPort)
{
    return taviRunOnThreadPool<TorProxyGuardSnapshot>(m_worker.get(), [this, socksPort, httpPort] {
        return enableSystemProxy(socksPort, httpPort);
    });
}

QCoro::Task<bool> SystemSOCKSProxyGuard::restoreIfNeededAsync()
{
    return taviRunOnThreadPool<bool>(m_worker.get(), [this] { return restoreIfNeeded(); });
}

QCoro::Task<bool> SystemSOCKSProxyGuard::restoreStaleGuardOnLaunchAsync()
{
    return taviRunOnThreadPool<bool>(m_worker.get(), [this] { return restoreStaleGuardOnLaunch(); });
}

QCoro::Task<std::optional<QString>> SystemSOCKSProxyGuard::detectPrimaryNetworkServiceAsync()
{
    return taviRunOnThreadPool<std::optional<QString>>(m_worker.get(), [this] { return detectPrimaryNetworkService(); });
}

bool SystemSOCKSProxyGuard::restoreIfNeededAndWait()
{
    std::promise<bool> done;
    std::future<bool> result = done.get_future();
    m_worker->start([this, &done] {
        try {
            done.set_value(restoreIfNeeded());
        } catch (...) {
            done.set_value(false);
        }
    });
    return result.get();
}
