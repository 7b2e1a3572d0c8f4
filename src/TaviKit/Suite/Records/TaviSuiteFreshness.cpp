/*
 * Decides whether a live record is current: recent enough and still from a live sender.
 */
#include "TaviKit/Suite/Records/TaviSuiteFreshness.h"

#include <cerrno>
#include <cmath>
#include <csignal>
#include <sys/types.h>

namespace TaviSuiteFreshness {

bool isPIDAlive(qint32 pid)
{
    if (pid <= 0)
        return false;
    if (::kill(static_cast<pid_t>(pid), 0) == 0)
        return true;
    // Signal 0 sends nothing; EPERM means the process exists but cannot be signalled, so it still
    // counts as alive.
    return errno == EPERM;
}

bool isFresh(const QDateTime &timestamp, qint32 senderPID, const QDateTime &now, double maxAgeSeconds)
{
    if (!timestamp.isValid() || !now.isValid())
        return false;
    // The absolute value lets a timestamp ahead of now count too; e.g. 2.5 s ahead with a maximum
    // age of 3 is fresh.
    const double age = std::abs(static_cast<double>(now.msecsTo(timestamp))) / 1000.0;
    if (!(age <= maxAgeSeconds))
        return false;
    return isPIDAlive(senderPID);
}

} // namespace TaviSuiteFreshness
