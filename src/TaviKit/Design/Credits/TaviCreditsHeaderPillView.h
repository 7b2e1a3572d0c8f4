#pragma once

#include "TaviKit/Credits/TaviCreditsAccountStoreInterface.h"
#include "TaviKit/Localization/TaviLanguage.h"

#include <QColor>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The credits pill as shown: a health dot, the balance ("Credits" while no account is
// connected), a warning triangle when something needs attention, and a one-line tooltip.
struct TaviCreditsHeaderPillView
{
    Q_GADGET
    QML_VALUE_TYPE(creditsHeaderPillView)
    Q_PROPERTY(QColor dotColor MEMBER dotColor)
    Q_PROPERTY(QColor borderColor MEMBER borderColor)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString tooltip MEMBER tooltip)
    Q_PROPERTY(bool showWarningIcon MEMBER showWarningIcon)
    Q_PROPERTY(QColor warningIconColor MEMBER warningIconColor)

public:
    QColor dotColor{};
    QColor borderColor{};
    QString label{};
    QString tooltip{};
    bool showWarningIcon = false;
    QColor warningIconColor{};

    bool operator==(const TaviCreditsHeaderPillView &) const = default;

    static TaviCreditsHeaderPillView present(const TaviCreditsAccountStoreInterface &store, TaviLanguage language);
};
