#pragma once

#include <QtGlobal>

// Numbers the calls of one kind so that an older call's answer never lands over a newer one.
// start() gives a call its ticket; isLatest(ticket) holds while no later call has started.
// Where every answer may land in turn, finish(ticket) holds for an answer newer than all that
// landed before it, and records it.
class StudioLatestCall
{
public:
    using Ticket = quint64;

    Ticket start() { return ++m_started; }
    bool isLatest(Ticket ticket) const { return ticket == m_started; }
    bool finish(Ticket ticket)
    {
        if (ticket <= m_finished)
            return false;
        m_finished = ticket;
        return true;
    }

private:
    Ticket m_started = 0;
    Ticket m_finished = 0;
};
