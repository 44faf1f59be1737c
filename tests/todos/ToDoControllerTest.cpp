// SPDX-License-Identifier: GPL-3.0-or-later
#include "ToDoFixture.h"
#include "app/ApplicationLifecycle.h"
#include "app/CorvantimbleController.h"
#include "common/Drawer.h"
#include "common/ItemStore.h"
#include "common/ItemTableModel.h"
#include "projects/ProjectList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QTest>

namespace {

using C = CorvantimbleController;

// The store as a fresh start reads it, in priority order.
std::unique_ptr<ItemStore<ToDo>> storedToDos()
{
    // Reads through a second ItemStore, apart from the controller's, so a change that reached the
    // window but not the disk makes a comparison fail.
    auto store = std::make_unique<ItemStore<ToDo>>(ToDoList::kStoreFileName);
    store->load(&ToDo::sortToDosOnPriority);
    return store;
}

// What a fresh controller reads from the store file, in priority order.
QStringList storedNames()
{
    // Keeps the store alive for the loop, since the records are reached through it; the names are
    // copied out before it goes.
    const std::unique_ptr<ItemStore<ToDo>> reread = storedToDos();
    QStringList names;
    for (int row = 0; row < reread->count(); ++row)
        names << reread->recordAt(row)->name();
    return names;
}

// Runs the item commands against a list without rows: none may open the drawer, raise an alert or
// create the store file.
TEST_F(ToDoTest, EmptyListShowsDashesAndItemCommandsDoNothing)
{
    EXPECT_EQ(table()->model()->rowCount(), 0);
    EXPECT_EQ(descriptionLine()->text(), QStringLiteral("-"));
    // The cast relies on the table using an ItemTableModel directly, with no proxy model in
    // between.
    auto *model = static_cast<ItemTableModel *>(table()->model());
    EXPECT_EQ(model->columnIdentifier(0), QStringLiteral("priority"));
    EXPECT_EQ(model->columnIdentifier(2), QStringLiteral("project"));
    EXPECT_EQ(model->columnIdentifier(3), QStringLiteral("entrydate"));
    // An ASSERT, because back() needs an entry to look at and a failed ASSERT leaves the test.
    ASSERT_EQ(dockPosts.size(), 1u); // at wake-up
    EXPECT_EQ(dockPosts.back(), dock("-", "-"));
    // Emptied before the commands run, so the count of one after postWillTerminate() also shows
    // that the commands posted nothing.
    dockPosts.clear();
    for (auto action :
         {&C::editItem, &C::deleteItem, &C::finishItem, &C::nextItem, &C::previousItem})
        command(action);
    EXPECT_FALSE(window->itemDrawer()->isOpen());
    EXPECT_EQ(sheets->alerts().size(), 0u);
    EXPECT_FALSE(QFileInfo::exists(dataFile(ToDoList::kStoreFileName)));

    window->lifecycle()->postWillTerminate();
    ASSERT_EQ(dockPosts.size(), 1u);
    EXPECT_EQ(dockPosts.back(), dock("-", "-"));
}

TEST_F(ToDoTest, AddWithUntouchedPopUpsTakesTheThirdPriorityAndTheFirstProject)
{
    // The entry is expected 60 seconds after the present clock: 10:30:00 becomes 10:31:00, the
    // time the entrydate cell shows below.
    const CalendarDate entered = Clock::nowDate().addingTimeInterval(60);
    add(QStringLiteral("Order pipettes"), QStringLiteral("two boxes"));

    ASSERT_EQ(list().count(), 1);
    const ToDo &t = *list().at(0);
    EXPECT_EQ(t.name(), QStringLiteral("Order pipettes"));
    EXPECT_EQ(t.description(), QStringLiteral("two boxes"));
    EXPECT_EQ(t.priority(), QStringLiteral("Normal"));
    // The index counts from 0, so the third priority, "Normal", is 2.
    EXPECT_EQ(t.priorityIndex(), 2);
    EXPECT_EQ(t.project(), QStringLiteral("apple"));
    EXPECT_EQ(t.entrydate().compare(entered), 0);
    EXPECT_EQ(t.entrydate().timeZone().id(), QByteArray("Europe/Berlin"));

    // The editor closed and reset; the new row is selected and described.
    EXPECT_FALSE(window->itemDrawer()->isOpen());
    EXPECT_TRUE(nameField()->text().isEmpty());
    EXPECT_FALSE(startButton()->isEnabled());
    EXPECT_EQ(title()->text(), QStringLiteral("New ToDo item:"));
    EXPECT_EQ(startButton()->text(), QStringLiteral("Add"));
    EXPECT_EQ(selectedRow(), 0);
    EXPECT_EQ(descriptionLine()->text(), QStringLiteral("two boxes"));
    EXPECT_EQ(cell(0, "priority"), QStringLiteral("Normal"));
    EXPECT_EQ(cell(0, "project"), QStringLiteral("apple"));
    EXPECT_EQ(cell(0, "entrydate"), QStringLiteral("15 Mar 2024 10:31:00")); // C's short form
    ASSERT_EQ(dockPosts.size(), 2u);                                         // wake-up, add
    EXPECT_EQ(dockPosts.back(), dock("Order pipettes", "-"));

    // The file reads back with all six values.
    const std::unique_ptr<ItemStore<ToDo>> reread = storedToDos();
    ASSERT_EQ(reread->count(), 1);
    const ToDo &back = *reread->recordAt(0);
    EXPECT_EQ(back.name(), t.name());
    EXPECT_EQ(back.description(), t.description());
    EXPECT_EQ(back.priority(), t.priority());
    EXPECT_EQ(back.priorityIndex(), 2);
    EXPECT_EQ(back.project(), t.project());
    EXPECT_EQ(back.entrydate().compare(entered), 0);
    // The key the store keeps for a record is its entry date, so both must give the same instant.
    EXPECT_EQ(reread->keyAt(0).compare(entered), 0);
}

// Types and deletes single characters to follow the button. What counts is whether the name is
// empty, not what it holds: one blank is enough to enable Add, and it is stored untrimmed.
TEST_F(ToDoTest, AddButtonFollowsTheNameOnly)
{
    command(&C::newItem);
    EXPECT_FALSE(startButton()->isEnabled());
    // Text in the description must not count as a name.
    QTest::keyClicks(descriptionEdit(), QStringLiteral("text elsewhere"));
    EXPECT_FALSE(startButton()->isEnabled());
    QTest::keyClicks(nameField(), QStringLiteral("a"));
    EXPECT_TRUE(startButton()->isEnabled());
    QTest::keyClick(nameField(), Qt::Key_Backspace);
    EXPECT_FALSE(startButton()->isEnabled());
    QTest::keyClicks(nameField(), QStringLiteral(" "));
    EXPECT_TRUE(startButton()->isEnabled());

    QTest::mouseClick(startButton(), Qt::LeftButton);
    ASSERT_EQ(list().count(), 1);
    EXPECT_EQ(list().at(0)->name(), QStringLiteral(" "));
}

// A second New command closes the open editor and drops the half-typed name, so no to-do comes of
// it.
TEST_F(ToDoTest, NewItemCommandTogglesTheEditor)
{
    command(&C::newItem);
    EXPECT_TRUE(window->itemDrawer()->isOpen());
    EXPECT_EQ(window->itemDrawer()->contentView()->objectName(), QStringLiteral("drawerToDo"));
    QTest::keyClicks(nameField(), QStringLiteral("half typed"));
    command(&C::newItem);
    EXPECT_FALSE(window->itemDrawer()->isOpen());
    EXPECT_TRUE(nameField()->text().isEmpty());
    EXPECT_EQ(list().count(), 0);
}

// The three to-dos fall in a different order under each sort: B C A by priority, B A C by project,
// A B C by entry date. A sort on the wrong column therefore cannot pass.
TEST_F(ToDoTest, SortPopUpReordersWithoutPostingAndAddKeepsTheChosenOrder)
{
    add(QStringLiteral("A"), {}, 4, 0); // Lowest, apple
    add(QStringLiteral("B"), {}, 0, 2); // Highest, Zebra
    // With the pop-up empty, the next to-do gets a null project. The names are put back afterwards
    // for the add of D.
    setProjects({});
    add(QStringLiteral("C"), {}, 2); // Normal, no project
    setProjects({QStringLiteral("apple"), QStringLiteral("General"), QStringLiteral("Zebra")});
    // Row 1 is C: its priority index 2 lies between B's 0 and A's 4.
    EXPECT_TRUE(list().at(1)->project().isNull());
    EXPECT_EQ(rowNames(), (QStringList{"B", "C", "A"}));
    const size_t posts = dockPosts.size();

    // A row is selected first, so that the -1 below shows the re-sort clearing the selection.
    selectRow(0);
    chooseSort(1);
    // Capitals come before small letters, so "Zebra" precedes "apple", and a to-do without a
    // project goes last.
    EXPECT_EQ(rowNames(), (QStringList{"B", "A", "C"})); // Zebra, apple, none
    EXPECT_EQ(selectedRow(), -1);
    EXPECT_EQ(descriptionLine()->text(), QStringLiteral("-"));
    // Section 2 is the project column and section 3 the entrydate column, as their column
    // identifiers say.
    EXPECT_EQ(table()->horizontalHeader()->sortIndicatorSection(), 2);
    EXPECT_EQ(cell(2, "project"), QString());
    chooseSort(2);
    EXPECT_EQ(rowNames(), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(table()->horizontalHeader()->sortIndicatorSection(), 3);
    EXPECT_EQ(dockPosts.size(), posts); // a re-sort alone leaves the dock as it was
    // Back to project order, so that D has to find its place under a sort other than the priority
    // order of a fresh start.
    chooseSort(1);

    add(QStringLiteral("D"), QStringLiteral("new one"), 3, 1); // General
    EXPECT_EQ(rowNames(), (QStringList{"D", "B", "A", "C"}));  // General before Zebra
    EXPECT_EQ(selectedRow(), 0);
    EXPECT_EQ(descriptionLine()->text(), QStringLiteral("new one"));
    // The dock gets the first two rows of the order on show. By priority they would have been B
    // and C.
    EXPECT_EQ(dockPosts.back(), dock("D", "B"));

    // A restart shows the priority order, whatever the pop-up showed.
    restart();
    // Priority indexes 0, 2, 3 and 4.
    EXPECT_EQ(rowNames(), (QStringList{"B", "C", "D", "A"}));
    EXPECT_EQ(storedNames(), (QStringList{"B", "C", "D", "A"}));
    EXPECT_EQ(cell(1, "project"), QString());
}

// The edit forces a move: Gel goes from "Low" (3) to "Highest" (0) and so passes Buffer (2), from
// row 1 to row 0. The object, its key and its description must survive that.
TEST_F(ToDoTest, EditAndUpdateChangesTheRecordInPlace)
{
    add(QStringLiteral("Buffer"), QStringLiteral("pH 7"), 2, 0);
    add(QStringLiteral("Gel"), QStringLiteral("1 %"), 3, 2);
    // Kept to compare addresses after the update, which must alter this object and not put a new
    // one in its place.
    const ToDo *gel = list().at(1);
    const CalendarDate gelKey = gel->entrydate();

    // An add leaves its new row selected, so the selection is cleared to reach the case without
    // one.
    table()->selectionModel()->clearSelection();
    command(&C::editItem); // no row selected
    EXPECT_FALSE(window->itemDrawer()->isOpen());

    selectRow(1);
    command(&C::editItem);
    ASSERT_TRUE(window->itemDrawer()->isOpen());
    EXPECT_TRUE(controller().isEditing());
    EXPECT_EQ(title()->text(), QStringLiteral("Edit ToDo item:"));
    EXPECT_EQ(startButton()->text(), QStringLiteral("Update"));
    EXPECT_TRUE(startButton()->isEnabled());
    EXPECT_EQ(nameField()->text(), QStringLiteral("Gel"));
    EXPECT_EQ(descriptionEdit()->text(), QStringLiteral("1 %"));
    EXPECT_EQ(priority()->currentText(), QStringLiteral("Low"));
    EXPECT_EQ(project()->currentText(), QStringLiteral("Zebra"));

    nameField()->selectAll();
    QTest::keyClicks(nameField(), QStringLiteral("Agarose gel"));
    priority()->setCurrentIndex(0);
    // An hour passes before Update, so an update that took the present time as entry date would
    // fail the comparison with gelKey.
    clock().advance(3600);
    QTest::mouseClick(startButton(), Qt::LeftButton);

    ASSERT_EQ(list().count(), 2);
    EXPECT_EQ(rowNames(), (QStringList{"Agarose gel", "Buffer"}));
    EXPECT_EQ(list().at(0), gel);
    EXPECT_EQ(gel->priority(), QStringLiteral("Highest"));
    EXPECT_EQ(gel->priorityIndex(), 0);
    EXPECT_EQ(gel->entrydate().compare(gelKey), 0); // the key never changes
    // The selection follows the to-do to its new row; it was on row 1 when the edit began.
    EXPECT_EQ(selectedRow(), 0);
    EXPECT_EQ(descriptionLine()->text(), QStringLiteral("1 %"));
    EXPECT_FALSE(window->itemDrawer()->isOpen());
    EXPECT_FALSE(controller().isEditing());
    EXPECT_EQ(title()->text(), QStringLiteral("New ToDo item:"));
    EXPECT_EQ(startButton()->text(), QStringLiteral("Add"));
    EXPECT_EQ(dockPosts.back(), dock("Agarose gel", "Buffer"));
    EXPECT_EQ(storedNames(), (QStringList{"Agarose gel", "Buffer"}));
}

// A double click on a row acts as a toggle: it opens the editor filled from that row, and a second
// one closes it again and leaves edit mode without an update.
TEST_F(ToDoTest, DoubleClickOpensTheEditorOnTheRowAndClosesAnOpenOne)
{
    add(QStringLiteral("Centrifuge"));
    // Puts another view in the drawer first, so the check for "drawerToDo" shows that the double
    // click swaps the content rather than finding it already there.
    window->itemDrawer()->setContentView(widget<QWidget>("drawerExperiment"));
    // visualRect() gives viewport coordinates, so the clicks go to the viewport and not to the
    // table itself.
    const QRect cellRect = table()->visualRect(table()->model()->index(0, 1));
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, cellRect.center());
    QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {}, cellRect.center());
    ASSERT_TRUE(window->itemDrawer()->isOpen());
    EXPECT_EQ(window->itemDrawer()->contentView()->objectName(), QStringLiteral("drawerToDo"));
    EXPECT_TRUE(controller().isEditing());
    EXPECT_EQ(nameField()->text(), QStringLiteral("Centrifuge"));

    QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {}, cellRect.center());
    EXPECT_FALSE(window->itemDrawer()->isOpen());
    EXPECT_FALSE(controller().isEditing());
}

// Takes the delete command through both answers. The alternate one leaves rows and dock alone; the
// default one removes the to-do from the list, the store file and the dock. The journal is not
// saved in either case.
TEST_F(ToDoTest, DeleteAsksAndRemovesOnlyOnDelete)
{
    add(QStringLiteral("one"));
    add(QStringLiteral("two"));
    add(QStringLiteral("three"));
    selectRow(1);
    command(&C::deleteItem);
    ASSERT_EQ(sheets->pendingAlertCount(), 1);
    // Looked at before answer() is called, since pendingAlert() finds only alerts still waiting
    // for an answer.
    const auto *alert = sheets->pendingAlert();
    EXPECT_EQ(alert->parent.data(), window.get());
    EXPECT_EQ(alert->title, QStringLiteral("Warning!"));
    EXPECT_EQ(alert->defaultButton, QStringLiteral("Delete"));
    EXPECT_EQ(alert->alternateButton, QStringLiteral("Don't Delete"));
    EXPECT_EQ(alert->otherButton, QString());
    EXPECT_EQ(alert->message,
              QStringLiteral("Are you sure you want to delete the selected ToDo item?"));
    // Taken while the alert is open, so the comparison below covers the answer alone.
    const size_t posts = dockPosts.size();
    sheets->answer(Sheets::AlternateReturn);
    EXPECT_EQ(rowNames(), (QStringList{"one", "two", "three"}));
    EXPECT_EQ(dockPosts.size(), posts);

    // Row 1 is still selected after the refusal, so the command works again without a new
    // selection.
    command(&C::deleteItem);
    sheets->answer(Sheets::DefaultReturn);
    EXPECT_EQ(rowNames(), (QStringList{"one", "three"}));
    EXPECT_EQ(storedNames(), (QStringList{"one", "three"}));
    EXPECT_EQ(dockPosts.back(), dock("one", "three"));

    // Deleting row 0 twice takes "one" and then "three". At the empty list the description line
    // and the dock go back to dashes, and the emptied list is written to the file too.
    selectRow(0);
    command(&C::deleteItem);
    sheets->answer(Sheets::DefaultReturn);
    selectRow(0);
    command(&C::deleteItem);
    sheets->answer(Sheets::DefaultReturn);
    EXPECT_EQ(list().count(), 0);
    EXPECT_EQ(descriptionLine()->text(), QStringLiteral("-"));
    EXPECT_EQ(dockPosts.back(), dock("-", "-"));
    EXPECT_EQ(storedNames(), QStringList());
    EXPECT_EQ(journalSaves, 0);
}

// Follows a finished to-do out of the list and into the journal. The entry must be in the text by
// the time the journal is saved, which journalWhenSaved shows.
TEST_F(ToDoTest, FinishWithYesLogsTheEntryThenSavesTheJournal)
{
    add(QStringLiteral("Order primers"), QStringLiteral("for the PCR"), 2, 0);
    add(QStringLiteral("Calibrate"), {}, 3, 1);
    const QString before = journalText();
    // The two adds have brought the clock to 10:32 on 15 March; two days, three hours and four
    // minutes later it is 13:36 on the 17th.
    clock().advance(2 * 86400 + 3 * 3600 + 4 * 60); // Sun 17 March 2024 13:36
    // Row 0 is "Order primers": its priority index 2 comes before the 3 of "Calibrate".
    selectRow(0);
    command(&C::finishItem);
    ASSERT_EQ(sheets->pendingAlertCount(), 1);
    const auto *alert = sheets->pendingAlert();
    EXPECT_EQ(alert->title, QStringLiteral("Attention!"));
    EXPECT_EQ(alert->defaultButton, QStringLiteral("Yes"));
    EXPECT_EQ(alert->alternateButton, QStringLiteral("Cancel"));
    EXPECT_EQ(alert->otherButton, QStringLiteral("No"));
    EXPECT_EQ(alert->message, QStringLiteral("Do you want to log the finished ToDo item?"));
    sheets->answer(Sheets::DefaultReturn);

    // The heading carries the time of finishing, the "Entered at" line the to-do's own entry date,
    // 10:31. Lines end in a carriage return, not a newline.
    const QString entry = QStringLiteral("\r\rSun 17 March 2024 13:36 \tDone: Order primers \r"
                                         "Project:\t\t apple \r"
                                         "Entered at:\t\t Fri 15 Mar 2024 10:31 \r"
                                         "Description:\t for the PCR \r");
    // The entry goes in ahead of the journal's last character: that one is cut off, the entry
    // follows, and a return closes the text again.
    const QString expected = before.left(before.size() - 1) + entry + QStringLiteral("\r");
    EXPECT_EQ(journalText().toStdString(), expected.toStdString());
    EXPECT_EQ(journalSaves, 1);
    EXPECT_EQ(journalWhenSaved, expected); // saved after the entry went in
    EXPECT_EQ(rowNames(), QStringList{"Calibrate"});
    EXPECT_EQ(storedNames(), QStringList{"Calibrate"});
    EXPECT_EQ(dockPosts.back(), dock("Calibrate", "-"));
}

TEST_F(ToDoTest, FinishedToDoWithoutProjectLogsAnEmptyProject)
{
    setProjects({});
    add(QStringLiteral("Tidy bench"));
    selectRow(0);
    command(&C::finishItem);
    sheets->answer(Sheets::DefaultReturn);
    // A null project adds no text, but the blanks before and after its place stay, hence the two
    // spaces ahead of the return.
    EXPECT_TRUE(journalText().contains(QStringLiteral("\rProject:\t\t  \rEntered at:")));
}

// The question has three answers, and two of them log nothing: Cancel is the alternate return and
// keeps the to-do, No is the other return and removes it. Mixing up the two codes would lose a
// to-do that was to stay.
TEST_F(ToDoTest, FinishWithNoRemovesUnloggedAndCancelKeeps)
{
    add(QStringLiteral("first"));
    add(QStringLiteral("second"));
    const QString before = journalText();
    selectRow(0);
    command(&C::finishItem);
    const size_t posts = dockPosts.size();
    sheets->answer(Sheets::AlternateReturn); // Cancel
    EXPECT_EQ(rowNames(), (QStringList{"first", "second"}));
    EXPECT_EQ(dockPosts.size(), posts);

    command(&C::finishItem);
    sheets->answer(Sheets::OtherReturn); // No
    EXPECT_EQ(rowNames(), QStringList{"second"});
    EXPECT_EQ(storedNames(), QStringList{"second"});
    EXPECT_EQ(dockPosts.back(), dock("second", "-"));
    // Neither answer may touch the journal, so its text is the same as before and no save was
    // asked for.
    EXPECT_EQ(journalText(), before);
    EXPECT_EQ(journalSaves, 0);
}

TEST_F(ToDoTest, NextAndPreviousWrapAndLeaveTheDescriptionLine)
{
    add(QStringLiteral("a"), QStringLiteral("first"));
    add(QStringLiteral("b"));
    add(QStringLiteral("c"));
    // Without a selection there is no row to step from, so the command must leave the table with
    // none.
    table()->selectionModel()->clearSelection();
    command(&C::nextItem);
    EXPECT_EQ(selectedRow(), -1);

    // The steps go from row 2 on to 0, back to 2 and then to 1, which crosses the end of the list
    // in both directions.
    selectRow(2);
    command(&C::nextItem);
    EXPECT_EQ(selectedRow(), 0);
    command(&C::previousItem);
    EXPECT_EQ(selectedRow(), 2);
    command(&C::previousItem);
    EXPECT_EQ(selectedRow(), 1);
    EXPECT_EQ(descriptionLine()->text(), QString()); // still the one shown after the last add
}

// With a single row, stepping either way wraps onto the same row. The second place in the dock has
// no to-do to show and gets a dash.
TEST_F(ToDoTest, OneToDoKeepsRowZeroSelected)
{
    add(QStringLiteral("alone"));
    EXPECT_EQ(dockPosts.back(), dock("alone", "-"));
    command(&C::nextItem);
    EXPECT_EQ(selectedRow(), 0);
    command(&C::previousItem);
    EXPECT_EQ(selectedRow(), 0);
}

// Deletes a to-do while the editor is open on it, then presses Update. The edit must neither bring
// the to-do back nor land on "keep"; the editor closes, returns to its Add state and an alert
// tells the user.
TEST_F(ToDoTest, UpdateAfterTheToDoHasGoneNeverBringsItBack)
{
    add(QStringLiteral("keep"));
    add(QStringLiteral("goes"));
    selectRow(1);
    command(&C::editItem);
    ASSERT_TRUE(controller().isEditing());
    // Deleted while the editor is open on it.
    command(&C::deleteItem);
    sheets->answer(Sheets::DefaultReturn);
    ASSERT_EQ(rowNames(), QStringList{"keep"});
    // The editor still holds the key of the deleted to-do, and looking it up gives nullptr: there
    // is nothing left to update.
    EXPECT_EQ(list().find(controller().editor().editedKey()), nullptr);

    // A new to-do may now take the same address; the update must still go nowhere.
    nameField()->selectAll();
    QTest::keyClicks(nameField(), QStringLiteral("changed"));
    QTest::mouseClick(startButton(), Qt::LeftButton);
    EXPECT_EQ(rowNames(), QStringList{"keep"});
    EXPECT_EQ(storedNames(), QStringList{"keep"});
    EXPECT_FALSE(window->itemDrawer()->isOpen());
    EXPECT_FALSE(controller().isEditing());
    EXPECT_EQ(startButton()->text(), QStringLiteral("Add"));
    // The alert for the deletion has been answered, so the one now pending comes from the update.
    ASSERT_EQ(sheets->pendingAlertCount(), 1);
    EXPECT_EQ(sheets->pendingAlert()->title, QStringLiteral("Warning!"));
}

// Both to-dos have the same name and entry date, and so the same key. The list and the file must
// keep both, not let the second replace the first.
TEST_F(ToDoTest, TwoToDosMayShareANameAndAnInstant)
{
    // Goes through the editor step by step, since add() would give each to-do a minute of its own.
    command(&C::newItem);
    QTest::keyClicks(nameField(), QStringLiteral("same"));
    QTest::mouseClick(startButton(), Qt::LeftButton);
    command(&C::newItem);
    QTest::keyClicks(nameField(), QStringLiteral("same"));
    QTest::mouseClick(startButton(), Qt::LeftButton); // the clock has not moved
    EXPECT_EQ(rowNames(), (QStringList{"same", "same"}));
    EXPECT_EQ(storedNames(), (QStringList{"same", "same"}));
}

TEST_F(ToDoTest, WillTerminatePostsTheDockItemsAndWritesNothing)
{
    add(QStringLiteral("x"));
    add(QStringLiteral("y"));
    // Taken after the last add, so the comparison at the end covers only what termination does to
    // the file.
    const QByteArray stored = testsupport::readFile(dataFile(ToDoList::kStoreFileName));
    // Drops the posts made by the adds, so that exactly one is left to count.
    dockPosts.clear();
    window->lifecycle()->postWillTerminate();
    ASSERT_EQ(dockPosts.size(), 1u);
    EXPECT_EQ(dockPosts.back(), dock("x", "y"));
    EXPECT_EQ(testsupport::readFile(dataFile(ToDoList::kStoreFileName)), stored);
}

} // namespace

namespace {

// Here the window's own ProjectList fills the pop-up, in place of names handed over by
// setProjects().
TEST_F(ToDoTest, TheProjectListFillsTheToDoEditorsPopUp)
{
    restartWithRealProjectList();
    window->projectList()->addProject(); // "General", "Untitled project"
    ASSERT_EQ(project()->count(), 2);
    EXPECT_EQ(project()->itemText(0), QStringLiteral("General"));
    EXPECT_EQ(project()->itemText(1), QStringLiteral("Untitled project"));
    // The pop-up is left untouched, so the to-do takes its first entry, "General".
    add(QStringLiteral("Label tubes"));
    EXPECT_EQ(list().at(0)->project(), QStringLiteral("General"));
}

} // namespace

namespace {

// Cancel must drop the typed name and also the edit mode: were the button still on "Update", the
// next new item would start as an edit.
TEST_F(ToDoTest, CancelLeavesEditModeAndPutsTheNewItemTextsBack)
{
    add(QStringLiteral("Thaw cells"));
    selectRow(0);
    command(&C::editItem);
    ASSERT_EQ(startButton()->text(), QStringLiteral("Update"));
    nameField()->selectAll();
    QTest::keyClicks(nameField(), QStringLiteral("not kept"));
    QTest::mouseClick(widget<QPushButton>("toDoCancelButton"), Qt::LeftButton);
    EXPECT_FALSE(window->itemDrawer()->isOpen());
    EXPECT_FALSE(controller().isEditing());
    EXPECT_EQ(title()->text(), QStringLiteral("New ToDo item:"));
    EXPECT_EQ(startButton()->text(), QStringLiteral("Add"));
    // The name field is empty again after Cancel, and without a name Add stays disabled.
    EXPECT_FALSE(startButton()->isEnabled());
    EXPECT_EQ(rowNames(), QStringList{"Thaw cells"});
}

// A store file that cannot be read leaves the list empty, and its bytes are kept under another
// name. They are compared twice: after the start that moved them, and after an add has written a
// new store.
TEST_F(ToDoTest, AnUnreadableStoreIsMovedAsideAndNeverOverwritten)
{
    const QByteArray junk("not a to-do store");
    // QFile does not create missing folders, so the data folder must be there before the file is
    // opened.
    QDir().mkpath(dataFolder());
    QFile file(dataFile(ToDoList::kStoreFileName));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(junk);
    // Closing flushes the bytes to disk, where restart() has to find them.
    file.close();

    restart();
    EXPECT_EQ(list().count(), 0);
    const QStringList aside = QDir(dataFolder()).entryList({QStringLiteral("*unreadable*")});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(testsupport::readFile(dataFolder() + QLatin1Char('/') + aside.first()), junk);

    // The first save after the failed load goes to the usual file name, which is the moment the
    // old bytes would be lost if they were still there.
    add(QStringLiteral("fresh"));
    EXPECT_EQ(storedNames(), QStringList{"fresh"});
    EXPECT_EQ(testsupport::readFile(dataFolder() + QLatin1Char('/') + aside.first()), junk);
}

} // namespace
