#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// One of the four step pills of the offload banner.
struct TaviOffloadStepPill
{
    Q_GADGET
    QML_VALUE_TYPE(offloadStepPill)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString symbol MEMBER symbol)
    Q_PROPERTY(QColor color MEMBER color)
    Q_PROPERTY(QColor fillColor MEMBER fillColor)
    Q_PROPERTY(bool semibold MEMBER semibold)

public:
    QString title;
    QString symbol;
    QColor color; // symbol and title
    QColor fillColor;
    bool semibold = false;

    bool operator==(const TaviOffloadStepPill &) const = default;
};
