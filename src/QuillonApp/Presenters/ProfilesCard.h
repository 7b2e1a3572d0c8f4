#pragma once

#include "TaviKit/Localization/TaviLanguage.h"
#include "QuillonApp/Presenters/StudioClipboardRequest.h"
#include "QuillonCore/Models/TorSettings.h"

#include <QList>
#include <QObject>
#include <QString>

// One recipe of the profile generator, with its copy-ready snippet.
struct ProfilesCardRow
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString symbol MEMBER symbolName)
    Q_PROPERTY(QString category MEMBER category)
    Q_PROPERTY(QString summary MEMBER summary)
    Q_PROPERTY(QString snippet MEMBER snippet)

public:
    QString id;
    QString name;       // verbatim, every language
    QString symbolName;
    QString category;   // "· " + the category in the language
    QString summary;
    QString snippet;    // verbatim, line feeds kept
    StudioClipboardRequest copy; // the snippet, labelled name + " profile" / name + " profili"

    bool operator==(const ProfilesCardRow &other) const = default;
};

// What the per-application profiles card shows: one row per recipe of the profile generator,
// built from the saved settings (so a port saved while connected shows at once), each with a
// Copy button.
struct ProfilesCard
{
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString titleSymbol MEMBER titleSymbol)
    Q_PROPERTY(QList<ProfilesCardRow> rows MEMBER rows)
    Q_PROPERTY(QString copyButton MEMBER copyButton)
    Q_PROPERTY(QString copySymbol MEMBER copySymbol)

public:
    struct Inputs
    {
        TorSettings settings; // the saved ones
        TaviLanguage language = TaviLanguage::en;
    };

    using Row = ProfilesCardRow;

    QString title;
    QString titleSymbol;
    QList<Row> rows; // in the generator's order
    QString copyButton;
    QString copySymbol;

    bool operator==(const ProfilesCard &) const = default;

    static ProfilesCard build(const Inputs &inputs);
};
