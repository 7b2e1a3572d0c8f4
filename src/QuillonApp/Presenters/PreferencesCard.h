#pragma once

#include "TaviKit/Localization/TaviLanguage.h"
#include "QuillonCore/Models/TorSettings.h"

#include <QList>
#include <QObject>
#include <QString>

// The action a preference switch calls with its new value.
enum class PreferenceSwitch {
    hideDockIcon,       // setHideDockIcon: the taskbar entry (the window's skip-taskbar hint)
    startInMenuBarOnly, // setStartInMenuBarOnly
};

// One preference switch: it shows a saved setting and calls its action.
struct PreferencesCardSwitchRow
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(bool isOn MEMBER isOn)

public:
    PreferenceSwitch kind;
    QString id; // PreferencesCard::switchId(kind)
    QString title;
    bool isOn = false;

    bool operator==(const PreferencesCardSwitchRow &other) const = default;
};

// One way to drive Quillon without the window.
struct PreferencesCardShortcutChip
{
    Q_GADGET
    Q_PROPERTY(QString keys MEMBER keys)
    Q_PROPERTY(QString label MEMBER label)

public:
    QString keys;  // the same in every language
    QString label;

    bool operator==(const PreferencesCardShortcutChip &other) const = default;
};

// What the preferences and shortcuts card of the Bridges & Logs tab shows: the language row, the
// two switches and the shortcut chips.
struct PreferencesCard
{
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString titleSymbol MEMBER titleSymbol)
    Q_PROPERTY(QString languageRow MEMBER languageRow)
    Q_PROPERTY(QList<PreferencesCardSwitchRow> switchRows MEMBER switchRows)
    Q_PROPERTY(QList<PreferencesCardShortcutChip> shortcutChips MEMBER shortcutChips)

public:
    struct Inputs
    {
        TorSettings settings; // the saved ones
        TaviLanguage language = TaviLanguage::en;
    };

    using Switch = PreferenceSwitch;
    using SwitchRow = PreferencesCardSwitchRow;
    using ShortcutChip = PreferencesCardShortcutChip;

    QString title;
    QString titleSymbol;
    QString languageRow;
    QList<SwitchRow> switchRows; // hideDockIcon, startInMenuBarOnly
    // The global hotkey, the New Identity shortcut and the URL command, as bound here.
    QList<ShortcutChip> shortcutChips;

    bool operator==(const PreferencesCard &) const = default;

    static PreferencesCard build(const Inputs &inputs);

    // "hideDockIcon", "startInMenuBarOnly".
    static QString switchId(Switch preferenceSwitch);
};
