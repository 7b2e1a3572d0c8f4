#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// A small capsule of text on a tinted fill; `visible` false draws nothing.
struct TaviSuiteBadge
{
    Q_GADGET
    QML_VALUE_TYPE(suiteBadge)
    Q_PROPERTY(bool visible MEMBER visible)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QColor fillColor MEMBER fillColor)
    Q_PROPERTY(QColor textColor MEMBER textColor)

public:
    bool visible = false;
    QString text;
    QColor fillColor;
    QColor textColor;

    bool operator==(const TaviSuiteBadge &) const = default;
};
