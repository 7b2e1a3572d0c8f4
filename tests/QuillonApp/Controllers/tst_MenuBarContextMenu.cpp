/*
 * Checks MenuBarContextMenu::build as plain data. For each connection state and language it
 * compares the five titles, the connect or disconnect toggle, whether New Identity is enabled and
 * which of the ten offered exit countries carries the check. Each data row names its state as a
 * string, which StudioTestValues::state turns into a TorConnectionState, and every row then goes
 * through the same comparisons. Two separate slots check the flag-and-name format of the country
 * titles and a menu built while an exit switch is pending.
 */
#include "StudioTestValues.h"

#include "QuillonApp/Controllers/MenuBarContextMenu.h"
#include "QuillonCore/Models/TorExitCountry.h"

#include <QTest>

using StudioTestValues::state;

// The tray item's context menu as a table without a window: its titles, toggle and exit countries
// by state.
class tst_MenuBarContextMenu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void contextMenuByState_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("exitCode");
        QTest::addColumn<QStringList>("titles"); // toggle, new identity, exit country, open, quit
        QTest::addColumn<bool>("newIdentityEnabled");
        QTest::addColumn<int>("checked"); // index of the checked country, -1 none
        const QStringList en{"Connect to Tor", "New Identity (NEWNYM)", "Exit Country", "Open Quillon Studio",
                             "Quit Quillon"};
        QStringList active = en;
        active[0] = "Disconnect Tor";
        // The checked column is the exit code's index in the fixed country order compared below,
        // e.g. AUTO at 0, DE at 1, NL at 2 and IS at 5.
        QTest::newRow("stopped") << "stopped" << "en" << "AUTO" << en << false << 0;
        QTest::newRow("error") << "error" << "en" << "NL" << en << false << 2;
        QTest::newRow("bootstrapping") << "boot:3" << "en" << "DE" << active << false << 1;
        // Among these English rows only the connected one enables New Identity. Bootstrapping and
        // reconnecting already show Disconnect but keep it disabled.
        QTest::newRow("connected") << "connected" << "en" << "IS" << active << true << 5;
        QTest::newRow("reconnecting") << "reconnecting" << "en" << "AUTO" << active << false << 0;
        // Rows after the tenth (FI, NO, AT, RO) are not offered: none is checked.
        QTest::newRow("eleventh row chosen") << "connected" << "en" << "FI" << active << true << -1;
        // Codes are matched case-sensitively, so "nl" checks nothing instead of NL at index 2.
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
        // fromRaw yields an optional, and the dereference relies on every row's language column
        // being a known raw value.
        const MenuBarContextMenu menu = MenuBarContextMenu::build(connection, exitCode, *TaviLanguage::fromRaw(language));
        QCOMPARE((QStringList{menu.toggleTitle, menu.newIdentityTitle, menu.exitCountryTitle, menu.openStudioTitle,
                              menu.quitTitle}),
                 titles);
        // The expected toggle comes from isActive rather than from a column, so it always agrees
        // with the titles' first entry.
        QCOMPARE(menu.toggle, connection.isActive() ? MenuBarContextMenu::Toggle::disconnect
                                                    : MenuBarContextMenu::Toggle::connect);
        QCOMPARE(menu.newIdentityEnabled, newIdentityEnabled);
        // The list holds ten entries whatever the state or the chosen code.
        QCOMPARE(menu.countries.size(), 10);
        QStringList codes;
        int checkedIndex = -1;
        for (int i = 0; i < menu.countries.size(); ++i) {
            codes << menu.countries.at(i).code;
            if (menu.countries.at(i).checked) {
                // At most one country may be checked: a second check fails here because
                // checkedIndex is no longer -1.
                QCOMPARE(checkedIndex, -1);
                checkedIndex = i;
            }
        }
        QCOMPARE(codes, (QStringList{"AUTO", "DE", "NL", "CH", "SE", "IS", "FR", "GB", "US", "CA"}));
        QCOMPARE(checkedIndex, checked);
    }

    void contextMenuCountryTitles()
    {
        const MenuBarContextMenu en = MenuBarContextMenu::build(TorConnectionState(), "AUTO", TaviLanguage::en);
        // Titles read as flag, space, localized name, space and the code in parentheses.
        QCOMPARE(en.countries.at(0).title, TorExitCountry::find("AUTO").flag + " Automatic (Fastest) (AUTO)");
        QCOMPARE(en.countries.at(2).title, TorExitCountry::find("NL").flag + " Netherlands (NL)");
        const MenuBarContextMenu tr = MenuBarContextMenu::build(TorConnectionState(), "AUTO", TaviLanguage::tr);
        QCOMPARE(tr.countries.at(0).title, TorExitCountry::find("AUTO").flag + " Otomatik (En Hızlı) (AUTO)");
    }

    // While a switch is on its way the exit tor applies keeps the check (none while that is not
    // known) and the country being switched to ends in an ellipsis.
    void contextMenuWhileAnExitSwitchIsOnItsWay()
    {
        MenuBarContextMenu menu = MenuBarContextMenu::build(TorConnectionState::makeConnected(), QStringLiteral("DE"),
                                                            TaviLanguage::en, QStringLiteral("NL"));
        // DE is the applied exit, so it keeps the check at index 1. NL at index 2 is only pending:
        // it stays unchecked and its title gains an ellipsis.
        QVERIFY(menu.countries.at(1).checked);
        QVERIFY(!menu.countries.at(2).checked);
        QCOMPARE(menu.countries.at(2).title, TorExitCountry::find("NL").flag + " Netherlands (NL)…");
        // With no known applied exit (nullopt), no country is checked, not even the pending one.
        menu = MenuBarContextMenu::build(TorConnectionState::makeConnected(), std::nullopt, TaviLanguage::en,
                                         QStringLiteral("NL"));
        for (const MenuBarContextMenu::Country &country : menu.countries)
            QVERIFY(!country.checked);
    }
};

QTEST_GUILESS_MAIN(tst_MenuBarContextMenu)
#include "tst_MenuBarContextMenu.moc"
