// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSupport.h"
#include "experiments/Experiment.h"
#include "experiments/ExperimentLength.h"
#include "experiments/NextToFinish.h"
#include "reminders/Reminder.h"
#include "reminders/ReminderDateFields.h"
#include "todos/ToDo.h"

namespace {

using ExperimentLength::Length;
using ExperimentLength::TimeOfDay;

// Checks the rules behind the records' input and output: how typed lengths and end times are
// normalized, when the panel goes back to the first experiment, which reminder dates are accepted,
// and what each kind of record writes to the journal. Most rules are plain functions that take the
// current time as an argument, so the tests pass fixed Berlin dates built here instead of moving a
// clock. NextToFinish is the exception: it keeps a count between ticks, so the order of its calls
// matters.
CalendarDate berlin(int y, int mo, int d, int h, int mi)
{
    return CalendarDate::fromFields(y, mo, d, h, mi, 0, QTimeZone("Europe/Berlin"));
}

TEST(ExperimentLengthRules, TypedLengthsCarryOverAndStopAtTheLongest)
{
    // The cap is taken from kMaxSeconds through split(), so the expected value follows the
    // constant if that changes.
    const Length longest = ExperimentLength::split(double(ExperimentLength::kMaxSeconds));
    struct Case
    {
        Length typed, shown;
    };
    // Fields are days, hours, minutes, and overflow carries upwards. For {1, 47, 125}, 125 minutes
    // are 2 h 5 min, 47 + 2 = 49 hours are 2 days 1 h, and the result is {3, 1, 5}. Anything over
    // the longest length is cut to it, and the longest itself passes unchanged.
    const Case cases[] = {
        {{0, 0, 90}, {0, 1, 30}},
        {{0, 25, 0}, {1, 1, 0}},
        {{1, 47, 125}, {3, 1, 5}},
        {{0, 0, 59}, {0, 0, 59}},
        {{24855, 0, 0}, {24855, 0, 0}},
        {{24856, 0, 0}, longest}, // 2^31 seconds would not fit
        {longest, longest},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.typed.days << "d " << c.typed.hours << "h " << c.typed.minutes << "m");
        EXPECT_EQ(ExperimentLength::normalized(c.typed), c.shown);
    }
    // The longest length in seconds has to fit a signed 32-bit integer: 24855 days are
    // 2,147,472,000 s and fit, one day more does not.
    EXPECT_LE(ExperimentLength::totalSeconds(longest), qint64(INT32_MAX));
}

TEST(ExperimentLengthRules, LengthAndEndTimeFollowEachOther)
{
    // 22:00 is late enough for most ends to fall on the next day: 22:00 plus 8 h 30 min is 6:30.
    // On the night of 30 March a day has only 23 hours, so adding 86400 seconds would give 23:00
    // instead of 22:00.
    const CalendarDate now = berlin(2024, 3, 15, 22, 0);
    // A length ends on the clock ...
    EXPECT_EQ(ExperimentLength::endOf(now, {0, 8, 30}), (TimeOfDay{6, 30}));
    // ... across the change to summer time by the calendar: 31 March 2024, 02:00 is 03:00.
    EXPECT_EQ(ExperimentLength::endOf(berlin(2024, 3, 30, 22, 0), {1, 0, 0}), (TimeOfDay{22, 0}));
    // An end time gives the length up to its next showing, the days kept.
    EXPECT_EQ(ExperimentLength::untilEnd(now, {6, 30}, 2), (Length{2, 8, 30}));
    // An end equal to the present time means its next showing, tomorrow, not a length of zero. The
    // result stays at 24 hours and is not carried into a day.
    EXPECT_EQ(ExperimentLength::untilEnd(now, {22, 0}, 0), (Length{0, 24, 0})); // a whole day
    EXPECT_EQ(ExperimentLength::untilEnd(now, {22, 1}, 0), (Length{0, 0, 1}));
    // Typed end times wrap into their ranges.
    EXPECT_EQ(ExperimentLength::wrapped(25, 75), (TimeOfDay{1, 15}));
    // Hour and minute wrap separately: in the case above, 75 minutes become 15 without adding an
    // hour, giving 1:15 and not 2:15.
    EXPECT_EQ(ExperimentLength::wrapped(23, 59), (TimeOfDay{23, 59}));
}

TEST(ExperimentLengthRules, StartNeedsAPositiveLengthAndAnUpdateCountsTheTimeRun)
{
    EXPECT_FALSE(ExperimentLength::isStartable({0, 0, 0}));
    EXPECT_TRUE(ExperimentLength::isStartable({0, 0, 1}));
    // A length over the limit is refused here, whereas normalized() cuts it down.
    EXPECT_FALSE(ExperimentLength::isStartable({24856, 0, 0}));
    // Two hours left after one hour run: three hours in all.
    EXPECT_DOUBLE_EQ(ExperimentLength::updatedTotal({0, 2, 0}, 3600), 3.0 * 3600);
    // The limit applies to the typed remainder before the time already run is added, so the total
    // may exceed kMaxSeconds by that time, here 60 s.
    EXPECT_DOUBLE_EQ(ExperimentLength::updatedTotal({99999, 0, 0}, 60),
                     double(ExperimentLength::kMaxSeconds) + 60);
}

TEST(NextToFinishRule, ARowAwayFromTheFirstReturnsAfterTwentyTicksUnlessEditing)
{
    // The one object serves the whole test, as its count carries over from tick to tick. tick()
    // takes the selected row, -1 for none, and whether the editor is open.
    NextToFinish next;
    EXPECT_EQ(next.tick(-1, false).panelRow, 0); // nothing selected: the next to finish
    const NextToFinish::Choice first = next.tick(0, false);
    EXPECT_EQ(first.panelRow, 0);
    EXPECT_FALSE(first.running);
    // If these ticks were counted, the loop after them would see selectFirst too early.
    for (int i = 0; i < 30; ++i) // the editor open: the count holds still
        EXPECT_FALSE(next.tick(2, true).selectFirst);
    // For kTicksAway ticks the chosen row stays in the panel with the count running; the tick
    // after them asks for the first row.
    for (int i = 0; i < NextToFinish::kTicksAway; ++i) {
        const NextToFinish::Choice away = next.tick(2, false);
        EXPECT_EQ(away.panelRow, 2);
        EXPECT_TRUE(away.running);
        EXPECT_FALSE(away.selectFirst) << i;
    }
    EXPECT_TRUE(next.tick(2, false).selectFirst);
    // The request comes once and restarts the count, even though row 2 is still selected.
    EXPECT_FALSE(next.tick(2, false).selectFirst); // counting again
}

TEST(ReminderDateFieldRules, TheFiveFieldsAreCheckedAsOneDate)
{
    using ReminderDateFields::Field;
    struct Case
    {
        ReminderDateFields::Texts texts; // year, month, day, hour, minute
        // Empty when the date is accepted; otherwise the field that must be blamed.
        std::optional<Field> wrong;
    };
    // Blanks around a number are ignored, but signs, fractions, letters and empty fields are
    // refused. A day is checked against its month and year, so 29 February passes in 2028 and
    // fails in 2027 instead of rolling over into March.
    const Case cases[] = {
        {{"2027", "07", "05", "09", "00"}, std::nullopt}, // leading zeros stand
        {{" 2027", "2", "28 ", "23", "59"}, std::nullopt},
        {{"2028", "2", "29", "0", "0"}, std::nullopt}, // a leap day
        {{"2027", "2", "29", "0", "0"}, Field::Day},
        {{"2027", "2", "31", "12", "0"}, Field::Day}, // not 3 March
        {{"2027", "4", "31", "12", "0"}, Field::Day},
        {{"2027", "1", "", "12", "0"}, Field::Day},
        {{"1y", "1", "1", "12", "0"}, Field::Year},
        {{"20a7", "1", "1", "12", "0"}, Field::Year},
        {{"2201", "1", "1", "12", "0"}, Field::Year},
        {{"0", "1", "1", "12", "0"}, Field::Year},
        {{"2027", "13", "1", "12", "0"}, Field::Month},
        {{"2027", "0", "1", "12", "0"}, Field::Month},
        {{"2027", "-1", "1", "12", "0"}, Field::Month},
        {{"2027", "1", "1", "24", "0"}, Field::Hour},
        {{"2027", "1", "1", "1.5", "0"}, Field::Hour},
        {{"2027", "1", "1", "12", "60"}, Field::Minute},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.texts.year.toStdString() << "-" << c.texts.month.toStdString() << "-"
                     << c.texts.day.toStdString() << " " << c.texts.hour.toStdString() << ":"
                     << c.texts.minute.toStdString());
        const std::optional<ReminderDateFields::Problem> problem =
            ReminderDateFields::check(c.texts);
        // ASSERT leaves the test on a mismatch, so below this point both optionals are set or both
        // are empty, and they are dereferenced only when set.
        ASSERT_EQ(problem.has_value(), c.wrong.has_value());
        if (!problem)
            continue;
        EXPECT_EQ(problem->field, *c.wrong);
        EXPECT_TRUE(
            problem->message.contains(ReminderDateFields::fieldName(*c.wrong), Qt::CaseInsensitive))
            << problem->message.toStdString();
    }
    EXPECT_EQ(
        ReminderDateFields::dateOf({"2027", "07", "05", "09", "03"}, QTimeZone("Europe/Berlin"))
            .compare(berlin(2027, 7, 5, 9, 3)),
        0);
}

TEST(ReminderDateFieldRules, ANewReminderStartsFiveMinutesAfterTheNextWholeMinute)
{
    const CalendarDate onTheMinute = berlin(2024, 3, 15, 10, 30);
    // The next whole minute is a later one even when now is exactly on a minute: 10:30:00 gives
    // 10:31, plus five is 10:36. 10:30:59.5 rounds up to the same 10:31.
    EXPECT_EQ(ReminderDateFields::newReminderDue(onTheMinute).compare(berlin(2024, 3, 15, 10, 36)),
              0);
    EXPECT_EQ(ReminderDateFields::newReminderDue(onTheMinute.addingTimeInterval(59.5))
                  .compare(berlin(2024, 3, 15, 10, 36)),
              0);
    // Due first, now second: a due date equal to now is still accepted, one second earlier is not.
    EXPECT_TRUE(ReminderDateFields::isAcceptableDue(onTheMinute, onTheMinute));
    EXPECT_FALSE(
        ReminderDateFields::isAcceptableDue(onTheMinute.addingTimeInterval(-1), onTheMinute));
}

// The three kinds of journal entry, piece by piece as they go into the journal.
TEST(JournalEntryTexts, EachKindStampsItsEntry)
{
    const CalendarDate now = berlin(2024, 3, 15, 10, 30);

    Experiment digest;
    digest.setName(QStringLiteral("Digest"));
    digest.setProject(QStringLiteral("Cloning"));
    digest.setDescription(QStringLiteral("EcoRI"));
    digest.setStartdate(berlin(2024, 3, 15, 8, 0));
    digest.setTime(7200);
    digest.setElapsedRemainingProgress();
    // The duration written is the time from the start to now, 8:00 to 10:30, not the planned 7200
    // s. The pieces are compared exactly, with their tabs, spaces and carriage returns.
    EXPECT_EQ(digest.journalEntry(now),
              (QStringList{"\r\rFri 15 March 2024 10:30 \tDigest \r", "Project:\t\t Cloning \r",
                           "Started at:\t\t " + digest.starttime() + " \r",
                           "Duration:\t\t 0d 02h 30m \r", "Description:\t EcoRI \r"}));

    ToDo order;
    order.setName(QStringLiteral("Order tips"));
    order.setEntrydate(berlin(2024, 3, 1, 9, 5));
    // No project or description was set, yet both lines are still written with a blank value, so
    // the entry keeps its four pieces.
    EXPECT_EQ(order.journalEntry(now),
              (QStringList{"\r\rFri 15 March 2024 10:30 \tDone: Order tips \r", "Project:\t\t  \r",
                           "Entered at:\t\t Fri 01 Mar 2024 09:05 \r", "Description:\t  \r"}));

    Reminder seminar;
    seminar.setName(QStringLiteral("Seminar"));
    seminar.setProject(QStringLiteral("Lab"));
    seminar.setDescription(QStringLiteral("Room 2"));
    seminar.setEntrydate(berlin(2024, 3, 14, 17, 0));
    // The entry date appears on a 24-hour clock here, 17:00, unlike the 12-hour text of
    // Reminder::entrytime().
    EXPECT_EQ(
        seminar.journalEntry(now),
        (QStringList{"\r\rFri 15 March 2024 10:30 \tElapsed: Seminar \r", "Project:\t\t Lab \r",
                     "Entered at:\t\t Thu 14 Mar 2024 17:00 \r", "Description:\t Room 2 \r"}));
}

} // namespace
