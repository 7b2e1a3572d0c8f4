#pragma once

#include "TaviKit/Utilities/TaviAppLogger.h"
#include "TaviKit/Utilities/TaviAppVersion.h"
#include "TaviKit/Design/Badge/TaviFeedbackButtonModel.h"
#include "TaviKit/Localization/TaviLanguage.h"
#include "TaviKit/Design/Badge/TaviVersionLogsViewModel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The version badge made clickable: a click presents the version and logs
// screen in a sheet, with a fresh screen state each time; a compact feedback
// button can follow the badge.
class TaviVersionBadgeButtonModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by its host")

    Q_PROPERTY(QString badgeText READ badgeText CONSTANT)
    Q_PROPERTY(QString tooltip READ tooltip CONSTANT)
    Q_PROPERTY(bool showFeedbackButton READ showFeedbackButton CONSTANT)
    Q_PROPERTY(TaviFeedbackButtonModel *feedback READ feedback CONSTANT)
    Q_PROPERTY(bool isPresented READ isPresented NOTIFY presentationChanged)
    Q_PROPERTY(TaviVersionLogsViewModel *sheet READ sheet NOTIFY presentationChanged)
    Q_PROPERTY(int sheetMinimumWidth READ sheetMinimumWidth CONSTANT)
    Q_PROPERTY(int sheetMinimumHeight READ sheetMinimumHeight CONSTANT)

public:
    // Without a logger the registry's logger for `appName` is shown.
    TaviVersionBadgeButtonModel(const QString &appName, const TaviAppVersion &version, TaviAppLogger *logger,
                                const QString &paletteName, TaviLanguage language, bool showBuild,
                                bool showFeedbackButton, QObject *parent = nullptr);

    QString appName() const { return m_appName; }
    TaviAppLogger &logger() const { return m_logger; }
    QString badgeText() const;
    QString tooltip() const;
    bool showFeedbackButton() const { return m_showFeedbackButton; }
    TaviFeedbackButtonModel *feedback() const { return m_feedback; }
    bool isPresented() const { return m_sheet != nullptr; }
    TaviVersionLogsViewModel *sheet() const { return m_sheet; }
    static int sheetMinimumWidth() { return 720; }
    static int sheetMinimumHeight() { return 560; }

    // Presents the sheet with a new screen state (nothing when it is shown).
    Q_INVOKABLE void present();
    // Ends the sheet and its state, however it was closed.
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void presentationChanged();

private:
    QString m_appName;
    TaviAppVersion m_version;
    TaviAppLogger &m_logger;
    QString m_paletteName;
    TaviLanguage m_language;
    bool m_showBuild;
    bool m_showFeedbackButton;
    TaviFeedbackButtonModel *m_feedback;
    QPointer<TaviVersionLogsViewModel> m_sheet;
};
