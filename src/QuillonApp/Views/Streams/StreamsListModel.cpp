/*
 * Keeps a flat list model of stream rows equal to each new list handed to setRows, using removals,
 * inserts, moves and in-place updates keyed on the stream id, so views keep the delegates of rows
 * that stay. data() maps each role to one field of the stored row, and countChanged fires only
 * when a sync ends with a different row count.
 */
#include "QuillonApp/Views/Streams/StreamsListModel.h"

#include <QSet>

StreamsListModel::StreamsListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int StreamsListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: any valid parent has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant StreamsListModel::data(const QModelIndex &index, int role) const
{
    // Rejects invalid or child indexes, so the at() below is always in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const StreamsTrafficTab::StreamRow &row = m_rows.at(index.row());
    switch (role) {
    case StreamIdRole:
        return row.id;
    case IdTextRole:
        return row.idText;
    case StatusRole:
        return row.status;
    case StatusToneRole:
        return int(row.statusTone);
    case CircuitTextRole:
        return row.circuitText;
    case TargetRole:
    // Plain display reads fall through to the target text.
    case Qt::DisplayRole:
        return row.target;
    default:
        return {};
    }
}

QHash<int, QByteArray> StreamsListModel::roleNames() const
{
    return {{StreamIdRole, "streamId"},   {IdTextRole, "idText"},           {StatusRole, "status"},
            {StatusToneRole, "statusTone"}, {CircuitTextRole, "circuitText"}, {TargetRole, "target"}};
}

void StreamsListModel::setRows(const QList<StreamsTrafficTab::StreamRow> &rows)
{
    const int before = count();
    QSet<QString> wanted;
    for (const StreamsTrafficTab::StreamRow &row : rows)
        wanted.insert(row.id);
    // Walks backwards so that removing row i leaves the indexes still to visit unchanged.
    for (int i = count() - 1; i >= 0; --i) {
        if (!wanted.contains(m_rows.at(i).id)) {
            beginRemoveRows({}, i, i);
            m_rows.removeAt(i);
            endRemoveRows();
        }
    }
    // After step i, model rows 0..i equal input rows 0..i, so the search for each id starts at i.
    // Example: with model [A, A, B] and input [A, B], step i=1 finds B at 2 and moves it up,
    // giving [A, B, A], and the leftover A is cut below.
    for (int i = 0; i < rows.size(); ++i) {
        const StreamsTrafficTab::StreamRow &row = rows.at(i);
        int found = -1;
        for (int j = i; j < count(); ++j) {
            if (m_rows.at(j).id == row.id) {
                found = j;
                break;
            }
        }
        if (found < 0) {
            beginInsertRows({}, i, i);
            m_rows.insert(i, row);
            endInsertRows();
            continue;
        }
        if (found != i) {
            beginMoveRows({}, found, found, {}, i);
            m_rows.move(found, i);
            endMoveRows();
        }
        if (!(m_rows.at(i) == row)) {
            m_rows[i] = row;
            Q_EMIT dataChanged(index(i), index(i));
        }
    }
    // Left over: rows of an id the daemon now reports fewer times.
    if (count() > rows.size()) {
        beginRemoveRows({}, int(rows.size()), count() - 1);
        m_rows.resize(rows.size());
        endRemoveRows();
    }
    // One removal plus one insert leaves the count unchanged and emits nothing.
    if (count() != before)
        Q_EMIT countChanged();
}
