/*
 * Formats the texts of an exit-country switch and decides which code the views mark as chosen.
 * Every country is named through named, so its flag and name come from TorExitCountry in the
 * language of the sentence.
 */
#include "QuillonApp/Presenters/StudioExitSwitch.h"

#include "QuillonCore/Models/TorExitCountry.h"
#include "TaviKit/Localization/TaviText.h"

namespace {

// The flag, a blank and the country's name in `language`.
QString named(const QString &code, TaviLanguage language)
{
    const TorExitCountry country = TorExitCountry::find(code);
    return country.flag + QLatin1Char(' ') + country.displayName(language);
}

} // namespace

QString StudioExitSwitch::pendingText(TaviLanguage language) const
{
    // Each sentence names the country in its own language, and taviText then picks the sentence
    // for `language`.
    return taviText(QStringLiteral("Switching the exit to ") + named(pendingCode, TaviLanguage::en) + QChar(0x2026),
                    QStringLiteral("Çıkış ülkesi değiştiriliyor: ") + named(pendingCode, TaviLanguage::tr)
                        + QChar(0x2026),
                    language);
}

std::optional<QString> StudioExitSwitch::chosenCode(const TorSettings &settings,
                                                    const std::optional<StudioExitSwitch> &exitSwitch)
{
    // A pending switch wins even when its currentCode is none; the saved code is used only when
    // there is no switch at all.
    if (exitSwitch)
        return exitSwitch->currentCode;
    return settings.exitCountryCode;
}

QString StudioExitSwitch::failureText(const QString &wantedCode, const QString &keptCode, const QString &reason,
                                      TaviLanguage language)
{
    // The reason is appended as given, untranslated, to both sentences.
    return taviText(QStringLiteral("The exit is still ") + named(keptCode, TaviLanguage::en)
                        + QStringLiteral(": the switch to ") + named(wantedCode, TaviLanguage::en)
                        + QStringLiteral(" failed. ") + reason,
                    QStringLiteral("Çıkış ülkesi hâlâ ") + named(keptCode, TaviLanguage::tr) + QStringLiteral(": ")
                        + named(wantedCode, TaviLanguage::tr) + QStringLiteral(" seçimine geçilemedi. ") + reason,
                    language);
}
