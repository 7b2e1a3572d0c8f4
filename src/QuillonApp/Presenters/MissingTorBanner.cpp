/*
 * Builds the plain value the missing-tor banner shows from one snapshot of inputs. Whether a tor
 * path is set decides if the banner is visible. Whether a Homebrew path is set picks the hint and
 * decides if an install button is offered. While an installation runs, a single Cancel replaces
 * the other buttons. The view reads each button through button(), which falls back to a hidden
 * placeholder, so all three button properties always resolve. The banner hint,
 * connectWithoutTorToast() and heroSubtitle() all quote packageManagerCommand(), so they name the
 * same command.
 */
#include "QuillonApp/Presenters/MissingTorBanner.h"

#include "TaviKit/Localization/TaviText.h"

namespace {

// An absent path and an empty path both count as "not found", so an empty string behaves like no
// executable at all.
bool isSet(const std::optional<QString> &path)
{
    return path && !path->isEmpty();
}

} // namespace

MissingTorBanner::Button MissingTorBanner::button(Action action) const
{
    // Linear scan where the first match wins. build() appends each action at most once, so at most
    // one entry can match.
    for (const Button &candidate : buttons) {
        if (candidate.action == action)
            return candidate;
    }
    // The placeholder keeps an empty title and symbol, and only shown=false tells the view to hide
    // it. It keeps the requested action, so placeholders for different actions still compare
    // unequal.
    Button placeholder;
    placeholder.action = action;
    placeholder.shown = false;
    return placeholder;
}

MissingTorBanner MissingTorBanner::build(const Inputs &in)
{
    const TaviLanguage lang = in.language;
    const bool hasHomebrew = isSet(in.homebrewBinaryPath);

    MissingTorBanner banner;
    // Visible exactly when no tor path is set. The other fields are filled either way, so a hidden
    // banner still compares by its full content.
    banner.visible = !isSet(in.torBinaryPath);
    banner.symbol = QStringLiteral("arrow.down.circle.fill");
    banner.title = taviText(QStringLiteral("Tor Engine (`tor`) Not Installed Yet"),
                            QStringLiteral("Tor Motoru (`tor`) Henüz Kurulu Değil"), lang);
    // With Homebrew the hint points at the one-click install button appended below. Without
    // Homebrew it spells out the package-manager command instead.
    if (hasHomebrew) {
        banner.hint = taviText(QStringLiteral("Homebrew was detected on this computer. Install the official Tor binary "
                                              "in one click."),
                               QStringLiteral("Bu bilgisayarda Homebrew bulundu. Resmi Tor motorunu tek tıkla "
                                              "kurabilirsiniz."),
                               lang);
    } else {
        // Without Homebrew the distribution's package is the usual way; Homebrew stays possible.
        const QString command = QLatin1Char('`') + packageManagerCommand() + QLatin1Char('`');
        banner.hint = taviText(QStringLiteral("Install Tor with your package manager (") + command
                                   + QStringLiteral(" on Debian and Ubuntu) or with Homebrew from https://brew.sh "
                                                    "(`brew install tor`), then press Re-check."),
                               QStringLiteral("Tor'u paket yöneticinizle (Debian ve Ubuntu'da ") + command
                                   + QStringLiteral(") ya da https://brew.sh adresindeki Homebrew ile (`brew install "
                                                    "tor`) kurun, ardından Kontrol Et'e basın."),
                               lang);
    }

    // While installing, only Cancel is in the list, so installButton() and recheckButton() return
    // hidden placeholders.
    if (in.isInstallingTor) {
        banner.buttons.append(
            Button{Action::cancel, taviText(QStringLiteral("Cancel"), QStringLiteral("İptal"), lang),
                   QStringLiteral("xmark"), false});
    } else {
        // Install is offered only when Homebrew was found. Re-check always follows it, so the
        // order left to right is Install, Re-check.
        if (hasHomebrew) {
            banner.buttons.append(Button{Action::install,
                                         taviText(QStringLiteral("Install Tor via Homebrew"),
                                                  QStringLiteral("Homebrew ile Tor Kur"), lang),
                                         QStringLiteral("square.and.arrow.down.fill"), true});
        }
        banner.buttons.append(
            Button{Action::recheck, taviText(QStringLiteral("Re-check"), QStringLiteral("Kontrol Et"), lang),
                   QStringLiteral("arrow.clockwise"), false});
    }

    // The output depends only on the log lines, so a finished installation keeps showing its last
    // output. The spinner also needs a running installation.
    banner.showsOutput = !in.installerLogLines.isEmpty();
    banner.showsSpinner = banner.showsOutput && in.isInstallingTor;
    banner.outputTitle = taviText(QStringLiteral("Homebrew Install Progress"),
                                  QStringLiteral("Homebrew Kurulum Çıktısı"), lang);
    banner.outputLines = in.installerLogLines.mid(qMax(0, int(in.installerLogLines.size()) - shownLogLines));
    return banner;
}

QString MissingTorBanner::packageManagerCommand()
{
    return QStringLiteral("sudo apt-get install tor");
}

QString MissingTorBanner::connectWithoutTorToast(bool homebrewFound, TaviLanguage language)
{
    // Same rule as the hint: name the banner's Homebrew button when Homebrew was found, otherwise
    // the quoted command and Re-check.
    if (homebrewFound) {
        return taviText(QStringLiteral("Tor engine is not installed yet. Click 'Install Tor via Homebrew' to set it up."),
                        QStringLiteral("Tor motoru henüz kurulu değil. Kurmak için 'Homebrew ile Tor Kur' düğmesine "
                                       "tıklayın."),
                        language);
    }
    const QString command = QLatin1Char('`') + packageManagerCommand() + QLatin1Char('`');
    return taviText(QStringLiteral("Tor engine is not installed yet. Install it with ") + command
                        + QStringLiteral(", then press Re-check."),
                    QStringLiteral("Tor motoru henüz kurulu değil. ") + command
                        + QStringLiteral(" ile kurun, ardından Kontrol Et'e basın."),
                    language);
}

QString MissingTorBanner::heroSubtitle(bool homebrewFound, TaviLanguage language)
{
    // Homebrew found refers the user to the banner above. Otherwise the package-manager command is
    // quoted in backticks inside the sentence.
    if (homebrewFound) {
        return taviText(QStringLiteral("Install `tor` via Homebrew above to enable native onion routing."),
                        QStringLiteral("Yerel onion yönlendirmesi için yukarıdan Homebrew ile `tor` kurun."), language);
    }
    const QString command = QLatin1Char('`') + packageManagerCommand() + QLatin1Char('`');
    return taviText(QStringLiteral("Install `tor` with ") + command + QStringLiteral(" to enable native onion routing."),
                    QStringLiteral("Yerel onion yönlendirmesi için `tor` motorunu ") + command
                        + QStringLiteral(" ile kurun."),
                    language);
}
