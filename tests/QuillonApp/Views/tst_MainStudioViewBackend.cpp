/*
 * Drives a real view model built on the fixture's fakes and watches MainStudioViewBackend through
 * signal spies. setViewModel comes first, and then each change made through the probe or the view
 * model should show in header(), tabs() and versionBadge(). Each change should also emit only the
 * matching change signal. The spies are created after the initial checks, so they count only the
 * changes that follow.
 */
#include "StudioViewModelFixture.h"
#include "StudioViewModelProbe.h"

#include "QuillonApp/Views/MainStudioViewBackend.h"
#include "TaviKit/Design/Badge/TaviVersionBadgeButtonModel.h"

#include <QSignalSpy>
#include <QTest>

// The root view's backend following a view model on fakes: the header, tabs and version badge
// it publishes, and when it tells QML they changed.
class tst_MainStudioViewBackend : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void presenterFollowsTheViewModel()
    {
        StudioViewModelFixture fixture;
        fixture.installTor();
        TorStudioViewModel &vm = fixture.make();
        vm.setLanguage(TaviLanguage::en);
        MainStudioViewBackend presenter;
        presenter.setViewModel(&vm);
        QCOMPARE(presenter.header().mainTitle, QStringLiteral("Connect Tor"));
        QCOMPARE(presenter.header().mainAction, MainStudioHeader::MainAction::connect);
        QVERIFY(presenter.versionBadge());
        QCOMPARE(presenter.versionBadge()->appName(), QStringLiteral("Quillon"));
        QVERIFY(presenter.versionBadge()->showFeedbackButton());

        QSignalSpy header(&presenter, &MainStudioViewBackend::headerChanged);
        QSignalSpy tabs(&presenter, &MainStudioViewBackend::tabsChanged);
        QSignalSpy badge(&presenter, &MainStudioViewBackend::versionBadgeChanged);

        // Bootstrap steps redraw the buttons, not the tabs.
        StudioViewModelProbe::setConnectionState(vm, TorConnectionState::makeBootstrapping(10, "Starting"));
        StudioViewModelProbe::setConnectionState(vm, TorConnectionState::makeBootstrapping(20, "Handshaking"));
        // Each bootstrap step emits headerChanged once, 2 in total, while the tabs stay unchanged
        // and tabsChanged stays at 0.
        QCOMPARE(header.count(), 2);
        QCOMPARE(tabs.count(), 0);
        QCOMPARE(presenter.header().mainAction, MainStudioHeader::MainAction::disconnect);
        QVERIFY(!presenter.header().newIdentityEnabled);
        StudioViewModelProbe::setConnectionState(vm, TorConnectionState::makeConnected());
        QVERIFY(presenter.header().newIdentityEnabled);

        // bridgesLogs is the fourth tab, so index 3 becomes selected and index 0 is cleared, with
        // a single tabsChanged.
        vm.setSelectedTab(TorStudioTab::bridgesLogs);
        QCOMPARE(tabs.count(), 1);
        QCOMPARE(presenter.tabs().at(3).selected, true);
        QCOMPARE(presenter.tabs().at(0).selected, false);

        // A language change emits tabsChanged and versionBadgeChanged. The state is still
        // connected, so the main title becomes the Turkish word for Disconnect.
        vm.setLanguage(TaviLanguage::tr);
        QCOMPARE(tabs.count(), 2);
        QCOMPARE(badge.count(), 1);
        QCOMPARE(presenter.header().mainTitle, QStringLiteral("Bağlantıyı Kes"));
        QCOMPARE(presenter.tabs().at(0).title, QStringLiteral("Devre Haritası"));
        vm.setLanguage(TaviLanguage::en);
    }
};

QTEST_GUILESS_MAIN(tst_MainStudioViewBackend)
#include "tst_MainStudioViewBackend.moc"
