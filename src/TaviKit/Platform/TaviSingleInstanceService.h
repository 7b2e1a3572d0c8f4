#pragma once

#include <QDBusContext>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <atomic>

// The object a single instance exports on the session bus (interface com.brimstead.Application).
// It lives on a thread of its own, so a later launch's hand-over is answered at once, also while
// the main thread is busy (building a window on a slow machine, say); what it takes reaches the
// main thread through its signals, in the order the calls came.
//
// HandOver(as urls, x deadline): the URLs to open, or none for a reopen. `deadline` is the caller's
// give-up time on the monotonic clock (CLOCK_MONOTONIC, nanoseconds): a call that arrives after it
// (this process was frozen meanwhile) is refused with errorExpired, since its caller has already
// said that the links were not opened. After close() every call is refused with errorEnding: this
// process is ending, and the caller waits for it to end and takes over.
class TaviSingleInstanceService : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.brimstead.Application")
public:
    static const QString interfaceName; // "com.brimstead.Application"
    static const QString errorEnding;   // "com.brimstead.Application.Error.Ending"
    static const QString errorExpired;  // "com.brimstead.Application.Error.Expired"

    explicit TaviSingleInstanceService(QObject *parent = nullptr);

    // Any thread.
    void close() { m_closed.store(true); }
    bool isClosed() const { return m_closed.load(); }

    // Now on the clock the deadlines are given in.
    static qint64 monotonicNow();

public Q_SLOTS:
    Q_SCRIPTABLE void HandOver(const QStringList &urls, qlonglong deadline);

Q_SIGNALS:
    void reopenRequested();
    void openURLsRequested(const QList<QUrl> &urls);

private:
    std::atomic<bool> m_closed{false};
};
