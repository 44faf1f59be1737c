#include "projects/ProjectTableModel.h"

#include "projects/ProjectController.h"

#include <QItemSelectionModel>

ProjectTableModel::ProjectTableModel(ProjectController *controller, QTableView *view)
    : QAbstractTableModel(view), m_controller(controller), m_view(view)
{
    m_rows = sourceRowCount();
}

int ProjectTableModel::sourceRowCount() const
{
    return m_controller ? m_controller->numberOfRowsInTableView() : 0;
}

void ProjectTableModel::reloadData()
{
    // Grow or shrink at the end, then repaint every cell, so that the selection stays on its
    // row index as a table reload keeps it.
    const int rows = sourceRowCount();
    if (rows < m_rows) {
        // A selected row that goes is deselected rather than moved to a neighbour.
        if (m_view && m_view->selectionModel()) {
            const QModelIndexList selected = m_view->selectionModel()->selectedRows();
            if (!selected.isEmpty() && selected.first().row() >= rows) {
                m_view->selectionModel()->clearSelection();
                m_view->selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
            }
        }
        beginRemoveRows({}, rows, m_rows - 1);
        m_rows = rows;
        endRemoveRows();
    } else if (rows > m_rows) {
        beginInsertRows({}, m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    }
    if (m_rows > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, columnCount() - 1));
}

int ProjectTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int ProjectTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant ProjectTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    if (!m_controller || index.row() >= sourceRowCount())
        return {};
    return m_controller->objectValueForRow(index.row());
}

QVariant ProjectTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section == 0)
        return QStringLiteral("Project");
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags ProjectTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool ProjectTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_controller || !index.isValid() || role != Qt::EditRole ||
        index.row() >= sourceRowCount())
        return false;
    m_controller->setObjectValueForRow(value.toString(), index.row());
    return true;
}
