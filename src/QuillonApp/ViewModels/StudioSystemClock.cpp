/*
 * The real StudioClock: now() is the current UTC time, and each armed wake-up is a single-shot
 * precise QTimer kept in m_timers by id until it fires or is disarmed.
 */
#include "QuillonApp/ViewModels/StudioSystemClock.h"

#include <QTimer>

StudioSystemClock::StudioSystemClock(QObject *parent) : StudioClock(parent) {}

StudioSystemClock::~StudioSystemClock()
{
    endAllSleeps();
}

QDateTime StudioSystemClock::now() const
{
    return QDateTime::currentDateTimeUtc();
}

void StudioSystemClock::armWakeUp(quint64 id, std::chrono::milliseconds duration)
{
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    // The timer is taken out of the map before wakeUp(id), so a later disarm of that id finds
    // nothing; deleteLater is used because the timer is still emitting.
    QObject::connect(timer, &QTimer::timeout, this, [this, id] {
        if (QTimer *fired = m_timers.take(id))
            fired->deleteLater();
        wakeUp(id);
    });
    m_timers.insert(id, timer);
    timer->start(duration);
}

void StudioSystemClock::disarmWakeUp(quint64 id)
{
    if (QTimer *timer = m_timers.take(id)) {
        timer->stop();
        timer->deleteLater();
    }
}
