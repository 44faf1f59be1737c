// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QMainWindow;
class QMenu;
class QTableView;

// A context menu on each page's item table: the item commands of the window (New, Edit,
// Delete, Finish; they act on the page shown, which is the table's) followed by the page's
// own commands (the actions its page widget carries, such as Add 5 Minutes). A right click
// selects the row under the pointer first, as a left click would.
void installItemTableMenus(QMainWindow *window);

// The menu for one table, built afresh each time it is asked for (tests open it directly).
QMenu *itemTableMenu(QMainWindow *window, QTableView *table);
