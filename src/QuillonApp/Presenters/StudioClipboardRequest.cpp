/*
 * Localized texts for Copy buttons: the toast names the request's English or Turkish label by
 * language, and the caption and symbol are shared by every request.
 */
#include "QuillonApp/Presenters/StudioClipboardRequest.h"

#include "TaviKit/Localization/TaviText.h"

QString StudioClipboardRequest::toastText(TaviLanguage language) const
{
    return taviText(QStringLiteral("Copied ") + labelEN + QStringLiteral(" to clipboard."),
                    labelTR + QStringLiteral(" panoya kopyalandı."), language);
}

QString StudioClipboardRequest::copyButtonText(TaviLanguage language)
{
    return taviText(QStringLiteral("Copy"), QStringLiteral("Kopyala"), language);
}

QString StudioClipboardRequest::copyButtonSymbol()
{
    return QStringLiteral("doc.on.doc");
}
