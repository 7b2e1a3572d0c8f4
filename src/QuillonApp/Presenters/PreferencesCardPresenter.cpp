/*
 * Functions in the PreferencesCardPresenter namespace that produce the preferences card's pieces
 * separately. switchId() maps each switch to its id, and switchRows() pairs each switch with its
 * localized title and saved value. shortcutChips() gives the fixed shortcuts, and texts() gives
 * the title, its symbol and the language row.
 */
#include "QuillonApp/Presenters/PreferencesCardPresenter.h"

#include "TaviKit/Localization/TaviText.h"

namespace PreferencesCardPresenter {

QString switchId(PreferenceSwitch preferenceSwitch)
{
    // Each switch maps to its id; a value outside the two enumerators falls past the switch and
    // gets an empty id.
    switch (preferenceSwitch) {
    case PreferenceSwitch::hideDockIcon:
        return QStringLiteral("hideDockIcon");
    case PreferenceSwitch::startInMenuBarOnly:
        return QStringLiteral("startInMenuBarOnly");
    }
    return {};
}

QList<SwitchRow> switchRows(const TorSettings &settings, TaviLanguage language)
{
    // Two rows in enum order, each tagged with its id from switchId(). isOn reads the saved
    // settings, so a row reflects the last saved value.
    return {
        // The setting hides the window's taskbar entry (the tray item stays).
        {PreferenceSwitch::hideDockIcon, switchId(PreferenceSwitch::hideDockIcon),
         taviText(QStringLiteral("Hide Taskbar Entry (Tray-Only Mode)"),
                  QStringLiteral("Görev Çubuğu Girişini Gizle (Yalnızca Tepsi Modu)"), language),
         settings.hideDockIcon},
        {PreferenceSwitch::startInMenuBarOnly, switchId(PreferenceSwitch::startInMenuBarOnly),
         taviText(QStringLiteral("Start Minimized to Menu Bar"), QStringLiteral("Menü Çubuğunda Gizli Başlat"), language),
         settings.startInMenuBarOnly},
    };
}

QList<ShortcutChip> shortcutChips(TaviLanguage language)
{
    // The key texts are fixed across languages, and only the labels go through taviText.
    return {
        {QStringLiteral("Ctrl+Alt+O"), taviText(QStringLiteral("Global Toggle Tor"), QStringLiteral("Genel Tor Aç/Kapat"), language)},
        {QStringLiteral("Ctrl+Shift+N"), taviText(QStringLiteral("New Identity"), QStringLiteral("Yeni Kimlik"), language)},
        {QStringLiteral("quillon://newnym"), taviText(QStringLiteral("URL Automation"), QStringLiteral("URL Otomasyonu"), language)},
    };
}

Texts texts(TaviLanguage language)
{
    // The three values fill Texts in order: card title, title symbol, language row label.
    return {
        taviText(QStringLiteral("App Preferences & Shortcuts"), QStringLiteral("Uygulama Tercihleri ve Kısayollar"), language),
        QStringLiteral("slider.horizontal.3"),
        taviText(QStringLiteral("Interface Language"), QStringLiteral("Arayüz Dili"), language),
    };
}

} // namespace PreferencesCardPresenter
