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

    // One command for send() and execute():
    //     bus.send({.kind = kind, .from = me, .to = target, .payload = path, .launchIfNeeded = true});
    struct Command {
        TaviSuiteCommandKind kind;
        TaviSuiteApp from;
        TaviSuiteApp to;
        // A target process below 2 is refused.
        std::optional<qint32> targetPID{};
        std::optional<QString> targetName{};
        std::optional<QString> payload{};
        // Start a target that is installed but not running (commands that open its window).
        bool launchIfNeeded = false;
        // Bring the target to the front for a command that opens its window.
        bool bringToFront = false;
    };

    static TaviSuiteCommandBus &shared();

    // With a base directory the files go to its "Commands" folder; without
    // one, to Application Support/Brimstead/SuiteTelemetry/Commands. Nothing
    // is created here.
    explicit TaviSuiteCommandBus(const std::optional<QString> &baseDirectory = std::nullopt);

    QString commandsDirectory() const { return *m_directory; }

    // "com.brimstead.suite.command." + the row's raw value in lower case.
    static QString notificationName(TaviSuiteApp app);

    // Writes the envelope's command file (atomically, mode 0600). The
    // commands folder is created 0700, or set to 0700 when it is this user's
    // under TaviOwnFile's private folder rule (a symbolic link of the user's
    // own to a folder of theirs counts); false when it is refused.
    bool enqueue(const TaviSuiteCommandEnvelope &envelope) const;
    // The pending command for `app`, when it decodes, is addressed to `app`
    // and lies within `maxAgeSeconds` of `now` in either direction. Only a
    // command another user cannot have written counts: the commands folder
    // must be this user's with mode 0700 (under TaviOwnFile's private folder
    // rule), and the file a regular file of this user, not writable by
    // others, of at most 64 KiB (not a symbolic link). A refused file is left
    // where it is.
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
    bool send(const Command &command) const;

    // Sends and reports how the command was carried. A headless command first
    // tries the target's command-line tool (also looked for in
    // `extraCLISearchDirectories`), waiting at most `timeoutSeconds` for it.
    QCoro::Task<TaviSuiteCommandResult> execute(Command command, QStringList extraCLISearchDirectories,
                                                double timeoutSeconds) const;

private:
    static TaviSuiteCommandEnvelope makeEnvelope(const Command &command);

    // Shared with the listeners, which hold it weakly.
    std::shared_ptr<const QString> m_directory;
};
