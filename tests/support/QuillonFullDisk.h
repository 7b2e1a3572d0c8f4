#pragma once

#include <sys/resource.h>

// While alive, no file of this process can grow: the file size limit is 0 (and SIGXFSZ, which
// would end the process, is ignored), so every write fails the way it does on a full disk, for
// any user and without a disk of its own (the error is "File too large" rather than "No space
// left on device"). Processes started meanwhile inherit the limit. Main thread; keep it short.
class QuillonFullDisk
{
public:
    QuillonFullDisk();
    ~QuillonFullDisk();
    QuillonFullDisk(const QuillonFullDisk &) = delete;
    QuillonFullDisk &operator=(const QuillonFullDisk &) = delete;

private:
    rlimit m_limit{};
    void (*m_handler)(int) = nullptr;
};
