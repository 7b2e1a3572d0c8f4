#pragma once

#include "TaviKit/Credits/TaviBudgetWarning.h"

#include <QColor>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QtQml/qqml.h>

// A tinted box of the credits views: a symbol and a message that wraps. A budget warning of the
// gateway and the store's last error are shown as one.
struct TaviCreditsNotice
{
    Q_GADGET
    QML_VALUE_TYPE(creditsNotice)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString symbol MEMBER symbol)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QColor tint MEMBER tint)
    Q_PROPERTY(QColor fill MEMBER fill)
    Q_PROPERTY(QColor border MEMBER border)

public:
    QString id{};     // the warning's identity; "" for the error
    QString symbol{}; // a symbol name
    QString text{};
    QColor tint{};   // the symbol's colour
    QColor fill{};   // the box
    QColor border{}; // its outline; transparent for none

    bool operator==(const TaviCreditsNotice &) const = default;

    // A gateway warning: critical ones (in any letter case) in danger with the octagon, all
    // others in warning with the triangle; filled at 0.14, outlined at 0.32.
    static TaviCreditsNotice warning(const TaviBudgetWarning &warning);
    // The store's last error, as it is: the warning triangle on danger at 0.16, no outline.
    static TaviCreditsNotice error(const QString &message);
};

// QML reads a list of notices as a sequence.
struct TaviCreditsNoticeList
{
    Q_GADGET
    QML_FOREIGN(QList<TaviCreditsNotice>)
    QML_ANONYMOUS
    QML_SEQUENTIAL_CONTAINER(TaviCreditsNotice)
};
