/*
 * Builds the focus timer's live status and converts it to and from JSON. The constructor clamps
 * every count, the score and the seconds. fromJson requires only the timestamp and sender PID,
 * passes every other field or its default through the same constructor, and fails if any present
 * field has the wrong type.
 */
#include "TaviKit/Suite/Records/HarrowinLiveStatus.h"

#include "TaviKit/Utilities/TaviJsonObjectReader.h"
#include "TaviKit/Utilities/TaviJsonObjectWriter.h"
#include "TaviKit/Suite/Records/TaviSuiteFreshness.h"

#include <algorithm>

// totalSeconds has a floor of 1, focusScorePercent is held to 0...100 (150 gives 100), and a NaN
// or negative todayProductiveSeconds becomes 0.
HarrowinLiveStatus::HarrowinLiveStatus(const QDateTime &timestamp_, qint32 senderPID_, bool isRunning_, bool isBreak_,
                                       const QString &sessionModeRaw_, qint64 remainingSeconds_, qint64 totalSeconds_,
                                       const QString &currentIntention_, const std::optional<QString> &activeTaskID_,
                                       const std::optional<QString> &activeTaskTitle_,
                                       const std::optional<QString> &activeProjectName_, bool isShieldActive_,
                                       qint64 lockedAppsCount_, qint64 blockedDomainsCount_, bool isStrictMode_,
                                       bool isAmbientPlaying_, qint64 focusScorePercent_,
                                       qint64 completedSessionsToday_, qint64 currentStreakDays_,
                                       double todayProductiveSeconds_, bool isDockedInsideGallivor_)
    : timestamp(timestamp_), senderPID(senderPID_), isRunning(isRunning_), isBreak(isBreak_),
      sessionModeRaw(sessionModeRaw_), remainingSeconds(std::max<qint64>(remainingSeconds_, 0)),
      totalSeconds(std::max<qint64>(totalSeconds_, 1)), currentIntention(currentIntention_),
      activeTaskID(activeTaskID_), activeTaskTitle(activeTaskTitle_), activeProjectName(activeProjectName_),
      isShieldActive(isShieldActive_), lockedAppsCount(std::max<qint64>(lockedAppsCount_, 0)),
      blockedDomainsCount(std::max<qint64>(blockedDomainsCount_, 0)), isStrictMode(isStrictMode_),
      isAmbientPlaying(isAmbientPlaying_), focusScorePercent(std::clamp<qint64>(focusScorePercent_, 0, 100)),
      completedSessionsToday(std::max<qint64>(completedSessionsToday_, 0)),
      currentStreakDays(std::max<qint64>(currentStreakDays_, 0)),
      todayProductiveSeconds(todayProductiveSeconds_ >= 0 ? todayProductiveSeconds_ : 0.0),
      isDockedInsideGallivor(isDockedInsideGallivor_)
{
}

// Delegates to TaviSuiteFreshness with this status's timestamp and sender PID.
bool HarrowinLiveStatus::isFresh(const QDateTime &now, double maxAgeSeconds) const
{
    return TaviSuiteFreshness::isFresh(timestamp, senderPID, now, maxAgeSeconds);
}

double HarrowinLiveStatus::progress() const
{
    // For example, remaining 300 of 1500 gives 1 - 0.2 = 0.8, and remaining 1800 of 1500 clamps to
    // 0. The max guards division by zero when the public field is changed after construction.
    const double p = 1.0 - double(remainingSeconds) / double(std::max<qint64>(1, totalSeconds));
    return std::clamp(p, 0.0, 1.0);
}

std::optional<QByteArray> HarrowinLiveStatus::toJson() const
{
    TaviJsonObjectWriter w;
    w.date("timestamp", timestamp)
        .integer("senderPID", senderPID)
        .boolean("isRunning", isRunning)
        .boolean("isBreak", isBreak)
        .string("sessionModeRaw", sessionModeRaw)
        .integer("remainingSeconds", remainingSeconds)
        .integer("totalSeconds", totalSeconds)
        .string("currentIntention", currentIntention)
        .string("activeTaskID", activeTaskID)
        .string("activeTaskTitle", activeTaskTitle)
        .string("activeProjectName", activeProjectName)
        .boolean("isShieldActive", isShieldActive)
        .integer("lockedAppsCount", lockedAppsCount)
        .integer("blockedDomainsCount", blockedDomainsCount)
        .boolean("isStrictMode", isStrictMode)
        .boolean("isAmbientPlaying", isAmbientPlaying)
        .integer("focusScorePercent", focusScorePercent)
        .integer("completedSessionsToday", completedSessionsToday)
        .integer("currentStreakDays", currentStreakDays)
        .number("todayProductiveSeconds", todayProductiveSeconds)
        .boolean("isDockedInsideGallivor", isDockedInsideGallivor);
    return w.finish();
}

std::optional<HarrowinLiveStatus> HarrowinLiveStatus::fromJson(const QByteArray &bytes)
{
    const auto object = TaviJsonObjectReader::parseObject(bytes);
    if (!object)
        return std::nullopt;
    TaviJsonObjectReader r(*object);
    // Without a valid timestamp and PID there is no status; no optional field is read.
    const QDateTime timestamp = r.date("timestamp");
    const qint32 pid = r.int32("senderPID");
    if (!r.ok())
        return std::nullopt;
    // Absent flags read as false.
    const auto flag = [&](const char *key) { return r.optionalBoolean(key).value_or(false); };
    // Absent counts take the given fallback, such as 1500 seconds for both timer fields, matching
    // a fresh 25-minute session.
    const auto count = [&](const char *key, qint64 fallback) { return r.optionalInt64(key).value_or(fallback); };
    // The constructor applies the same clamps as for a status built in memory.
    HarrowinLiveStatus s(timestamp, pid, flag("isRunning"), flag("isBreak"),
                         r.optionalString("sessionModeRaw").value_or(QStringLiteral("pomodoro25")),
                         count("remainingSeconds", 1500), count("totalSeconds", 1500),
                         r.optionalString("currentIntention").value_or(QString()), r.optionalString("activeTaskID"),
                         r.optionalString("activeTaskTitle"), r.optionalString("activeProjectName"),
                         flag("isShieldActive"), count("lockedAppsCount", 0), count("blockedDomainsCount", 0),
                         flag("isStrictMode"), flag("isAmbientPlaying"), count("focusScorePercent", 0),
                         count("completedSessionsToday", 0), count("currentStreakDays", 0),
                         r.optionalNumber("todayProductiveSeconds").value_or(0), flag("isDockedInsideGallivor"));
    // A present field of the wrong type fails the whole read, even after construction.
    if (!r.ok())
        return std::nullopt;
    return s;
}
