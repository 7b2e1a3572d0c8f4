#pragma once

#include "TaviKit/Design/AI/TaviAICategoryChipView.h"
#include "TaviKit/Design/AI/TaviAIModelFilterCategory.h"
#include "TaviKit/Design/AI/TaviAIModelRowView.h"
#include "TaviKit/Design/AI/TaviUnifiedModelRowItem.h"
#include "TaviKit/Localization/TaviLanguage.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QtQml/qqml.h>

// The model list section as shown: its title counting every row, and while expanded the search
// field, the category chips and the rows that pass the filter (or a line saying none does).
struct TaviAIModelListView
{
    Q_GADGET
    QML_VALUE_TYPE(aiModelListView)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(bool expanded MEMBER expanded)
    Q_PROPERTY(QString searchPlaceholder MEMBER searchPlaceholder)
    Q_PROPERTY(QString searchQuery MEMBER searchQuery)
    Q_PROPERTY(bool showClearSearch MEMBER showClearSearch)
    Q_PROPERTY(QString clearSearchText MEMBER clearSearchText)
    Q_PROPERTY(QList<TaviAICategoryChipView> categories MEMBER categories)
    Q_PROPERTY(QList<TaviAIModelRowView> rows MEMBER rows)
    Q_PROPERTY(QString emptyText MEMBER emptyText)

public:
    QString title{};
    bool expanded = false;
    QString searchPlaceholder{};
    QString searchQuery{};
    bool showClearSearch = false; // the query as stored is not empty (blanks count)
    QString clearSearchText{};    // what screen readers and the tooltip call the clear button
    QList<TaviAICategoryChipView> categories{};
    QList<TaviAIModelRowView> rows{}; // only while expanded
    QString emptyText{};              // shown when expanded and no row passes

    bool operator==(const TaviAIModelListView &) const = default;

    struct Input {
        const QList<TaviUnifiedModelRowItem> &rows;
        QString searchQuery;
        TaviAIModelFilterCategory category;
        bool expanded = false;
        QString configuredModel;
        TaviLanguage language;
        QColor accent;
    };
    static TaviAIModelListView present(const Input &input);
};
