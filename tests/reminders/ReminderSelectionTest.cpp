// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReminderFixture.h"

#include <QTest>

namespace {

// The selected reminder is the one the description line names and the one Delete removes,
// through a new order and through a due sheet.
class ReminderSelection : public ReminderTest
{
protected:
    QTableView *table() { return window->findChild<QTableView *>("reminderTableView"); }
    QString selectedName()
    {
        const Reminder *r = rc().reminderAt(ItemTableModel::selectedRow(table()));
        // An empty name stands for no reminder, so a lost selection fails the comparisons instead
        // of crashing the test.
        return r ? r->name() : QString();
    }
    // Uses a real mouse click, so the window must be shown and its events processed first. The row
    // is scrolled into view because visualRect is empty for an item outside the viewport. A failed
    // assertion here leaves only this helper, not the calling test.
    void clickRowNamed(const QString &name)
    {
        const int row = int(names().indexOf(name));
        ASSERT_GE(row, 0) << name.toStdString();
        table()->scrollTo(table()->model()->index(row, 0));
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {},
                          table()->visualRect(table()->model()->index(row, 0)).center());
        ASSERT_EQ(selectedName(), name);
    }
    QString descriptionLine()
    {
        return window->findChild<QLabel *>("reminderDescriptionField")->text();
    }
};

TEST_F(ReminderSelection, ANewOrderKeepsTheSelectionOnItsReminder)
{
    clock().set(at(2024, 3, 15, 8, 0));
    add(QStringLiteral("Buffer"), at(2024, 3, 20, 9, 0), 0, QStringLiteral("make PBS"));
    add(QStringLiteral("Autoclave"), at(2024, 3, 18, 9, 0), 0, QStringLiteral("tips"));
    add(QStringLiteral("Cells"), at(2024, 3, 16, 9, 0), 0, QStringLiteral("split"));
    window->show();
    QCoreApplication::processEvents();
    clickRowNamed(QStringLiteral("Buffer"));
    EXPECT_EQ(descriptionLine(), QStringLiteral("make PBS"));

    auto *sort = window->findChild<QComboBox *>("reminderSortButton");
    ASSERT_TRUE(sort);
    for (int order : {1, 2, 0}) {
        sort->setCurrentIndex(order);
        // Qt emits activated only when the user picks an entry, so setting the index from code
        // needs the signal sent by hand.
        emit sort->activated(order);
        EXPECT_EQ(selectedName(), QStringLiteral("Buffer")) << "order " << order;
        EXPECT_EQ(descriptionLine(), QStringLiteral("make PBS"));
    }

    rc().deleteReminder();
    ASSERT_TRUE(sheets->answer(Sheets::DefaultReturn));
    // Buffer is gone and the rest is in due order, 16 then 18 March, as order 0 came last.
    EXPECT_EQ(names(), (QStringList{"Cells", "Autoclave"}));
}

// The due reminder sits in row 0 and does not repeat, so closing its sheet removes it and moves
// "Selected" from row 1 to row 0. A selection kept by row number would now point at "Other".
TEST_F(ReminderSelection, ADueSheetDoesNotMoveTheSelectionToAnotherReminder)
{
    clock().set(at(2024, 3, 15, 8, 0));
    add(QStringLiteral("Due first"), at(2024, 3, 15, 9, 0));
    add(QStringLiteral("Selected"), at(2024, 3, 16, 9, 0), 0, QStringLiteral("mine"));
    add(QStringLiteral("Other"), at(2024, 3, 17, 9, 0));
    window->show();
    QCoreApplication::processEvents();
    clickRowNamed(QStringLiteral("Selected"));

    clock().set(at(2024, 3, 15, 9, 1));
    EXPECT_EQ(tickAndClose(), QStringLiteral("Due first!"));
    EXPECT_EQ(names(), (QStringList{"Selected", "Other"}));
    EXPECT_EQ(selectedName(), QStringLiteral("Selected"));
    EXPECT_EQ(descriptionLine(), QStringLiteral("mine"));
}

} // namespace
