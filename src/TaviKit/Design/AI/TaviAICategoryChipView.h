#pragma once

#include <QList>
#include <QString>
#include <QtQml/qqml.h>

// One filter chip of the model list: the category's raw value, its title, whether it is chosen.
struct TaviAICategoryChipView
{
    Q_GADGET
    QML_VALUE_TYPE(aiCategoryChipView)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(bool selected MEMBER selected)

public:
    QString id{};
    QString title{};
    bool selected = false;

    bool operator==(const TaviAICategoryChipView &) const = default;
};

struct TaviAICategoryChipViewList
{
    Q_GADGET
    QML_FOREIGN(QList<TaviAICategoryChipView>)
    QML_ANONYMOUS
    QML_SEQUENTIAL_CONTAINER(TaviAICategoryChipView)
};
