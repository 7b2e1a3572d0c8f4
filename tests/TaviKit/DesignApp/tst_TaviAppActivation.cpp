/*
 * Checks the app activation delegate and single-instance forwarding. The launch message is built
 * from bundle info keys with fallbacks, and reopening emits a signal only when asked with false.
 * Fronting leaves tool windows alone and restores a minimised one. A second launch is run as a
 * child copy of this executable, which main detects by an environment variable and uses only to
 * forward its arguments to the first instance over the session bus.
 */
#include "QuillonTestEnvironment.h"
#include "TaviKit/Design/App/TaviAppActivationDelegate.h"
#include "TaviKit/Platform/TaviBundle.h"
#include "TaviKit/Platform/TaviSingleInstance.h"

#include <QApplication>
#include <QDBusConnection>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTest>
#include <QWindow>

class TestTaviAppActivation : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void launchMessage_data()
    {
        QTest::addColumn<QVariantMap>("info");
        QTest::addColumn<QString>("expected");
        const QString os = " launched (" + QSysInfo::prettyProductName() + ")";
        // The display name wins over the bundle name; with no version keys the message uses v1.0.0
        // (100), and with no names at all the application name.
        QTest::newRow("display name") << QVariantMap{{"CFBundleDisplayName", "Quillon Studio"}, {"CFBundleName", "Quillon"},
                                                     {"CFBundleShortVersionString", "2.1.0"}, {"CFBundleVersion", "210"}}
                                      << "Quillon Studio v2.1.0 (210)" + os;
        QTest::newRow("bundle name") << QVariantMap{{"CFBundleName", "Quillon"}} << "Quillon v1.0.0 (100)" + os;
        QTest::newRow("process name") << QVariantMap{} << QCoreApplication::applicationName() + " v1.0.0 (100)" + os;
    }
    void launchMessage()
    {
        QFETCH(QVariantMap, info);
        QFETCH(QString, expected);
        const TaviBundle bundle(QCoreApplication::applicationDirPath(), QCoreApplication::applicationDirPath(), info);
        QCOMPARE(TaviAppActivationDelegate::launchMessage(bundle), expected);
    }

    void reopenWithoutVisibleWindowAsksForANewOne()
    {
        TaviAppActivationDelegate delegate;
        QSignalSpy spy(TaviReopenNotifier::instance(), &TaviReopenNotifier::reopenStudioWindow);
        // With false the delegate emits reopenStudioWindow once; with true it emits nothing more.
        // It answers true both times.
        QVERIFY(delegate.applicationShouldHandleReopen(false));
        QCOMPARE(spy.count(), 1);
        QVERIFY(delegate.applicationShouldHandleReopen(true));
        QCOMPARE(spy.count(), 1);
    }

    void frontingSkipsPanelsAndRestoresAMinimisedWindow()
    {
        QWindow panel;
        // A Tool window must keep its normal state when the studio window is fronted.
        panel.setFlags(Qt::Tool);
        panel.show();
        TaviAppActivationDelegate::bringStudioWindowToFront();
        QCOMPARE(panel.windowState(), Qt::WindowNoState);

        QWindow main;
        main.resize(200, 100);
        main.showMinimized();
        QTRY_VERIFY(main.windowState() & Qt::WindowMinimized);
        TaviAppActivationDelegate::bringStudioWindowToFront();
        QTRY_VERIFY(!(main.windowState() & Qt::WindowMinimized));
        QVERIFY(main.isVisible());
    }

    // A second launch in another process reaches the first over the session bus.
    void secondLaunchIsForwarded()
    {
        // The process id makes the bus name unique to this run, so concurrent runs do not claim
        // each other's name.
        const QString name = QStringLiteral("com.brimstead.test.activation%1").arg(QCoreApplication::applicationPid());
        TaviSingleInstance first;
        QVERIFY(first.claim(name));
        QSignalSpy reopen(&first, &TaviSingleInstance::reopenRequested);
        QSignalSpy urls(&first, &TaviSingleInstance::openURLsRequested);

        auto runSecond = [&](const QStringList &arguments) {
            QProcess second;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("TAVI_TEST_FORWARD_TO", name);
            second.setProcessEnvironment(env);
            second.start(QCoreApplication::applicationFilePath(), arguments);
            QVERIFY(second.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 20000);
            // The child's exit code 0 means forwardToRunningInstance reported success.
            QCOMPARE(second.exitCode(), 0);
        };
        // What the first instance takes reaches its main thread through the event loop.
        runSecond({});
        QTRY_COMPARE(reopen.count(), 1);
        runSecond({"quillon://connect"});
        QTRY_COMPARE(urls.count(), 1);
        QCOMPARE(urls.first().first().value<QList<QUrl>>(), QList<QUrl>{QUrl("quillon://connect")});
    }
};

int main(int argc, char **argv)
{
    // The "second launch" of secondLaunchIsForwarded.
    const QByteArray forwardTo = qgetenv("TAVI_TEST_FORWARD_TO");
    // Child mode only needs a QCoreApplication. Its arguments minus the program name are
    // forwarded, and success or failure becomes exit code 0 or 1.
    if (!forwardTo.isEmpty()) {
        QCoreApplication app(argc, argv);
        const bool ok = TaviSingleInstance::forwardToRunningInstance(QString::fromUtf8(forwardTo),
                                                                     QCoreApplication::arguments().mid(1));
        return ok ? 0 : 1;
    }
    // QApplication rather than QCoreApplication, because the fronting slot creates and shows
    // windows.
    QApplication app(argc, argv);
    TestTaviAppActivation test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_TaviAppActivation.moc"
