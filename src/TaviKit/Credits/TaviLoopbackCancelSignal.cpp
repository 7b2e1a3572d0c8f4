/*
 * Implements the cancel flag and its wake-up pipe. Every member reads or changes the descriptors
 * and the flag under one mutex, so cancel() on one thread and readFD() or close() on another never
 * see a half-made change.
 */
#include "TaviKit/Credits/TaviLoopbackCancelSignal.h"

#include <fcntl.h>
#include <unistd.h>

TaviLoopbackCancelSignal::TaviLoopbackCancelSignal()
{
    int ends[2] = {-1, -1};
    // Close-on-exec, and a write end that never blocks the canceller.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
        m_readFD = ends[0];
        m_writeFD = ends[1];
    }
}

TaviLoopbackCancelSignal::~TaviLoopbackCancelSignal()
{
    close();
}

void TaviLoopbackCancelSignal::cancel()
{
    const std::lock_guard<std::mutex> locked(m_lock);
    // A second cancel writes nothing, so at most one byte ever sits in the pipe.
    if (m_cancelled)
        return;
    m_cancelled = true;
    if (m_writeFD >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_writeFD, &byte, 1);
    }
}

bool TaviLoopbackCancelSignal::isCancelled() const
{
    const std::lock_guard<std::mutex> locked(m_lock);
    return m_cancelled;
}

int TaviLoopbackCancelSignal::readFD() const
{
    const std::lock_guard<std::mutex> locked(m_lock);
    return m_readFD;
}

void TaviLoopbackCancelSignal::close()
{
    const std::lock_guard<std::mutex> locked(m_lock);
    // Each end is set to -1 once closed, so a later close, including the destructor's, skips it.
    for (int *fd : {&m_readFD, &m_writeFD}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}
