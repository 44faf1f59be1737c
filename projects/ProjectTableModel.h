#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QTableView>

class ProjectController;

// The project table's model: one row per project name, every column showing the name. It
// holds no data of its own; the controller is its data source and calls reloadData() after a
// change. Editing a cell hands the new text to the controller, which renames the project.
class ProjectTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    ProjectTableModel(ProjectController *controller, QTableView *view);

    // Rereads the row count and every cell. Rows keep their selection by index as far as they
    // still exist.
    void reloadData();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

private:
    int sourceRowCount() const;

    QPointer<ProjectController> m_controller;
    QPointer<QTableView> m_view;
    int m_rows = 0;
};
