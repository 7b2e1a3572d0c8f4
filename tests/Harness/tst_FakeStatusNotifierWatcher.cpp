#include "FakeStatusNotifierWatcher.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPixmap>
#include <QProcess>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

// The probe mode of this executable: prints what QSystemTrayIcon::isSystemTrayAvailable()
// answers, then again after a line arrives on standard input.
int runTrayProbe(int argc, char **argv)
{
    QApplication app(argc, argv);
    std::printf("first: %s\n", QSystemTrayIcon::isSystemTrayAvailable() ? "available" : "unavailable");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    std::printf("later: %s\n", QSystemTrayIcon::isSystemTrayAvailable() ? "available" : "unavailable");
    return 0;
}

QIcon shieldIcon()
{
    QPixmap pixmap(22, 22);
    pixmap.fill(QColor(61, 230, 168));
    return QIcon(pixmap);
}

} // namespace

// A plain QSystemTrayIcon, as Quillon's tray item is built, against the loopback watcher:
// what a panel sees of it over the bus, and what Qt 6.4 does without a panel.
class tst_FakeStatusNotifierWatcher : public QObject
{
    Q_OBJECT

    FakeStatusNotifierWatcher m_watcher;

private Q_SLOTS:
    void initTestCase()
    {
        // The item's Id and Title are the application name.
        QCoreApplication::setApplicationName(QStringLiteral("Quillon"));
        // Qt asks for the watcher once, at the first tray query of the process: it has to be
        // there before that.
        QVERIFY2(m_watcher.start(), qPrintable(m_watcher.lastError()));
        QVERIFY(QSystemTrayIcon::isSystemTrayAvailable());
    }

    void secondWatcherIsRefused()
    {
        FakeStatusNotifierWatcher second;
        QVERIFY(!second.start());
        QVERIFY2(second.lastError().startsWith(FakeStatusNotifierWatcher::serviceName + " is taken"),
                 qPrintable(second.lastError()));
        QVERIFY(m_watcher.isRunning());
    }

    void trayItemRegistersWithTooltipAndMenu()
    {
        QMenu menu;
        QAction *toggle = menu.addAction(QStringLiteral("Connect to Tor"));
        QAction *identity = menu.addAction(QStringLiteral("New Identity (NEWNYM)"));
        identity->setEnabled(false);
        menu.addSeparator();
        QMenu *countries = menu.addMenu(QStringLiteral("Exit Country"));
        QAction *automatic = countries->addAction(QStringLiteral("Automatic (AUTO)"));
        automatic->setCheckable(true);
        automatic->setChecked(true);
        QAction *netherlands = countries->addAction(QStringLiteral("Netherlands (NL)"));
        netherlands->setCheckable(true);
        menu.addSeparator();
        menu.addAction(QStringLiteral("Open Quillon Studio"));
        QAction *quit = menu.addAction(QStringLiteral("Quit Quillon"));
        quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

        QSystemTrayIcon icon(shieldIcon());
        icon.setToolTip(QStringLiteral("Quillon — Stopped"));
        icon.setContextMenu(&menu);
        QSignalSpy registered(&m_watcher, &FakeStatusNotifierWatcher::itemRegistered);
        icon.show();
        QTRY_COMPARE_WITH_TIMEOUT(m_watcher.items().size(), 1, 30000);
        QCOMPARE(registered.count(), 1);
        const FakeStatusNotifierWatcher::Item item = m_watcher.items().constFirst();
        // Qt registers the item under the unique name of a bus connection of its own.
        QVERIFY2(item.service.startsWith(QLatin1Char(':')), qPrintable(item.service));
        QCOMPARE(item.path, QStringLiteral("/StatusNotifierItem"));
        QCOMPARE(m_watcher.title(item), QStringLiteral("Quillon"));
        QCOMPARE(m_watcher.itemProperty(item, QStringLiteral("Id")).toString(), QStringLiteral("Quillon"));

        const auto tip = m_watcher.toolTip(item);
        QVERIFY2(tip, qPrintable(m_watcher.lastError()));
        QCOMPARE(tip->title, QStringLiteral("Quillon — Stopped"));
        QCOMPARE(tip->description, QString());
        QCOMPARE(m_watcher.status(item), QStringLiteral("Active"));
        QCOMPARE(m_watcher.itemProperty(item, QStringLiteral("Category")).toString(), QStringLiteral("ApplicationStatus"));

        QCOMPARE(m_watcher.menuPath(item), QStringLiteral("/MenuBar"));
        const auto layout = m_watcher.menuLayout(item);
        QVERIFY2(layout, qPrintable(m_watcher.lastError()));
        QCOMPARE(layout->childLabels(),
                 (QStringList{"Connect to Tor", "New Identity (NEWNYM)", "-", "Exit Country", "-", "Open Quillon Studio",
                              "Quit Quillon"}));
        QVERIFY(layout->find("Connect to Tor")->enabled);
        QVERIFY(!layout->find("New Identity (NEWNYM)")->enabled);
        const StatusNotifierMenuEntry *exit = layout->find("Exit Country");
        QCOMPARE(exit->childrenDisplay, QStringLiteral("submenu"));
        QCOMPARE(exit->childLabels(), (QStringList{"Automatic (AUTO)", "Netherlands (NL)"}));
        QCOMPARE(exit->children.at(0).toggleType, QStringLiteral("checkmark"));
        QCOMPARE(exit->children.at(0).toggleState, 1);
        QCOMPARE(exit->children.at(1).toggleState, 0);
        QCOMPARE(layout->find("Quit Quillon")->shortcut, QStringLiteral("Control+Q"));

        // Changes reach the panel: a new tooltip, a retitled or disabled entry.
        icon.setToolTip(QStringLiteral("Quillon — Connected"));
        toggle->setText(QStringLiteral("Disconnect Tor"));
        identity->setEnabled(true);
        QTRY_COMPARE(m_watcher.toolTip(item)->title, QStringLiteral("Quillon — Connected"));
        QTRY_VERIFY(m_watcher.menuLayout(item)->find("Disconnect Tor"));
        QVERIFY(m_watcher.menuLayout(item)->find("New Identity (NEWNYM)")->enabled);

        // The panel drives the item: opening the menu, picking an entry, a left click.
        QSignalSpy aboutToShow(&menu, &QMenu::aboutToShow);
        QVERIFY2(m_watcher.menuAboutToShow(item), qPrintable(m_watcher.lastError()));
        QTRY_COMPARE(aboutToShow.count(), 1);
        QSignalSpy quitTriggered(quit, &QAction::triggered);
        QVERIFY(m_watcher.clickMenuEntry(item, m_watcher.menuLayout(item)->find("Quit Quillon")->id));
        QTRY_COMPARE(quitTriggered.count(), 1);
        QSignalSpy countryTriggered(netherlands, &QAction::triggered);
        QVERIFY(m_watcher.clickMenuEntry(item, m_watcher.menuLayout(item)->find("Netherlands (NL)")->id));
        QTRY_COMPARE(countryTriggered.count(), 1);

        QSignalSpy activated(&icon, &QSystemTrayIcon::activated);
        QVERIFY2(m_watcher.activate(item, 10, 10), qPrintable(m_watcher.lastError()));
        QTRY_COMPARE(activated.count(), 1);
        QCOMPARE(activated.at(0).at(0).value<QSystemTrayIcon::ActivationReason>(), QSystemTrayIcon::Trigger);
        QVERIFY(m_watcher.secondaryActivate(item));
        QTRY_COMPARE(activated.count(), 2);
        QCOMPARE(activated.at(1).at(0).value<QSystemTrayIcon::ActivationReason>(), QSystemTrayIcon::MiddleClick);

        // Hiding the icon takes the item off the bus.
        QSignalSpy unregistered(&m_watcher, &FakeStatusNotifierWatcher::itemUnregistered);
        icon.hide();
        QTRY_COMPARE_WITH_TIMEOUT(unregistered.count(), 1, 30000);
        QCOMPARE(unregistered.at(0).at(0).value<FakeStatusNotifierWatcher::Item>(), item);
        QVERIFY(m_watcher.items().isEmpty());
    }

    // Qt 6.4 decides once per process whether the tray is there: at the first tray query it
    // reads IsStatusNotifierHostRegistered from the watcher, and keeps the answer. Without a
    // watcher (and, on X11, without an XEmbed tray manager) isSystemTrayAvailable() is false,
    // and stays false when a panel starts later.
    void trayAvailabilityIsDecidedAtTheFirstQuery_data()
    {
        QTest::addColumn<bool>("watcherAtFirstQuery");
        QTest::addColumn<bool>("watcherLater");
        QTest::addColumn<QByteArray>("output");
        QTest::newRow("no watcher") << false << false << QByteArray("first: unavailable\nlater: unavailable\n");
        QTest::newRow("watcher starts later") << false << true << QByteArray("first: unavailable\nlater: unavailable\n");
        QTest::newRow("watcher") << true << true << QByteArray("first: available\nlater: available\n");
        QTest::newRow("watcher goes") << true << false << QByteArray("first: available\nlater: unavailable\n");
    }
    void trayAvailabilityIsDecidedAtTheFirstQuery()
    {
        QFETCH(bool, watcherAtFirstQuery);
        QFETCH(bool, watcherLater);
        QFETCH(QByteArray, output);
        if (!watcherAtFirstQuery)
            m_watcher.stop();
        QProcess probe;
        probe.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--tray-probe")});
        QVERIFY(probe.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(probe.canReadLine(), 60000);
        if (watcherLater)
            QVERIFY(m_watcher.start());
        else
            m_watcher.stop();
        probe.write("\n");
        QVERIFY(probe.waitForFinished(60000));
        QCOMPARE(probe.exitCode(), 0);
        QCOMPARE(probe.readAllStandardOutput(), output);
        QVERIFY(m_watcher.start());
    }
};

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--tray-probe") == 0)
        return runTrayProbe(argc, argv);
    QApplication app(argc, argv);
    tst_FakeStatusNotifierWatcher test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_FakeStatusNotifierWatcher.moc"
