/*
 * Declares the task manager's live status record: counts, the next suggested task, two optional
 * screen frames and a docking flag.
 */
#pragma once

#include "TaviKit/Suite/Records/TaviScreenRect.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// The task manager sibling's live status ("gallivor-live.json"). Read
// leniently like HarrowinLiveStatus; a present frame must be a whole
// TaviScreenRect.
struct GallivorLiveStatus
{
    // The defaults are the same values that fromJson uses for absent fields, so a status written
    // without them reads back equal.
    GallivorLiveStatus(const QDateTime &timestamp, qint32 senderPID, qint64 openTodayCount = 0,
                       qint64 completedTodayCount = 0, qint64 overdueCount = 0, qint64 inProgressCount = 0,
                       qint64 plannedMinutesToday = 0, qint64 dailyCapacityMinutes = 360,
                       const std::optional<QString> &nextBestTaskID = std::nullopt,
                       const std::optional<QString> &nextBestTaskTitle = std::nullopt,
                       qint64 nextBestTaskMinutes = 25, const std::optional<TaviScreenRect> &miniPanelFrame = std::nullopt,
                       const std::optional<TaviScreenRect> &studioWindowFrame = std::nullopt,
                       bool isFocusDockedInside = false);

    QDateTime timestamp;
    qint32 senderPID;
    qint64 openTodayCount;
    qint64 completedTodayCount;
    qint64 overdueCount;
    qint64 inProgressCount;
    qint64 plannedMinutesToday;
    // At least 30 after construction.
    qint64 dailyCapacityMinutes;
    std::optional<QString> nextBestTaskID;
    std::optional<QString> nextBestTaskTitle;
    // At least 5 after construction.
    qint64 nextBestTaskMinutes;
    std::optional<TaviScreenRect> miniPanelFrame;
    std::optional<TaviScreenRect> studioWindowFrame;
    bool isFocusDockedInside;

    bool operator==(const GallivorLiveStatus &other) const = default;

    bool isFresh(const QDateTime &now, double maxAgeSeconds) const;

    std::optional<QByteArray> toJson() const;
    static std::optional<GallivorLiveStatus> fromJson(const QByteArray &bytes);
};
