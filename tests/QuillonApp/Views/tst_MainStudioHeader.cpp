/*
 * Checks MainStudioHeader::build as pure data: each test passes a connection state, a selected tab
 * and a language, and compares fields of the returned header. The first table turns state strings,
 * read by StudioTestValues::state, into the main button's title, symbol and action and whether New
 * Identity is enabled. The second keeps one state and one tab and checks the product name,
 * subtitle, the four tabs' titles and symbols, the single selected tab and the tooltips in each
 * language. No window or event loop is needed, so the GUI-less test main is enough.
 */
#include "StudioTestValues.h"

#include "QuillonApp/Views/MainStudioHeader.h"

#include <QTest>

using StudioTestValues::state;

// The Studio header as a table without a window: the main buttons by state, the texts and tabs
// by language.
class tst_MainStudioHeader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void headerMainButtonByState_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("newIdentityEnabled");
        QTest::newRow("stopped") << "stopped" << "en" << "Connect Tor" << "shield.lefthalf.filled" << false;
        QTest::newRow("missing tor") << "missing" << "en" << "Connect Tor" << "shield.lefthalf.filled" << false;
        QTest::newRow("error") << "error" << "en" << "Connect Tor" << "shield.lefthalf.filled" << false;
        // Bootstrapping and reconnecting already show Disconnect, but only connected enables New
        // Identity.
        QTest::newRow("bootstrapping") << "boot:42" << "en" << "Disconnect" << "stop.fill" << false;
        QTest::newRow("connected") << "connected" << "en" << "Disconnect" << "stop.fill" << true;
        QTest::newRow("reconnecting") << "reconnecting" << "en" << "Disconnect" << "stop.fill" << false;
        QTest::newRow("stopped, Turkish") << "stopped" << "tr" << "Tor'a Bağlan" << "shield.lefthalf.filled" << false;
        QTest::newRow("connected, Turkish") << "connected" << "tr" << "Bağlantıyı Kes" << "stop.fill" << true;
    }

    void headerMainButtonByState()
    {
        QFETCH(QString, state);
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(QString, symbol);
        QFETCH(bool, newIdentityEnabled);
        // The scope operator is needed because the local QString named state hides the function
        // brought in by the using-declaration.
        const TorConnectionState connection = ::state(state);
        const MainStudioHeader header =
            MainStudioHeader::build(connection, TorStudioTab::circuitMap, *TaviLanguage::fromRaw(language));
        QCOMPARE(header.mainTitle, title);
        QCOMPARE(header.mainSymbol, symbol);
        // The expected action comes from isActive() rather than from a column, so every active
        // state in the table must map to disconnect.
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
        const MainStudioHeader header =
            MainStudioHeader::build(TorConnectionState(), TorStudioTab::leakShield, *TaviLanguage::fromRaw(language));
        QCOMPARE(header.productName, QStringLiteral("Quillon"));
        QCOMPARE(header.subtitle, subtitle);
        QStringList titles;
        QStringList symbols;
        // Counting the selected flags catches a header that marks more than one tab, which the
        // check at index 2 alone would miss.
        int selected = 0;
        for (const MainStudioHeader::Tab &tab : header.tabs) {
            titles << tab.title;
            symbols << tab.symbol;
            selected += tab.selected ? 1 : 0;
        }
        QCOMPARE(titles, tabs);
        QCOMPARE(symbols, (QStringList{"point.3.connected.trianglepath.dotted", "waveform.path.ecg",
                                       "shield.lefthalf.filled", "network.badge.shield.half.filled"}));
        QCOMPARE(selected, 1);
        QVERIFY(header.tabs.at(2).selected);
        QCOMPARE(header.newIdentityTitle, newIdentity);
        QCOMPARE(header.newIdentityTooltip, newIdentityTooltip);
        QCOMPARE(header.mainTooltip, mainTooltip);
    }
};

QTEST_GUILESS_MAIN(tst_MainStudioHeader)
#include "tst_MainStudioHeader.moc"
