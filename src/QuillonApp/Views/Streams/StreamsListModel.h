#pragma once

#include "QuillonApp/Presenters/StreamsTrafficTab.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The stream list of the streams and traffic tab: one row per stream, identified by the stream
// id. A new poll changes the rows in place (rows removed, inserted, moved and updated), so a
// row that stays keeps its delegate, and a selection in its target with it.
class StreamsListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The streams and traffic backend owns the stream list.")

    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        StreamIdRole = Qt::UserRole + 1,
        IdTextRole,
        StatusRole,
        StatusToneRole, // a StudioTones::Tone: success or warning
        CircuitTextRole,
        TargetRole,
    };

    explicit StreamsListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    const QList<StreamsTrafficTab::StreamRow> &rows() const { return m_rows; }
    // Makes the list equal to `rows` by the smallest steps it finds.
    void setRows(const QList<StreamsTrafficTab::StreamRow> &rows);

Q_SIGNALS:
    void countChanged();

private:
    QList<StreamsTrafficTab::StreamRow> m_rows;
};
