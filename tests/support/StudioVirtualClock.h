#pragma once

#include "QuillonApp/ViewModels/StudioClock.h"

#include <chrono>
#include <map>
#include <optional>

// The view model's clock on virtual time: nothing sleeps until the test moves time on.
// advance() resumes every sleep that falls due, in the order of their due times (sleeps due at
// the same moment in the order they began), each with the clock standing at its own due time;
// a sleep that begins during advance() and falls due within it is resumed too. A cancelled
// sleep resumes from the event loop (process events to see it).
class StudioVirtualClock final : public StudioClock
{
    Q_OBJECT

public:
    explicit StudioVirtualClock(const QDateTime &start = QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC),
                                QObject *parent = nullptr);
    ~StudioVirtualClock() override;

    QDateTime now() const override;
    std::chrono::milliseconds elapsed() const { return m_elapsed; }

    void advance(std::chrono::milliseconds by);
    void advanceSeconds(double seconds) { advance(fromSeconds(seconds)); }
    // Time until the next sleep falls due; none when nothing sleeps.
    std::optional<std::chrono::milliseconds> nextWakeUp() const;

protected:
    void armWakeUp(quint64 id, std::chrono::milliseconds duration) override;
    void disarmWakeUp(quint64 id) override;

private:
    QDateTime m_start;
    std::chrono::milliseconds m_elapsed{0};
    // Due time → sleep; equal due times keep the order they were armed in.
    std::multimap<std::chrono::milliseconds, quint64> m_due;
};
