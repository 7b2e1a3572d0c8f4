#pragma once

#include <QList>
#include <QString>
#include <QtQml/qqml.h>

// One provider tile: the provider's raw value, title, subtitle, symbol and whether it is the
// configured provider.
struct TaviAIProviderTileView
{
    Q_GADGET
    QML_VALUE_TYPE(aiProviderTileView)
    Q_PROPERTY(QString provider MEMBER provider)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString subtitle MEMBER subtitle)
    Q_PROPERTY(QString symbol MEMBER symbol)
    Q_PROPERTY(bool selected MEMBER selected)

public:
    QString provider{};
    QString title{};
    QString subtitle{};
    QString symbol{};
    bool selected = false;

    bool operator==(const TaviAIProviderTileView &) const = default;
};

struct TaviAIProviderTileViewList
{
    Q_GADGET
    QML_FOREIGN(QList<TaviAIProviderTileView>)
    QML_ANONYMOUS
    QML_SEQUENTIAL_CONTAINER(TaviAIProviderTileView)
};
