// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QTableView;

// The next and previous commands of the item pages: with no selected row nothing happens;
// otherwise the selection moves one row, wrapping from the last row to the first and back.
namespace TableNavigation {
void selectNext(QTableView *table);
void selectPrevious(QTableView *table);
} // namespace TableNavigation
