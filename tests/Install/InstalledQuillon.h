#pragma once

// What the tests of an installed Quillon share: running a program in a clean environment, the
// private desktop session an installed Quillon runs in, and reading its children from /proc.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>

namespace InstalledQuillon {

struct Run
{
    int exitCode = -1;
    QString output; // standard output and error together
};

// A clean environment: only what the row gives, plus a PATH; no desktop session variables,
// so xdg-mime takes its generic path whatever desktop the tests run beside.
inline Run run(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Run result;
    if (!process.waitForStarted() || !process.waitForFinished(300000))
        return result;
    result.output = QString::fromUtf8(process.readAll());
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

inline QProcessEnvironment baseEnvironment(const QString &path = QStringLiteral("/usr/local/bin:/usr/bin:/bin"))
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), path);
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    return environment;
}

inline bool writeScript(const QString &path, const QByteArray &body)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("#!/bin/sh\n" + body) > 0
        && file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

// A private desktop session for an installed Quillon: HOME and the XDG folders in a fresh
// folder, the test's own session bus (the test runs on a bus of its own), the prefix's
// programs first on the PATH and its share/ as the only system data folder, the offscreen
// screen, and GNOME's keyfile settings backend inside the private config folder.
struct Session
{
    QTemporaryDir root;
    QString home() const { return root.filePath(QStringLiteral("home")); }
    QString dataHome() const { return home() + QStringLiteral("/.local/share"); }
    QString configHome() const { return home() + QStringLiteral("/.config"); }
    QString productDirectory() const { return dataHome() + QStringLiteral("/Brimstead/Quillon"); }
    QString settingsFile() const { return productDirectory() + QStringLiteral("/settings.json"); }

    QProcessEnvironment environment(const QString &prefix) const
    {
        QProcessEnvironment environment = baseEnvironment(prefix + QStringLiteral("/bin:/usr/local/bin:/usr/bin:/bin"));
        environment.insert(QStringLiteral("HOME"), home());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome());
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home() + QStringLiteral("/.cache"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.filePath(QStringLiteral("runtime")));
        // The prefix's entry first; the system's folders hold GNOME's settings schemas.
        environment.insert(QStringLiteral("XDG_DATA_DIRS"), prefix + QStringLiteral("/share:/usr/local/share:/usr/share"));
        environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), root.filePath(QStringLiteral("etc-xdg")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("keyfile"));
        const QProcessEnvironment own = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DBUS_SESSION_BUS_ADDRESS", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
            if (own.contains(QString::fromLatin1(name)))
                environment.insert(QString::fromLatin1(name), own.value(QString::fromLatin1(name)));
        }
        return environment;
    }

    bool prepare() const
    {
        return root.isValid() && QDir().mkpath(home()) && QDir().mkpath(productDirectory())
            && QDir().mkpath(root.filePath(QStringLiteral("runtime")))
            && QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                                     QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
};

// "pid (comm) state ppid ...": the fields after the name (which may hold blanks and parentheses).
inline QList<QByteArray> statFields(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2).split(' ');
}

// The running program's children: pids whose parent is `parent`.
inline QList<qint64> childrenOf(qint64 parent)
{
    QList<qint64> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok)
            continue;
        const QList<QByteArray> fields = statFields(pid);
        if (fields.size() > 1 && fields.at(1).toLongLong() == parent)
            children << pid;
    }
    return children;
}

// Alive and not a zombie waiting to be reaped.
inline bool isRunning(qint64 pid)
{
    const QList<QByteArray> fields = statFields(pid);
    return !fields.isEmpty() && fields.first() != "Z" && fields.first() != "X";
}

inline QString executableOf(qint64 pid)
{
    return QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
}

// Holds a running program's main thread stopped (ptrace) while its other threads run on, as a main
// thread busy with work of its own would be (building a window on a slow machine). The thread is
// taken only while it waits in its event loop (poll or ppoll), so it holds no lock that another
// thread needs. Released when the object goes. Main thread of the test.
class HeldMainThread
{
public:
    explicit HeldMainThread(qint64 pid)
        : m_pid(pid_t(pid))
    {
        if (::ptrace(PTRACE_SEIZE, m_pid, nullptr, nullptr) != 0) {
            m_error = QStringLiteral("ptrace: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            m_refused = errno == EPERM;
            return;
        }
        m_seized = true;
        // Stopped where it waits; if it was busy at that moment, let it go and try again.
        m_held = QTest::qWaitFor(
            [this] {
                if (!waitsInPoll() || ::ptrace(PTRACE_INTERRUPT, m_pid, nullptr, nullptr) != 0)
                    return false;
                int status = 0;
                if (::waitpid(m_pid, &status, __WALL) != m_pid || !WIFSTOPPED(status))
                    return false;
                if (waitsInPoll())
                    return true;
                ::ptrace(PTRACE_CONT, m_pid, nullptr, nullptr);
                return false;
            },
            120000);
        if (!m_held)
            m_error = QStringLiteral("the main thread was never caught waiting in its event loop");
    }
    ~HeldMainThread() { release(); }
    HeldMainThread(const HeldMainThread &) = delete;
    HeldMainThread &operator=(const HeldMainThread &) = delete;

    bool isHeld() const { return m_held; }
    // ptrace is not allowed here (a container's policy).
    bool refused() const { return m_refused; }
    QString errorString() const { return m_error; }

    void release()
    {
        if (m_seized)
            ::ptrace(PTRACE_DETACH, m_pid, nullptr, nullptr);
        m_seized = false;
        m_held = false;
    }

private:
    // In poll or ppoll: where an idle Qt event loop sleeps.
    bool waitsInPoll() const
    {
        QFile syscall(QStringLiteral("/proc/%1/task/%1/syscall").arg(m_pid));
        if (!syscall.open(QIODevice::ReadOnly))
            return false;
        bool ok = false;
        const long number = syscall.readAll().split(' ').value(0).trimmed().toLong(&ok);
#ifdef SYS_poll
        if (ok && number == SYS_poll)
            return true;
#endif
        return ok && number == SYS_ppoll;
    }

    pid_t m_pid;
    bool m_seized = false;
    bool m_held = false;
    bool m_refused = false;
    QString m_error;
};

} // namespace InstalledQuillon
