// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class ProjectList;
class ProjectTableModel;
class QAbstractButton;
class QTableView;

// The project table of the Projects window: shows the project list, adds and deletes names
// with the window's buttons and renames a project when its cell is edited in place. The list
// itself (its order, its store) is the ProjectList's.
class ProjectController : public QObject
{
    Q_OBJECT

public:
    ProjectController(ProjectList *projects, QTableView *table, QAbstractButton *deleteButton,
                      QObject *parent = nullptr);
    ~ProjectController() override;

    ProjectList *projects() const { return m_projects; }
    const QStringList &projectArray() const;

    // The project table's data source.
    int numberOfRowsInTableView() const;
    QString objectValueForRow(int row) const;
    // The user finished editing a cell: renames that row's project.
    void setObjectValueForRow(const QString &value, int row);

public slots:
    // Add button: a new "Untitled project"; the last row is selected.
    void newProject();
    // Delete button: removes the selected project; nothing when no row is selected.
    void deleteProject();
    // The table's selection changed: the delete button is enabled while a row is selected.
    void tableViewClick();

private:
    int selectedRow() const;
    void selectRow(int row);
    void reloadTable();

    ProjectList *m_projects;
    QTableView *m_table;
    QAbstractButton *m_deleteButton;
    ProjectTableModel *m_model = nullptr; // owned by the table view
};
