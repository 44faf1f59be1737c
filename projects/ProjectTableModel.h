// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/ItemTableModel.h"

#include <QPointer>
#include <QTableView>

class ProjectController;

// The project table's model: one row per project name, in one column titled "Project". It
// holds no data of its own; the controller is its data source and calls reloadData() after a
// change. Unlike the item tables, a cell can be edited: the new text goes to the controller,
// which renames the project.
class ProjectTableModel : public ItemTableModel
{
    Q_OBJECT

public:
    ProjectTableModel(ProjectController *controller, QTableView *view);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

private:
    QPointer<ProjectController> m_controller;
};
