/*
 * Zeroes the file size limit and ignores SIGXFSZ while alive, then restores the earlier limit and
 * handler.
 */
#include "QuillonFullDisk.h"

#include <csignal>

QuillonFullDisk::QuillonFullDisk()
{
    getrlimit(RLIMIT_FSIZE, &m_limit);
    m_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit full = m_limit;
    full.rlim_cur = 0;
    setrlimit(RLIMIT_FSIZE, &full);
}

QuillonFullDisk::~QuillonFullDisk()
{
    setrlimit(RLIMIT_FSIZE, &m_limit);
    std::signal(SIGXFSZ, m_handler);
}
