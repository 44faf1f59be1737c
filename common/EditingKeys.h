// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>

class Drawer;
class QAbstractItemView;
class QAction;
class QKeyEvent;
class QWidget;

// Keys between the text fields and the window's commands:
//  - a key that the focused text field (of any window) uses for editing (Ctrl+Backspace
//    deletes the word before the cursor, Ctrl+Return ends the input, ...) goes to the
//    field, never to a window command that has the same shortcut;
//  - Delete in one of the item tables asks to delete its highlighted item (deleteItem);
//  - Escape in the drawer's editor presses its Cancel button.
void installEditingKeys(QWidget *window, QAction *deleteItem,
                        const QList<QAbstractItemView *> &itemTables, Drawer *drawer);

// True when `field` is a text field that uses `key` for editing.
bool textFieldClaims(const QWidget *field, const QKeyEvent &key);
