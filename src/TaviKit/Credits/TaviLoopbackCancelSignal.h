#pragma once

#include <mutex>

// Wakes a loopback callback wait from another thread: cancel() sets a flag and writes one byte
// to a pipe whose read end the wait polls, so a wait blocked in poll() ends at once. The byte is
// never read: once cancelled, the pipe stays readable and every later poll sees it. A signal
// serves one wait and cannot be reset. If the pipe cannot be made, the flag alone carries the
// cancellation and the wait sees it on its next wake-up.
//
// Thread-safe. Close it (or destroy it) only once the wait that polls it has returned.
class TaviLoopbackCancelSignal
{
public:
    TaviLoopbackCancelSignal();
    ~TaviLoopbackCancelSignal();

    TaviLoopbackCancelSignal(const TaviLoopbackCancelSignal &) = delete;
    TaviLoopbackCancelSignal &operator=(const TaviLoopbackCancelSignal &) = delete;

    void cancel();
    bool isCancelled() const;
    // The read end of the pipe; -1 when there is none (failed, or closed).
    int readFD() const;
    // Closes both ends of the pipe (each once); later calls do nothing.
    void close();

private:
    mutable std::mutex m_lock;
    int m_readFD = -1;
    int m_writeFD = -1;
    bool m_cancelled = false;
};
