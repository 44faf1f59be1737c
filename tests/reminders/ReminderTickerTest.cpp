// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReminderFixture.h"

namespace {

using TickerTest = ReminderTest;

// Nothing here waits for real time: fire() runs the tick at once. At 10:31:01 the tick rings and
// brings the application forward straight away, while the sheet only gets its timer started, with
// an interval of 300 ms.
TEST_F(TickerTest, TheTickerRunsEveryFiveSecondsAndTheSheetComesAfterAFifthOfASecond)
{
    EXPECT_TRUE(rc().ticker()->isActive());
    EXPECT_FALSE(rc().ticker()->isSingleShot());
    EXPECT_EQ(rc().ticker()->interval(), 5000);
    add(QStringLiteral("Buffer"), at(2024, 3, 15, 10, 31));
    clock().advance(61);
    rc().ticker()->fire();
    EXPECT_EQ(alarms, 1);
    EXPECT_EQ(activations, 1);
    EXPECT_TRUE(rc().sheetTimer()->isActive());
    EXPECT_EQ(rc().sheetTimer()->interval(), 300);
    EXPECT_TRUE(sheets->modalPanels().isEmpty()); // not before the delay
}

// The next due time is counted from the old one, 09:00, and not from 09:03 when the sheet was
// closed; otherwise a daily reminder would drift later each time.
TEST_F(TickerTest, ADailyReminderHandledThreeMinutesLateIsNextDueTheNextDayAtTheSameTime)
{
    clock().set(at(2024, 3, 15, 8, 0));
    add(QStringLiteral("Buffer"), at(2024, 3, 15, 9, 0), 1);
    clock().set(at(2024, 3, 15, 9, 3));
    EXPECT_EQ(tickAndClose(), QStringLiteral("Buffer!"));
    ASSERT_EQ(rc().count(), 1);
    const Reminder *r = rc().reminderAt(0);
    EXPECT_EQ(r->duedate().compare(at(2024, 3, 16, 9, 0)), 0);
    EXPECT_EQ(r->duetime(), QStringLiteral("Sat 16 Mar 2024 09:00"));
    EXPECT_FALSE(r->finished());
    EXPECT_EQ(tickAndClose(), QString()); // pending again
    EXPECT_EQ(storedCount(), 1);
}

// Each closed sheet moves the date by a single day. The 15th, 16th, 17th and 18th at 10:31 have
// all passed by the 18th at 22:31, which gives four sheets and four alarms; the 19th at 10:31 is
// twelve hours ahead and ends the run.
TEST_F(TickerTest, ADailyReminderOverdueByThreeAndAHalfDaysRaisesItsSheetOncePerMissedDay)
{
    add(QStringLiteral("Buffer"), at(2024, 3, 15, 10, 31), 1);
    window.reset(); // the application is not running for three and a half days
    clock().set(at(2024, 3, 18, 22, 31));
    restart();
    ASSERT_TRUE(rc().reminderAt(0)->finished()); // finished as soon as it is read

    EXPECT_EQ(handleAllDue(), QStringList(4, QStringLiteral("Buffer!")));
    EXPECT_EQ(alarms, 4);
    ASSERT_EQ(rc().count(), 1);
    EXPECT_EQ(rc().reminderAt(0)->duedate().compare(at(2024, 3, 19, 10, 31)), 0);
    EXPECT_NEAR(rc().reminderAt(0)->secondsTillDue(), 12 * 3600, 1);
}

// The clocks go forward on 31 March 2024, so the week from one 17:30 to the next is an hour short:
// 604800 - 3600 = 601200 seconds. Adding a fixed number of seconds would give 18:30.
TEST_F(TickerTest, AWeeklyReminderKeepsItsTimeAcrossTheChangeToSummerTime)
{
    add(QStringLiteral("Seminar"), at(2024, 3, 29, 17, 30), 3);
    clock().set(at(2024, 3, 29, 17, 30, 1));
    EXPECT_EQ(tickAndClose(), QStringLiteral("Seminar!"));
    const CalendarDate next = rc().reminderAt(0)->duedate();
    EXPECT_EQ(next.format(QStringLiteral("%a %d %H:%M")), QStringLiteral("Fri 05 17:30"));
    EXPECT_EQ(next.timeIntervalSinceDate(at(2024, 3, 29, 17, 30)), 7 * 86400 - 3600);
}

struct RepeatCase
{
    int index;
    CalendarDate from;
    CalendarDate to;
};

// Gives the cases below a time of 09:00 unless another matters; the plain TEST has no fixture and
// so no at().
CalendarDate berlin(int y, int mo, int d, int h = 9, int mi = 0)
{
    return CalendarDate::fromFields(y, mo, d, h, mi, 0, QTimeZone("Europe/Berlin"));
}

// Indexes 1 and 2 add days, 3 to 5 weeks, 6 to 10 months and 11 a year; 0 and indexes outside the
// list leave the date as it is. A day the target month lacks runs on: 31 January plus a month is
// 31 February, which is 3 March after the 28 days of 2025 and 2 March after the 29 of 2024.
TEST(ReminderRepeats, EachChoiceAddsItsCalendarUnitsInTheDueDatesZone)
{
    const RepeatCase cases[] = {
        {0, berlin(2024, 1, 31), berlin(2024, 1, 31)},
        {1, berlin(2024, 2, 28), berlin(2024, 2, 29)},
        {2, berlin(2024, 12, 31), berlin(2025, 1, 2)},
        {3, berlin(2024, 10, 25, 17, 30), berlin(2024, 11, 1, 17, 30)}, // back to winter time
        {4, berlin(2024, 3, 1), berlin(2024, 3, 15)},
        {5, berlin(2024, 3, 1), berlin(2024, 3, 22)},
        {6, berlin(2024, 1, 15), berlin(2024, 2, 15)},
        {6, berlin(2025, 1, 31), berlin(2025, 3, 3)}, // 31 February rolls over into March
        {6, berlin(2024, 1, 31), berlin(2024, 3, 2)},
        {7, berlin(2024, 11, 30), berlin(2025, 1, 30)},
        {8, berlin(2024, 1, 10), berlin(2024, 4, 10)},
        {9, berlin(2024, 1, 10), berlin(2024, 5, 10)},
        {10, berlin(2024, 8, 10), berlin(2025, 2, 10)},
        {11, berlin(2024, 3, 15), berlin(2025, 3, 15)},
        {12, berlin(2024, 3, 15), berlin(2024, 3, 15)},
        {-1, berlin(2024, 3, 15), berlin(2024, 3, 15)},
    };
    for (const RepeatCase &c : cases) {
        const CalendarDate next = Reminder::nextDueDate(c.from, c.index);
        EXPECT_EQ(next.compare(c.to), 0) << c.index << ": " << next.description().toStdString()
                                         << " from " << c.from.description().toStdString();
        EXPECT_EQ(next.timeZoneName(), c.from.timeZoneName());
    }
}

// The clock is set to 20 January first, so that the due date lies ahead and Set accepts it. The
// roll-over to 3 March then has to come through the sheet as well as through the bare calculation.
TEST_F(TickerTest, MonthlyFrom31JanuaryThroughTheSheet)
{
    clock().set(at(2025, 1, 20, 9, 0));
    add(QStringLiteral("Invoice"), at(2025, 1, 31, 9, 0), 6);
    clock().set(at(2025, 1, 31, 9, 1));
    EXPECT_EQ(tickAndClose(), QStringLiteral("Invoice!"));
    EXPECT_EQ(rc().reminderAt(0)->duetime(), QStringLiteral("Mon 03 Mar 2025 09:00"));
}

// The rows stand in due order, so First comes first although it was added second. One tick finds
// both and rings once; closing the first sheet removes its reminder, and the following tick brings
// the second.
TEST_F(TickerTest, TwoDueAtOneTickComeOneAfterTheOtherInTableOrder)
{
    add(QStringLiteral("Second"), at(2024, 3, 15, 10, 33));
    add(QStringLiteral("First"), at(2024, 3, 15, 10, 32));
    clock().set(at(2024, 3, 15, 10, 40));
    rc().list().checkDue();
    EXPECT_EQ(alarms, 1); // both ring at once
    rc().sheetTimer()->fire();
    EXPECT_EQ(duePanel().find<QLabel>("finishedTitle")->text(), QStringLiteral("First!"));
    EXPECT_EQ(names(), QStringList{QStringLiteral("Second")});
    // The second sheet follows the first, without ringing again.
    EXPECT_EQ(tickAndClose(), QStringLiteral("Second!"));
    EXPECT_EQ(alarms, 1);
    EXPECT_EQ(rc().count(), 0);
    EXPECT_EQ(storedCount(), 0);
}

// This handler replaces the fixture's, so it has to close the sheet itself, after reading the
// fields. By 6 March 09:06 both reminders are due, Buffer since the day before, yet the sheet
// gives just the time.
TEST_F(TickerTest, TheDueSheetShowsTheReminder)
{
    clock().set(at(2007, 3, 5, 8, 0));
    add(QStringLiteral("Buffer"), at(2007, 3, 5, 9, 5), 0, QStringLiteral("Make PBS"), false);
    add(QStringLiteral("Gel"), at(2007, 3, 6, 9, 5), 1, QStringLiteral(""), true);
    QStringList seen;
    sheets->onModal = [&](QWidget *panel) {
        EXPECT_EQ(panel, static_cast<QWidget *>(gui().find<QDialog>("reminderFinishedPanel")));
        seen << duePanel().find<QLabel>("finishedTitle")->text()
             << duePanel().find<QLabel>("finishedReminderName")->text()
             << duePanel().find<QLabel>("finishedDuetime")->text()
             << duePanel().find<QLabel>("finishedRepeat")->text()
             << (duePanel().find<QCheckBox>("finishedLogging")->isChecked() ? QStringLiteral("log")
                                                                            : QStringLiteral("-"));
        rc().dueSheet().closeFinishedSheet();
    };
    clock().set(at(2007, 3, 6, 9, 6));
    handleAllDue(2);
    EXPECT_EQ(seen, (QStringList{"Buffer!", "Make PBS", "Due at 09:05", "Not Repeated", "-", "Gel!",
                                 "", "Due at 09:05", "Repeated Daily", "log"}));
    EXPECT_EQ(sheets->stopCount(), 2);
}

// Buffer is closed with the log box on and Gel with it off, so exactly one entry and one save may
// follow. The entry is headed 10:45, when the sheet was closed, not 10:31, when the reminder was
// due.
TEST_F(TickerTest, TheLogBoxDecidesTheJournalEntryAndANonRepeatingReminderGoes)
{
    gui().find<QComboBox>("reminderProject")->clear(); // the project list fills it with its own
    gui().find<QComboBox>("reminderProject")->addItem(QStringLiteral("General"));
    add(QStringLiteral("Buffer"), at(2024, 3, 15, 10, 31), 0, QStringLiteral("Make PBS"));
    add(QStringLiteral("Gel"), at(2024, 3, 15, 10, 32), 0);
    clock().set(at(2024, 3, 15, 10, 45));
    logLines.clear();

    EXPECT_EQ(tickAndClose(true), QStringLiteral("Buffer!"));
    // The entry goes in front of the new journal's final carriage return.
    EXPECT_EQ(journalText(), QStringLiteral("Corvantimble Logbook \r"
                                            "\r\rFri 15 March 2024 10:45 \tElapsed: Buffer \r"
                                            "Project:\t\t General \r"
                                            "Entered at:\t\t Fri 15 Mar 2024 10:30 \r"
                                            "Description:\t Make PBS \r"
                                            "\r"));
    EXPECT_EQ(saveLabjournalPosts, 1);
    EXPECT_EQ(logLines, QStringList{QStringLiteral("YWriting")});

    EXPECT_EQ(tickAndClose(false), QStringLiteral("Gel!"));
    EXPECT_EQ(saveLabjournalPosts, 1);
    EXPECT_EQ(rc().count(), 0);
    EXPECT_EQ(storedCount(), 0);
}

// The entry goes between Notes and its final line break: the two breaks in front belong to the
// entry, and the old break ends up behind the entry's own last one.
TEST_F(TickerTest, TheJournalEntryGoesBeforeTheJournalsLastCharacter)
{
    gui().find<QTextEdit>("labjournalTextView")->setPlainText(QStringLiteral("Notes\n"));
    add(QStringLiteral("Buffer"), at(2024, 3, 15, 10, 31));
    clock().set(at(2024, 3, 15, 10, 45));
    tickAndClose(true);
    EXPECT_TRUE(journalText().startsWith(QStringLiteral("Notes\r\rFri 15 March 2024 10:45")));
    EXPECT_TRUE(journalText().endsWith(QStringLiteral("Description:\t  \r\r")));
}

// The answer is the value given to the alert: 1 is Yes, -1 is No and 0 is Cancel.
struct AnswerCase
{
    int answer;
    int repeatIndex;
    bool logged;
    int remaining;
    int dueDay; // of the reminder left, when one is
};

// googletest finds this by the argument's type and uses it to describe the case in its output.
void PrintTo(const AnswerCase &c, std::ostream *os)
{
    *os << "answer " << c.answer << ", repeat " << c.repeatIndex;
}

class LogQuestion : public ReminderTest, public ::testing::WithParamInterface<AnswerCase>
{
};

// Finishing by hand does not wait for the due time: the clock is still at 15 March, the reminder
// due on the 16th. The button decides the logging, the repeat what becomes of the reminder.
TEST_P(LogQuestion, EachAnswerLogsRemovesOrMovesOnAsItSays)
{
    const AnswerCase &c = GetParam();
    add(QStringLiteral("Buffer"), at(2024, 3, 16, 9, 0), c.repeatIndex);
    ItemTableModel::selectRow(gui().find<QTableView>("reminderTableView"), 0);
    rc().finishReminder();
    ASSERT_EQ(sheets->alerts().size(), 1u);
    const SheetsTestDouble::Alert &a = sheets->alerts()[0];
    EXPECT_EQ(a.title, QStringLiteral("Attention!"));
    EXPECT_EQ(a.message, QStringLiteral("Do you want to log the due reminder item?"));
    EXPECT_EQ(a.defaultButton, QStringLiteral("Yes"));
    EXPECT_EQ(a.alternateButton, QStringLiteral("Cancel"));
    EXPECT_EQ(a.otherButton, QStringLiteral("No"));
    sheets->answer(c.answer);

    EXPECT_EQ(saveLabjournalPosts, c.logged ? 1 : 0);
    EXPECT_EQ(journalText().contains(QStringLiteral("Elapsed: Buffer")), c.logged);
    ASSERT_EQ(rc().count(), c.remaining);
    if (c.remaining) {
        EXPECT_EQ(rc().reminderAt(0)->duedate().dayOfMonth(), c.dueDay);
    }
    EXPECT_EQ(storedCount(), c.remaining);
}

// Counted from the 16th: Cancel leaves the 16th, Yes on a daily reminder gives the 17th and No on
// a weekly one the 23rd. Without a repeat, Yes and No both remove it, and the due day of 0 is not
// looked at.
INSTANTIATE_TEST_SUITE_P(Answers, LogQuestion,
                         ::testing::Values(AnswerCase{1, 0, true, 0, 0},
                                           AnswerCase{-1, 0, false, 0, 0},
                                           AnswerCase{0, 0, false, 1, 16},
                                           AnswerCase{1, 1, true, 1, 17},
                                           AnswerCase{-1, 3, false, 1, 23}));

// Both questions are open when the due sheet takes Buffer away. Gel then stands in the row Buffer
// had, so an answer that went by row and not by reminder would log or delete the wrong one.
TEST_F(TickerTest, AnAnswerForAReminderThatHasGoneDoesNothing)
{
    add(QStringLiteral("Buffer"), at(2024, 3, 15, 10, 31));
    rc().finishReminder();
    rc().deleteReminder();
    clock().set(at(2024, 3, 15, 10, 35));
    EXPECT_EQ(tickAndClose(), QStringLiteral("Buffer!")); // the due sheet takes it away
    add(QStringLiteral("Gel"), at(2024, 3, 15, 11, 0));
    sheets->answer(1); // the log question, Yes
    sheets->answer(1); // the delete question, Delete
    EXPECT_EQ(names(), QStringList{QStringLiteral("Gel")});
    EXPECT_EQ(saveLabjournalPosts, 0);
}

// Each tick posts the items anew: one with an empty list, two with Buffer pending, one with it
// due, four in all. Day, month and hour carry no leading zero.
TEST_F(TickerTest, DockItemsNameTheFirstRowAlsoAtADueTick)
{
    rc().list().checkDue();
    ASSERT_EQ(dockItems.size(), 1);
    EXPECT_EQ(dockItems[0], (QVariantMap{{"name", "-"}, {"date", "None"}}));

    clock().set(at(2007, 3, 1, 12, 0));
    add(QStringLiteral("Buffer"), at(2007, 3, 5, 9, 5));
    rc().list().checkDue();
    rc().list().checkDue();
    ASSERT_EQ(dockItems.size(), 3);
    EXPECT_EQ(dockItems[2], (QVariantMap{{"name", "Buffer"}, {"date", "5-3-2007 9:05"}}));
    EXPECT_EQ(dockItems[1], dockItems[2]);

    // The summary menu goes on while the reminder is due and its sheet waits.
    clock().set(at(2007, 3, 5, 9, 6));
    rc().list().checkDue();
    EXPECT_EQ(alarms, 1);
    EXPECT_EQ(dockItems.size(), 4);
    EXPECT_EQ(window->corvantimbleController()->dockMenuItemsReminders,
              (QVariantMap{{"name", "Buffer"}, {"date", "5-3-2007 9:05"}}));
}

// The hook set in restart() reads the flag at each call, so changing it after the window is built
// still takes effect.
TEST_F(TickerTest, AnInactiveWindowAlsoGetsTheDesktopAlarm)
{
    // Without a session bus the notification is dropped; the tick goes on all the same.
    applicationActive = false;
    add(QStringLiteral("Buffer"), at(2024, 3, 15, 10, 31));
    clock().set(at(2024, 3, 15, 10, 35));
    EXPECT_EQ(tickAndClose(), QStringLiteral("Buffer!"));
    EXPECT_EQ(alarms, 1);
}

} // namespace
