/*
 * Builds the task manager's live status and converts it to and from JSON. Counts are clamped at
 * construction, and reading fills absent optional fields with the constructor's own defaults. The
 * two optional frames are written only when present and decoded after construction, so decoded
 * frames bypass the constructor.
 */
#include "TaviKit/Suite/Records/GallivorLiveStatus.h"

#include "TaviKit/Utilities/TaviJsonObjectReader.h"
#include "TaviKit/Utilities/TaviJsonObjectWriter.h"
#include "TaviKit/Suite/Records/TaviSuiteFreshness.h"

#include <algorithm>

// Counts below 0 become 0. dailyCapacityMinutes has a floor of 30 and nextBestTaskMinutes a floor
// of 5, so 10 gives 30 and 0 gives 5.
GallivorLiveStatus::GallivorLiveStatus(const QDateTime &timestamp_, qint32 senderPID_, qint64 openTodayCount_,
                                       qint64 completedTodayCount_, qint64 overdueCount_, qint64 inProgressCount_,
                                       qint64 plannedMinutesToday_, qint64 dailyCapacityMinutes_,
                                       const std::optional<QString> &nextBestTaskID_,
                                       const std::optional<QString> &nextBestTaskTitle_, qint64 nextBestTaskMinutes_,
                                       const std::optional<TaviScreenRect> &miniPanelFrame_,
                                       const std::optional<TaviScreenRect> &studioWindowFrame_,
                                       bool isFocusDockedInside_)
    : timestamp(timestamp_), senderPID(senderPID_), openTodayCount(std::max<qint64>(openTodayCount_, 0)),
      completedTodayCount(std::max<qint64>(completedTodayCount_, 0)), overdueCount(std::max<qint64>(overdueCount_, 0)),
      inProgressCount(std::max<qint64>(inProgressCount_, 0)),
      plannedMinutesToday(std::max<qint64>(plannedMinutesToday_, 0)),
      dailyCapacityMinutes(std::max<qint64>(dailyCapacityMinutes_, 30)), nextBestTaskID(nextBestTaskID_),
      nextBestTaskTitle(nextBestTaskTitle_), nextBestTaskMinutes(std::max<qint64>(nextBestTaskMinutes_, 5)),
      miniPanelFrame(miniPanelFrame_), studioWindowFrame(studioWindowFrame_), isFocusDockedInside(isFocusDockedInside_)
{
}

bool GallivorLiveStatus::isFresh(const QDateTime &now, double maxAgeSeconds) const
{
    return TaviSuiteFreshness::isFresh(timestamp, senderPID, now, maxAgeSeconds);
}

std::optional<QByteArray> GallivorLiveStatus::toJson() const
{
    TaviJsonObjectWriter w;
    // An absent frame leaves no key in the output. A present frame that fails to encode marks the
    // whole writer failed, so finish yields no bytes.
    const auto frame = [&](const char *key, const std::optional<TaviScreenRect> &rect) {
        if (!rect)
            return;
        const auto text = rect->toJson();
        if (!text)
            w.markFailed();
        else
            w.object(key, *text);
    };
    w.date("timestamp", timestamp)
        .integer("senderPID", senderPID)
        .integer("openTodayCount", openTodayCount)
        .integer("completedTodayCount", completedTodayCount)
        .integer("overdueCount", overdueCount)
        .integer("inProgressCount", inProgressCount)
        .integer("plannedMinutesToday", plannedMinutesToday)
        .integer("dailyCapacityMinutes", dailyCapacityMinutes)
        .string("nextBestTaskID", nextBestTaskID)
        .string("nextBestTaskTitle", nextBestTaskTitle)
        .integer("nextBestTaskMinutes", nextBestTaskMinutes);
    frame("miniPanelFrame", miniPanelFrame);
    frame("studioWindowFrame", studioWindowFrame);
    w.boolean("isFocusDockedInside", isFocusDockedInside);
    return w.finish();
}

std::optional<GallivorLiveStatus> GallivorLiveStatus::fromJson(const QByteArray &bytes)
{
    const auto object = TaviJsonObjectReader::parseObject(bytes);
    if (!object)
        return std::nullopt;
    TaviJsonObjectReader r(*object);
    // Only the timestamp and the sender PID are required; without them, reading stops before any
    // optional field is looked at.
    const QDateTime timestamp = r.date("timestamp");
    const qint32 pid = r.int32("senderPID");
    if (!r.ok())
        return std::nullopt;
    // An absent count takes the given fallback. The fallbacks equal the constructor defaults, and
    // the constructor then clamps them, so a stored -3 still becomes 0.
    const auto count = [&](const char *key, qint64 fallback) { return r.optionalInt64(key).value_or(fallback); };
    // An absent frame is fine; a present one that is not a whole TaviScreenRect fails the read.
    const auto frame = [&](const char *key) -> std::optional<TaviScreenRect> {
        const auto o = r.optionalObject(key);
        if (!o)
            return std::nullopt;
        const auto rect = TaviScreenRect::fromJson(*o);
        if (!rect)
            r.fail();
        return rect;
    };
    GallivorLiveStatus s(timestamp, pid, count("openTodayCount", 0), count("completedTodayCount", 0),
                         count("overdueCount", 0), count("inProgressCount", 0), count("plannedMinutesToday", 0),
                         count("dailyCapacityMinutes", 360), r.optionalString("nextBestTaskID"),
                         r.optionalString("nextBestTaskTitle"), count("nextBestTaskMinutes", 25),
                         std::nullopt, std::nullopt, r.optionalBoolean("isFocusDockedInside").value_or(false));
    // Frames as stored: no clamping when reading.
    s.miniPanelFrame = frame("miniPanelFrame");
    s.studioWindowFrame = frame("studioWindowFrame");
    // Catches a bad frame or a mistyped optional field.
    if (!r.ok())
        return std::nullopt;
    return s;
}
