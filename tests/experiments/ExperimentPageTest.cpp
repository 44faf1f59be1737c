// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExperimentFixture.h"
#include "projects/ProjectController.h"

#include <QDir>
#include <QFile>
#include <QStatusBar>
#include <QTest>

namespace {

using ExperimentPage = ExperimentsTest;

// Drives the experiment page as a user would, through the drawer's fields, the buttons, the table
// and the pop-ups, then checks the outcome in the table, the controller and the store. The tests
// set or advance the clock themselves; unless a test sets it, experiments here start at 10:30 on
// the 15th. startExperiment takes a name, then days, hours and minutes. Rows are sorted by stop
// time, so the row a test expects follows from start plus length, not from the order of the calls.
// Most checks of the store come after an ASSERT on its size, because they index into the result.
TEST_F(ExperimentPage, StartPutsTheSelectedRowInTheTableAndTheRecordInTheFile)
{
    // With no store file beforehand, the record read back further down can only come from this
    // start.
    EXPECT_FALSE(QFile::exists(dataFile(ExperimentList::kStoreFileName)));
    clock().set(at(15, 10, 0, 0));
    startExperiment(QStringLiteral("PCR run"), 0, 1, 30);

    ASSERT_EQ(table()->model()->rowCount(), 1);
    EXPECT_EQ(selectedRow(), 0);
    EXPECT_EQ(cell(0, 0), QStringLiteral("PCR run"));
    // Column 3 shows the time left here, which equals the full length because the clock has not
    // moved since the start.
    EXPECT_EQ(cell(0, 3), QStringLiteral("1:30"));
    EXPECT_EQ(cell(0, 4), QStringLiteral("0d 01h 30m"));
    EXPECT_FALSE(drawer()->isOpen());
    // A start empties the editor, so no length is left that could be started a second time.
    EXPECT_FALSE(widget<QPushButton>("experimentStartButton")->isEnabled());
    EXPECT_EQ(text("experimentName"), QString());

    const auto stored = storedExperiments();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->name(), QStringLiteral("PCR run"));
    // One hour and 30 minutes are 3600 + 1800 = 5400 seconds; counted from 10:00 they give the
    // stop at 11:30 checked below.
    EXPECT_EQ(stored[0]->time(), 5400);
    EXPECT_EQ(stored[0]->duration(), QStringLiteral("0d 01h 30m"));
    EXPECT_EQ(stored[0]->stoptime(), QStringLiteral("11:30"));
    EXPECT_EQ(stored[0]->startdate().compare(at(15, 10, 0, 0)), 0);
    EXPECT_TRUE(stored[0]->logging());
}

TEST_F(ExperimentPage, NewRowsComeInStopOrderWithTheNewOneSelected)
{
    // All three start at the same moment, so the lengths alone decide the order: the stops are
    // 13:30, 10:50 and 11:30.
    startExperiment(QStringLiteral("long"), 0, 3, 0);
    startExperiment(QStringLiteral("short"), 0, 0, 20);
    startExperiment(QStringLiteral("middle"), 0, 1, 0);
    ASSERT_EQ(controller().experimentCount(), 3);
    EXPECT_EQ(cell(0, 0), QStringLiteral("short"));
    EXPECT_EQ(cell(1, 0), QStringLiteral("middle"));
    EXPECT_EQ(cell(2, 0), QStringLiteral("long"));
    // The selection follows the new record to its sorted place. "middle" was added last but
    // belongs between the other two, so neither the first nor the last row would be right.
    EXPECT_EQ(selectedRow(), 1);
}

TEST_F(ExperimentPage, EditShowsTheTimeLeftAndUpdateMovesTheStop)
{
    startExperiment(QStringLiteral("Gel"), 0, 1, 0);
    clock().advance(20 * 60 + 30); // 10:50:30, 39.5 minutes left
    selectRow(0);
    shell().editItem();
    ASSERT_TRUE(drawer()->isOpen());
    EXPECT_EQ(text("drawerTitle"), QStringLiteral("Edit Experiment:"));
    EXPECT_EQ(widget<QPushButton>("experimentStartButton")->text(), QStringLiteral("Update"));
    EXPECT_EQ(text("experimentName"), QStringLiteral("Gel"));
    EXPECT_EQ(text("experimentHourDuration"), QStringLiteral("0"));
    // The 39.5 minutes left are cut to whole minutes, not rounded up.
    EXPECT_EQ(text("experimentMinuteDuration"), QStringLiteral("39"));
    // The end time comes from the real stop at 11:30. Adding the 39 minutes shown to 10:50 would
    // give 11:29.
    EXPECT_EQ(text("experimentEndTimeHour"), QStringLiteral("11"));
    EXPECT_EQ(text("experimentEndTimeMinute"), QStringLiteral("30"));

    type("experimentName", QStringLiteral("Gel, longer"));
    // Only the hours are typed, so the 39 minutes already shown stay and the new time left is 2 h
    // 39 min.
    type("experimentHourDuration", QStringLiteral("2"));
    click("experimentStartButton");

    EXPECT_FALSE(drawer()->isOpen());
    EXPECT_EQ(text("drawerTitle"), QStringLiteral("New Experiment:"));
    EXPECT_EQ(widget<QPushButton>("experimentStartButton")->text(), QStringLiteral("Start"));
    EXPECT_FALSE(controller().isEditing());
    const auto stored = storedExperiments();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->name(), QStringLiteral("Gel, longer"));
    // Now plus the 2 h 39 min entered, counted from the start 20.5 minutes ago.
    EXPECT_DOUBLE_EQ(stored[0]->time(), 1230 + 2 * 3600 + 39 * 60);
    // The total is 1230 + 9540 = 10770 seconds, or 2 h 59 min 30 s, and the text drops the half
    // minute. The stop is 13:29:30 for the same reason and reads 13:29.
    EXPECT_EQ(stored[0]->duration(), QStringLiteral("0d 02h 59m"));
    EXPECT_EQ(stored[0]->stoptime(), QStringLiteral("13:29"));
    EXPECT_EQ(selectedRow(), 0);
}

TEST_F(ExperimentPage, UpdateOfAnExperimentThatLeftTheStoreTouchesNothing)
{
    startExperiment(QStringLiteral("first"), 0, 1, 0);
    startExperiment(QStringLiteral("second"), 0, 2, 0);
    // Row 0 is "first", which stops at 11:30, an hour before "second".
    selectRow(0);
    shell().editItem();
    ASSERT_TRUE(controller().isEditing());
    // Deleted while the editor is open.
    shell().deleteItem();
    // Answer 1 confirms the deletion. The editor still refers to the deleted record afterwards.
    ASSERT_TRUE(sheets->answer(1));
    ASSERT_EQ(controller().experimentCount(), 1);

    // A changed length makes a misdirected update visible: if it landed on the remaining record,
    // that one would no longer have its 7200 seconds.
    type("experimentMinuteDuration", QStringLiteral("5"));
    click("experimentStartButton");
    EXPECT_FALSE(drawer()->isOpen());
    EXPECT_FALSE(controller().isEditing());
    // The update is dropped, but the user is told so in the status bar; the wording is left open
    // here.
    EXPECT_FALSE(window->statusBar()->currentMessage().isEmpty());
    const auto stored = storedExperiments();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->name(), QStringLiteral("second"));
    EXPECT_EQ(stored[0]->time(), 7200);
}

TEST_F(ExperimentPage, DeleteAsksAndOnlyDeleteRemoves)
{
    startExperiment(QStringLiteral("keep"), 0, 2, 0);
    startExperiment(QStringLiteral("drop"), 0, 1, 0);
    // "drop" was added second but stops first, at 11:30 against 12:30, so it is row 0.
    selectRow(0);
    shell().deleteItem();
    // deleteItem only puts the question and returns. Nothing is removed until the alert is
    // answered, which is why the test can inspect it while it is pending.
    ASSERT_EQ(sheets->pendingAlertCount(), 1);
    const auto *alert = sheets->pendingAlert();
    EXPECT_EQ(alert->title, QStringLiteral("Warning!"));
    EXPECT_EQ(alert->message,
              QStringLiteral("Are you sure you want to delete the selected experiment?"));
    EXPECT_EQ(alert->defaultButton, QStringLiteral("Delete"));
    EXPECT_EQ(alert->alternateButton, QStringLiteral("Don't Delete"));
    EXPECT_EQ(alert->otherButton, QString());
    EXPECT_EQ(alert->parent, window.get());

    // Answer 0 stands for "Don't Delete" and must leave both the list and the file as they were.
    sheets->answer(0);
    EXPECT_EQ(controller().experimentCount(), 2);
    EXPECT_EQ(storedExperiments().size(), 2u);

    // The row is not selected again: a refused deletion has to keep the selection, or this second
    // request would raise no question.
    shell().deleteItem();
    sheets->answer(1);
    ASSERT_EQ(controller().experimentCount(), 1);
    EXPECT_EQ(cell(0, 0), QStringLiteral("keep"));
    const auto stored = storedExperiments();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->name(), QStringLiteral("keep"));

    // Nothing selected: no question.
    table()->clearSelection();
    // "keep" is still in the table, so it is the missing selection and not an empty list that
    // suppresses the question.
    shell().deleteItem();
    EXPECT_EQ(sheets->pendingAlertCount(), 0);
}

TEST_F(ExperimentPage, NextAndPreviousWrapAndNeedASelection)
{
    startExperiment(QStringLiteral("a"), 0, 1, 0);
    table()->clearSelection();
    shell().nextItem();
    // -1 means no selected row. Next does not pick a first row by itself.
    EXPECT_EQ(selectedRow(), -1);
    selectRow(0);
    shell().nextItem();
    EXPECT_EQ(selectedRow(), 0); // a single row stays selected
    shell().previousItem();
    EXPECT_EQ(selectedRow(), 0);

    startExperiment(QStringLiteral("b"), 0, 2, 0);
    startExperiment(QStringLiteral("c"), 0, 3, 0);
    // The stops are 11:30, 12:30 and 13:30, so "c" is last and, being new, selected. From there
    // Next wraps from 2 to 0 and Previous goes back from 0 to 2.
    EXPECT_EQ(selectedRow(), 2);
    shell().nextItem();
    EXPECT_EQ(selectedRow(), 0);
    shell().previousItem();
    EXPECT_EQ(selectedRow(), 2);
    shell().previousItem();
    EXPECT_EQ(selectedRow(), 1);
}

TEST_F(ExperimentPage, TimeDisplayPopUpChoosesTheFourthColumn)
{
    startExperiment(QStringLiteral("overnight"), 1, 0, 0); // 10:30
    clock().advance(60);
    startExperiment(QStringLiteral("soon"), 0, 3, 0); // 10:31
    // The clock now reads 12:35, which is 2:05 after the first start and 2:04 after the second.
    clock().advance(124 * 60);
    // Advancing the clock does not by itself refresh the rows, so the refresh is requested before
    // the texts are compared.
    controller().updateExperiments();
    auto *popUp = widget<QComboBox>("timeDisplayPopUp");
    struct Case
    {
        // Pop-up entry to reach, followed by the texts expected in the fourth column of the first
        // two rows.
        int index;
        const char *row0;
        const char *row1;
    };
    // Down the pop-up and back up; each step is the user's choice.
    const Case cases[] = {{1, "2:04", "2:05"},   {2, "10:31", "10:30"}, {3, "13:31", "16/3"},
                          {2, "10:31", "10:30"}, {1, "2:04", "2:05"},   {0, "0:56", "21:55"}};
    int current = popUp->currentIndex();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        // One key press moves one entry, so neighbouring cases must differ by exactly one index.
        // The ASSERT below stops the test if a step goes astray.
        QTest::keyClick(popUp, c.index > current ? Qt::Key_Down : Qt::Key_Up);
        current = popUp->currentIndex();
        ASSERT_EQ(current, c.index);
        // Row 0 is "soon", since it stops at 13:31 today and "overnight" only at 10:30 tomorrow.
        // Its time left is 13:31 - 12:35 = 0:56. No refresh is requested in the loop: the choice
        // itself must rewrite the cells.
        EXPECT_EQ(cell(0, 3), QLatin1StringView(c.row0));
        // A stop on another day appears as a date, hence "16/3" for entry 3, while the start at
        // 10:30 today still appears as a time.
        EXPECT_EQ(cell(1, 3), QLatin1StringView(c.row1));
    }
}

TEST_F(ExperimentPage, NewOrEditWhileOpenClosesAndDropsTheTyping)
{
    startExperiment(QStringLiteral("running"), 0, 1, 0);
    shell().newItem();
    type("experimentName", QStringLiteral("half typed"));
    // With the drawer open, the same command closes it again and discards the typing.
    shell().newItem();
    EXPECT_FALSE(drawer()->isOpen());
    EXPECT_EQ(text("experimentName"), QString());

    // Edit without a selection does nothing; a double-click opens and closes the editor.
    table()->clearSelection();
    shell().editItem();
    EXPECT_FALSE(drawer()->isOpen());
    // visualRect gives viewport coordinates, so the clicks below go to the viewport and not to the
    // table itself.
    const QRect cellRect = table()->visualRect(table()->model()->index(0, 0));
    // A double-click is a click and then the second press.
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, cellRect.center());
    EXPECT_EQ(selectedRow(), 0);
    QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {}, cellRect.center());
    EXPECT_TRUE(drawer()->isOpen());
    EXPECT_EQ(drawer()->contentView(), widget("drawerExperiment"));
    EXPECT_TRUE(controller().isEditing());
    // No single click is needed first this time, because the row is still selected. Closing this
    // way must also end the edit, or the next Start would act as an Update.
    QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {}, cellRect.center());
    EXPECT_FALSE(drawer()->isOpen());
    EXPECT_FALSE(controller().isEditing());
    EXPECT_EQ(text("drawerTitle"), QStringLiteral("New Experiment:"));
}

// --- The editor's two ways of giving the length ---------------------------------------

struct LengthCase
{
    // Becomes the last part of the test's name, so it must be unique within the suite and made of
    // letters and digits.
    const char *name;
    int hour, minute;    // the clock
    const char *days;    // typed first (nullptr: left alone)
    const char *field;   // then this field
    const char *typed;   // gets this text, typed (or pasted, after a '|')
    // The order must match that of the field names in the test body, which walks both by the same
    // index.
    const char *want[5]; // days, hours, minutes, end hour, end minute afterwards
};

// Adds the parameter to the page's fixture, so that a case can use the same clock, shell and
// typing helpers as the plain tests.
class EditorLengths : public ExperimentsTest, public ::testing::WithParamInterface<LengthCase>
{
};

TEST_P(EditorLengths, LengthAndEndTimeKeepInStep)
{
    const LengthCase c = GetParam();
    // The 20 seconds are there to be ignored: from 22:00:20 to an end at 22:30 the editor must
    // still give 30 minutes.
    clock().set(at(15, c.hour, c.minute, 20));
    shell().newItemFromMenu(QStringLiteral("New Experiment"));
    if (c.days)
        type("experimentDayDuration", QLatin1StringView(c.days));
    // Only the days may be null. The typed text is read without a check, so each case must supply
    // one; the marker itself is skipped before pasting.
    if (c.typed[0] == '|')
        paste(c.field, QLatin1StringView(c.typed + 1));
    else
        type(c.field, QLatin1StringView(c.typed));
    const char *names[] = {"experimentDayDuration", "experimentHourDuration",
                           "experimentMinuteDuration", "experimentEndTimeHour",
                           "experimentEndTimeMinute"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(text(names[i]), QLatin1StringView(c.want[i])) << names[i];
    // The stepper mirrors the hours field in each case, including the one that shows 24 hours, so
    // its range has to reach at least that far.
    EXPECT_EQ(widget<QSpinBox>("experimentStepperHours")->value(), text(names[1]).toInt());
}

// Typed lengths carry upwards: 1500 minutes are 25 hours, shown as 1 day and 1 hour. A typed end
// time sets only hours and minutes and leaves the days alone, so an end at the present minute
// shows 24 hours beside the 2 days instead of a third day. Values out of range wrap without
// carrying: minute 75 becomes 15, and as 10:15 has passed, the length is 23:45 until tomorrow.
// Hour 30 becomes 6 in the same way.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditorLengths,
    ::testing::Values(LengthCase{"NinetyMinutes",
                                 10,
                                 30,
                                 nullptr,
                                 "experimentMinuteDuration",
                                 "90",
                                 {"0", "1", "30", "12", "0"}},
                      LengthCase{"ThirtyHours",
                                 10,
                                 30,
                                 nullptr,
                                 "experimentHourDuration",
                                 "30",
                                 {"1", "6", "0", "16", "30"}},
                      LengthCase{"MinutesCarryIntoDays",
                                 10,
                                 30,
                                 nullptr,
                                 "experimentMinuteDuration",
                                 "|1500",
                                 {"1", "1", "0", "11", "30"}},
                      LengthCase{"EndLaterToday",
                                 22,
                                 0,
                                 "2",
                                 "experimentEndTimeMinute",
                                 "30",
                                 {"2", "0", "30", "22", "30"}},
                      LengthCase{"EndTomorrowMorning",
                                 22,
                                 0,
                                 "2",
                                 "experimentEndTimeHour",
                                 "6",
                                 {"2", "8", "0", "6", "0"}},
                      LengthCase{"EndAtThePresentMinuteIsADay",
                                 22,
                                 0,
                                 "2",
                                 "experimentEndTimeHour",
                                 "22",
                                 {"2", "24", "0", "22", "0"}},
                      LengthCase{"EndMinute75",
                                 10,
                                 30,
                                 nullptr,
                                 "experimentEndTimeMinute",
                                 "75",
                                 {"0", "23", "45", "10", "15"}},
                      LengthCase{"EndHour30",
                                 10,
                                 30,
                                 nullptr,
                                 "experimentEndTimeHour",
                                 "30",
                                 {"0", "20", "0", "6", "30"}},
                      // Beyond 2^31 seconds the length stops at the longest one.
                      LengthCase{"TooManyDays",
                                 10,
                                 30,
                                 nullptr,
                                 "experimentDayDuration",
                                 "99999",
                                 {"24855", "3", "14", "13", "44"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ExperimentPage, EndTimeSixThirtyAtTenPmIsEightAndAHalfHours)
{
    clock().set(at(15, 22, 0, 0));
    shell().newItem();
    // The end lies before the present time of day and so means tomorrow: 2 hours to midnight plus
    // 6:30 make 8:30.
    type("experimentEndTimeHour", QStringLiteral("6"));
    type("experimentEndTimeMinute", QStringLiteral("30"));
    EXPECT_EQ(text("experimentHourDuration"), QStringLiteral("8"));
    EXPECT_EQ(text("experimentMinuteDuration"), QStringLiteral("30"));
    // Crossing midnight does not count as a day; the length is under 24 hours.
    EXPECT_EQ(text("experimentDayDuration"), QStringLiteral("0"));
}

TEST_F(ExperimentPage, StartNeedsAPositiveLengthField)
{
    shell().newItem();
    auto *start = widget<QPushButton>("experimentStartButton");
    EXPECT_FALSE(start->isEnabled());
    // At 10:30 an end hour of 9 means 9:30 tomorrow, which fills in 23 hours.
    type("experimentEndTimeHour", QStringLiteral("9")); // hours follow: enabled
    EXPECT_TRUE(start->isEnabled());
    type("experimentHourDuration", QStringLiteral("0"));
    type("experimentMinuteDuration", QStringLiteral("0"));
    EXPECT_FALSE(start->isEnabled());

    // One day and minus 24 hours: allowed, and finished at the first tick.
    type("experimentDayDuration", QStringLiteral("1"));
    // The fields are judged one by one and not by their sum: the 1 in the days enables the button
    // although 24 - 24 hours leave nothing.
    paste("experimentHourDuration", QStringLiteral("-24"));
    EXPECT_TRUE(start->isEnabled());
    click("experimentStartButton");
    ASSERT_EQ(controller().experimentCount(), 1);
    EXPECT_EQ(controller().experimentAt(0)->time(), 0);
}

TEST_F(ExperimentPage, TheLongestLengthFitsThirtyTwoBits)
{
    // The days alone come to more than 8.6 billion seconds, far past 2^31, so the total has to be
    // limited before it is stored.
    startExperiment(QStringLiteral("forever"), 99999, 99999, 999999);
    ASSERT_EQ(controller().experimentCount(), 1);
    EXPECT_EQ(controller().experimentAt(0)->time(), double(ExperimentLength::kMaxSeconds));
    EXPECT_LT(controller().experimentAt(0)->time(), 2147483648.0);
    // 24855 days, 3 hours and 14 minutes are 2147483640 seconds, 8 short of 2^31; the text leaves
    // out any seconds above that.
    EXPECT_EQ(controller().experimentAt(0)->duration(), QStringLiteral("24855d 03h 14m"));
}

TEST_F(ExperimentPage, SteppersSetTheirFieldAndTheEndTime)
{
    shell().newItem();
    auto *hours = widget<QSpinBox>("experimentStepperHours");
    hours->stepUp();
    hours->stepUp();
    EXPECT_EQ(text("experimentHourDuration"), QStringLiteral("2"));
    // The end moves with the steps, from 10:30 to 12:30.
    EXPECT_EQ(text("experimentEndTimeHour"), QStringLiteral("12"));
    EXPECT_TRUE(widget<QPushButton>("experimentStartButton")->isEnabled());
    auto *minutes = widget<QSpinBox>("experimentStepperMinutes");
    // QSpinBox clamps setValue to its range, so the maximum must be at least 60 for this carry to
    // happen. The 60 minutes become a third hour and the stepper itself goes back to 0.
    minutes->setValue(60);
    EXPECT_EQ(text("experimentHourDuration"), QStringLiteral("3"));
    EXPECT_EQ(text("experimentMinuteDuration"), QStringLiteral("0"));
    EXPECT_EQ(minutes->value(), 0);
}

// --- Restart and quitting -------------------------------------------------------------------

TEST_F(ExperimentPage, RestartRestoresInStopOrderAndLogsOnce)
{
    EXPECT_FALSE(log.contains(QStringLiteral("Restoring experiments")));
    // The entries hold plain pointers to these records, which therefore have to outlive the
    // writing of the store.
    Experiment a, b, c;
    const std::pair<const char *, double> planned[] = {
        {"three", 7200}, {"one", 600}, {"two", 3600}};
    Experiment *records[] = {&a, &b, &c};
    std::vector<std::pair<CalendarDate, Experiment *>> entries;
    for (int i = 0; i < 3; ++i) {
        // The starts are 10:00, 10:01 and 10:02, so the stops are 12:00, 10:11 and 11:02. The file
        // is written in an order that differs from the stop order, which shows that restoring
        // sorts the rows.
        records[i]->setStartdate(at(15, 10, i, 0));
        records[i]->setName(QLatin1StringView(planned[i].first));
        records[i]->setTime(planned[i].second);
        entries.emplace_back(records[i]->startdate(), records[i]);
    }
    writeStore(entries);
    // Drops what was logged before, so that the count below covers the restart alone.
    log.clear();
    startProgram();
    EXPECT_EQ(log.count(QStringLiteral("Restoring experiments")), 1);
    ASSERT_EQ(table()->model()->rowCount(), 3);
    EXPECT_EQ(cell(0, 0), QStringLiteral("one"));
    EXPECT_EQ(cell(1, 0), QStringLiteral("two"));
    EXPECT_EQ(cell(2, 0), QStringLiteral("three"));
}

TEST_F(ExperimentPage, AFailedWriteShowsInTheStatusBar)
{
    // A plain file where the data folder should be: nothing can be written. (The project list
    // already created the folder at start.)
    ASSERT_TRUE(QDir(dataFolder()).removeRecursively());
    // Opening for writing creates the file, which is possible only because the folder of that name
    // was removed first.
    QFile blocker(dataFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    startExperiment(QStringLiteral("unsaved"), 0, 1, 0);
    EXPECT_EQ(controller().experimentCount(), 1); // kept in memory
    // The failed write is reported but does not undo the start.
    EXPECT_FALSE(window->statusBar()->currentMessage().isEmpty());
}

} // namespace

namespace {

TEST_F(ExperimentPage, ARenamedProjectLeavesTheExperimentUnderItsOldName)
{
    startExperiment(QStringLiteral("Digest"), 0, 2, 0);
    ASSERT_EQ(cell(0, 2), QStringLiteral("General")); // a new experiment takes the first project

    ProjectController *projects = window->projectController();
    // Row 0 is the only project, so after the rename no project called "General" is left in the
    // list.
    projects->setObjectValueForRow(QStringLiteral("Genomics"), 0);
    ASSERT_EQ(projects->projectArray(), QStringList{QStringLiteral("Genomics")});

    // The row and the stored record keep the text they were filed under.
    controller().updateExperiments();
    EXPECT_EQ(cell(0, 2), QStringLiteral("General"));
    // Writes the list again after the rename. Without this the check would read the record saved
    // at the start, before the name changed.
    controller().list()->store();
    const auto stored = storedExperiments();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->project(), QStringLiteral("General"));

    // Editing it shows its own project set apart from the list; Update keeps it there.
    selectRow(0);
    controller().prepareEdit();
    auto *popUp = widget<QComboBox>("experimentProject");
    EXPECT_EQ(popUp->currentText(), QStringLiteral("General"));
    // QComboBox counts a separator as an item, so the experiment's own project is at index 2 and
    // not 1.
    EXPECT_EQ(popUp->currentIndex(), 2); // "Genomics", the separator, "General"
    // Nothing was changed in the editor. The Update must take the project shown and not fall back
    // to the first one in the list.
    click("experimentStartButton");
    EXPECT_EQ(controller().experimentAt(0)->project(), QStringLiteral("General"));
    EXPECT_EQ(storedExperiments()[0]->project(), QStringLiteral("General"));
}

} // namespace
