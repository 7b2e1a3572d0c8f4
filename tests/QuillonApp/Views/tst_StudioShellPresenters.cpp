// What the shell shows, as tables without a window: the Studio header, the tray item and its
// context menu, and the root view's presenter following a view model on fakes.
#include "StudioViewModelFixture.h"
#include "StudioViewModelProbe.h"

#include "QuillonApp/Controllers/MenuBarContextMenu.h"
#include "QuillonApp/Controllers/MenuBarStatusItem.h"
#include "QuillonApp/Views/MainStudioHeader.h"
#include "QuillonApp/Views/MainStudioViewBackend.h"
#include "TaviKit/Design/Badge/TaviVersionBadgeButtonModel.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// "stopped", "missing", "boot:<p>", "connected", "reconnecting", "error".
TorConnectionState state(const QString &text)
{
    // Parses the row text of each data table: "boot:<p>" takes everything after the five-character
    // prefix as the percentage, so "boot:42" gives makeBootstrapping(42, …); a non-numeric rest
    // converts to 0 through toInt.
    if (text.startsWith(QLatin1String("boot:")))
        return TorConnectionState::makeBootstrapping(text.mid(5).toInt(), QStringLiteral("Loading relay descriptors"));
    if (text == QLatin1String("connected"))
        return TorConnectionState::makeConnected();
    if (text == QLatin1String("reconnecting"))
        return TorConnectionState::makeReconnecting();
    if (text == QLatin1String("missing"))
        return TorConnectionState::makeMissingBinary();
    if (text == QLatin1String("error"))
        return TorConnectionState::makeError(QStringLiteral("Tor daemon exited unexpectedly (code 1)."));
    // Any text not matched above, "stopped" included, yields the stopped state, so a misspelt row
    // quietly tests the stopped case.
    return TorConnectionState::makeStopped();
}

} // namespace

// Builds the header, tray item, context menu and presenter values straight from a connection
// state, tab and language, and compares their fields; nothing is drawn, so no scene or window is
// involved.
class tst_StudioShellPresenters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // MARK: Studio header

    void headerMainButtonByState_data()
    {
        // The state column holds the text form that state() parses, not a TorConnectionState, so
        // the table rows stay readable strings.
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("newIdentityEnabled");
        QTest::newRow("stopped") << "stopped" << "en" << "Connect Tor" << "shield.lefthalf.filled" << false;
        QTest::newRow("missing tor") << "missing" << "en" << "Connect Tor" << "shield.lefthalf.filled" << false;
        QTest::newRow("error") << "error" << "en" << "Connect Tor" << "shield.lefthalf.filled" << false;
        QTest::newRow("bootstrapping") << "boot:42" << "en" << "Disconnect" << "stop.fill" << false;
        QTest::newRow("connected") << "connected" << "en" << "Disconnect" << "stop.fill" << true;
        QTest::newRow("reconnecting") << "reconnecting" << "en" << "Disconnect" << "stop.fill" << false;
        QTest::newRow("stopped, Turkish") << "stopped" << "tr" << "Tor'a Bağlan" << "shield.lefthalf.filled" << false;
        QTest::newRow("connected, Turkish") << "connected" << "tr" << "Bağlantıyı Kes" << "stop.fill" << true;
    }
    // Bootstrapping and reconnecting rows expect "Disconnect" like connected, so the header treats
    // every in-progress state as active; only connected enables New Identity.
    void headerMainButtonByState()
    {
        QFETCH(QString, state);
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(QString, symbol);
        QFETCH(bool, newIdentityEnabled);
        // The leading :: is needed because the fetched QString named state hides the free function
        // of the same name.
        const TorConnectionState connection = ::state(state);
        // The tab is fixed at circuitMap; only the connection state and language should decide the
        // main button's fields.
        const MainStudioHeader header =
            MainStudioHeader::build(connection, TorStudioTab::circuitMap, *TaviLanguage::fromRaw(language));
        QCOMPARE(header.mainTitle, title);
        QCOMPARE(header.mainSymbol, symbol);
        // The expected action comes from connection.isActive() rather than from a column, so each
        // row's title must agree with what isActive reports for that state.
        QCOMPARE(header.mainAction, connection.isActive() ? MainStudioHeader::MainAction::disconnect
                                                          : MainStudioHeader::MainAction::connect);
        QCOMPARE(header.newIdentityEnabled, newIdentityEnabled);
        QCOMPARE(header.newIdentitySymbol, QStringLiteral("arrow.triangle.2.circlepath"));
    }

    void headerTextsByLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QStringList>("tabs");
        QTest::addColumn<QString>("newIdentity");
        QTest::addColumn<QString>("newIdentityTooltip");
        QTest::addColumn<QString>("mainTooltip");
        QTest::newRow("English") << "en" << "Onion Privacy · Live Circuits · HTTP Bridge · Leak Shield"
                                 << QStringList{"Circuit Map", "Streams & Traffic", "Leak Shield", "Bridges & Logs"}
                                 << "New Identity" << "Build fresh 3-hop Tor circuits (Ctrl+Shift+N)"
                                 << "Toggle Tor onion tunnel (Ctrl+Alt+O)";
        QTest::newRow("Turkish") << "tr" << "Onion Gizlilik · Canlı Devreler · HTTP Köprüsü · Sızıntı Kalkanı"
                                 << QStringList{"Devre Haritası", "Akışlar & Trafik", "Sızıntı Kalkanı", "Köprüler & Loglar"}
                                 << "Yeni Kimlik" << "Yeni 3 düğümlü Tor devreleri kur (Ctrl+Shift+N)"
                                 << "Tor onion tünelini aç/kapat (Ctrl+Alt+O)";
    }
    void headerTextsByLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, subtitle);
        QFETCH(QStringList, tabs);
        QFETCH(QString, newIdentity);
        QFETCH(QString, newIdentityTooltip);
        QFETCH(QString, mainTooltip);
        // A default-constructed state with leakShield selected; leakShield is the third of the
        // four tabs, hence index 2 checked below.
        const MainStudioHeader header =
            MainStudioHeader::build(TorConnectionState(), TorStudioTab::leakShield, *TaviLanguage::fromRaw(language));
        QCOMPARE(header.productName, QStringLiteral("Quillon"));
        QCOMPARE(header.subtitle, subtitle);
        QStringList titles;
        QStringList symbols;
        int selected = 0;
        // Counts selected tabs while collecting titles and symbols; exactly one tab may carry
        // selected.
        for (const MainStudioHeader::Tab &tab : header.tabs) {
            titles << tab.title;
            symbols << tab.symbol;
            selected += tab.selected ? 1 : 0;
        }
        QCOMPARE(titles, tabs);
        // The symbols are not a column: both language rows must yield the same four symbols in tab
        // order.
        QCOMPARE(symbols, (QStringList{"point.3.connected.trianglepath.dotted", "waveform.path.ecg",
                                       "shield.lefthalf.filled", "network.badge.shield.half.filled"}));
        QCOMPARE(selected, 1);
        QVERIFY(header.tabs.at(2).selected);
        QCOMPARE(header.newIdentityTitle, newIdentity);
        QCOMPARE(header.newIdentityTooltip, newIdentityTooltip);
        QCOMPARE(header.mainTooltip, mainTooltip);
    }

    // MARK: Tray item

    void statusItemByState_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("symbol");
        // An invalid QColor in a row means the item must have no tint at all, checked through
        // has_value() rather than by colour.
        QTest::addColumn<QColor>("tint"); // invalid: the idle shield
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("tooltip");
        // Colours are given as floats but compared through rgb(), which keeps only the 8-bit red,
        // green and blue channels.
        const QColor blue = QColor::fromRgbF(0.36f, 0.77f, 1.0f);
        const QColor green = QColor::fromRgbF(0.24f, 0.90f, 0.66f);
        const QColor red = QColor::fromRgbF(1.0f, 0.39f, 0.49f);
        // The expected label is built from the country table's own flag for DE, so the row does
        // not spell out the flag characters itself.
        const QString de = TorExitCountry::find("DE").flag + " DE";
        QTest::newRow("stopped") << "stopped" << "" << "en" << "shield.lefthalf.filled" << QColor() << "Quillon Idle"
                                 << "Quillon — Disconnected";
        QTest::newRow("missing tor") << "missing" << "" << "en" << "shield.lefthalf.filled" << QColor() << "Quillon Idle"
                                     << "Quillon — Tor Engine Missing";
        // The percentage is in the status line already: the label does not repeat it.
        QTest::newRow("bootstrapping 42") << "boot:42" << "42%" << "en" << "shield.lefthalf.filled" << blue
                                          << "Quillon Connecting" << "Quillon — Connecting 42%";
        QTest::newRow("connected, little traffic") << "connected" << de << "en" << "shield.lefthalf.filled" << green
                                                   << "Quillon Connected" << "Quillon — Protected via Tor · " + de;
        QTest::newRow("connected, Turkish") << "connected" << de << "tr" << "shield.lefthalf.filled" << green
                                            << "Quillon Connected" << "Quillon — Tor ile Korunuyor · " + de;
        QTest::newRow("reconnecting") << "reconnecting" << "…" << "en" << "shield.lefthalf.filled" << blue
                                      << "Quillon Connecting" << "Quillon — Rebuilding Circuit... · …";
        QTest::newRow("error") << "error" << "" << "en" << "exclamationmark.shield.fill" << red << "Quillon Alert"
                               << "Quillon — Error: Tor daemon exited unexpectedly (code 1).";
        // In Turkish the percent sign precedes the number ("%7"), while the label keeps "7%" and
        // is appended after " · ".
        QTest::newRow("bootstrapping, Turkish") << "boot:7" << "7%" << "tr" << "shield.lefthalf.filled" << blue
                                                << "Quillon Connecting" << "Quillon — Bağlanıyor %7 · 7%";
    }
    void statusItemByState()
    {
        QFETCH(QString, state);
        QFETCH(QString, label);
        QFETCH(QString, language);
        QFETCH(QString, symbol);
        QFETCH(QColor, tint);
        QFETCH(QString, description);
        QFETCH(QString, tooltip);
        const TorConnectionState connection = ::state(state);
        // An empty label column stands for no label: nullopt is passed in, and the item's label is
        // then expected to be an empty string.
        const MenuBarStatusItem item = MenuBarStatusItem::build(
            connection, label.isEmpty() ? std::nullopt : std::optional<QString>(label), *TaviLanguage::fromRaw(language));
        QCOMPARE(item.symbol, symbol);
        QCOMPARE(item.tint.has_value(), tint.isValid());
        if (tint.isValid())
            QCOMPARE(item.tint->rgb(), tint.rgb());
        // Semibold text follows isActive, so bootstrapping and reconnecting are drawn semibold as
        // well as connected.
        QCOMPARE(item.semibold, connection.isActive());
        QCOMPARE(item.accessibilityDescription, description);
        QCOMPARE(item.label, label);
        QCOMPARE(item.tooltip, tooltip);
    }

    void contextMenuByState_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("exitCode");
        QTest::addColumn<QStringList>("titles"); // toggle, new identity, exit country, open, quit
        QTest::addColumn<bool>("newIdentityEnabled");
        // The checked column is an index into the fixed ten-code list compared below; -1 expects
        // no country to be checked.
        QTest::addColumn<int>("checked"); // index of the checked country, -1 none
        const QStringList en{"Connect to Tor", "New Identity (NEWNYM)", "Exit Country", "Open Quillon Studio",
                             "Quit Quillon"};
        QStringList active = en;
        active[0] = "Disconnect Tor";
        // AUTO is the first offered row, so with AUTO as the exit code index 0 is checked.
        QTest::newRow("stopped") << "stopped" << "en" << "AUTO" << en << false << 0;
        QTest::newRow("error") << "error" << "en" << "NL" << en << false << 2;
        QTest::newRow("bootstrapping") << "boot:3" << "en" << "DE" << active << false << 1;
        QTest::newRow("connected") << "connected" << "en" << "IS" << active << true << 5;
        QTest::newRow("reconnecting") << "reconnecting" << "en" << "AUTO" << active << false << 0;
        // Rows after the tenth (FI, NO, AT, RO) are not offered: none is checked.
        QTest::newRow("eleventh row chosen") << "connected" << "en" << "FI" << active << true << -1;
        // Code matching is case-sensitive: "nl" matches no row, so nothing is checked even though
        // NL is offered.
        QTest::newRow("lower case is no match") << "stopped" << "en" << "nl" << en << false << -1;
        QTest::newRow("Turkish") << "connected" << "tr" << "AUTO"
                                 << QStringList{"Tor Bağlantısını Kes", "Yeni Kimlik (NEWNYM)", "Çıkış Ülkesi",
                                                "Quillon Stüdyosunu Aç", "Quillon'dan Çık"}
                                 << true << 0;
    }
    void contextMenuByState()
    {
        QFETCH(QString, state);
        QFETCH(QString, language);
        QFETCH(QString, exitCode);
        QFETCH(QStringList, titles);
        QFETCH(bool, newIdentityEnabled);
        QFETCH(int, checked);
        const TorConnectionState connection = ::state(state);
        const MenuBarContextMenu menu = MenuBarContextMenu::build(connection, exitCode, *TaviLanguage::fromRaw(language));
        // The five titles are gathered in menu order (toggle, new identity, exit country, open,
        // quit) to compare against one column.
        QCOMPARE((QStringList{menu.toggleTitle, menu.newIdentityTitle, menu.exitCountryTitle, menu.openStudioTitle,
                              menu.quitTitle}),
                 titles);
        QCOMPARE(menu.toggle, connection.isActive() ? MenuBarContextMenu::Toggle::disconnect
                                                    : MenuBarContextMenu::Toggle::connect);
        QCOMPARE(menu.newIdentityEnabled, newIdentityEnabled);
        // Exactly ten countries are offered whatever the state or exit code.
        QCOMPARE(menu.countries.size(), 10);
        QStringList codes;
        int checkedIndex = -1;
        for (int i = 0; i < menu.countries.size(); ++i) {
            codes << menu.countries.at(i).code;
            if (menu.countries.at(i).checked) {
                // Fails on a second checked row, so the loop proves at most one country is
                // checked.
                QCOMPARE(checkedIndex, -1);
                checkedIndex = i;
            }
        }
        // The fixed order behind the checked indices, e.g. IS is index 5 and DE index 1.
        QCOMPARE(codes, (QStringList{"AUTO", "DE", "NL", "CH", "SE", "IS", "FR", "GB", "US", "CA"}));
        QCOMPARE(checkedIndex, checked);
    }

    void contextMenuCountryTitles()
    {
        // Country titles take the form flag, localized name, then the code in parentheses; only
        // the name part changes with the language.
        const MenuBarContextMenu en = MenuBarContextMenu::build(TorConnectionState(), "AUTO", TaviLanguage::en);
        QCOMPARE(en.countries.at(0).title, TorExitCountry::find("AUTO").flag + " Automatic (Fastest) (AUTO)");
        QCOMPARE(en.countries.at(2).title, TorExitCountry::find("NL").flag + " Netherlands (NL)");
        const MenuBarContextMenu tr = MenuBarContextMenu::build(TorConnectionState(), "AUTO", TaviLanguage::tr);
        QCOMPARE(tr.countries.at(0).title, TorExitCountry::find("AUTO").flag + " Otomatik (En Hızlı) (AUTO)");
    }

    // MARK: The root view's presenter over a view model

    void presenterFollowsTheViewModel()
    {
        // A view model on fakes with the tor binary installed, set to English so the first header
        // reads "Connect Tor".
        StudioViewModelFixture fixture;
        fixture.installTor();
        TorStudioViewModel &vm = fixture.make();
        vm.setLanguage(TaviLanguage::en);
        MainStudioViewBackend presenter;
        presenter.setViewModel(&vm);
        QCOMPARE(presenter.header().mainTitle, QStringLiteral("Connect Tor"));
        QCOMPARE(presenter.header().mainAction, MainStudioHeader::MainAction::connect);
        // The presenter has a version badge as soon as the view model is set, before any change is
        // made.
        QVERIFY(presenter.versionBadge());
        QCOMPARE(presenter.versionBadge()->appName(), QStringLiteral("Quillon"));
        QVERIFY(presenter.versionBadge()->showFeedbackButton());

        // The spies are made only after the initial setup, so their counts cover just the changes
        // below.
        QSignalSpy header(&presenter, &MainStudioViewBackend::headerChanged);
        QSignalSpy tabs(&presenter, &MainStudioViewBackend::tabsChanged);
        QSignalSpy badge(&presenter, &MainStudioViewBackend::versionBadgeChanged);

        // Bootstrap steps redraw the buttons, not the tabs.
        StudioViewModelProbe::setConnectionState(vm, TorConnectionState::makeBootstrapping(10, "Starting"));
        StudioViewModelProbe::setConnectionState(vm, TorConnectionState::makeBootstrapping(20, "Handshaking"));
        // Each of the two bootstrap steps emits headerChanged once, and neither touches the tabs.
        QCOMPARE(header.count(), 2);
        QCOMPARE(tabs.count(), 0);
        QCOMPARE(presenter.header().mainAction, MainStudioHeader::MainAction::disconnect);
        QVERIFY(!presenter.header().newIdentityEnabled);
        StudioViewModelProbe::setConnectionState(vm, TorConnectionState::makeConnected());
        QVERIFY(presenter.header().newIdentityEnabled);

        vm.setSelectedTab(TorStudioTab::bridgesLogs);
        // Selecting bridgesLogs emits tabsChanged once; it is the fourth tab, index 3, and
        // circuitMap loses its selection.
        QCOMPARE(tabs.count(), 1);
        QCOMPARE(presenter.tabs().at(3).selected, true);
        QCOMPARE(presenter.tabs().at(0).selected, false);

        vm.setLanguage(TaviLanguage::tr);
        // A language change re-emits tabsChanged (two in total now) and versionBadgeChanged once,
        // and the header titles switch to Turkish.
        QCOMPARE(tabs.count(), 2);
        QCOMPARE(badge.count(), 1);
        QCOMPARE(presenter.header().mainTitle, QStringLiteral("Bağlantıyı Kes"));
        QCOMPARE(presenter.tabs().at(0).title, QStringLiteral("Devre Haritası"));
        vm.setLanguage(TaviLanguage::en);
    }
};

// Runs the tests under a QCoreApplication, with no GUI application, as none of them shows
// anything.
QTEST_GUILESS_MAIN(tst_StudioShellPresenters)

#include "tst_StudioShellPresenters.moc"
