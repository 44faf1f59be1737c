// SPDX-License-Identifier: GPL-3.0-or-later
#include "experiments/Experiment.h"
#include "reminders/Reminder.h"
#include "todos/ToDo.h"

#include "TestSupport.h"

#include <cmath>

namespace {

const QTimeZone kBerlin("Europe/Berlin");

// Reads the fields as Berlin wall-clock time; months and days count from 1, so 3 is March.
CalendarDate at(int y, int mo, int d, int h, int mi, int s = 0)
{
    return CalendarDate::fromFields(y, mo, d, h, mi, s, kBerlin);
}

class ExperimentRecord : public testsupport::AppTest {};

// One start in 2024 with a length in seconds. The expected stoptime is a clock time, or day/month
// without leading zeros when the stop falls on a later day of the same year.
struct StopCase {
    int mo, d, h, mi;
    double time;
    const char *starttime;
    const char *stoptime;
};

class ExperimentClockTexts : public ::testing::TestWithParam<StopCase> {};

TEST_P(ExperimentClockTexts, StartAndStopTexts)
{
    const StopCase c = GetParam();
    Experiment e;
    e.setStartdate(at(2024, c.mo, c.d, c.h, c.mi));
    // The stop is never set itself but follows from start plus length: 23 December 23:30 plus 3600
    // s is 00:30 on the 24th, so stoptime() gives "24/12" in place of a time.
    e.setTime(c.time);
    EXPECT_EQ(e.starttime().toStdString(), c.starttime);
    EXPECT_EQ(e.stoptime().toStdString(), c.stoptime);
    EXPECT_DOUBLE_EQ(e.stopdate().timeIntervalSinceDate(e.startdate()), c.time);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExperimentClockTexts,
    ::testing::Values(StopCase{3, 15, 10, 0, 3600, "10:00", "11:00"},
                      StopCase{3, 15, 9, 5, 60, "9:05", "9:06"},
                      StopCase{3, 15, 14, 0, 0, "14:00", "14:00"},
                      StopCase{12, 23, 23, 30, 3600, "23:30", "24/12"},
                      // Into the next year: only the day of the year is compared.
                      StopCase{12, 31, 23, 30, 3600, "23:30", "0:30"},
                      StopCase{3, 15, 10, 0, 3 * 86400, "10:00", "18/3"}));

// One experiment is carried through the whole test, so the clock advances add up: 1800 s, 3600 s,
// 3600.001 s and finally 7200.001 s after the start.
TEST_F(ExperimentRecord, RefreshFinishesOnlyAfterTheStop)
{
    Experiment e;
    e.setStartdate(Clock::nowDate());
    e.setTime(3600);
    clock().advance(1800);
    e.setElapsedRemainingProgress();
    EXPECT_FALSE(e.finished());
    EXPECT_EQ(e.elapsed(), QStringLiteral("0:30"));
    EXPECT_EQ(e.remaining(), QStringLiteral("0:30"));
    EXPECT_FLOAT_EQ(e.progress(), 50.0f);
    EXPECT_DOUBLE_EQ(e.elapsedSeconds() + e.remainingSeconds(), e.time());

    clock().advance(1800); // exactly at the stop
    e.setElapsedRemainingProgress();
    EXPECT_FALSE(e.finished());

    // The stop itself still counts as running; a millisecond later is enough to finish.
    clock().advance(0.001);
    e.setElapsedRemainingProgress();
    EXPECT_TRUE(e.finished());

    clock().advance(3600);
    e.setElapsedRemainingProgress();
    // Past the stop, remaining stays at zero while elapsed goes on counting: 7200.001 s of a 3600
    // s length reads "2:00", with progress near 200 rather than held at 100.
    EXPECT_EQ(e.remaining(), QStringLiteral("0:00"));
    EXPECT_EQ(e.elapsed(), QStringLiteral("2:00"));
    EXPECT_GT(e.progress(), 100.0f);

    // Moving the stop into the future does not make it run again.
    e.setTime(86400);
    e.setElapsedRemainingProgress();
    EXPECT_TRUE(e.finished());
}

// With no length, elapsed over total would be 0/0, which is NaN in floating point; progress must
// still come out as a finite number.
TEST_F(ExperimentRecord, ZeroLengthHasAFiniteProgress)
{
    Experiment e;
    e.setStartdate(Clock::nowDate());
    e.setTime(0);
    e.setElapsedRemainingProgress();
    EXPECT_TRUE(std::isfinite(e.progress()));
}

TEST_F(ExperimentRecord, SortsByStopAndAnswersKeys)
{
    // Start and stop order are opposed on purpose: early runs 10:00 to 12:00, late 9:00 to 13:00.
    // A comparison by start would turn both signs round.
    Experiment early, late;
    early.setStartdate(at(2024, 3, 15, 10, 0));
    early.setTime(7200);
    late.setStartdate(at(2024, 3, 15, 9, 0));
    late.setTime(4 * 3600);
    EXPECT_EQ(early.sortExperiments(late), -1);
    EXPECT_EQ(late.sortExperiments(early), 1);
    EXPECT_EQ(early.sortExperiments(early), 0);

    early.setName(QStringLiteral("Gel"));
    early.setDescription(QStringLiteral("1% agarose"));
    early.setDuration(QStringLiteral("0d 02h 00m"));
    EXPECT_EQ(early.valueForKey(QStringLiteral("name")).toString(), QStringLiteral("Gel"));
    EXPECT_EQ(early.valueForKey(QStringLiteral("description")).toString(), QStringLiteral("1% agarose"));
    EXPECT_EQ(early.valueForKey(QStringLiteral("stoptime")).toString(), QStringLiteral("12:00"));
    EXPECT_EQ(early.valueForKey(QStringLiteral("duration")).toString(), QStringLiteral("0d 02h 00m"));
    // An unknown key yields an invalid QVariant, so callers can tell it from a value.
    EXPECT_FALSE(early.valueForKey(QStringLiteral("noSuchKey")).isValid());
}

TEST(ToDoRecord, Comparators)
{
    ToDo a, b;
    a.setPriorityIndex(2);
    b.setPriorityIndex(2);
    a.setName(QStringLiteral("x"));
    b.setName(QStringLiteral("y"));
    // The names differ but the result is 0: equal priorities are a tie, and the name does not
    // break it.
    EXPECT_EQ(a.sortToDosOnPriority(b), 0);
    b.setPriorityIndex(0);
    EXPECT_EQ(a.sortToDosOnPriority(b), 1);
    EXPECT_EQ(b.sortToDosOnPriority(a), -1);

    // Projects compare by character code, not alphabetically: 'Z' (0x5A) comes before 'a' (0x61),
    // so "Zebra" precedes "apple" and case alone separates "General" from "general".
    struct {
        const char *a, *b;
        int expected;
    } projects[] = {{"Zebra", "apple", -1}, {"General", "general", -1}, {"apple", "Zebra", 1},
                    {"Same", "Same", 0},    {"", "A", -1}};
    for (const auto &p : projects) {
        a.setProject(QString::fromUtf8(p.a));
        b.setProject(QString::fromUtf8(p.b));
        EXPECT_EQ(a.sortToDosOnProject(b), p.expected) << p.a << " vs " << p.b;
    }
    // No project sorts after every named one.
    a.setProject(QString());
    b.setProject(QStringLiteral("zzz"));
    EXPECT_EQ(a.sortToDosOnProject(b), 1);
    EXPECT_EQ(b.sortToDosOnProject(a), -1);
    // Two null projects must tie; if each sorted after the other, the order would contradict
    // itself.
    b.setProject(QString());
    EXPECT_EQ(a.sortToDosOnProject(b), 0);

    a.setEntrydate(at(2024, 1, 1, 9, 0));
    b.setEntrydate(at(2024, 1, 1, 9, 1));
    EXPECT_EQ(a.sortToDosOnEntrydate(b), -1);
    EXPECT_EQ(b.sortToDosOnEntrydate(a), 1);
    // The same instant expressed in UTC: the comparison goes by the moment, not by the fields
    // shown in a zone.
    b.setEntrydate(a.entrydate().withTimeZone(QTimeZone("UTC")));
    EXPECT_EQ(a.sortToDosOnEntrydate(b), 0);
}

class ReminderRecord : public testsupport::AppTest {};

TEST_F(ReminderRecord, TimeTextsAndProgress)
{
    Reminder r;
    r.setEntrydate(at(2007, 3, 5, 14, 7));
    r.setDuedate(at(2007, 3, 5, 14, 7));
    // The two texts use different formats for the same moment: the entry time is on a 12-hour
    // clock without AM or PM, so 14:07 reads 02:07, while the due time uses 24 hours.
    EXPECT_EQ(r.entrytime(), QStringLiteral("Mon 05/03/07 02:07"));
    EXPECT_EQ(r.duetime(), QStringLiteral("Mon 05 Mar 2007 14:07"));

    clock().set(at(2024, 3, 15, 10, 30));
    r.setDuedate(Clock::nowDate().addingTimeInterval(1));
    r.updateProgress();
    EXPECT_FALSE(r.finished());
    EXPECT_NEAR(r.secondsTillDue(), 1.0, 1e-9);
    clock().advance(1);
    r.updateProgress();
    EXPECT_FALSE(r.finished()) << "due exactly now is not yet past";
    clock().advance(0.5);
    r.updateProgress();
    EXPECT_TRUE(r.finished());
    EXPECT_LT(r.secondsTillDue(), 0);
    // The finished flag latches. Only after setFinished(false) does updateProgress() judge the new
    // due date, an hour ahead, and leave the flag clear.
    r.setDuedate(Clock::nowDate().addingTimeInterval(3600));
    r.updateProgress();
    EXPECT_TRUE(r.finished()) << "a later due date does not clear the flag by itself";
    r.setFinished(false);
    r.updateProgress();
    EXPECT_FALSE(r.finished());
}

TEST(ReminderComparators, OneFieldEach)
{
    Reminder a, b;
    a.setProject(QStringLiteral("Zeta"));
    b.setProject(QStringLiteral("alpha"));
    EXPECT_EQ(a.sortRemindersOnProject(b), -1);
    b.setProject(QStringLiteral("Zeta"));
    EXPECT_EQ(a.sortRemindersOnProject(b), 0);
    a.setDuedate(at(2024, 5, 1, 9, 0));
    b.setDuedate(at(2024, 4, 1, 9, 0));
    EXPECT_EQ(a.sortRemindersOnDuedate(b), 1);
    a.setEntrydate(at(2024, 1, 1, 9, 0));
    b.setEntrydate(at(2024, 1, 2, 9, 0));
    // The due dates set above run the other way, so this result shows that the entry date alone
    // decides.
    EXPECT_EQ(a.sortRemindersOnEntrydate(b), -1);
    EXPECT_EQ(a.valueForKey(QStringLiteral("duetime")).toString(), QStringLiteral("Wed 01 May 2024 09:00"));
    EXPECT_EQ(a.valueForKey(QStringLiteral("repeatIndex")).toInt(), 0);
}

} // namespace
