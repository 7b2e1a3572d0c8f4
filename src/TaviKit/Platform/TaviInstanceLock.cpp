/*
 * Takes a non-blocking flock on a file through its own descriptor and writes the holder's process
 * id into it. acquire drops any lock the object already holds, makes the folder when it is
 * missing, opens and locks the file, and keeps the descriptor in m_fd. release and the destructor
 * close it, which drops the lock. holderProcessId reads the id back for whoever found the lock
 * taken.
 */
#include "TaviKit/Platform/TaviInstanceLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

TaviInstanceLock::~TaviInstanceLock()
{
    release();
}

TaviInstanceLock::Result TaviInstanceLock::acquire(const QString &path)
{
    // Acquiring again first closes the old descriptor, so one object never holds two locks.
    release();
    m_path = path;
    m_error.clear();

    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo::exists(folder)) {
        if (!QDir().mkpath(folder)) {
            m_error = QStringLiteral("cannot make the folder ") + folder;
            return Result::unavailable;
        }
        // Only a folder made here is set to 0700; a folder that already exists keeps its mode.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    const QByteArray native = QFile::encodeName(path);
    int fd = -1;
    do {
        // O_NOFOLLOW refuses a symbolic link at the path; open and flock are retried when a signal
        // interrupts them.
        fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        m_error = QStringLiteral("cannot open %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return Result::unavailable;
    }
    int locked = -1;
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked < 0 && errno == EINTR);
    if (locked < 0) {
        const int error = errno;
        ::close(fd);
        // EWOULDBLOCK means another open of the file holds the lock; errorString stays empty in
        // this case.
        if (error == EWOULDBLOCK)
            return Result::heldByOther;
        m_error = QStringLiteral("cannot lock %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error)));
        return Result::unavailable;
    }

    // Our process id, for whoever finds the lock taken.
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    // Truncating before writing at offset 0 means a longer id left by an earlier holder leaves no
    // stray digits; a failed write still keeps the lock.
    if (::ftruncate(fd, 0) == 0) {
        qsizetype written = 0;
        while (written < pid.size()) {
            const ssize_t n = ::pwrite(fd, pid.constData() + written, size_t(pid.size() - written), off_t(written));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            written += n;
        }
    }
    m_fd = fd;
    return Result::acquired;
}

void TaviInstanceLock::release()
{
    if (m_fd < 0)
        return;
    ::close(m_fd); // drops the lock
    m_fd = -1;
}

std::optional<qint64> TaviInstanceLock::holderProcessId(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool ok = false;
    // Reads at most 32 bytes: "12345\n" trims to 12345, while empty, non-numeric or non-positive
    // content gives none.
    const qint64 pid = file.read(32).trimmed().toLongLong(&ok);
    if (!ok || pid <= 0)
        return std::nullopt;
    return pid;
}
