/*
 * Launches dbus-daemon as a child process and learns its bus address through a pipe. The daemon
 * writes its address and a newline to the descriptor named by --print-address, and the parent
 * reads that single line. The configuration writer produces a session-bus file with no service
 * directories.
 */
#include "PrivateBusDaemon.h"

#include <QFile>

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

QString startPrivateBusDaemon(const QByteArray &configuration, const QString &socketPath, QString *error)
{
    int address[2];
    // O_CLOEXEC keeps both ends out of anything else this process execs; the child clears the flag
    // on the write end only.
    if (::pipe2(address, O_CLOEXEC) != 0) {
        *error = QStringLiteral("no pipe for the bus address");
        return {};
    }
    const QByteArray listen = "--address=unix:path=" + QFile::encodeName(socketPath);
    const QByteArray print = "--print-address=" + QByteArray::number(address[1]);
    const char *argv[] = {"dbus-daemon", configuration.constData(), "--nofork", print.constData(), listen.constData(),
                          nullptr};
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The death signal covers only parent deaths after prctl; a parent that already died shows
        // up as a different getppid, and the child quits instead.
        if (::getppid() != parent)
            ::_exit(1);
        ::fcntl(address[1], F_SETFD, 0); // the address pipe stays open across exec
        ::execvp(argv[0], const_cast<char *const *>(argv));
        ::_exit(127);
    }
    ::close(address[1]);
    QByteArray line;
    char c = 0;
    // The parent closed its own write end, so a failed exec or an early daemon exit gives end of
    // file and an empty address, not a hang; child > 0 skips reading when fork failed.
    while (child > 0 && ::read(address[0], &c, 1) == 1 && c != '\n')
        line.append(c);
    ::close(address[0]);
    const QString busAddress = QString::fromUtf8(line).trimmed();
    if (busAddress.isEmpty())
        *error = QStringLiteral("dbus-daemon did not start");
    return busAddress;
}

QString writeBusConfigurationWithoutActivation(const QString &folder)
{
    const QString path = folder + QStringLiteral("/bus.conf");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    // No <servicedir> and no standard service folders: nothing is started on demand.
    file.write(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)");
    return path;
}
