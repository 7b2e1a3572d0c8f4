#pragma once

#include "QuillonApp/ViewModels/StudioClock.h"

#include <QHash>

class QTimer;

// The real clock: the date in UTC, and sleeps on precise Qt timers (which run on the
// monotonic clock).
class StudioSystemClock final : public StudioClock
{
    Q_OBJECT

public:
    explicit StudioSystemClock(QObject *parent = nullptr);
    ~StudioSystemClock() override;

    QDateTime now() const override;

protected:
    void armWakeUp(quint64 id, std::chrono::milliseconds duration) override;
    void disarmWakeUp(quint64 id) override;

private:
    QHash<quint64, QTimer *> m_timers;
};
