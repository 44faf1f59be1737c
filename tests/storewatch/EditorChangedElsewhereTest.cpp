// SPDX-License-Identifier: GPL-3.0-or-later
// An editor open on a to-do and on a reminder while their store is replaced on disk by one
// holding them changed: what the user typed stays, the drawer says what happened, and Update
// writes only the fields the user changed.
#include "GuiDriver.h"
#include "SheetsTestDouble.h"
#include "TestSupport.h"
#include "app/CorvantimbleController.h"
#include "app/MainWindow.h"
#include "common/ItemStore.h"
#include "common/ItemTableModel.h"
#include "common/StoreFile.h"
#include "reminders/ReminderController.h"
#include "reminders/ReminderEditor.h"
#include "reminders/ReminderList.h"
#include "todos/ToDoController.h"
#include "todos/ToDoEditor.h"
#include "todos/ToDoList.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

// The tests follow one path: add a record, open its editor, type into one field, change the same
// record through a second ItemStore, then press the start button and read the file with a fresh
// ItemStore. The key returned by add() names the record in all of these stores.
class EditorChangedElsewhereTest : public testsupport::AppTest
{
protected:
    // The sheets double is in place before the window exists and outlives it, so an alert the
    // window raises can be counted and answered by the test. The two hooks make the controller
    // take the program for active without depending on real window focus.
    void SetUp() override
    {
        AppTest::SetUp();
        sheets = std::make_unique<SheetsTestDouble>();
        window = std::make_unique<MainWindow>();
        window->corvantimbleController()->isApplicationActive = [] { return true; };
        window->corvantimbleController()->activateApplication = [] {};
    }
    void TearDown() override
    {
        window.reset();
        sheets.reset();
        AppTest::TearDown();
    }
    testsupport::GuiDriver gui() const { return testsupport::GuiDriver(window.get()); }
    // Uses key events because setText() neither emits textEdited nor marks the field as modified,
    // so it would not look like the user's typing.
    void type(const char *field, const QString &text)
    {
        QLineEdit *edit = gui().find<QLineEdit>(field);
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    // A comparison method of the record, in the form that ItemStore::load() takes for its sort
    // order.
    template <class Record> using Order = int (Record::*)(const Record &) const;
    // Another program writes the store with one record changed.
    template <class Record, class Change>
    void changedOnDisk(const QString &fileName, Order<Record> order, const CalendarDate &key,
                       Change change)
    {
        ItemStore<Record> other(fileName);
        ASSERT_EQ(other.load(order), ItemStore<Record>::LoadResult::Restored);
        ASSERT_NE(other.recordOfKey(key), nullptr);
        change(*other.recordOfKey(key));
        ASSERT_TRUE(other.store());
        // Has the window's store read the new file now, instead of leaving it to the folder
        // watcher. It must follow store(), or there would be no change to find.
        StoreFile::checkWatchedStores();
    }
    std::unique_ptr<SheetsTestDouble> sheets;
    std::unique_ptr<MainWindow> window;
};

TEST_F(EditorChangedElsewhereTest, ATodoKeepsTheTypingAndTakesTheOtherFieldsFromDisk)
{
    ToDoList &list = *window->toDoList();
    ToDo values;
    values.setName(QStringLiteral("Order agar"));
    values.setDescription(QStringLiteral("500 g"));
    values.setPriority(QStringLiteral("Normal"));
    values.setPriorityIndex(2);
    const CalendarDate key = list.add(values).key;
    // prepareEdit() takes no argument, so the row has to be selected before it is called.
    ItemTableModel::selectRow(gui().find<QTableView>("toDoTableView"), 0);
    window->toDoController()->prepareEdit();
    ASSERT_TRUE(window->toDoController()->isEditing());
    type("toDoName", QStringLiteral("Order agar plates"));

    // The name now differs on both sides, while the description was changed only on disk. The
    // typed "Order agar plates" must win over "Order agar (renamed)", and "1 kg" must win over the
    // untouched "500 g".
    changedOnDisk<ToDo>(ToDoList::kStoreFileName, &ToDo::sortToDosOnPriority, key, [](ToDo &t) {
        t.setName(QStringLiteral("Order agar (renamed)"));
        t.setDescription(QStringLiteral("1 kg"));
    });
    // The record under edit is the one from disk now; the editor is still on it.
    EXPECT_EQ(list.find(key)->description(), QStringLiteral("1 kg"));
    EXPECT_EQ(gui().find<QLineEdit>("toDoName")->text(), QStringLiteral("Order agar plates"));
    // The editor still shows the old description although the record already has the new one.
    // Writing every field back would turn "1 kg" into "500 g" again, so Update has to go by what
    // the user changed.
    EXPECT_EQ(gui().find<QLineEdit>("toDoDescription")->text(), QStringLiteral("500 g"));
    // isHidden() tells whether the label itself was hidden, and so works although the window is
    // never shown; isVisible() would be false here.
    EXPECT_FALSE(gui().find<QLabel>("toDoChangedElsewhere")->isHidden());

    QTest::mouseClick(gui().find<QPushButton>("toDoStartButton"), Qt::LeftButton);
    EXPECT_FALSE(window->toDoController()->isEditing());
    ItemStore<ToDo> onDisk(ToDoList::kStoreFileName);
    onDisk.load(&ToDo::sortToDosOnPriority);
    ASSERT_EQ(onDisk.count(), 1);
    // The user's name, the other side's description.
    EXPECT_EQ(onDisk.recordOfKey(key)->name(), QStringLiteral("Order agar plates"));
    EXPECT_EQ(onDisk.recordOfKey(key)->description(), QStringLiteral("1 kg"));
}

TEST_F(EditorChangedElsewhereTest, AReminderKeepsTheTypingAndAGoneOneIsOfferedBack)
{
    ReminderList &list = *window->reminderList();
    Reminder values;
    values.setName(QStringLiteral("Passage cells"));
    values.setDescription(QStringLiteral("flask 3"));
    values.setRepeats(QStringLiteral("Never"));
    values.setDuedate(Clock::nowDate().addingTimeInterval(3600));
    values.setLogging(true);
    const CalendarDate key = list.add(values).key;
    ItemTableModel::selectRow(gui().find<QTableView>("reminderTableView"), 0);
    window->reminderController()->prepareEdit();
    type("reminderDescription", QStringLiteral("flask 4"));

    // The reminder was due in 3600 seconds and is now due in 5400, so both times lie well ahead of
    // the test.
    const CalendarDate later = values.duedate().addingTimeInterval(1800);
    // Here the two sides touch different fields: the description was typed, and the name and due
    // date change on disk. All three changes must be in the file after Update.
    changedOnDisk<Reminder>(ReminderList::kStoreFileName, &Reminder::sortRemindersOnDuedate, key,
                            [&](Reminder &r) {
                                r.setName(QStringLiteral("Passage HeLa cells"));
                                r.setDuedate(later);
                            });
    EXPECT_EQ(gui().find<QLineEdit>("reminderDescription")->text(), QStringLiteral("flask 4"));
    EXPECT_FALSE(gui().find<QLabel>("reminderChangedElsewhere")->isHidden());
    QTest::mouseClick(gui().find<QPushButton>("reminderStartButton"), Qt::LeftButton);
    ItemStore<Reminder> onDisk(ReminderList::kStoreFileName);
    onDisk.load(&Reminder::sortRemindersOnDuedate);
    ASSERT_NE(onDisk.recordOfKey(key), nullptr);
    EXPECT_EQ(onDisk.recordOfKey(key)->description(), QStringLiteral("flask 4"));
    EXPECT_EQ(onDisk.recordOfKey(key)->name(), QStringLiteral("Passage HeLa cells"));
    EXPECT_EQ(onDisk.recordOfKey(key)->duedate().compare(later), 0);

    // Open again, and the reminder deleted on disk meanwhile: Update offers to set it again.
    ItemTableModel::selectRow(gui().find<QTableView>("reminderTableView"), 0);
    window->reminderController()->prepareEdit();
    type("reminderName", QStringLiteral("Passage cells again"));
    {
        ItemStore<Reminder> other(ReminderList::kStoreFileName);
        other.load(&Reminder::sortRemindersOnDuedate);
        other.removeAt(other.rowOfKey(key));
        ASSERT_TRUE(other.store());
        StoreFile::checkWatchedStores();
    }
    // The reload drops the reminder from the list even though its editor is still open.
    EXPECT_EQ(list.count(), 0);
    QTest::mouseClick(gui().find<QPushButton>("reminderStartButton"), Qt::LeftButton);
    // With its record gone, Update raises an alert first, and the list stays empty until that is
    // answered.
    ASSERT_EQ(sheets->pendingAlertCount(), 1);
    EXPECT_EQ(list.count(), 0);
    sheets->answer(Sheets::DefaultReturn);
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.at(0)->name(), QStringLiteral("Passage cells again"));
    // Only the name was typed this time. The description must come back as well, because there is
    // no record left to take the unchanged fields from.
    EXPECT_EQ(list.at(0)->description(), QStringLiteral("flask 4"));
}

} // namespace
