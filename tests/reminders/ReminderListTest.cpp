// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReminderFixture.h"

#include <QCalendarWidget>
#include <QFile>
#include <QTest>

namespace {

using ListTest = ReminderTest;

// The clock stands at 10:30, so the next minute is 10:31 and five more give the 10:36 in the
// fields. These are the values of an untouched editor, before any typing.
TEST_F(ListTest, NewEditorStartsFiveMinutesAfTheNextMinuteAndEnablesSetOnlyWithAName)
{
    rc().prepareNew();
    EXPECT_TRUE(window->itemDrawer()->isOpen());
    EXPECT_EQ(gui().find<QLabel>("drawerReminderTitle")->text(), QStringLiteral("New Reminder:"));
    EXPECT_EQ(gui().find<QPushButton>("reminderStartButton")->text(), QStringLiteral("Set"));
    EXPECT_EQ(gui().find<QLineEdit>("reminderDueTimeYear")->text(), QStringLiteral("2024"));
    EXPECT_EQ(gui().find<QLineEdit>("reminderDueTimeMonth")->text(), QStringLiteral("3"));
    EXPECT_EQ(gui().find<QLineEdit>("reminderDueTimeDay")->text(), QStringLiteral("15"));
    EXPECT_EQ(gui().find<QLineEdit>("reminderDueTimeHour")->text(), QStringLiteral("10"));
    EXPECT_EQ(gui().find<QLineEdit>("reminderDueTimeMinute")->text(), QStringLiteral("36"));
    EXPECT_EQ(gui().find<QLabel>("reminderDueTimeWeekday")->text(), QStringLiteral("Fri"));
    EXPECT_TRUE(gui().find<QCheckBox>("reminderLogSwitch")->isChecked());
    EXPECT_EQ(gui().find<QComboBox>("reminderRepeat")->currentIndex(), 0);
    EXPECT_EQ(gui().find<QComboBox>("reminderRepeat")->count(), 12);
    EXPECT_FALSE(gui().find<QPushButton>("reminderStartButton")->isEnabled());

    // A single space is enough: the button asks for a text that is not empty, not for one with
    // letters in it.
    type(gui().find<QLineEdit>("reminderName"), QStringLiteral(" "));
    EXPECT_TRUE(gui().find<QPushButton>("reminderStartButton")->isEnabled());
    type(gui().find<QLineEdit>("reminderName"), QString());
    EXPECT_FALSE(gui().find<QPushButton>("reminderStartButton")->isEnabled());
}

// The fake clock stands at Friday 15 March 2024, 10:30.
using DateFieldTest = ReminderTest;

// The cases share one editor and nothing is put back between them, so the wrong values add up: at
// the end the year is 20a7, the month 13, the day empty and the minute 60. Each must stand exactly
// as typed, leading zero included.
TEST_F(DateFieldTest, WhatIsTypedStaysAsTypedUntilTheUserHasFinished)
{
    rc().prepareNew();
    const struct
    {
        const char *field, *typed;
    } cases[] = {{"reminderDueTimeMonth", "07"}, {"reminderDueTimeDay", "05"},
                 {"reminderDueTimeDay", ""},     {"reminderDueTimeYear", "20a7"},
                 {"reminderDueTimeMonth", "13"}, {"reminderDueTimeMinute", "60"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        type(gui().find<QLineEdit>(c.field), QLatin1StringView(c.typed));
        EXPECT_EQ(gui().text(c.field), QLatin1StringView(c.typed));
    }
    EXPECT_TRUE(gui().text("reminderDueTimeWeekday").isEmpty()); // no such date
}

// The date is judged when a field is left. 31 February 2027 is marked on the day field; with the
// month changed to 3 the same 31 belongs to a real date, a Wednesday, and the mark goes.
TEST_F(DateFieldTest, LeavingAFieldMarksAnImpossibleDateInWordsAndAFixClearsIt)
{
    rc().prepareNew();
    type(gui().find<QLineEdit>("reminderDueTimeYear"), QStringLiteral("2027"));
    type(gui().find<QLineEdit>("reminderDueTimeMonth"), QStringLiteral("2"));
    type(gui().find<QLineEdit>("reminderDueTimeDay"), QStringLiteral("31"));
    gui().leave("reminderDueTimeDay");

    auto *problem = gui().find<QLabel>("reminderDateProblem");
    ASSERT_TRUE(problem);
    EXPECT_FALSE(problem->isHidden());
    EXPECT_TRUE(problem->text().contains(QStringLiteral("day 31")))
        << problem->text().toStdString();
    // The label's text starts with two characters that the tooltip leaves out; mid(2) skips them
    // before the comparison.
    EXPECT_EQ(gui().find<QLineEdit>("reminderDueTimeDay")->toolTip(),
              problem->text().mid(2)); // the marked field says why, also without colour
    EXPECT_TRUE(gui().find<QLineEdit>("reminderDueTimeMonth")->toolTip().isEmpty());
    EXPECT_EQ(gui().text("reminderDueTimeDay"), QStringLiteral("31"));

    // The fix is made in the month while the mark sits on the day, so leaving one field has to
    // clear the mark of another.
    type(gui().find<QLineEdit>("reminderDueTimeMonth"), QStringLiteral("3"));
    gui().leave("reminderDueTimeMonth");
    EXPECT_TRUE(problem->isHidden());
    EXPECT_TRUE(gui().find<QLineEdit>("reminderDueTimeDay")->toolTip().isEmpty());
    EXPECT_EQ(gui().text("reminderDueTimeWeekday"), QStringLiteral("Wed"));
}

// Every case starts from year 2027 and month 2 with the day at its prefilled 15, then spoils one
// field. That field is typed last, so 1y replaces the 2027 typed just before it. A refusal leaves
// the wrong text, the open drawer and the mark in place, for the user to correct.
TEST_F(DateFieldTest, SetRefusesAWrongFieldNamingItAndStoresNothing)
{
    const struct
    {
        const char *field, *typed, *named;
    } cases[] = {
        {"reminderDueTimeDay", "31", "day 31"}, // 31 February 2027, never 3 March
        {"reminderDueTimeYear", "1y", "The year"},
        {"reminderDueTimeDay", "", "The day"},
        {"reminderDueTimeHour", "24", "The hour"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        const size_t before = sheets->alerts().size();
        rc().prepareNew();
        type(gui().find<QLineEdit>("reminderName"), QStringLiteral("Buffer"));
        type(gui().find<QLineEdit>("reminderDueTimeYear"), QStringLiteral("2027"));
        type(gui().find<QLineEdit>("reminderDueTimeMonth"), QStringLiteral("2"));
        type(gui().find<QLineEdit>(c.field), QLatin1StringView(c.typed));
        gui().click("reminderStartButton");

        ASSERT_EQ(sheets->alerts().size(), before + 1);
        EXPECT_TRUE(sheets->alerts()[before].message.contains(QLatin1StringView(c.named)))
            << sheets->alerts()[before].message.toStdString();
        EXPECT_EQ(rc().count(), 0);
        EXPECT_TRUE(window->itemDrawer()->isOpen());
        EXPECT_EQ(gui().text(c.field), QLatin1StringView(c.typed));
        EXPECT_FALSE(gui().find<QLabel>("reminderDateProblem")->isHidden());
        // The drawer has to be closed before the next round, because prepareNew() with an open
        // drawer closes it instead of starting a new reminder.
        rc().editor().cancelNew();
    }
}

TEST_F(DateFieldTest, TheCalendarPopUpFillsTheDayMonthAndYear)
{
    rc().prepareNew();
    type(gui().find<QLineEdit>("reminderName"), QStringLiteral("Buffer"));
    gui().click("reminderCalendarButton");
    auto *calendar = gui().find<QCalendarWidget>("reminderCalendar");
    ASSERT_TRUE(calendar);
    EXPECT_TRUE(calendar->isVisible());
    EXPECT_EQ(calendar->selectedDate(), QDate(2024, 3, 15));

    // This moves the calendar's selection; the Return key, sent to the table view inside the
    // calendar, then confirms it as a user would and closes the pop-up. The time fields keep their
    // prefilled 10:36.
    calendar->setSelectedDate(QDate(2024, 4, 2));
    QTest::keyClick(calendar->findChild<QTableView *>(), Qt::Key_Return);
    EXPECT_FALSE(calendar->isVisible());
    EXPECT_EQ(gui().text("reminderDueTimeDay"), QStringLiteral("2"));
    EXPECT_EQ(gui().text("reminderDueTimeMonth"), QStringLiteral("4"));
    EXPECT_EQ(gui().text("reminderDueTimeYear"), QStringLiteral("2024"));
    EXPECT_EQ(gui().text("reminderDueTimeWeekday"), QStringLiteral("Tue"));
    gui().click("reminderStartButton");
    ASSERT_EQ(rc().count(), 1);
    EXPECT_EQ(rc().reminderAt(0)->duetime(), QStringLiteral("Tue 02 Apr 2024 10:36"));
}

// The last second of a minute is the tightest moment. 10:30:59 goes up to 10:31 and then on by
// five minutes, so the start is 10:36 just as at 10:30:00, well clear of the refusal for past
// times.
TEST_F(DateFieldTest, ANewReminderCanBeSetAtOnce)
{
    clock().advance(59); // 10:30:59: the fields show 10:36
    rc().prepareNew();
    type(gui().find<QLineEdit>("reminderName"), QStringLiteral("Buffer"));
    gui().click("reminderStartButton");
    EXPECT_TRUE(sheets->alerts().empty());
    ASSERT_EQ(rc().count(), 1);
    EXPECT_EQ(rc().reminderAt(0)->duetime(), QStringLiteral("Fri 15 Mar 2024 10:36"));
}

// Half a minute past 10:30 makes the bound visible. The editor has no seconds, so 10:30 means
// 10:30:00 and is thirty seconds gone, while 10:31 is thirty seconds ahead and accepted.
TEST_F(ListTest, TheCurrentMinuteIsRefusedAndTheNextAccepted)
{
    clock().advance(30); // 10:30:30
    rc().prepareNew();
    type(gui().find<QLineEdit>("reminderName"), QStringLiteral("Buffer"));
    type(gui().find<QLineEdit>("reminderDueTimeHour"), QStringLiteral("10"));
    type(gui().find<QLineEdit>("reminderDueTimeMinute"), QStringLiteral("5"));
    logLines.clear();
    gui().find<QPushButton>("reminderStartButton")->click();

    ASSERT_EQ(sheets->alerts().size(), 1u);
    EXPECT_EQ(sheets->alerts()[0].message,
              QStringLiteral("Please select a due time in the future..."));
    EXPECT_EQ(sheets->alerts()[0].defaultButton, QStringLiteral("OK"));
    EXPECT_TRUE(sheets->alerts()[0].title.isEmpty());
    EXPECT_EQ(rc().count(), 0);
    EXPECT_TRUE(window->itemDrawer()->isOpen());
    EXPECT_EQ(gui().find<QLineEdit>("reminderDueTimeMinute")->text(),
              QStringLiteral("30")); // back to now
    // The first line is the current time, the second the refused due time with its seconds at
    // zero. Clearing the list just before the press keeps earlier info lines out.
    EXPECT_EQ(logLines, (QStringList{QStringLiteral("2024-03-15 10:30:30 +0100"),
                                     QStringLiteral("2024-03-15 10:05:00 +0100")}));

    gui().find<QPushButton>("reminderStartButton")->click(); // 10:30 of today: still in the past
    EXPECT_EQ(sheets->alerts().size(), 2u);
    EXPECT_EQ(rc().count(), 0);

    type(gui().find<QLineEdit>("reminderDueTimeMinute"), QStringLiteral("31"));
    gui().find<QPushButton>("reminderStartButton")->click();
    EXPECT_EQ(sheets->alerts().size(), 2u);
    ASSERT_EQ(rc().count(), 1);
    EXPECT_EQ(rc().reminderAt(0)->duetime(), QStringLiteral("Fri 15 Mar 2024 10:31"));
    EXPECT_FALSE(window->itemDrawer()->isOpen());
    // storedCount() reads the file through a store of its own, so this shows that Set has written
    // at once and not just changed the list in memory.
    EXPECT_EQ(storedCount(), 1);
}

// The day is the only date field changed from the prefilled values, so the due time is 16 March at
// 10:36. That is before Late on 20 March, and the new row goes in at index 0 although it was added
// second; the selection has to follow it there.
TEST_F(ListTest, SetStoresTheEditorAndSelectsTheNewRowInItsPlace)
{
    gui().find<QComboBox>("reminderProject")->clear(); // the project list fills it with its own
    gui()
        .find<QComboBox>("reminderProject")
        ->addItems({QStringLiteral("General"), QStringLiteral("Lab")});
    add(QStringLiteral("Late"), at(2024, 3, 20, 9, 0));
    rc().prepareNew();
    type(gui().find<QLineEdit>("reminderName"), QStringLiteral("Early"));
    type(gui().find<QLineEdit>("reminderDescription"), QStringLiteral("Feed cells"));
    type(gui().find<QLineEdit>("reminderDueTimeDay"), QStringLiteral("16"));
    gui().find<QComboBox>("reminderProject")->setCurrentIndex(1);
    gui().find<QComboBox>("reminderRepeat")->setCurrentIndex(3);
    gui().find<QCheckBox>("reminderLogSwitch")->setChecked(false);
    gui().find<QPushButton>("reminderStartButton")->click();

    EXPECT_EQ(names(), (QStringList{QStringLiteral("Early"), QStringLiteral("Late")}));
    const Reminder *r = rc().reminderAt(0);
    EXPECT_EQ(r->description(), QStringLiteral("Feed cells"));
    EXPECT_EQ(r->project(), QStringLiteral("Lab"));
    EXPECT_EQ(r->repeatIndex(), 3);
    EXPECT_EQ(r->repeats(), QStringLiteral("Weekly"));
    EXPECT_FALSE(r->logging());
    EXPECT_NEAR(r->entrydate().timeIntervalSinceDate(Clock::nowDate()), 0, 0.01);
    EXPECT_EQ(r->duedate().compare(at(2024, 3, 16, 10, 36)), 0);
    EXPECT_EQ(ItemTableModel::selectedRow(gui().find<QTableView>("reminderTableView")), 0);
    EXPECT_EQ(gui().find<QLabel>("reminderDescriptionField")->text(), QStringLiteral("Feed cells"));
    EXPECT_EQ(gui().find<QTableView>("reminderTableView")->model()->index(0, 0).data().toString(),
              QStringLiteral("Sat 16 Mar 2024 10:36"));

    // Same name again: both stay, each under its own key.
    add(QStringLiteral("Early"), at(2024, 3, 16, 10, 30));
    EXPECT_EQ(rc().count(), 3);
    EXPECT_EQ(storedCount(), 3);
}

// The reminder is due at 10:31 and the clock moves to 10:31:01, so pressing Update with nothing
// changed is refused. Changing the hour to 12 gives 12:31, which is accepted.
TEST_F(ListTest, EditUpdatesTheRecordAndAnUnchangedPastDueTimeIsRefused)
{
    add(QStringLiteral("Buffer"), at(2024, 3, 15, 10, 31), 0, QStringLiteral("Tris"));
    ItemTableModel::selectRow(gui().find<QTableView>("reminderTableView"), 0);
    rc().prepareEdit();
    EXPECT_EQ(gui().find<QLabel>("drawerReminderTitle")->text(), QStringLiteral("Edit Reminder:"));
    EXPECT_EQ(gui().find<QPushButton>("reminderStartButton")->text(), QStringLiteral("Update"));
    EXPECT_EQ(gui().find<QLineEdit>("reminderDescription")->text(), QStringLiteral("Tris"));
    EXPECT_EQ(gui().find<QLineEdit>("reminderDueTimeMinute")->text(), QStringLiteral("31"));

    clock().advance(61); // the due time has just passed
    gui().find<QPushButton>("reminderStartButton")->click();
    EXPECT_EQ(sheets->alerts().size(), 1u);
    // A refusal must not end the editing: the next press has to update this record, not add a
    // second one, as the count of 1 further down confirms.
    EXPECT_TRUE(rc().isEditing());

    type(gui().find<QLineEdit>("reminderName"), QStringLiteral("Buffer B"));
    type(gui().find<QLineEdit>("reminderDueTimeHour"), QStringLiteral("12"));
    gui().find<QPushButton>("reminderStartButton")->click();
    EXPECT_FALSE(rc().isEditing());
    EXPECT_EQ(gui().find<QLabel>("drawerReminderTitle")->text(), QStringLiteral("New Reminder:"));
    EXPECT_EQ(gui().find<QPushButton>("reminderStartButton")->text(), QStringLiteral("Set"));
    ASSERT_EQ(rc().count(), 1);
    EXPECT_EQ(rc().reminderAt(0)->name(), QStringLiteral("Buffer B"));
    EXPECT_EQ(rc().reminderAt(0)->duetime(), QStringLiteral("Fri 15 Mar 2024 12:31"));
    EXPECT_EQ(gui().find<QLabel>("reminderDescriptionField")->text(), QStringLiteral("Tris"));
}

// The usual difference is six hours, but New York went to summer time on 10 March 2024 and Berlin
// on 31 March, so on 20 March it is five: 09:00 is 13:00 UTC and 14:00 in Berlin.
TEST_F(ListTest, AReminderKeptInAnotherZoneIsShownAndEditedInTheUsers)
{
    // An earlier import kept New York's zone: 09:00 there is 14:00 here that week.
    const CalendarDate newYork =
        CalendarDate::fromFields(2024, 3, 20, 9, 0, 0, QTimeZone("America/New_York"));
    // The record goes straight into the list, since add() takes a due date apart into plain field
    // texts, which carry no zone.
    Reminder kept;
    kept.setName(QStringLiteral("Seminar"));
    kept.setDuedate(newYork);
    rc().list().add(kept);
    EXPECT_EQ(gui().find<QTableView>("reminderTableView")->model()->index(0, 0).data().toString(),
              QStringLiteral("Wed 20 Mar 2024 14:00"));
    ItemTableModel::selectRow(gui().find<QTableView>("reminderTableView"), 0);
    rc().prepareEdit();
    EXPECT_EQ(gui().find<QLineEdit>("reminderDueTimeHour")->text(), QStringLiteral("14"));
    type(gui().find<QLineEdit>("reminderName"), QStringLiteral("Seminar B"));
    gui().find<QPushButton>("reminderStartButton")->click();
    ASSERT_EQ(rc().count(), 1);
    EXPECT_EQ(rc().reminderAt(0)->name(), QStringLiteral("Seminar B"));
    // Only the name was changed, so the due moment must come through the trip into the user's zone
    // and back unmoved.
    EXPECT_EQ(rc().reminderAt(0)->duedate().compare(newYork), 0);
}

// The delete question is answered while the editor is still open on the same record. Update then
// finds nothing to change; it must neither add a new reminder nor write one to the store, and it
// says so in a second alert, after the delete question at index 0.
TEST_F(ListTest, UpdateOfAReminderDeletedMeanwhileClosesTheEditorAndStoresNothing)
{
    add(QStringLiteral("Buffer"), at(2024, 3, 15, 11, 0));
    ItemTableModel::selectRow(gui().find<QTableView>("reminderTableView"), 0);
    rc().prepareEdit();
    rc().deleteReminder();
    sheets->answer(1);
    ASSERT_EQ(rc().count(), 0);

    type(gui().find<QLineEdit>("reminderName"), QStringLiteral("Buffer again"));
    gui().find<QPushButton>("reminderStartButton")->click();
    EXPECT_EQ(rc().count(), 0);
    EXPECT_EQ(storedCount(), 0);
    EXPECT_FALSE(window->itemDrawer()->isOpen());
    EXPECT_FALSE(rc().isEditing());
    ASSERT_EQ(sheets->alerts().size(), 2u);
    EXPECT_EQ(sheets->alerts()[1].message,
              QStringLiteral("This reminder no longer exists; the changes were not stored. Set it "
                             "again with your changes?"));
}

// With the drawer open, each of these three commands means close, whatever its name says. Every
// round begins with prepareEdit() on a closed drawer, which opens it; that works only because the
// command of the round before has closed it.
TEST_F(ListTest, CommandsWithTheDrawerOpenCloseItAndClearTheEditor)
{
    add(QStringLiteral("Buffer"), at(2024, 3, 15, 11, 0));
    ItemTableModel::selectRow(gui().find<QTableView>("reminderTableView"), 0);
    for (void (ReminderController::*command)() :
         {&ReminderController::prepareNew, &ReminderController::prepareEdit,
          &ReminderController::tableViewDoubleClicked}) {
        rc().prepareEdit();
        ASSERT_TRUE(window->itemDrawer()->isOpen());
        (rc().*command)();
        EXPECT_FALSE(window->itemDrawer()->isOpen());
        EXPECT_TRUE(gui().find<QLineEdit>("reminderName")->text().isEmpty());
        EXPECT_FALSE(gui().find<QPushButton>("reminderStartButton")->isEnabled());
        EXPECT_EQ(gui().find<QPushButton>("reminderStartButton")->text(), QStringLiteral("Set"));
    }
    rc().tableViewDoubleClicked(); // closed: opens the editor on the row
    EXPECT_EQ(window->itemDrawer()->contentView()->objectName(), QStringLiteral("drawerReminder"));
    EXPECT_TRUE(rc().isEditing());
}

// The names are added in the order c, a, b, and each sort gives a different result: index 0 goes
// by due day (a 18, b 19, c 20), index 1 by time of entry (c, a, b), index 2 by project with
// capitals first (General, Zeta, alpha, so b, a, c).
TEST_F(ListTest, SortOrdersAndARestartInDueOrder)
{
    gui().find<QComboBox>("reminderProject")->clear(); // the project list fills it with its own
    gui()
        .find<QComboBox>("reminderProject")
        ->addItems({QStringLiteral("General"), QStringLiteral("alpha"), QStringLiteral("Zeta")});
    auto addIn = [&](const char *name, int day, int project) {
        rc().prepareNew();
        gui().find<QComboBox>("reminderProject")->setCurrentIndex(project);
        gui().find<QLineEdit>("reminderName")->setText(QLatin1StringView(name));
        gui().find<QLineEdit>("reminderDueTimeDay")->setText(QString::number(day));
        rc().editor().newReminder();
        // One second between the entries gives each its own entry time, which the order at index 1
        // needs.
        clock().advance(1);
    };
    addIn("c", 20, 1);
    addIn("a", 18, 2);
    addIn("b", 19, 0);
    EXPECT_EQ(names(), (QStringList{"a", "b", "c"}));
    for (const auto &[index, order] :
         {std::pair{1, QStringList{"c", "a", "b"}}, std::pair{2, QStringList{"b", "a", "c"}},
          std::pair{0, QStringList{"a", "b", "c"}}}) {
        gui().find<QComboBox>("reminderSortButton")->setCurrentIndex(index);
        rc().setTableViewDisplay();
        EXPECT_EQ(names(), order) << index;
    }
    // The old window is left in project order, so the due order after the restart does not come
    // from the last choice.
    gui().find<QComboBox>("reminderSortButton")->setCurrentIndex(2);
    rc().setTableViewDisplay();
    restart();
    EXPECT_EQ(names(), (QStringList{"a", "b", "c"}));
}

// Answer 0 is the alternate button and keeps both reminders; answer 1 is the default button and
// deletes. Gel was added last and is selected, so Buffer is what remains, in the list and in the
// file.
TEST_F(ListTest, DeleteAsksAndOnlyDeleteRemovesAndRewritesTheStore)
{
    add(QStringLiteral("Buffer"), at(2024, 3, 15, 11, 0));
    add(QStringLiteral("Gel"), at(2024, 3, 15, 12, 0));
    rc().deleteReminder(); // the last added row is selected
    ASSERT_EQ(sheets->alerts().size(), 1u);
    const SheetsTestDouble::Alert &a = sheets->alerts()[0];
    EXPECT_EQ(a.title, QStringLiteral("Warning!"));
    EXPECT_EQ(a.message, QStringLiteral("Are you sure you want to delete the selected reminder?"));
    EXPECT_EQ(a.defaultButton, QStringLiteral("Delete"));
    EXPECT_EQ(a.alternateButton, QStringLiteral("Don't Delete"));
    sheets->answer(0);
    EXPECT_EQ(rc().count(), 2);

    rc().deleteReminder();
    sheets->answer(1);
    EXPECT_EQ(names(), QStringList{QStringLiteral("Buffer")});
    EXPECT_EQ(storedCount(), 1);

    // With no row selected both commands must return before asking; the count of 2 is that of the
    // two questions above.
    ItemTableModel::selectRow(gui().find<QTableView>("reminderTableView"), -1);
    gui().find<QTableView>("reminderTableView")->clearSelection();
    rc().deleteReminder();
    rc().finishReminder();
    EXPECT_EQ(sheets->alerts().size(), 2u); // nothing asked with no selected row
}

// Set has already written the file. Removing it makes the new window depend on a later write,
// which the posted notification is there to bring about.
TEST_F(ListTest, WillTerminateWritesTheStoreAndANewWindowReadsItBack)
{
    add(QStringLiteral("Buffer"), at(2024, 3, 15, 11, 0), 6, QStringLiteral("Tris"), false);
    QFile::remove(dataFile(ReminderList::kStoreFileName));
    NotificationCenter::defaultCenter().post(
        QStringLiteral("NSApplicationWillTerminateNotification"));
    restart();
    ASSERT_EQ(rc().count(), 1);
    const Reminder *r = rc().reminderAt(0);
    EXPECT_EQ(r->name(), QStringLiteral("Buffer"));
    EXPECT_EQ(r->description(), QStringLiteral("Tris"));
    EXPECT_EQ(r->repeats(), QStringLiteral("Monthly"));
    EXPECT_EQ(r->repeatIndex(), 6);
    EXPECT_FALSE(r->logging());
}

} // namespace

namespace {

// add() does not touch the project pop-up, so the reminder takes what prepareNew() left selected
// there: the first and, on a first run, only entry.
TEST_F(ReminderTest, TheProjectListFillsThePopUpAndANewReminderTakesTheFirstProject)
{
    ASSERT_EQ(gui().find<QComboBox>("reminderProject")->count(),
              1); // a first run: the list holds "General"
    add(QStringLiteral("Buffer"), at(2024, 3, 15, 11, 0));
    EXPECT_EQ(rc().reminderAt(0)->project(), QStringLiteral("General"));
}

} // namespace
