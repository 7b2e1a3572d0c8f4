#pragma once

#include "TaviKit/Localization/TaviLanguage.h"
#include "QuillonCore/Models/TorSettings.h"

#include <QList>
#include <QObject>
#include <QString>

// The preferences and shortcuts card of the Bridges & Logs tab: the two switches (each shows a
// saved setting and calls its action) and the chips naming the ways to drive Quillon without the
// window.
namespace PreferencesCardPresenter {

enum class PreferenceSwitch {
    hideDockIcon,       // setHideDockIcon: the taskbar entry (the window's skip-taskbar hint)
    startInMenuBarOnly, // setStartInMenuBarOnly
};

// "hideDockIcon", "startInMenuBarOnly".
QString switchId(PreferenceSwitch preferenceSwitch);

struct SwitchRow
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(bool isOn MEMBER isOn)

public:
    PreferenceSwitch kind;
    QString id;
    QString title;
    bool isOn = false;

    bool operator==(const SwitchRow &other) const = default;
};

QList<SwitchRow> switchRows(const TorSettings &settings, TaviLanguage language);

struct ShortcutChip
{
    Q_GADGET
    Q_PROPERTY(QString keys MEMBER keys)
    Q_PROPERTY(QString label MEMBER label)

public:
    QString keys;  // the same in every language
    QString label;

    bool operator==(const ShortcutChip &other) const = default;
};

// The global hotkey, the New Identity shortcut and the URL command, as bound here.
QList<ShortcutChip> shortcutChips(TaviLanguage language);

struct Texts
{
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString titleSymbol MEMBER titleSymbol)
    Q_PROPERTY(QString languageRow MEMBER languageRow)

public:
    QString title;
    QString titleSymbol;
    QString languageRow;

    bool operator==(const Texts &) const = default;
};
Texts texts(TaviLanguage language);

} // namespace PreferencesCardPresenter
