#pragma once

#include "QuillonCore/Models/TorSettings.h"
#include "TaviKit/Localization/TaviLanguage.h"

#include <QString>

#include <optional>

// An exit-country switch on its way to tor, as the views show it: a choice counts as made only
// once tor has it. Until then the views name the country being switched to as pending, and mark
// as chosen the one tor applies meanwhile (none while that is not known).
struct StudioExitSwitch
{
    QString pendingCode;                // the country chosen (and saved)
    std::optional<QString> currentCode; // the one tor applies meanwhile

    // "Switching the exit to 🇳🇱 Netherlands…" / "Çıkış ülkesi değiştiriliyor: 🇳🇱 Hollanda…"
    QString pendingText(TaviLanguage language) const;

    // The exit country shown as chosen: while a switch is on its way the one tor applies (none
    // while that is not known), otherwise the saved one.
    static std::optional<QString> chosenCode(const TorSettings &settings,
                                             const std::optional<StudioExitSwitch> &exitSwitch);

    // The lasting message of a switch tor did not take: the exit it keeps first, then the one
    // asked for and why.
    static QString failureText(const QString &wantedCode, const QString &keptCode, const QString &reason,
                               TaviLanguage language);

    bool operator==(const StudioExitSwitch &other) const = default;
};
