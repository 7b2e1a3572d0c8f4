/*
 * Backs the version badge: its label and tooltip come from TaviVersionBadgeText, and present and
 * dismiss manage one logs sheet whose existence is the presentation state. present makes the sheet
 * as a child of this model and routes its closeRequested to dismiss; dismiss clears the pointer
 * and signals before the sheet is deleted.
 */
#include "TaviKit/Design/Badge/TaviVersionBadgeButtonModel.h"

#include "TaviKit/Design/Badge/TaviVersionBadgeText.h"

// With no logger given, the shared logger for the app name is used; the feedback model is a child
// of this one, with the feature kind and compact icon.
TaviVersionBadgeButtonModel::TaviVersionBadgeButtonModel(const QString &appName, const TaviAppVersion &version,
                                                         TaviAppLogger *logger, const QString &paletteName,
                                                         TaviLanguage language, bool showBuild,
                                                         bool showFeedbackButton, QObject *parent)
    : QObject(parent)
    , m_appName(appName)
    , m_version(version)
    , m_logger(logger ? *logger : TaviAppLogger::shared(appName))
    , m_paletteName(paletteName)
    , m_language(language)
    , m_showBuild(showBuild)
    , m_showFeedbackButton(showFeedbackButton)
    , m_feedback(new TaviFeedbackButtonModel(appName, version, TaviFeedbackKind::feature, language,
                                             TaviFeedbackButtonModel::CompactIcon, this))
{
}

QString TaviVersionBadgeButtonModel::badgeText() const
{
    return TaviVersionBadgeText::label(m_version, m_showBuild);
}

QString TaviVersionBadgeButtonModel::tooltip() const
{
    return TaviVersionBadgeText::tooltip(m_version, m_language);
}

void TaviVersionBadgeButtonModel::present()
{
    // A present while a sheet is showing does nothing, so there is never more than one.
    if (m_sheet)
        return;
    m_sheet = new TaviVersionLogsViewModel(m_appName, m_version, m_logger, m_paletteName, m_language, {}, true, this);
    connect(m_sheet, &TaviVersionLogsViewModel::closeRequested, this, &TaviVersionBadgeButtonModel::dismiss);
    Q_EMIT presentationChanged();
}

void TaviVersionBadgeButtonModel::dismiss()
{
    if (!m_sheet)
        return;
    // Deleted later rather than at once because dismiss can run from the sheet's own
    // closeRequested signal.
    TaviVersionLogsViewModel *sheet = m_sheet;
    m_sheet = nullptr;
    Q_EMIT presentationChanged();
    sheet->deleteLater();
}
