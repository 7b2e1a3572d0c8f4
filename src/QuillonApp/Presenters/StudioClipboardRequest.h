#pragma once

#include "TaviKit/Localization/TaviLanguage.h"

#include <QString>

// What a Copy button hands to the view model's clipboard action: the exact text that goes on the
// clipboard and the English/Turkish labels its toast names.
struct StudioClipboardRequest
{
    QString text;
    QString labelEN;
    QString labelTR;

    // "Copied <label> to clipboard." / "<label> panoya kopyalandı.", the toast the copy shows.
    QString toastText(TaviLanguage language) const;

    // "Copy" / "Kopyala": the caption of the plain Copy buttons.
    static QString copyButtonText(TaviLanguage language);
    // "doc.on.doc": the symbol of the Copy buttons.
    static QString copyButtonSymbol();

    bool operator==(const StudioClipboardRequest &other) const = default;
};
