#pragma once

#include "QuillonCore/Models/TorConnectionState.h"
#include "TaviKit/Localization/TaviLanguage.h"

#include <QList>
#include <QString>

// The tray item's context menu for a state: connection toggle, new identity, the exit-country
// submenu with the first ten catalogue rows, Open Studio and Quit. Enabled states are fixed
// when the menu is built.
struct MenuBarContextMenu
{
    enum class Toggle { connect, disconnect };

    struct Country
    {
        QString code;  // what choosing it hands to the exit-country action
        QString title; // "🇳🇱 Netherlands (NL)"
        bool checked = false;
    };

    static constexpr int countryCount = 10;

    Toggle toggle = Toggle::connect;
    QString toggleTitle;
    QString newIdentityTitle;
    bool newIdentityEnabled = false;
    QString exitCountryTitle;
    QList<Country> countries;
    QString openStudioTitle;
    QString quitTitle;

    static MenuBarContextMenu build(const TorConnectionState &state, const QString &exitCountryCode,
                                    TaviLanguage language);
};
