#pragma once

#include "QuillonApp/ViewModels/TorStudioTab.h"
#include "QuillonCore/Models/TorConnectionState.h"
#include "TaviKit/Localization/TaviLanguage.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

// One tab button of the Studio window's header.
struct MainStudioTab
{
    Q_GADGET
    QML_VALUE_TYPE(mainStudioTab)
    // The tab's raw value ("circuitMap"), what the view model's selectedTab takes.
    Q_PROPERTY(QString tab READ tabRaw)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString symbol MEMBER symbol)
    Q_PROPERTY(bool selected MEMBER selected)

public:
    TorStudioTab tab;
    QString title;
    QString symbol;
    bool selected = false;

    QString tabRaw() const { return tab.toRaw(); }
    friend bool operator==(const MainStudioTab &, const MainStudioTab &) = default;
};

// The tab buttons as a QML sequence.
struct MainStudioTabListQmlType
{
    Q_GADGET
    QML_FOREIGN(QList<MainStudioTab>)
    QML_ANONYMOUS
    QML_SEQUENTIAL_CONTAINER(MainStudioTab)
};

// What the Studio window's header shows: the brand's subtitle, the four tab buttons and the
// two main buttons, in the given language. Built from plain values; the root view reads it as
// a value type through MainStudioViewBackend (the tabs apart, so that a new text does not make
// the buttons anew).
struct MainStudioHeader
{
    Q_GADGET
    QML_VALUE_TYPE(mainStudioHeader)
    Q_PROPERTY(QString productName MEMBER productName)
    Q_PROPERTY(QString subtitle MEMBER subtitle)
    Q_PROPERTY(QString newIdentityTitle MEMBER newIdentityTitle)
    Q_PROPERTY(QString newIdentitySymbol MEMBER newIdentitySymbol)
    Q_PROPERTY(QString newIdentityTooltip MEMBER newIdentityTooltip)
    Q_PROPERTY(bool newIdentityEnabled MEMBER newIdentityEnabled)
    Q_PROPERTY(QString mainTitle MEMBER mainTitle)
    Q_PROPERTY(QString mainSymbol MEMBER mainSymbol)
    Q_PROPERTY(QString mainTooltip MEMBER mainTooltip)
    Q_PROPERTY(QString bannerCloseTitle MEMBER bannerCloseTitle)

public:
    using Tab = MainStudioTab;

    // What the main button does now.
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
