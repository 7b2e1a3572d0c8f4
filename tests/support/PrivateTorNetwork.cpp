/*
 * Builds and runs a Tor test network on loopback addresses and hands clients the settings to join
 * it. prepare() chooses ports, creates data directories, makes authority certificates with
 * tor-gencert and relay fingerprints with tor --list-fingerprint, then writes the GeoIP and
 * resolver files. start() computes one voting offset for all authorities. launch() then writes
 * each node's torrc from torrcFor() and spawns its daemon, and waitUntilReady() polls the nodes'
 * cached consensus files. Processes are appended in m_nodes order, so index i pairs a node with
 * its process; waitUntilReady, exitProcesses and setNonExitRelaysPaused rely on that pairing.
 */
#include "PrivateTorNetwork.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Voting is fast and aligned to launch: the first consensus is published a
// few seconds after the authorities start instead of at the next half hour.
constexpr int kInitialVotingIntervalSeconds = 10;
constexpr int kFirstConsensusLeadSeconds = 8;

// Ports are taken from the kernel's free range on the node's own address.
bool freePorts(const QString &address, int count, QList<quint16> &out)
{
    // Every socket stays bound until the loop ends, so one call returns distinct ports. All
    // sockets are closed together afterwards, which leaves the ports free but not reserved when a
    // daemon later binds them. On failure, out may already hold ports from earlier rounds.
    QList<int> fds;
    bool ok = true;
    for (int i = 0; i < count && ok; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0) {
            ok = false;
            break;
        }
        fds.append(fd);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        // Port 0 lets the kernel pick a free port; getsockname below reads back which one it
        // chose.
        sa.sin_port = 0;
        // The descriptor is already in fds, so it is closed even when parsing the address or
        // binding fails.
        if (::inet_pton(AF_INET, address.toLatin1().constData(), &sa.sin_addr) != 1
            || ::bind(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0) {
            ok = false;
            break;
        }
        socklen_t len = sizeof sa;
        if (::getsockname(fd, reinterpret_cast<sockaddr *>(&sa), &len) != 0) {
            ok = false;
            break;
        }
        out.append(ntohs(sa.sin_port));
    }
    for (int fd : fds)
        ::close(fd);
    return ok;
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A short write counts as failure; the file was truncated on open, so it never keeps stale
    // content.
    return f.write(content) == content.size();
}

quint32 ipv4Number(const QString &address)
{
    in_addr a{};
    ::inet_pton(AF_INET, address.toLatin1().constData(), &a);
    return ntohl(a.s_addr);
}

// Runs a short tool to completion; returns its standard output or a null array.
QByteArray runTool(const QString &program, const QStringList &args, const QByteArray &input, QString *error)
{
    // Allows 10 seconds to start and 60 seconds to finish. A timeout, crash or nonzero exit code
    // all put the tool's standard error into *error.
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000)) {
        *error = program + QStringLiteral(" could not be started: ") + p.errorString();
        return {};
    }
    if (!input.isEmpty())
        p.write(input);
    // Closing the write channel gives the tool end of input, so a tool reading stdin does not wait
    // forever.
    p.closeWriteChannel();
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = program + QStringLiteral(" failed: ") + QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    QByteArray out = p.readAllStandardOutput();
    // Empty output becomes a non-null empty array, so callers can tell failure from silence with
    // isNull() alone.
    return out.isNull() ? QByteArray("") : out;
}

bool processAlive(QProcess *p)
{
    if (p->state() == QProcess::NotRunning)
        return false;
    // waitForFinished(0) returns true only for a process that has already ended, so a process
    // still running reports alive.
    return !p->waitForFinished(0);
}

} // namespace

PrivateTorNetwork::PrivateTorNetwork()
{
    // Relays refuse paths longer than a Unix socket allows in some places;
    // keep the tree short and under the system's temporary folder.
    m_root.setAutoRemove(true);
}

PrivateTorNetwork::~PrivateTorNetwork()
{
    // The destructor body runs before members are destroyed, so the daemons are stopped before
    // m_root deletes their directories.
    stop();
}

QString PrivateTorNetwork::torExecutable()
{
    // /usr/sbin and /usr/bin are searched first; PATH is used only when neither directory holds
    // tor.
    QString path = QStandardPaths::findExecutable(QStringLiteral("tor"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(QStringLiteral("tor"));
    return path;
}

bool PrivateTorNetwork::start(int timeoutMs)
{
    // A network that is already running is left as it is and reported as started.
    if (!m_processes.isEmpty())
        return true;
    m_error.clear();
    if (!m_root.isValid()) {
        m_error = QStringLiteral("no temporary directory");
        return false;
    }
    if (!prepare())
        return false;

    // The first consensus is due kFirstConsensusLeadSeconds from now; every
    // authority must be given the same offset.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Example: now = 1000003 gives (1000003 + 8) % 10 = 1, so voting rounds align to seconds
    // ending in 1 and the first boundary falls at 1000011, eight seconds ahead. The value is
    // computed once, so every torrc gets the same offset.
    m_votingOffset = int((now + kFirstConsensusLeadSeconds) % kInitialVotingIntervalSeconds);

    // The clock starts before the first launch, so readyMilliseconds() includes daemon startup as
    // well as consensus building.
    QElapsedTimer clock;
    clock.start();
    for (const Node &node : std::as_const(m_nodes)) {
        // If any launch fails, stop() kills the daemons already started, so start() never leaves a
        // partial network behind.
        if (!launch(node)) {
            stop();
            return false;
        }
    }
    if (!waitUntilReady(timeoutMs)) {
        stop();
        return false;
    }
    m_readyMs = clock.elapsed();
    return true;
}

bool PrivateTorNetwork::prepare()
{
    const QString tor = torExecutable();
    const QString gencert = QStandardPaths::findExecutable(QStringLiteral("tor-gencert"));
    if (tor.isEmpty() || gencert.isEmpty()) {
        m_error = QStringLiteral("tor and tor-gencert must be installed");
        return false;
    }

    // Launch order follows this table, with authorities first. An authority gets two ports (OR and
    // Dir); every other node gets one.
    struct Plan { const char *nick; const char *address; const char *country; bool authority; bool exit; };
    static const Plan plan[] = {
        {"qa1auth", "127.0.0.11", "US", true, false},
        {"qa2auth", "127.0.0.12", "US", true, false},
        {"qa3auth", "127.0.0.13", "US", true, false},
        {"qmiddle", "127.0.0.21", "SE", false, false},
        {"qexitde", "127.0.0.31", "DE", false, true},
        {"qexitnl", "127.0.0.32", "NL", false, true},
    };

    const QString root = m_root.path();
    const QString empty = root + QStringLiteral("/empty-torrc");
    // The same empty file serves as both -f and --defaults-torrc, so no system torrc reaches the
    // key generation or the daemons. The write result is not checked.
    writeFile(empty, QByteArray());

    // m_nodes is rebuilt from scratch. A failure part way through leaves only the nodes completed
    // so far.
    m_nodes.clear();
    for (const Plan &p : plan) {
        Node n;
        n.nickname = QLatin1String(p.nick);
        n.address = QLatin1String(p.address);
        n.country = QLatin1String(p.country);
        n.authority = p.authority;
        n.exit = p.exit;
        n.dataDirectory = root + QLatin1Char('/') + n.nickname;
        QList<quint16> ports;
        if (!freePorts(n.address, p.authority ? 2 : 1, ports)) {
            m_error = QStringLiteral("no free port on ") + n.address;
            return false;
        }
        n.orPort = ports.at(0);
        if (p.authority)
            n.dirPort = ports.at(1);
        if (!QDir().mkpath(n.dataDirectory + QStringLiteral("/keys"))) {
            m_error = QStringLiteral("cannot create ") + n.dataDirectory;
            return false;
        }
        // The data directory is made accessible to the owner alone (0700).
        QFile::setPermissions(n.dataDirectory, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        if (n.authority) {
            const QString keys = n.dataDirectory + QStringLiteral("/keys/");
            // Creates a v3 identity key valid for 24 months, plus a signing key and certificate.
            // The certificate names the authority's address:dirport. The newline written to stdin
            // answers the passphrase read from descriptor 0.
            const QByteArray out = runTool(gencert,
                {QStringLiteral("--create-identity-key"), QStringLiteral("-m"), QStringLiteral("24"),
                 QStringLiteral("-a"), n.address + QLatin1Char(':') + QString::number(n.dirPort),
                 QStringLiteral("-i"), keys + QStringLiteral("authority_identity_key"),
                 QStringLiteral("-s"), keys + QStringLiteral("authority_signing_key"),
                 QStringLiteral("-c"), keys + QStringLiteral("authority_certificate"),
                 QStringLiteral("--passphrase-fd"), QStringLiteral("0")},
                QByteArray("\n"), &m_error);
            if (out.isNull())
                return false;
            QFile cert(keys + QStringLiteral("authority_certificate"));
            if (!cert.open(QIODevice::ReadOnly)) {
                m_error = QStringLiteral("tor-gencert wrote no certificate");
                return false;
            }
            // MultilineOption makes ^ and $ match per line, so this finds the certificate's own
            // "fingerprint" line with its 40 uppercase hex digits.
            const auto match = QRegularExpression(QStringLiteral("^fingerprint ([0-9A-F]{40})$"), QRegularExpression::MultilineOption)
                                   .match(QString::fromLatin1(cert.readAll()));
            if (!match.hasMatch()) {
                m_error = QStringLiteral("no fingerprint in the authority certificate");
                return false;
            }
            n.v3Identity = match.captured(1);
        }

        // The relay identity key is made here so the authorities' lines can
        // name it before any daemon runs.
        const QByteArray fp = runTool(tor,
            {QStringLiteral("--ignore-missing-torrc"), QStringLiteral("-f"), empty,
             QStringLiteral("--defaults-torrc"), empty, QStringLiteral("--list-fingerprint"), QStringLiteral("--quiet"),
             QStringLiteral("--DataDirectory"), n.dataDirectory, QStringLiteral("--ORPort"), QStringLiteral("1"),
             QStringLiteral("--DirAuthority"), QStringLiteral("placeholder 127.0.0.1:1 ffffffffffffffffffffffffffffffffffffffff")},
            QByteArray(), &m_error);
        if (fp.isNull())
            return false;
        // The output is the nickname followed by ten groups of four hex digits, so eleven words
        // are expected. mid(1) drops the nickname and join glues the groups into one 40-character
        // fingerprint.
        const QStringList words = QString::fromLatin1(fp).trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.size() != 11) {
            m_error = QStringLiteral("unexpected fingerprint output: ") + QString::fromLatin1(fp);
            return false;
        }
        n.fingerprint = words.mid(1).join(QString());
        m_nodes.append(n);
    }

    // Small GeoIP files: every relay address gets its country, so a client
    // with ExitNodes {de} really picks the German exit.
    QByteArray geoip;
    for (const Node &n : std::as_const(m_nodes)) {
        const QByteArray number = QByteArray::number(ipv4Number(n.address));
        geoip += number + ',' + number + ',' + n.country.toLatin1() + '\n';
    }
    QByteArray geoip6 = "::1,::1,US\n";
    // Exits resolve names only against loopback, where nothing answers.
    QByteArray resolv = "nameserver 127.0.0.1\n";
    // The three files are written in order, and the first failure stops the rest.
    if (!writeFile(root + QStringLiteral("/geoip"), geoip) || !writeFile(root + QStringLiteral("/geoip6"), geoip6)
        || !writeFile(root + QStringLiteral("/resolv.conf"), resolv)) {
        m_error = QStringLiteral("cannot write the network's files");
        return false;
    }
    return true;
}

// Produces one DirAuthority value per authority: nickname, orport, no-v2, v3ident, address:dirport
// and relay fingerprint. The two-argument arg() fills %3 and %4 at once. The list is empty until
// prepare() has run.
QStringList PrivateTorNetwork::dirAuthorityLines() const
{
    QStringList lines;
    for (const Node &n : m_nodes) {
        if (!n.authority)
            continue;
        lines << QStringLiteral("%1 orport=%2 no-v2 v3ident=%3 %4:%5 %6")
                     .arg(n.nickname)
                     .arg(n.orPort)
                     .arg(n.v3Identity, n.address)
                     .arg(n.dirPort)
                     .arg(n.fingerprint);
    }
    return lines;
}

QStringList PrivateTorNetwork::clientTorrcLines() const
{
    QStringList lines;
    // Each authority line becomes a "DirAuthority …" torrc line. The test-network flag and the
    // shared GeoIP files follow, so the client maps the relay addresses to the same countries.
    for (const QString &a : dirAuthorityLines())
        lines << QStringLiteral("DirAuthority ") + a;
    lines << QStringLiteral("TestingTorNetwork 1")
          << QStringLiteral("GeoIPFile ") + m_root.path() + QStringLiteral("/geoip")
          << QStringLiteral("GeoIPv6File ") + m_root.path() + QStringLiteral("/geoip6");
    return lines;
}

QStringList PrivateTorNetwork::clientArguments() const
{
    QStringList args;
    for (const QString &line : clientTorrcLines()) {
        // Each line is split at its first space, e.g. "TestingTorNetwork 1" becomes
        // "--TestingTorNetwork" and "1". A DirAuthority value keeps its inner spaces in one
        // argument.
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        args << QStringLiteral("--") + line.left(space) << line.mid(space + 1);
    }
    return args;
}

QString PrivateTorNetwork::writeTorWrapper(const QString &directory) const
{
    if (!QDir().mkpath(directory))
        return {};
    // Wraps a value in single quotes for the shell and turns each ' into '\'' (close, escaped
    // quote, reopen), e.g. it's becomes 'it'\''s'.
    auto quote = [](const QString &s) {
        QString q = s;
        q.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
        return QLatin1Char('\'') + q + QLatin1Char('\'');
    };
    QString script = QStringLiteral("#!/bin/sh\n# Joins the private test network: its settings follow the caller's arguments.\nexec ")
                     + quote(torExecutable()) + QStringLiteral(" \"$@\"");
    for (const QString &a : clientArguments())
        script += QLatin1Char(' ') + quote(a);
    script += QLatin1Char('\n');
    const QString path = directory + QStringLiteral("/tor");
    if (!writeFile(path, script.toUtf8()))
        return {};
    // The wrapper gets mode 0755 so any user can run it.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                    | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    return path;
}

// Each node gets the same base settings: its own address for listening and outgoing traffic, GeoIP
// files, the loopback resolver and every DirAuthority line. Exits and authorities add their own
// sections.
QString PrivateTorNetwork::torrcFor(const Node &n, int votingOffsetSeconds) const
{
    const QString root = m_root.path();
    QStringList t;
    t << QStringLiteral("TestingTorNetwork 1")
      << QStringLiteral("DataDirectory ") + n.dataDirectory
      << QStringLiteral("Nickname ") + n.nickname
      << QStringLiteral("PidFile ") + n.dataDirectory + QStringLiteral("/pid")
      << QStringLiteral("Log notice file ") + n.dataDirectory + QStringLiteral("/notice.log")
      << QStringLiteral("SafeLogging 0")
      << QStringLiteral("ShutdownWaitLength 0")
      << QStringLiteral("__OwningControllerProcess ") + QString::number(QCoreApplication::applicationPid())
      << QStringLiteral("SocksPort 0")
      << QStringLiteral("Address ") + n.address
      << QStringLiteral("ORPort %1:%2").arg(n.address).arg(n.orPort)
      << QStringLiteral("OutboundBindAddress ") + n.address
      << QStringLiteral("OutboundBindAddressExit ") + n.address
      << QStringLiteral("AddressDisableIPv6 1")
      << QStringLiteral("AssumeReachable 1")
      << QStringLiteral("ContactInfo ") + n.nickname + QStringLiteral("@test.invalid")
      << QStringLiteral("NumCPUs 1")
      << QStringLiteral("MaxConsensusAgeForDiffs 2 minutes")
      << QStringLiteral("GeoIPFile ") + root + QStringLiteral("/geoip")
      << QStringLiteral("GeoIPv6File ") + root + QStringLiteral("/geoip6")
      << QStringLiteral("ServerDNSResolvConfFile ") + root + QStringLiteral("/resolv.conf")
      << QStringLiteral("ServerDNSDetectHijacking 0");
    for (const QString &a : dirAuthorityLines())
        t << QStringLiteral("DirAuthority ") + a;

    if (n.exit) {
        // Clients that use microdescriptors only see the policy summary, which
        // leaves out private ranges: the exit has to accept everything to be an
        // exit at all. OutboundBindAddress keeps its connections on loopback.
        t << QStringLiteral("ExitRelay 1")
          << QStringLiteral("ExitPolicy accept 127.0.0.0/8:*")
          << QStringLiteral("ExitPolicy accept *:*");
    } else {
        // Relays that are not exits refuse all exit traffic.
        t << QStringLiteral("ExitRelay 0") << QStringLiteral("ExitPolicy reject *:*");
    }

    if (n.authority) {
        QStringList exits;
        for (const Node &o : m_nodes)
            if (o.exit)
                exits << o.address;
        t << QStringLiteral("DirPort %1:%2").arg(n.address).arg(n.dirPort)
          << QStringLiteral("AuthoritativeDirectory 1")
          << QStringLiteral("V3AuthoritativeDirectory 1")
          << QStringLiteral("TestingV3AuthInitialVotingInterval %1 seconds").arg(kInitialVotingIntervalSeconds)
          << QStringLiteral("TestingV3AuthInitialVoteDelay 2 seconds")
          << QStringLiteral("TestingV3AuthInitialDistDelay 2 seconds")
          << QStringLiteral("TestingV3AuthVotingStartOffset %1 seconds").arg(votingOffsetSeconds)
          << QStringLiteral("V3AuthVotingInterval 60 seconds")
          << QStringLiteral("V3AuthVoteDelay 2 seconds")
          << QStringLiteral("V3AuthDistDelay 2 seconds")
          << QStringLiteral("TestingDirAuthVoteExit ") + exits.join(QLatin1Char(','))
          << QStringLiteral("TestingDirAuthVoteGuard 127.0.0.0/8")
          << QStringLiteral("TestingDirAuthVoteHSDir 127.0.0.0/8")
          << QStringLiteral("TestingMinFastFlagThreshold 0");
    }
    // The file ends with a newline after the last setting.
    return t.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

bool PrivateTorNetwork::launch(const Node &n)
{
    const QString torrc = n.dataDirectory + QStringLiteral("/torrc");
    // The torrc is written into the node's data directory and uses the voting offset chosen in
    // start().
    if (!writeFile(torrc, torrcFor(n, m_votingOffset).toUtf8())) {
        m_error = QStringLiteral("cannot write ") + torrc;
        return false;
    }
    auto *p = new QProcess;
    p->setProgram(torExecutable());
    p->setArguments({QStringLiteral("-f"), torrc, QStringLiteral("--defaults-torrc"), m_root.path() + QStringLiteral("/empty-torrc")});
    // Standard output truncates stdout.log and standard error appends to the same file, so both
    // streams end up in one log.
    p->setStandardInputFile(QProcess::nullDevice());
    p->setStandardOutputFile(n.dataDirectory + QStringLiteral("/stdout.log"));
    p->setStandardErrorFile(n.dataDirectory + QStringLiteral("/stdout.log"), QIODevice::Append);
    p->start();
    // A process that does not start is deleted without being appended, so m_processes only ever
    // holds started daemons, in m_nodes order.
    if (!p->waitForStarted(10000)) {
        m_error = QStringLiteral("tor did not start for ") + n.nickname + QStringLiteral(": ") + p->errorString();
        delete p;
        return false;
    }
    m_processes.append(p);
    return true;
}

// The node counts as ready when its cached microdescriptor consensus has at least three
// signatures, one per authority in the plan. Every node must also appear with a router line whose
// following flag line includes Running and Valid, and Exit for exits.
bool PrivateTorNetwork::nodeHasFullConsensus(const Node &node) const
{
    QFile f(node.dataDirectory + QStringLiteral("/cached-microdesc-consensus"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = f.readAll();
    if (text.count("\ndirectory-signature ") < 3)
        return false;
    for (const Node &n : m_nodes) {
        const qsizetype at = text.indexOf("\nr " + n.nickname.toLatin1() + ' ');
        if (at < 0)
            return false;
        // The first "s " line after a router's "r " line is taken as that router's flags.
        const qsizetype flags = text.indexOf("\ns ", at);
        const qsizetype flagsEnd = flags < 0 ? -1 : text.indexOf('\n', flags + 1);
        if (flagsEnd < 0)
            return false;
        // A trailing space lets the last flag match too, e.g. "\ns Exit Fast Running Valid "
        // contains " Valid ".
        const QByteArray line = text.mid(flags, flagsEnd - flags) + ' ';
        if (!line.contains(" Running ") || !line.contains(" Valid "))
            return false;
        if (n.exit && !line.contains(" Exit "))
            return false;
    }
    return true;
}

// Polls every 100 ms. Any daemon that has died ends the wait at once, with its log tail in the
// error.
bool PrivateTorNetwork::waitUntilReady(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    qint64 firstFullAt = -1;
    QHash<QString, qint64> lastReload;
    while (clock.elapsed() < timeoutMs) {
        for (int i = 0; i < m_processes.size(); ++i) {
            if (!processAlive(m_processes.at(i))) {
                m_error = QStringLiteral("tor exited early for ") + m_nodes.at(i).nickname + QStringLiteral(":\n")
                          + logTail(m_nodes.at(i).nickname);
                return false;
            }
        }
        int ready = 0;
        for (int i = 0; i < m_nodes.size(); ++i) {
            const Node &n = m_nodes.at(i);
            if (nodeHasFullConsensus(n)) {
                ++ready;
                // firstFullAt records when any node first holds the full consensus. It is the
                // reference time for reloading the nodes that lag behind.
                if (firstFullAt < 0)
                    firstFullAt = clock.elapsed();
                continue;
            }
            // A relay that asked before the first consensus existed backs off
            // for a long time; a reload makes it fetch again at once.
            if (firstFullAt >= 0 && clock.elapsed() - firstFullAt > 1500
                && clock.elapsed() - lastReload.value(n.nickname, -10000) > 4000) {
                ::kill(pid_t(m_processes.at(i)->processId()), SIGHUP);
                lastReload.insert(n.nickname, clock.elapsed());
            }
        }
        if (ready == m_nodes.size())
            return true;
        QThread::msleep(100);
    }
    // On timeout, the error lists every node still lacking the full consensus and the log tail of
    // the first one.
    QStringList lagging;
    for (const Node &n : std::as_const(m_nodes))
        if (!nodeHasFullConsensus(n))
            lagging << n.nickname;
    m_error = QStringLiteral("the private network was not ready in time; without a full consensus: ") + lagging.join(QStringLiteral(", "))
              + QStringLiteral("\n") + (lagging.isEmpty() ? QString() : logTail(lagging.first()));
    return false;
}

// SIGTERM goes to all live daemons first so they shut down in parallel. Each is then given 10 s to
// end, then SIGKILL and 5 s more. Every QProcess is deleted, and calling stop() with an empty list
// does nothing.
void PrivateTorNetwork::stop()
{
    for (QProcess *p : std::as_const(m_processes))
        if (processAlive(p))
            ::kill(pid_t(p->processId()), SIGTERM);
    for (QProcess *p : std::as_const(m_processes)) {
        if (!p->waitForFinished(10000)) {
            ::kill(pid_t(p->processId()), SIGKILL);
            p->waitForFinished(5000);
        }
        delete p;
    }
    m_processes.clear();
}

QString PrivateTorNetwork::exitAddress(const QString &country) const
{
    for (const Node &n : m_nodes)
        if (n.exit && n.country.compare(country, Qt::CaseInsensitive) == 0)
            return n.address;
    return {};
}

QStringList PrivateTorNetwork::exitAddresses() const
{
    QStringList out;
    for (const Node &n : m_nodes)
        if (n.exit)
            out << n.address;
    return out;
}

QString PrivateTorNetwork::logTail(const QString &nickname, int maxLines) const
{
    // Prefers the last maxLines lines of notice.log and falls back to the last 4000 bytes of
    // stdout.log. Returns an empty string when neither file opens. A trailing newline leaves an
    // empty last element that counts as one of the lines.
    QFile f(m_root.path() + QLatin1Char('/') + nickname + QStringLiteral("/notice.log"));
    if (!f.open(QIODevice::ReadOnly)) {
        QFile out(m_root.path() + QLatin1Char('/') + nickname + QStringLiteral("/stdout.log"));
        if (!out.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(out.readAll().right(4000));
    }
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    return lines.mid(qMax(0, int(lines.size()) - maxLines)).join(QLatin1Char('\n'));
}

QHash<qint64, QString> PrivateTorNetwork::exitProcesses() const
{
    QHash<qint64, QString> out;
    // Nodes and processes are paired by index, and the loop is bounded by both list sizes.
    for (int i = 0; i < m_processes.size() && i < m_nodes.size(); ++i)
        if (m_nodes.at(i).exit)
            out.insert(m_processes.at(i)->processId(), m_nodes.at(i).address);
    return out;
}

bool PrivateTorNetwork::setNonExitRelaysPaused(bool paused)
{
    // Starts as false when nothing runs, so an empty network reports false. The kill call sits
    // before "&& sent", so every relay is still signalled after an earlier failure.
    bool sent = !m_processes.isEmpty();
    for (int i = 0; i < m_processes.size() && i < m_nodes.size(); ++i) {
        if (!m_nodes.at(i).exit)
            sent = ::kill(pid_t(m_processes.at(i)->processId()), paused ? SIGSTOP : SIGCONT) == 0 && sent;
    }
    return sent;
}

quint16 PrivateTorNetwork::freeLoopbackPort()
{
    QList<quint16> ports;
    // Returns 0 when no port can be found. The port is already released when the caller receives
    // it.
    return freePorts(QStringLiteral("127.0.0.1"), 1, ports) ? ports.first() : 0;
}
