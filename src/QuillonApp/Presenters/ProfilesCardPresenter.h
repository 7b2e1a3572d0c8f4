#pragma once

#include "TaviKit/Localization/TaviLanguage.h"
#include "QuillonApp/Presenters/StudioClipboardRequest.h"
#include "QuillonCore/Models/TorSettings.h"

#include <QList>
#include <QObject>
#include <QString>

// The per-application profiles card: one row per recipe of the profile generator, built from the
// saved settings (so a port saved while connected shows at once).
namespace ProfilesCardPresenter {

struct ProfileRow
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

    bool operator==(const ProfileRow &other) const = default;
};

QList<ProfileRow> rows(const TorSettings &settings, TaviLanguage language);

struct Texts
{
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString titleSymbol MEMBER titleSymbol)
    Q_PROPERTY(QString copyButton MEMBER copyButton)
    Q_PROPERTY(QString copySymbol MEMBER copySymbol)

public:
    QString title;
    QString titleSymbol;
    QString copyButton;
    QString copySymbol;

    bool operator==(const Texts &) const = default;
};
Texts texts(TaviLanguage language);

} // namespace ProfilesCardPresenter
