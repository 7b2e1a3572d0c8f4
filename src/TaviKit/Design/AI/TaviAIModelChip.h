#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QtQml/qqml.h>

// A small capsule label of a model row or tile: the text in its tint on the tint at 0.14.
struct TaviAIModelChip
{
    Q_GADGET
    QML_VALUE_TYPE(aiModelChip)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QColor tint MEMBER tint)
    Q_PROPERTY(QColor fill MEMBER fill)

public:
    QString text{};
    QColor tint{};
    QColor fill{};

    bool operator==(const TaviAIModelChip &) const = default;

    static TaviAIModelChip make(const QString &text, const QColor &tint, double fillOpacity = 0.14);
};

struct TaviAIModelChipList
{
    Q_GADGET
    QML_FOREIGN(QList<TaviAIModelChip>)
    QML_ANONYMOUS
    QML_SEQUENTIAL_CONTAINER(TaviAIModelChip)
};
