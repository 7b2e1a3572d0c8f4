#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QtQml/qqml.h>

// One quick-pick tile: its title, its badge ("✓ Selected" in success while its row is the
// configured model), the description and the name of the model it picks.
struct TaviAIQuickPickTileView
{
    Q_GADGET
    QML_VALUE_TYPE(aiQuickPickTileView)
    Q_PROPERTY(QString rowId MEMBER rowId)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString badge MEMBER badge)
    Q_PROPERTY(QColor badgeTint MEMBER badgeTint)
    Q_PROPERTY(QColor badgeFill MEMBER badgeFill)
    Q_PROPERTY(QString description MEMBER description)
    Q_PROPERTY(QString modelName MEMBER modelName)
    Q_PROPERTY(bool selected MEMBER selected)

public:
    QString rowId{}; // the row the tile picks
    QString title{};
    QString badge{};
    QColor badgeTint{};
    QColor badgeFill{}; // the tint at 0.15
    QString description{};
    QString modelName{};
    bool selected = false;

    bool operator==(const TaviAIQuickPickTileView &) const = default;
};

struct TaviAIQuickPickTileViewList
{
    Q_GADGET
    QML_FOREIGN(QList<TaviAIQuickPickTileView>)
    QML_ANONYMOUS
    QML_SEQUENTIAL_CONTAINER(TaviAIQuickPickTileView)
};
