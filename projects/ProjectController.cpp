// SPDX-License-Identifier: GPL-3.0-or-later
#include "projects/ProjectController.h"

#include "projects/ProjectList.h"
#include "projects/ProjectTableModel.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

// Connects the project list to a table and a delete button. Changes travel in a circle: a button
// or an edited cell calls the list, the list's signals call reloadTable(), and the model reads the
// names back through numberOfRowsInTableView() and objectValueForRow(). The table and the button
// may be null, the list may not. Selection changes end in tableViewClick(), which the constructor
// also runs once to give the button its first state.
ProjectController::ProjectController(ProjectList *projects, QTableView *table,
                                     QAbstractButton *deleteButton, QObject *parent)
    : QObject(parent), m_projects(projects), m_table(table), m_deleteButton(deleteButton)
{
    if (m_table) {
        m_model = new ProjectTableModel(this, m_table);
        m_table->setModel(m_model);
        m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_table->setSelectionMode(QAbstractItemView::SingleSelection);
        m_table->setEditTriggers(QAbstractItemView::DoubleClicked |
                                 QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::SelectedClicked);
        m_table->horizontalHeader()->setStretchLastSection(true);
        m_table->verticalHeader()->hide();
        // setModel() gives the view a new selection model, so this connection has to come after
        // it.
        connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &ProjectController::tableViewClick);
    }
    // The table follows the list, whoever changed it.
    for (auto signal : {&ProjectList::rowsInserted, &ProjectList::rowsRemoved})
        connect(m_projects, signal, this, &ProjectController::reloadTable);
    connect(m_projects, &ProjectList::dataChanged, this, &ProjectController::reloadTable);
    connect(m_projects, &ProjectList::modelReset, this, &ProjectController::reloadTable);
    tableViewClick();
}

ProjectController::~ProjectController() = default;

const QStringList &ProjectController::projectArray() const
{
    return m_projects->names();
}

int ProjectController::numberOfRowsInTableView() const
{
    return m_projects->count();
}

QString ProjectController::objectValueForRow(int row) const
{
    // value() gives a null string for a row out of range, where at() would assert.
    return m_projects->names().value(row);
}

int ProjectController::selectedRow() const
{
    if (!m_table || !m_table->selectionModel())
        return -1;
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ProjectController::selectRow(int row)
{
    if (!m_table || !m_table->selectionModel() || !m_model)
        return;
    QItemSelectionModel *selection = m_table->selectionModel();
    if (row < 0 || row >= m_model->rowCount()) {
        selection->clearSelection();
        // clearSelection() leaves the current index in place, so it is reset separately.
        selection->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
        return;
    }
    const QModelIndex index = m_model->index(row, 0);
    selection->setCurrentIndex(index,
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_table->scrollTo(index);
}

void ProjectController::reloadTable()
{
    if (m_model)
        m_model->reloadData();
}

void ProjectController::newProject()
{
    m_projects->addProject();
    // The last row: it holds the new project only when no name sorts after it.
    selectRow(numberOfRowsInTableView() - 1);
    // The new project's name is open for typing; Return ends the edit.
    if (!m_table || !m_table->model())
        return;
    QAbstractItemModel *model = m_table->model();
    // Sorting may have moved the new name, so it is searched for from the bottom. With Alpha and
    // Zebra in the list it lands in row 1, found after Zebra in row 2 is passed.
    for (int row = model->rowCount() - 1; row >= 0; --row) {
        const QModelIndex index = model->index(row, 0);
        if (index.data().toString() == QLatin1String(ProjectList::kNewProjectName)) {
            m_table->scrollTo(index);
            m_table->edit(index);
            return;
        }
    }
}

void ProjectController::deleteProject()
{
    const int row = selectedRow();
    if (row < 0 || row >= numberOfRowsInTableView())
        return;
    m_projects->removeProject(row);
    // The last row is selected whichever row was deleted; an emptied list gives -1, which clears
    // the selection.
    selectRow(numberOfRowsInTableView() - 1);
}

void ProjectController::setObjectValueForRow(const QString &value, int row)
{
    // The list checks the row and ignores an unchanged name, so neither is tested here.
    m_projects->renameProject(row, value);
}

void ProjectController::tableViewClick()
{
    if (m_deleteButton)
        m_deleteButton->setEnabled(selectedRow() >= 0);
}
