// SPDX-License-Identifier: GPL-3.0-or-later
#include "GuiDriver.h"

#include "common/ItemTableModel.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableView>
#include <QTest>

namespace testsupport {

// Drives a window by looking up the named widget afresh on each call and then sending it events or
// calling it directly. The lookup goes through find(), which records a test failure when nothing
// matches; the caller then gives up or returns an empty value, so the test fails without a crash.
// Text is read back from the widget itself, and table contents come through the view's model. No
// widget is remembered between calls, so a test may rebuild its window's contents in between.
void GuiDriver::type(const char *field, const QString &text) const
{
    auto *edit = find<QLineEdit>(field);
    if (!edit)
        return;
    edit->setFocus();
    // The first key then replaces the old text; without the selection the keys would be added at
    // the cursor.
    edit->selectAll();
    // Nothing typed over a selection deletes it.
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(edit, text);
}

void GuiDriver::paste(const char *field, const QString &text) const
{
    auto *edit = find<QLineEdit>(field);
    if (!edit)
        return;
    edit->setFocus();
    edit->selectAll();
    // insert() replaces the selection in a single edit, so listeners see the whole text at once
    // and not one letter at a time. An empty text simply deletes the selection, so it needs no
    // case of its own.
    edit->insert(text);
}

void GuiDriver::leave(const char *field) const
{
    auto *edit = find<QLineEdit>(field);
    if (!edit)
        return;
    // Sent straight to the field: an offscreen window need not be active to take focus.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    // sendEvent() delivers before it returns, so the event can live on the stack and the field has
    // handled it when the test goes on.
    QCoreApplication::sendEvent(edit, &out);
}

void GuiDriver::click(const char *button) const
{
    auto *b = find<QAbstractButton>(button);
    if (!b)
        return;
    // A check box takes clicks on its box and its text only, which need not reach the middle
    // of a box stretched by its layout.
    if (auto *box = qobject_cast<QCheckBox *>(b)) {
        QStyleOptionButton option;
        option.initFrom(box);
        // initFrom() knows nothing of the label. The style needs the text to work out how far the
        // clickable area reaches.
        option.text = box->text();
        const QRect hit = box->style()->subElementRect(QStyle::SE_CheckBoxClickRect, &option, box);
        QTest::mouseClick(box, Qt::LeftButton, {}, hit.center());
        // A second click below would toggle the box straight back.
        return;
    }
    QTest::mouseClick(b, Qt::LeftButton);
}

void GuiDriver::choose(const char *popUp, int index) const
{
    auto *box = find<QComboBox>(popUp);
    if (!box)
        return;
    box->setCurrentIndex(index);
    // setCurrentIndex() does not report an activation, so it is emitted by hand, after the index
    // has changed. It is sent even when that entry was already the current one.
    emit box->activated(index);
}

QString GuiDriver::text(const char *name) const
{
    QWidget *w = find<QWidget>(name);
    // qobject_cast passes a null widget through as null, so a missing widget falls to the empty
    // result at the end. A widget of another kind ends there too, without a failure.
    if (auto *label = qobject_cast<QLabel *>(w))
        return label->text();
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        return edit->text();
    if (auto *button = qobject_cast<QAbstractButton *>(w))
        return button->text();
    if (auto *box = qobject_cast<QComboBox *>(w))
        return box->currentText();
    return {};
}

int GuiDriver::selectedRow(const char *table) const
{
    auto *view = find<QTableView>(table);
    return view ? ItemTableModel::selectedRow(view) : -1;
}

void GuiDriver::selectRow(const char *table, int row) const
{
    if (auto *view = find<QTableView>(table))
        ItemTableModel::selectRow(view, row);
}

QString GuiDriver::cell(const char *table, int row, const char *identifier) const
{
    auto *view = find<QTableView>(table);
    // The cast needs the model itself on the view: behind a proxy it gives null, and the caller
    // gets an empty text with no failure recorded.
    auto *model = view ? qobject_cast<ItemTableModel *>(view->model()) : nullptr;
    if (!model)
        return {};
    const int column = model->columnWithIdentifier(QLatin1StringView(identifier));
    EXPECT_GE(column, 0) << identifier;
    return model->index(row, column).data().toString();
}

QString GuiDriver::cellAt(const char *table, int row, int column) const
{
    auto *view = find<QTableView>(table);
    return view && view->model() ? view->model()->index(row, column).data().toString() : QString();
}

void GuiDriver::clickCell(const char *table, int row, int column) const
{
    auto *view = find<QTableView>(table);
    if (!view || !view->model())
        return;
    // visualRect() answers in viewport coordinates, which is why the click goes to the viewport
    // and not to the view. A hidden cell has no valid rectangle.
    const QRect rect = view->visualRect(view->model()->index(row, column));
    EXPECT_TRUE(rect.isValid()) << table << " row " << row;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
}

void GuiDriver::editCell(const char *table, int row, const QString &text) const
{
    auto *view = find<QTableView>(table);
    if (!view || !view->model())
        return;
    // Editing is for the first column; the row alone picks the cell.
    const QModelIndex index = view->model()->index(row, 0);
    view->setCurrentIndex(index);
    view->edit(index);
    // An item view makes its editor a child of the viewport, and edit() has created it by the time
    // it returns. A cell that cannot be edited leaves nothing to find.
    auto *editor = view->viewport()->findChild<QLineEdit *>();
    EXPECT_TRUE(editor) << "no cell editor for row " << row;
    if (!editor)
        return;
    editor->selectAll();
    // Clearing first lets an empty text empty the cell, since typing nothing would leave the
    // selected text standing.
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits the text from a queued call.
    QCoreApplication::processEvents();
}

void GuiDriver::trigger(const char *action) const
{
    if (auto *a = find<QAction>(action))
        a->trigger();
}

int GuiDriver::rowCount(const char *table) const
{
    auto *view = find<QTableView>(table);
    // Zero also stands for a view without a model, which records no failure.
    return view && view->model() ? view->model()->rowCount() : 0;
}

} // namespace testsupport
