#pragma once

#include "TaviKit/Platform/TaviDistributedNotificationCenter.h"
#include "TaviKit/Suite/TaviSuiteApp.h"
#include "TaviKit/Suite/TaviSuiteCommandEnvelope.h"
#include "TaviKit/Suite/TaviSuiteCommandKind.h"
#include "TaviKit/Suite/TaviSuiteCommandResult.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// Carries one command from one suite tool to another: the sender writes the
// envelope into the target's command file ("Commands/<app>-cmd.json" under the
// telemetry root, one pending command per target) and posts
// "com.brimstead.suite.command.<app>"; the listening target reads and deletes
// the file. Headless kinds first try the target's command-line tool.
//
// File and coding failures are silent; nothing throws or logs.
class TaviSuiteCommandBus
{
public:
    using CommandHandler = std::function<void(const TaviSuiteCommandEnvelope &)>;
    using ObserverToken = TaviDistributedNotificationCenter::ObserverToken;

    static TaviSuiteCommandBus &shared();

    // With a base directory the files go to its "Commands" folder; without
    // one, to Application Support/Brimstead/SuiteTelemetry/Commands. Nothing
    // is created here.
    explicit TaviSuiteCommandBus(const std::optional<QString> &baseDirectory = std::nullopt);

    QString commandsDirectory() const { return *m_directory; }

    // "com.brimstead.suite.command." + the row's raw value in lower case.
    static QString notificationName(TaviSuiteApp app);

    // Writes the envelope's command file (atomically; folders created 0700).
    bool enqueue(const TaviSuiteCommandEnvelope &envelope) const;
    // The pending command for `app`, when it decodes, is addressed to `app`
    // and lies within `maxAgeSeconds` of `now` in either direction.
    std::optional<TaviSuiteCommandEnvelope> peekPendingCommand(TaviSuiteApp app, const QDateTime &now,
                                                               double maxAgeSeconds) const;
    // The same, removing every file it could read (stale, broken or not).
    std::optional<TaviSuiteCommandEnvelope> consumePendingCommand(TaviSuiteApp app, const QDateTime &now,
                                                                  double maxAgeSeconds) const;

    // Calls `handler` on the main thread with every command for `app` that is
    // at most 25 s old, on each command notification and once 0.35 s after
    // this call (for a command written before we ran). Remove the token from
    // TaviDistributedNotificationCenter when done.
    ObserverToken startListening(TaviSuiteApp app, CommandHandler handler) const;
    // Calls `handler` on the main thread on every data-changed signal for `app`.
    ObserverToken observeDataChanged(TaviSuiteApp app, std::function<void()> handler) const;

    // Sends without waiting; false when nothing could carry the command.
    bool send(TaviSuiteCommandKind kind, TaviSuiteApp from, TaviSuiteApp to, std::optional<qint32> targetPID,
              const std::optional<QString> &targetName, const std::optional<QString> &payload, bool launchIfNeeded,
              bool bringToFront) const;

    // Sends and reports how the command was carried.
    QCoro::Task<TaviSuiteCommandResult> execute(TaviSuiteCommandKind kind, TaviSuiteApp from, TaviSuiteApp to,
                                                std::optional<qint32> targetPID, std::optional<QString> targetName,
                                                std::optional<QString> payload, bool launchIfNeeded,
                                                bool bringToFront, QStringList extraCLISearchDirectories,
                                                double timeoutSeconds) const;

private:
    TaviSuiteCommandEnvelope makeEnvelope(TaviSuiteCommandKind kind, TaviSuiteApp from, TaviSuiteApp to,
                                          std::optional<qint32> targetPID, const std::optional<QString> &targetName,
                                          const std::optional<QString> &payload) const;

    // Shared with the listeners, which hold it weakly.
    std::shared_ptr<const QString> m_directory;
};
