// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ItemTableMenus.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QTableView>

namespace {

// Gives the item tables their context menus. installItemTableMenus finds the tables by name, so
// they must exist by then; each request then has itemTableMenu build a menu from actions the
// window and the page already hold, so their enabled state carries over.
const char *const kTables[] = {"experimentTableView", "toDoTableView", "reminderTableView"};
const char *const kItemActions[] = {"actionNewItem", "actionEditItem", "actionDeleteItem",
                                    "actionFinishItem"};

} // namespace

QMenu *itemTableMenu(QMainWindow *window, QTableView *table)
{
    auto *menu = new QMenu(table);
    menu->setObjectName(table->objectName() + QStringLiteral("Menu"));
    // A new menu is built for each request, so a closed one deletes itself; the shared actions
    // outlive it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const char *name : kItemActions)
        if (auto *action = window->findChild<QAction *>(QLatin1StringView(name)))
            menu->addAction(action);
    if (QWidget *page = table->parentWidget()) {
        const QList<QAction *> own = page->actions();
        if (!own.isEmpty()) {
            menu->addSeparator();
            menu->addActions(own);
        }
    }
    return menu;
}

void installItemTableMenus(QMainWindow *window)
{
    for (const char *name : kTables) {
        auto *table = window->findChild<QTableView *>(QLatin1StringView(name));
        if (!table)
            continue;
        table->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(
            table, &QWidget::customContextMenuRequested, table, [window, table](const QPoint &pos) {
                const QModelIndex index = table->indexAt(pos);
                // A click below the last row gives an invalid index: the selection stays and the
                // menu still opens.
                if (index.isValid()) {
                    table->selectRow(index.row());
                    // The page follows a click (its description line).
                    emit table->clicked(index);
                }
                // pos is in viewport coordinates, as indexAt takes them; mapping it from the table
                // would shift the menu by the header's height.
                itemTableMenu(window, table)->popup(table->viewport()->mapToGlobal(pos));
            });
    }
}
