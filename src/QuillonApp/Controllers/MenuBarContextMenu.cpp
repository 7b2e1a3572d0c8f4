/*
 * Turns a connection state, the chosen and pending exit codes and a language into plain titles,
 * flags and rows for the tray's context menu; the controller copies these onto its fixed QActions.
 */
#include "QuillonApp/Controllers/MenuBarContextMenu.h"

#include "QuillonCore/Models/TorExitCountry.h"
#include "TaviKit/Localization/TaviText.h"

MenuBarContextMenu MenuBarContextMenu::build(const TorConnectionState &state,
                                             const std::optional<QString> &exitCountryCode, TaviLanguage language,
                                             const std::optional<QString> &pendingCode)
{
    const auto text = [language](const char *en, const char *tr) {
        return taviText(QString::fromUtf8(en), QString::fromUtf8(tr), language);
    };

    MenuBarContextMenu menu;
    // The toggle goes by isActive, while New Identity below requires isConnected.
    if (state.isActive()) {
        menu.toggle = Toggle::disconnect;
        menu.toggleTitle = text("Disconnect Tor", "Tor Bağlantısını Kes");
    } else {
        menu.toggle = Toggle::connect;
        menu.toggleTitle = text("Connect to Tor", "Tor'a Bağlan");
    }
    menu.newIdentityTitle = text("New Identity (NEWNYM)", "Yeni Kimlik (NEWNYM)");
    menu.newIdentityEnabled = state.isConnected();
    menu.exitCountryTitle = text("Exit Country", "Çıkış Ülkesi");
    const QList<TorExitCountry> &catalog = TorExitCountry::catalog();
    // Takes only the catalogue's first countryCount (10) rows, or fewer if the catalogue is
    // shorter; the controller hides its spare actions.
    for (qsizetype i = 0; i < catalog.size() && i < countryCount; ++i) {
        const TorExitCountry &country = catalog.at(i);
        // An empty optional compares unequal to any QString, so with no switch pending no row gets
        // the ellipsis, and with no known exit no row is checked. Example: pending "NL" yields "🇳🇱
        // Netherlands (NL)…".
        const bool pending = pendingCode == country.code;
        menu.countries << Country{country.code,
                                  country.flag + QLatin1Char(' ') + country.displayName(language) + QStringLiteral(" (")
                                      + country.code + QLatin1Char(')') + (pending ? QString(QChar(0x2026)) : QString()),
                                  exitCountryCode == country.code};
    }
    menu.openStudioTitle = text("Open Quillon Studio", "Quillon Stüdyosunu Aç");
    menu.quitTitle = text("Quit Quillon", "Quillon'dan Çık");
    return menu;
}
