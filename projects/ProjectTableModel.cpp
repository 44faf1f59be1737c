// SPDX-License-Identifier: GPL-3.0-or-later
#include "projects/ProjectTableModel.h"

#include "projects/ProjectController.h"

// Adapts the controller to a table of one column and passes cell edits back to it. Reads go
// through the two data source lambdas and writes through setData(); both test the controller
// pointer, a QPointer that becomes null by itself when the controller is destroyed first.
ProjectTableModel::ProjectTableModel(ProjectController *controller, QTableView *view)
    : ItemTableModel(view), m_controller(controller)
{
    setView(view);
    setColumns({QStringLiteral("name")}, {ProjectTableModel::tr("Project")});
    setDataSource([this] { return m_controller ? m_controller->numberOfRowsInTableView() : 0; },
                  [this](int row, const QString &) -> QVariant {
                      return m_controller ? QVariant(m_controller->objectValueForRow(row))
                                          : QVariant();
                  });
}

QVariant ProjectTableModel::data(const QModelIndex &index, int role) const
{
    // The editor starts from the name as shown.
    return ItemTableModel::data(index, role == Qt::EditRole ? Qt::DisplayRole : role);
}

Qt::ItemFlags ProjectTableModel::flags(const QModelIndex &index) const
{
    const Qt::ItemFlags flags = ItemTableModel::flags(index);
    return index.isValid() ? flags | Qt::ItemIsEditable : flags;
}

bool ProjectTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_controller || !index.isValid() || role != Qt::EditRole ||
        index.row() >= sourceRowCount())
        return false;
    m_controller->setObjectValueForRow(value.toString(), index.row());
    // Reports the edit as taken even when the list found the name unchanged, because
    // setObjectValueForRow() returns no outcome.
    return true;
}
