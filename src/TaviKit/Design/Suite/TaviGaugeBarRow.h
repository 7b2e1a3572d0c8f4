#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// One gauge bar of the virtual-memory card: a title, a figure and a fill of
// `fraction` (0...1) of the track, never narrower than `minimumFill` points.
struct TaviGaugeBarRow
{
    Q_GADGET
    QML_VALUE_TYPE(gaugeBarRow)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString valueText MEMBER valueText)
    Q_PROPERTY(double fraction MEMBER fraction)
    Q_PROPERTY(double minimumFill MEMBER minimumFill)
    Q_PROPERTY(QColor startColor MEMBER startColor)
    Q_PROPERTY(QColor endColor MEMBER endColor)

public:
    QString title;
    QString valueText;
    double fraction = 0;
    double minimumFill = 0;
    QColor startColor; // leading edge of the fill
    QColor endColor;   // trailing edge

    bool operator==(const TaviGaugeBarRow &) const = default;
};
