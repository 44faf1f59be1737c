#include "common/ItemTableModel.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <algorithm>

ItemTableModel::ItemTableModel(QObject *parent) : QAbstractTableModel(parent) {}

void ItemTableModel::setDataSource(RowCount rowCount, ValueForKey valueForKey)
{
    m_rowCount = std::move(rowCount);
    m_valueForKey = std::move(valueForKey);
    reloadData();
}

void ItemTableModel::setColumns(const QStringList &identifiers, const QStringList &titles)
{
    beginResetModel();
    m_identifiers = identifiers;
    m_titles = titles;
    m_rows = sourceRowCount();
    endResetModel();
}

QString ItemTableModel::columnIdentifier(int column) const
{
    return m_identifiers.value(column);
}

void ItemTableModel::setColumnIdentifier(int column, const QString &identifier)
{
    if (column < 0 || column >= m_identifiers.size())
        return;
    m_identifiers[column] = identifier;
}

int ItemTableModel::columnWithIdentifier(const QString &identifier) const
{
    return int(m_identifiers.indexOf(identifier));
}

int ItemTableModel::sourceRowCount() const
{
    return m_rowCount ? std::max(0, m_rowCount()) : 0;
}

void ItemTableModel::reloadData()
{
    // Grow or shrink at the end, then repaint everything: the views keep the selection of
    // the rows that remain, by index, as a table reload does.
    const int rows = sourceRowCount();
    if (rows < m_rows) {
        // A selected row that goes is deselected; the view would otherwise move the
        // selection to a neighbour, on which a delete or finish would then act.
        if (m_view && m_view->selectionModel() && selectedRow(m_view) >= rows) {
            m_view->selectionModel()->clearSelection();
            m_view->selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
        }
        beginRemoveRows({}, rows, m_rows - 1);
        m_rows = rows;
        endRemoveRows();
    } else if (rows > m_rows) {
        beginInsertRows({}, m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    }
    if (m_rows > 0 && !m_identifiers.isEmpty())
        emit dataChanged(index(0, 0), index(m_rows - 1, int(m_identifiers.size()) - 1));
    if (!m_identifiers.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, int(m_identifiers.size()) - 1);
}

int ItemTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int ItemTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_identifiers.size());
}

QVariant ItemTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole || !m_valueForKey)
        return {};
    // A row may have gone since the last reload; never ask the controller for it.
    if (index.row() >= sourceRowCount())
        return {};
    return m_valueForKey(index.row(), m_identifiers.value(index.column()));
}

QVariant ItemTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    const QString title = m_titles.value(section);
    return title.isEmpty() ? m_identifiers.value(section) : title;
}

Qt::ItemFlags ItemTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

bool ItemTableModel::setData(const QModelIndex &, const QVariant &, int)
{
    return false;
}

ItemTableModel *ItemTableModel::attach(QTableView *view)
{
    auto *model = new ItemTableModel(view);
    model->m_view = view;
    model->setColumns(view->property("columnIdentifiers").toStringList(),
                      view->property("columnTitles").toStringList());
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->horizontalHeader()->setStretchLastSection(true);
    view->verticalHeader()->hide();
    return model;
}

int ItemTableModel::selectedRow(const QTableView *view)
{
    const QItemSelectionModel *selection = view->selectionModel();
    if (!selection)
        return -1;
    const QModelIndexList rows = selection->selectedRows();
    if (rows.isEmpty())
        return -1;
    return rows.first().row();
}

void ItemTableModel::selectRow(QTableView *view, int row)
{
    QItemSelectionModel *selection = view->selectionModel();
    if (!selection || !view->model() || row < 0 || row >= view->model()->rowCount())
        return;
    const QModelIndex index = view->model()->index(row, 0);
    selection->setCurrentIndex(index,
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->scrollTo(index);
}
