#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// One button of a suite widget that sends a command to a sibling tool.
// `action` is the command kind's raw value, handed back to the backend's
// trigger(). The colours are those of a capsule chip; a glass-style button
// uses `isActive` and the symbol colour only.
struct TaviSuiteActionChip
{
    Q_GADGET
    QML_VALUE_TYPE(suiteActionChip)
    Q_PROPERTY(QString action MEMBER action)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString symbol MEMBER symbol)
    Q_PROPERTY(QString tooltip MEMBER tooltip)
    Q_PROPERTY(bool emphasized MEMBER emphasized)
    Q_PROPERTY(bool isActive MEMBER isActive)
    Q_PROPERTY(QColor contentColor MEMBER contentColor)
    Q_PROPERTY(QColor fillColor MEMBER fillColor)
    Q_PROPERTY(QColor borderColor MEMBER borderColor)

public:
    QString action;
    QString title;
    QString symbol;
    QString tooltip;
    bool emphasized = false;
    bool isActive = false;
    QColor contentColor; // title and symbol
    QColor fillColor;
    QColor borderColor;

    bool operator==(const TaviSuiteActionChip &) const = default;
};
