// A coroutine woken from inside a signal runs on only after the signal has returned, so it may
// destroy the object whose signal woke it.
#include "TaviKit/Utilities/TaviQueuedWaiter.h"

#include <QCoroTask>
#include <QTest>

#include <memory>

namespace {

// Emits its signal twice in one call and notes when the call is over.
class Sender : public QObject
{
    Q_OBJECT

public:
    explicit Sender(bool *returned) : m_returned(returned) {}
    void fire()
    {
        Q_EMIT news();
        Q_EMIT news();
        *m_returned = true;
    }

Q_SIGNALS:
    void news();

private:
    bool *m_returned;
};

struct Observed
{
    int resumptions = 0;
    bool signalHadReturned = false;
};

// Waits, then ends the sender that woke it.
QCoro::Task<> awaitThenDestroy(TaviQueuedWaiter &waiter, std::unique_ptr<Sender> &sender, const bool &returned,
                               Observed &observed)
{
    co_await waiter.wait();
    ++observed.resumptions;
    observed.signalHadReturned = returned;
    sender.reset();
}

QCoro::Task<> awaitOnce(TaviQueuedWaiter &waiter, int &resumptions)
{
    co_await waiter.wait();
    ++resumptions;
}

} // namespace

class tst_TaviQueuedWaiter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void resumesOnceAfterTheSignalHasReturned()
    {
        bool returned = false;
        auto sender = std::make_unique<Sender>(&returned);
        TaviQueuedWaiter waiter;
        QObject::connect(sender.get(), &Sender::news, &waiter, [&waiter] { waiter.wake(); });
        Observed observed;
        QCoro::Task<> task = awaitThenDestroy(waiter, sender, returned, observed);
        QVERIFY(waiter.isWaiting());

        sender->fire();
        QCOMPARE(observed.resumptions, 0);
        QTRY_COMPARE(observed.resumptions, 1);
        QVERIFY(observed.signalHadReturned);
        QVERIFY(!sender);
        QVERIFY(!waiter.isWaiting());
        QVERIFY(task.isReady());
    }

    // The owner's way out (its destructor): at once, and the hop queued before finds nobody.
    void wakeNowResumesOnThisStack()
    {
        TaviQueuedWaiter waiter;
        int resumptions = 0;
        QCoro::Task<> task = awaitOnce(waiter, resumptions);
        waiter.wake();
        waiter.wakeNow();
        QCOMPARE(resumptions, 1);
        QCoreApplication::processEvents();
        QCOMPARE(resumptions, 1);
        QVERIFY(task.isReady());
    }
};

QTEST_GUILESS_MAIN(tst_TaviQueuedWaiter)
#include "tst_TaviQueuedWaiter.moc"
