/*
 * Holds every text of the feedback sheet as one Qt gadget value that QML reads through its
 * properties, each property mapped straight to the field of the same name. The static build makes
 * the whole set at once from an app name, a version and a language. referenceText makes the
 * reference line on its own, from a code and a language.
 */
#pragma once

#include "TaviKit/Localization/TaviLanguage.h"
#include "TaviKit/Utilities/TaviAppVersion.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Every text the feedback sheet writes itself, in the sheet's language.
struct TaviFeedbackSheetTexts
{
    // Each Q_PROPERTY below reads and writes its field directly, with no notify signal of its own,
    // so QML sees the value as a whole.
    Q_GADGET
    QML_VALUE_TYPE(feedbackSheetTexts)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString subtitle MEMBER subtitle)
    Q_PROPERTY(QString kindLabel MEMBER kindLabel)
    Q_PROPERTY(QString emailLabel MEMBER emailLabel)
    Q_PROPERTY(QString emailPlaceholder MEMBER emailPlaceholder)
    Q_PROPERTY(QString nameLabel MEMBER nameLabel)
    Q_PROPERTY(QString namePlaceholder MEMBER namePlaceholder)
    Q_PROPERTY(QString subjectLabel MEMBER subjectLabel)
    Q_PROPERTY(QString subjectPlaceholder MEMBER subjectPlaceholder)
    Q_PROPERTY(QString detailsLabel MEMBER detailsLabel)
    Q_PROPERTY(QString screenshotsLabel MEMBER screenshotsLabel)
    Q_PROPERTY(QString pasteLabel MEMBER pasteLabel)
    Q_PROPERTY(QString chooseLabel MEMBER chooseLabel)
    Q_PROPERTY(QString openInBrowserLabel MEMBER openInBrowserLabel)
    Q_PROPERTY(QString footer MEMBER footer)
    Q_PROPERTY(QString sendLabel MEMBER sendLabel)
    Q_PROPERTY(QString sendingLabel MEMBER sendingLabel)
    Q_PROPERTY(QString receiptTitle MEMBER receiptTitle)
    Q_PROPERTY(QString sendAnotherLabel MEMBER sendAnotherLabel)
    Q_PROPERTY(QString doneLabel MEMBER doneLabel)
    Q_PROPERTY(QString fileDialogTitle MEMBER fileDialogTitle)
    Q_PROPERTY(QString closeLabel MEMBER closeLabel)
    Q_PROPERTY(QString removeScreenshotLabel MEMBER removeScreenshotLabel)

public:
    // Everything build takes; the language is English unless the caller sets another.
    struct Inputs
    {
        QString appName;
        TaviAppVersion version;
        TaviLanguage language = TaviLanguage::en;
    };

    QString title;
    QString subtitle;
    QString kindLabel;
    QString emailLabel;
    QString emailPlaceholder;
    QString nameLabel;
    QString namePlaceholder;
    QString subjectLabel;
    QString subjectPlaceholder;
    QString detailsLabel;
    QString screenshotsLabel;
    QString pasteLabel;
    QString chooseLabel;
    QString openInBrowserLabel;
    QString footer; // "<app> v<version>"
    QString sendLabel;
    QString sendingLabel;
    QString receiptTitle;
    QString sendAnotherLabel;
    QString doneLabel;
    QString fileDialogTitle;
    // What screen readers call the two buttons that show only a symbol.
    QString closeLabel;
    QString removeScreenshotLabel; // followed by the tile's number

    // Memberwise comparison of all 23 texts, so a single differing text makes two sets unequal.
    bool operator==(const TaviFeedbackSheetTexts &) const = default;

    // Returns a complete set in one call; nothing is filled in field by field afterwards.
    static TaviFeedbackSheetTexts build(const Inputs &inputs);
    // "Reference: <code>" in the language.
    static QString referenceText(const QString &code, TaviLanguage language);
};
