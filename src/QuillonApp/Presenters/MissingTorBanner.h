#pragma once

#include "TaviKit/Localization/TaviLanguage.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the banner above the circuit map shows while no `tor` executable was found: title, hint,
// the buttons for the installer state and the tail of the installer's output.
struct MissingTorBanner
{
    struct Inputs
    {
        std::optional<QString> torBinaryPath;
        std::optional<QString> homebrewBinaryPath;
        bool isInstallingTor = false;
        QStringList installerLogLines;
        TaviLanguage language = TaviLanguage::en;
    };

    // install: the Homebrew installation; cancel: stops it; recheck: looks for the executables
    // again.
    enum class Action { install, cancel, recheck };

    struct Button
    {
        Action action;
        QString title;
        QString symbol;
        bool primary = false; // the primary style; the glass style otherwise
    };

    static constexpr int shownLogLines = 18;

    bool visible = false; // no tor executable
    QString symbol;       // "arrow.down.circle.fill"
    QString title;
    QString hint;
    QList<Button> buttons; // left to right; none is ever disabled

    bool showsOutput = false;  // some installer output exists
    bool showsSpinner = false; // beside the output title while an installation runs
    QString outputTitle;
    QStringList outputLines; // the last 18 lines, oldest first

    static MissingTorBanner build(const Inputs &inputs);

    // The install command the texts name when Homebrew is not found: the distribution's package.
    static QString packageManagerCommand(); // "sudo apt-get install tor"
    // The error toast of a connect without tor: it names the banner's Homebrew button only when
    // Homebrew was found, else the package-manager command and the Re-check button.
    static QString connectWithoutTorToast(bool homebrewFound, TaviLanguage language);
    // The hero card's sub-line while tor is missing, by the same rule.
    static QString heroSubtitle(bool homebrewFound, TaviLanguage language);
};
