#pragma once

#include "QuillonApp/ViewModels/TorStudioTab.h"
#include "QuillonCore/Models/TorConnectionState.h"
#include "TaviKit/Localization/TaviLanguage.h"

#include <QList>
#include <QString>

// What the Studio window's header shows: the brand's subtitle, the four tab buttons and the
// two main buttons, in the given language. Pure: the root view binds to it through
// MainStudioViewBackend.
struct MainStudioHeader
{
    struct Tab
    {
        TorStudioTab tab;
        QString title;
        QString symbol;
        bool selected = false;
        friend bool operator==(const Tab &, const Tab &) = default;
    };

    enum class MainAction { connect, disconnect };

    QString productName; // "Quillon" in every language
    QString subtitle;
    QList<Tab> tabs;     // in TorStudioTab order

    QString newIdentityTitle;
    QString newIdentitySymbol;
    QString newIdentityTooltip; // names Ctrl+Shift+N, the product menu's key
    bool newIdentityEnabled = false;

    MainAction mainAction = MainAction::connect;
    QString mainTitle;
    QString mainSymbol;
    QString mainTooltip; // names Ctrl+Alt+O, the global hotkey

    // The kill-switch banner's close button, which shows its symbol alone.
    QString bannerCloseTitle;

    static MainStudioHeader build(const TorConnectionState &state, TorStudioTab selectedTab, TaviLanguage language);
    // The tab's title, e.g. "Circuit Map" / "Devre Haritası".
    static QString tabTitle(TorStudioTab tab, TaviLanguage language);
    static QString tabSymbol(TorStudioTab tab);
};
