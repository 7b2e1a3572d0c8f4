/*
 * Builds the preferences card value. It holds the title, the language row label, two switch rows
 * carrying the saved values with stable ids, and three fixed shortcut chips. switchId() maps a
 * switch to its id by the enum's value, and the view routes a toggle back to its switch by that
 * id.
 */
#include "QuillonApp/Presenters/PreferencesCard.h"

#include "TaviKit/Localization/TaviText.h"

#include <array>

PreferencesCard PreferencesCard::build(const Inputs &in)
{
    const TaviLanguage lang = in.language;
    PreferencesCard card;
    card.title = taviText(QStringLiteral("App Preferences & Shortcuts"), QStringLiteral("Uygulama Tercihleri ve Kısayollar"),
                          lang);
    card.titleSymbol = QStringLiteral("slider.horizontal.3");
    card.languageRow = taviText(QStringLiteral("Interface Language"), QStringLiteral("Arayüz Dili"), lang);
    // Rows follow the enum order. isOn mirrors the saved settings, so a toggle shows only once its
    // setting is saved and rebuilt.
    card.switchRows = {
        // The setting hides the window's taskbar entry (the tray item stays).
        {Switch::hideDockIcon, switchId(Switch::hideDockIcon),
         taviText(QStringLiteral("Hide Taskbar Entry (Tray-Only Mode)"),
                  QStringLiteral("Görev Çubuğu Girişini Gizle (Yalnızca Tepsi Modu)"), lang),
         in.settings.hideDockIcon},
        {Switch::startInMenuBarOnly, switchId(Switch::startInMenuBarOnly),
         // The tray (the panel's status area) stands in for the Mac's menu bar.
         taviText(QStringLiteral("Start Minimized to the Tray"), QStringLiteral("Sistem Tepsisinde Gizli Başlat"), lang),
         in.settings.startInMenuBarOnly},
    };
    // Only the labels are localized; the key texts stay the same in every language.
    card.shortcutChips = {
        {QStringLiteral("Ctrl+Alt+O"), taviText(QStringLiteral("Global Toggle Tor"), QStringLiteral("Genel Tor Aç/Kapat"), lang)},
        {QStringLiteral("Ctrl+Shift+N"), taviText(QStringLiteral("New Identity"), QStringLiteral("Yeni Kimlik"), lang)},
        {QStringLiteral("quillon://newnym"), taviText(QStringLiteral("URL Automation"), QStringLiteral("URL Otomasyonu"), lang)},
    };
    return card;
}

QString PreferencesCard::switchId(Switch preferenceSwitch)
{
    // Looked up by the enum's value, so entries must follow the declaration order: hideDockIcon at
    // 0, startInMenuBarOnly at 1.
    static constexpr std::array<const char *, 2> ids{"hideDockIcon", "startInMenuBarOnly"};
    return QString::fromLatin1(ids[size_t(preferenceSwitch)]);
}
