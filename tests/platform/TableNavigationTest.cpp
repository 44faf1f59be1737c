// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ItemTableModel.h"
#include "common/TableNavigation.h"

#include <gtest/gtest.h>

#include <QTableView>

namespace {

// Checks stepping through a table's selection in both directions. Each case gives the number of
// rows, the starting row and the row expected after one step forward and one step back. Both steps
// start from the same row of a real view over a small model.
struct NavCase {
    int rows;
    int selected; // -1: none
    int afterNext;
    int afterPrevious;
};

class Navigation : public ::testing::TestWithParam<NavCase> {};

TEST_P(Navigation, WrapsBothWaysAndNeedsASelection)
{
    const NavCase c = GetParam();
    QTableView table;
    ItemTableModel model;
    model.setColumns({QStringLiteral("name")});
    const int rows = c.rows;
    model.setDataSource([rows] { return rows; },
                        [](int row, const QString &) { return QVariant(row); });
    table.setModel(&model);
    model.reloadData();
    table.setSelectionBehavior(QAbstractItemView::SelectRows);
    table.setSelectionMode(QAbstractItemView::SingleSelection);

    ItemTableModel::selectRow(&table, c.selected);
    TableNavigation::selectNext(&table);
    EXPECT_EQ(ItemTableModel::selectedRow(&table), c.afterNext);
    // Puts the starting row back, since the step forward may have moved the selection.
    ItemTableModel::selectRow(&table, c.selected);
    TableNavigation::selectPrevious(&table);
    EXPECT_EQ(ItemTableModel::selectedRow(&table), c.afterPrevious);
}

// In three rows, 2 wraps forward to 0 and 0 wraps back to 2. A single row steps onto itself, and
// without a selection or rows the result stays -1.
INSTANTIATE_TEST_SUITE_P(Rows, Navigation,
                         ::testing::Values(NavCase{3, 0, 1, 2}, NavCase{3, 2, 0, 1},
                                           NavCase{3, 1, 2, 0}, NavCase{1, 0, 0, 0},
                                           NavCase{3, -1, -1, -1}, NavCase{0, -1, -1, -1}));

} // namespace
