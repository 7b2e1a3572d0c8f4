/*
 * Carries one selectable kind to QML as a value type: the raw kind, its title and symbol, whether
 * it is selected, and the three colors to draw it with. Equality is defaulted and compares every
 * member.
 */
#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// One kind chip of the feedback sheet; `kind` is the kind's raw value.
struct TaviFeedbackKindChip
{
    Q_GADGET
    QML_VALUE_TYPE(feedbackKindChip)
    Q_PROPERTY(QString kind MEMBER kind)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString symbol MEMBER symbol)
    Q_PROPERTY(bool selected MEMBER selected)
    Q_PROPERTY(QColor symbolColor MEMBER symbolColor)
    Q_PROPERTY(QColor fillColor MEMBER fillColor)
    Q_PROPERTY(QColor borderColor MEMBER borderColor)

public:
    QString kind;
    QString title;
    QString symbol;
    bool selected = false;
    QColor symbolColor;
    QColor fillColor;
    QColor borderColor;

    bool operator==(const TaviFeedbackKindChip &) const = default;
};
