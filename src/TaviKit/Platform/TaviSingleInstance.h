#pragma once

#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

class TaviSingleInstanceService;

// Keeps one running instance of a program per session: the first instance owns a D-Bus name on
// the session bus and answers there (on a thread of its own, see TaviSingleInstanceService); a
// later launch hands its URLs (or a plain "reopen") to that instance and ends. Main thread.
class TaviSingleInstance : public QObject
{
    Q_OBJECT
public:
    static const QString objectPath; // "/com/brimstead/Application"

    enum class Claim {
        alone,       // the name now, or not at all
        waitInLine,  // the name now, or as soon as its owner lets go of it (a launch that holds the
                     // instance lock, while the instance before it is ending)
    };

    // What became of one hand-over call.
    enum class HandOverResult {
        accepted,    // the instance took it: it runs the links, once
        ending,      // the instance is ending and took nothing
        noOwner,     // nobody owns the name (yet), or the bus refused the call at once
        ownerLeft,   // the instance left the bus without answering (it was killed, or ended, while
                     // the call waited): it runs nothing of it
        notAnswered, // no answer in time, or refused as late: the instance runs nothing of it
    };

    explicit TaviSingleInstance(QObject *parent = nullptr);
    ~TaviSingleInstance() override;

    // Owns `serviceName` on the session bus (or, with waitInLine, queues for it) and answers
    // there, on a connection of its own; false when another process owns it and `mode` is alone
    // (or there is no session bus). Once only.
    bool claim(const QString &serviceName, Claim mode = Claim::alone);
    // Takes no more hand-overs (the process is ending): later calls are answered with "ending",
    // so a later launch waits for this process to go and then runs as the instance. Any thread.
    void close();

    // A link as a launch is given it (one of its arguments) and as a hand-over carries it: the URL
    // read strictly, or none when the text is no URL with a scheme. Launches hand their links over
    // exactly as they were given, so the instance reads each one as a first launch would.
    static std::optional<QUrl> linkFromText(const QString &text);

    // One hand-over call to the owner of `serviceName`: the URLs, or none for a reopen. The call
    // carries the deadline (less a margin for the answer's way back), so an owner that receives it
    // too late (it was frozen) drops it. It goes to the owner of this moment (its unique name), so
    // an owner that leaves the bus with the call unanswered is told from one that stays silent.
    // Never sent twice to an owner that may still run it: after notAnswered, give up.
    static HandOverResult handOver(const QString &serviceName, const QStringList &urls, QDeadlineTimer deadline);
    // handOver() within `limit`: true when accepted.
    static bool forwardToRunningInstance(const QString &serviceName, const QStringList &urls,
                                         std::chrono::milliseconds limit = std::chrono::milliseconds(5000));

Q_SIGNALS:
    // On the main thread, in the order the hand-overs came.
    void reopenRequested();
    void openURLsRequested(const QList<QUrl> &urls);

private:
    QString m_connectionName;
    QString m_serviceName;
    QThread m_thread;
    std::unique_ptr<TaviSingleInstanceService> m_service;
};
