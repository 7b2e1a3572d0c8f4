/*
 * Builds the Studio window header's texts, symbols and button states from a connection state, the
 * selected tab and a language. Each English and Turkish pair goes through taviText, which picks by
 * language. tabTitle and tabSymbol map each TorStudioTab case. build makes one tab entry per
 * TorStudioTab::allCases, in that order, and marks the one equal to the selected tab.
 */
#include "QuillonApp/Views/MainStudioHeader.h"

#include "TaviKit/Localization/TaviText.h"

QString MainStudioHeader::tabTitle(TorStudioTab tab, TaviLanguage language)
{
    switch (tab.value()) {
    case TorStudioTab::circuitMap:
        return taviText(QStringLiteral("Circuit Map"), QStringLiteral("Devre Haritası"), language);
    case TorStudioTab::streamsTraffic:
        return taviText(QStringLiteral("Streams & Traffic"), QStringLiteral("Akışlar & Trafik"), language);
    case TorStudioTab::leakShield:
        return taviText(QStringLiteral("Leak Shield"), QStringLiteral("Sızıntı Kalkanı"), language);
    case TorStudioTab::bridgesLogs:
        return taviText(QStringLiteral("Bridges & Logs"), QStringLiteral("Köprüler & Loglar"), language);
    }
    // Reached only for a value outside the four cases, which gives an empty title.
    return QString();
}

QString MainStudioHeader::tabSymbol(TorStudioTab tab)
{
    switch (tab.value()) {
    case TorStudioTab::circuitMap:
        return QStringLiteral("point.3.connected.trianglepath.dotted");
    case TorStudioTab::streamsTraffic:
        return QStringLiteral("waveform.path.ecg");
    case TorStudioTab::leakShield:
        return QStringLiteral("shield.lefthalf.filled");
    case TorStudioTab::bridgesLogs:
        return QStringLiteral("network.badge.shield.half.filled");
    }
    return QString();
}

MainStudioHeader MainStudioHeader::build(const TorConnectionState &state, TorStudioTab selectedTab,
                                         TaviLanguage language)
{
    // Lets each pair be written once as UTF-8 literals, which the Turkish letters need.
    const auto text = [language](const char *en, const char *tr) {
        return taviText(QString::fromUtf8(en), QString::fromUtf8(tr), language);
    };

    MainStudioHeader header;
    header.productName = QStringLiteral("Quillon");
    header.subtitle = text("Onion Privacy · Live Circuits · HTTP Bridge · Leak Shield",
                           "Onion Gizlilik · Canlı Devreler · HTTP Köprüsü · Sızıntı Kalkanı");
    for (TorStudioTab tab : TorStudioTab::allCases())
        header.tabs << Tab{tab, tabTitle(tab, language), tabSymbol(tab), tab == selectedTab};

    header.newIdentityTitle = text("New Identity", "Yeni Kimlik");
    header.newIdentitySymbol = QStringLiteral("arrow.triangle.2.circlepath");
    header.newIdentityTooltip =
        text("Build fresh 3-hop Tor circuits (Ctrl+Shift+N)", "Yeni 3 düğümlü Tor devreleri kur (Ctrl+Shift+N)");
    // New Identity tests isConnected, while the main button below tests isActive; they are
    // separate checks on the state.
    header.newIdentityEnabled = state.isConnected();

    // An active state turns the main button into Disconnect with a stop symbol; any other state
    // offers Connect Tor with the shield.
    if (state.isActive()) {
        header.mainAction = MainAction::disconnect;
        header.mainTitle = text("Disconnect", "Bağlantıyı Kes");
        header.mainSymbol = QStringLiteral("stop.fill");
    } else {
        header.mainAction = MainAction::connect;
        header.mainTitle = text("Connect Tor", "Tor'a Bağlan");
        header.mainSymbol = QStringLiteral("shield.lefthalf.filled");
    }
    header.mainTooltip = text("Toggle Tor onion tunnel (Ctrl+Alt+O)", "Tor onion tünelini aç/kapat (Ctrl+Alt+O)");
    header.bannerCloseTitle = text("Dismiss", "Kapat");
    return header;
}
