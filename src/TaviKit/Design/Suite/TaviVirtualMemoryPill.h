#pragma once

#include "TaviKit/Localization/TaviLanguage.h"
#include "TaviKit/Suite/TaviVirtualMemorySummary.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// What the virtual-memory header pill shows: a dot, a symbol and a one-line
// title in one colour on a capsule of the same colour.
struct TaviVirtualMemoryPill
{
    Q_GADGET
    QML_VALUE_TYPE(virtualMemoryPill)
    Q_PROPERTY(QColor color MEMBER color)
    Q_PROPERTY(QColor fillColor MEMBER fillColor)
    Q_PROPERTY(QColor borderColor MEMBER borderColor)
    Q_PROPERTY(QString symbol MEMBER symbol)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString tooltip MEMBER tooltip)

public:
    struct Inputs
    {
        TaviVirtualMemorySummary summary{};
        TaviLanguage language = TaviLanguage::en;
    };

    QColor color;       // dot, symbol and title
    QColor fillColor;   // the colour at 0.2
    QColor borderColor; // the colour at 0.45
    QString symbol;
    QString title;
    QString tooltip;

    bool operator==(const TaviVirtualMemoryPill &) const = default;

    static TaviVirtualMemoryPill build(const Inputs &inputs);
};
