// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

class QTableView;

namespace testsupport {

// Works a window's widgets as a user does, finding them by their object names: typing into
// fields, clicking buttons, choosing in pop-ups, selecting table rows and reading what the
// window shows. A widget that is not there fails the test that asked for it.
class GuiDriver
{
public:
    explicit GuiDriver(QWidget *root) : m_root(root) {}

    template <class W = QWidget> W *find(const char *name) const
    {
        W *w = m_root ? m_root->findChild<W *>(QLatin1StringView(name)) : nullptr;
        EXPECT_TRUE(w) << "no widget " << name;
        return w;
    }

    // Replaces a field's text by typing: select all, then the keys.
    void type(const char *field, const QString &text) const;
    // Replaces a field's text at one stroke, as pasting does.
    void paste(const char *field, const QString &text) const;
    // The user is done with a field and moves on (it loses the keyboard focus).
    void leave(const char *field) const;
    void click(const char *button) const;
    // Picks an entry of a pop-up as the user does (the pop-up reports it as activated).
    void choose(const char *popUp, int index) const;
    // The text a label, field, button or pop-up shows.
    QString text(const char *name) const;

    // Tables: the selected row (-1 for none), selecting one, and a cell by the column's
    // identifier.
    int selectedRow(const char *table) const;
    void selectRow(const char *table, int row) const;
    QString cell(const char *table, int row, const char *identifier) const;
    QString cellAt(const char *table, int row, int column) const;
    int rowCount(const char *table) const;
    // Clicks a cell, and edits one in place: opens its editor, types, presses Return.
    void clickCell(const char *table, int row, int column = 0) const;
    void editCell(const char *table, int row, const QString &text) const;

    // Triggers a menu command by its action's object name.
    void trigger(const char *action) const;

private:
    QWidget *m_root;
};

} // namespace testsupport
