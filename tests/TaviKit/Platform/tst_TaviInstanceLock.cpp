// The single-instance lock: exclusive against other processes (util-linux flock(1) as the other
// side) and other opens in this process, released on release(), with the object and with a
// killed holder, never inherited by a program the holder starts; the holder's process id.
#include "TaviKit/Platform/TaviInstanceLock.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// flock(1) tries the lock without waiting: true when it got it (and let it go again).
bool othersCanLock(const QString &path)
{
    QProcess flock;
    flock.start(QStringLiteral("flock"), {QStringLiteral("-n"), path, QStringLiteral("true")});
    return flock.waitForFinished(60000) && flock.exitStatus() == QProcess::NormalExit && flock.exitCode() == 0;
}

} // namespace

class tst_TaviInstanceLock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void heldUntilReleased()
    {
        QTemporaryDir root;
        const QString path = root.filePath(QStringLiteral("product/App.lock"));
        TaviInstanceLock lock;
        QCOMPARE(lock.acquire(path), TaviInstanceLock::Result::acquired);
        QVERIFY(lock.isHeld());
        QCOMPARE(QFileInfo(path).permissions(),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
        QCOMPARE(QFileInfo(root.filePath(QStringLiteral("product"))).permissions(),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser
                     | QFileDevice::WriteUser | QFileDevice::ExeUser);
        QCOMPARE(TaviInstanceLock::holderProcessId(path), std::optional<qint64>(::getpid()));

        QVERIFY(!othersCanLock(path));
        TaviInstanceLock second;
        QCOMPARE(second.acquire(path), TaviInstanceLock::Result::heldByOther);
        QVERIFY(!second.isHeld());

        lock.release();
        QVERIFY(othersCanLock(path));
        QCOMPARE(second.acquire(path), TaviInstanceLock::Result::acquired);
    }

    void releasedWithTheObject()
    {
        QTemporaryDir root;
        const QString path = root.filePath(QStringLiteral("App.lock"));
        {
            TaviInstanceLock lock;
            QCOMPARE(lock.acquire(path), TaviInstanceLock::Result::acquired);
            QVERIFY(!othersCanLock(path));
        }
        QVERIFY(othersCanLock(path));
    }

    // Another process holds it until the kernel takes it away with the process (SIGKILL).
    void heldByAnotherProcessUntilItDies()
    {
        QTemporaryDir root;
        const QString path = root.filePath(QStringLiteral("App.lock"));
        // One process holds it: the shell takes the lock on its descriptor 9, then becomes sleep.
        QProcess holder;
        holder.setProcessChannelMode(QProcess::MergedChannels);
        holder.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exec 9>\"$0\"; flock -n 9 || exit 1; echo held; exec sleep 600"), path});
        QVERIFY(holder.waitForReadyRead(60000));
        QCOMPARE(holder.readAll(), QByteArray("held\n"));

        TaviInstanceLock lock;
        QCOMPARE(lock.acquire(path), TaviInstanceLock::Result::heldByOther);
        holder.kill();
        QVERIFY(holder.waitForFinished(60000));
        QCOMPARE(lock.acquire(path), TaviInstanceLock::Result::acquired);
    }

    // A program started while the lock is held does not keep it after the holder lets go.
    void notInheritedByChildren()
    {
        QTemporaryDir root;
        const QString path = root.filePath(QStringLiteral("App.lock"));
        TaviInstanceLock lock;
        QCOMPARE(lock.acquire(path), TaviInstanceLock::Result::acquired);
        QProcess child;
        child.start(QStringLiteral("sleep"), {QStringLiteral("600")});
        QVERIFY(child.waitForStarted());
        lock.release();
        QVERIFY(othersCanLock(path));
        child.kill();
        child.waitForFinished();
    }

    void unavailableWhereNoFileCanBeMade()
    {
        TaviInstanceLock lock;
        QCOMPARE(lock.acquire(QStringLiteral("/proc/quillon-test/App.lock")), TaviInstanceLock::Result::unavailable);
        QVERIFY(!lock.isHeld());
        QVERIFY(!lock.errorString().isEmpty());
        QCOMPARE(TaviInstanceLock::holderProcessId(QStringLiteral("/proc/quillon-test/App.lock")), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(tst_TaviInstanceLock)
#include "tst_TaviInstanceLock.moc"
