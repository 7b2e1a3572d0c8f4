#pragma once

#include "QuillonCore/Models/TorConnectionState.h"
#include "TaviKit/Localization/TaviLanguage.h"

#include <QList>
#include <QString>

#include <optional>

// The tray item's context menu for a state: connection toggle, new identity, the exit-country
// submenu with the first ten catalogue rows, Open Studio and Quit. Enabled states are fixed
// when the menu is built.
struct MenuBarContextMenu
{
    enum class Toggle { connect, disconnect };

    struct Country
    {
        QString code;  // what choosing it hands to the exit-country action
        QString title; // "🇳🇱 Netherlands (NL)", with "…" after it while a switch to it is on its way
        bool checked = false; // the exit tor applies (the saved one while no switch is on its way)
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

    // `exitCountryCode`: the exit shown as chosen (none while not known); `pendingCode`: the
    // one a switch on its way leads to.
    static MenuBarContextMenu build(const TorConnectionState &state, const std::optional<QString> &exitCountryCode,
                                    TaviLanguage language, const std::optional<QString> &pendingCode = std::nullopt);
};
