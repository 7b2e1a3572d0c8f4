#pragma once

#include <QString>

#include <optional>

// An exclusive lock on a file (flock), held from acquire() until release() or the object goes,
// and in any case until the process ends: the kernel drops it with the process, also after a
// crash or SIGKILL. The descriptor is closed on exec, so a program this process starts (tor)
// never keeps the lock alive. The holder writes its process id into the file for others to name
// it. Main thread only.
class TaviInstanceLock
{
public:
    enum class Result {
        acquired,    // this object holds the lock now
        heldByOther, // another open of the file holds it (another process, or another object)
        unavailable, // the file cannot be made or opened (see errorString())
    };

    TaviInstanceLock() = default;
    ~TaviInstanceLock();
    TaviInstanceLock(const TaviInstanceLock &) = delete;
    TaviInstanceLock &operator=(const TaviInstanceLock &) = delete;

    // Takes the lock without waiting. The file is made 0600 when missing, its folder 0700.
    Result acquire(const QString &path);
    void release();

    bool isHeld() const { return m_fd >= 0; }
    QString path() const { return m_path; }
    QString errorString() const { return m_error; }

    // The process id the holder of `path` wrote; none when the file holds none.
    static std::optional<qint64> holderProcessId(const QString &path);

private:
    int m_fd = -1;
    QString m_path;
    QString m_error;
};
