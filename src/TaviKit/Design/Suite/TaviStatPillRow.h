#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// One stat pill of the virtual-memory card; an empty `detail` shows no third line.
struct TaviStatPillRow
{
    Q_GADGET
    QML_VALUE_TYPE(statPillRow)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString value MEMBER value)
    Q_PROPERTY(QString detail MEMBER detail)
    Q_PROPERTY(QColor tint MEMBER tint)

public:
    QString label;
    QString value;
    QString detail;
    QColor tint;

    bool operator==(const TaviStatPillRow &) const = default;
};
