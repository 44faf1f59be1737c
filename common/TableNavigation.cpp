// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/TableNavigation.h"

#include "common/ItemTableModel.h"

#include <QTableView>

namespace TableNavigation {

namespace {
// A null table or one without a model counts as zero rows, and both commands then leave the
// selection alone.
int rowCount(const QTableView *table)
{
    return table && table->model() ? table->model()->rowCount() : 0;
}
} // namespace

void selectNext(QTableView *table)
{
    const int row = ItemTableModel::selectedRow(table);
    const int n = rowCount(table);
    if (row < 0 || n == 0)
        return;
    // With 3 rows, row 1 moves to 2, and row 2, the last, wraps to 0.
    ItemTableModel::selectRow(table, row < n - 1 ? row + 1 : 0);
}

void selectPrevious(QTableView *table)
{
    const int row = ItemTableModel::selectedRow(table);
    const int n = rowCount(table);
    if (row < 0 || n == 0)
        return;
    // With 3 rows, row 0 wraps to 2.
    ItemTableModel::selectRow(table, row > 0 ? row - 1 : n - 1);
}

} // namespace TableNavigation
