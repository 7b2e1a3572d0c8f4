#pragma once

#include "TaviKit/Localization/TaviLanguage.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// The banner's actions. install: the Homebrew installation; cancel: stops it; recheck: looks
// for the executables again.
enum class MissingTorBannerAction { install, cancel, recheck };

// One button of the banner; `shown` is false for the placeholder of an action the banner does
// not offer now.
struct MissingTorBannerButton
{
    Q_GADGET
    Q_PROPERTY(bool shown MEMBER shown)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString symbol MEMBER symbol)

public:
    MissingTorBannerAction action = MissingTorBannerAction::install;
    QString title;
    QString symbol;
    bool primary = false; // the primary style; the glass style otherwise
    bool shown = true;

    bool operator==(const MissingTorBannerButton &) const = default;
};

// What the banner above the circuit map shows while no `tor` executable was found: title, hint,
// the buttons for the installer state and the tail of the installer's output.
struct MissingTorBanner
{
    Q_GADGET
    Q_PROPERTY(bool visible MEMBER visible)
    Q_PROPERTY(QString symbol MEMBER symbol)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString hint MEMBER hint)
    Q_PROPERTY(MissingTorBannerButton installButton READ installButton)
    Q_PROPERTY(MissingTorBannerButton recheckButton READ recheckButton)
    Q_PROPERTY(MissingTorBannerButton cancelButton READ cancelButton)
    Q_PROPERTY(bool showsOutput MEMBER showsOutput)
    Q_PROPERTY(bool showsSpinner MEMBER showsSpinner)
    Q_PROPERTY(QString outputTitle MEMBER outputTitle)
    Q_PROPERTY(QStringList outputLines MEMBER outputLines)

public:
    struct Inputs
    {
        std::optional<QString> torBinaryPath;
        std::optional<QString> homebrewBinaryPath;
        bool isInstallingTor = false;
        QStringList installerLogLines;
        TaviLanguage language = TaviLanguage::en;
    };

    using Action = MissingTorBannerAction;
    using Button = MissingTorBannerButton;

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

    // The button of `action`, or a placeholder that is not shown.
    Button button(Action action) const;
    Button installButton() const { return button(Action::install); }
    Button recheckButton() const { return button(Action::recheck); }
    Button cancelButton() const { return button(Action::cancel); }

    bool operator==(const MissingTorBanner &) const = default;

    static MissingTorBanner build(const Inputs &inputs);

    // The install command the texts name when Homebrew is not found: the distribution's package.
    static QString packageManagerCommand(); // "sudo apt-get install tor"
    // The error toast of a connect without tor: it names the banner's Homebrew button only when
    // Homebrew was found, else the package-manager command and the Re-check button.
    static QString connectWithoutTorToast(bool homebrewFound, TaviLanguage language);
    // The hero card's sub-line while tor is missing, by the same rule.
    static QString heroSubtitle(bool homebrewFound, TaviLanguage language);
};
