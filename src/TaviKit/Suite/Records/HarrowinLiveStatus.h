#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// The focus timer sibling's live status ("harrowin-live.json"). Read
// leniently: only `timestamp` and `senderPID` are required; a missing or null
// key takes its default, and present numbers are clamped as the constructor
// clamps them.
struct HarrowinLiveStatus
{
    HarrowinLiveStatus(const QDateTime &timestamp, qint32 senderPID, bool isRunning = false, bool isBreak = false,
                       const QString &sessionModeRaw = QStringLiteral("pomodoro25"), qint64 remainingSeconds = 1500,
                       qint64 totalSeconds = 1500, const QString &currentIntention = QString(),
                       const std::optional<QString> &activeTaskID = std::nullopt,
                       const std::optional<QString> &activeTaskTitle = std::nullopt,
                       const std::optional<QString> &activeProjectName = std::nullopt, bool isShieldActive = false,
                       qint64 lockedAppsCount = 0, qint64 blockedDomainsCount = 0, bool isStrictMode = false,
                       bool isAmbientPlaying = false, qint64 focusScorePercent = 0, qint64 completedSessionsToday = 0,
                       qint64 currentStreakDays = 0, double todayProductiveSeconds = 0,
                       bool isDockedInsideGallivor = false);

    QDateTime timestamp;
    qint32 senderPID;
    bool isRunning;
    bool isBreak;
    QString sessionModeRaw;
    qint64 remainingSeconds;
    qint64 totalSeconds;
    QString currentIntention;
    std::optional<QString> activeTaskID;
    std::optional<QString> activeTaskTitle;
    std::optional<QString> activeProjectName;
    bool isShieldActive;
    qint64 lockedAppsCount;
    qint64 blockedDomainsCount;
    bool isStrictMode;
    bool isAmbientPlaying;
    qint64 focusScorePercent;
    qint64 completedSessionsToday;
    qint64 currentStreakDays;
    double todayProductiveSeconds;
    bool isDockedInsideGallivor;

    bool operator==(const HarrowinLiveStatus &other) const = default;

    bool isFresh(const QDateTime &now, double maxAgeSeconds) const;
    // 0 at the start of a session, 1 at its end.
    double progress() const;

    std::optional<QByteArray> toJson() const;
    static std::optional<HarrowinLiveStatus> fromJson(const QByteArray &bytes);
};
