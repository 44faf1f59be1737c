// SPDX-License-Identifier: GPL-3.0-or-later
// A repeating reminder keeps the wall-clock time its user chose across daylight-saving
// changes, and a snooze lasts across a quit.
#include "reminders/ReminderTimes.h"

#include "ReminderFixture.h"

#include <QFile>

namespace {

CalendarDate zoned(const char *zone, int y, int mo, int d, int h, int mi)
{
    return CalendarDate::fromFields(y, mo, d, h, mi, 0, QTimeZone(zone));
}

using ReminderTimesTest = testsupport::AppTest;

// Each repeat in turn from the first due date: the day of the change to summer time has no
// 02:30, so it is due at 03:30 that day only; the days after, at 02:30 again.
TEST_F(ReminderTimesTest, RepeatsComeBackToTheChosenTimeAfterADaylightSavingChange)
{
    const struct
    {
        const char *zone;
        int repeatIndex;
        CalendarDate first;
        QStringList dues; // "%d %H:%M" of each next due date in the zone
    } cases[] = {
        {"Europe/Berlin",
         1,
         zoned("Europe/Berlin", 2027, 3, 27, 2, 30),
         {"28 03:30", "29 02:30", "30 02:30"}},
        {"Europe/Berlin", 3, zoned("Europe/Berlin", 2027, 3, 21, 2, 30), {"28 03:30", "04 02:30"}},
        {"America/New_York",
         1,
         zoned("America/New_York", 2027, 3, 13, 2, 30),
         {"14 03:30", "15 02:30"}},
        {"Australia/Sydney",
         1,
         zoned("Australia/Sydney", 2027, 10, 2, 2, 30),
         {"03 03:30", "04 02:30"}},
        // Back to winter time: 02:30 comes twice that night and stays.
        {"Europe/Berlin", 1, zoned("Europe/Berlin", 2027, 10, 30, 2, 30), {"31 02:30", "01 02:30"}},
        // A time no change touches is kept as it always was.
        {"Europe/Berlin", 1, zoned("Europe/Berlin", 2027, 3, 27, 9, 15), {"28 09:15", "29 09:15"}},
    };
    const CalendarDate key = zoned("Europe/Berlin", 2027, 1, 1, 12, 0);
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.first.description().toStdString());
        QFile::remove(dataFile(ReminderSideTimes::kFileName));
        CalendarDate due = c.first;
        for (const QString &expected : c.dues) {
            // Read anew before every step, as after a quit.
            ReminderSideTimes times;
            times.load({key}, 0);
            due = times.advance(key, due, c.repeatIndex);
            EXPECT_EQ(due.format(QStringLiteral("%d %H:%M")), expected);
            EXPECT_EQ(due.timeZoneName(), QString::fromLatin1(c.zone));
        }
    }
}

// A due date set elsewhere after the change (an import) brings its own time.
TEST_F(ReminderTimesTest, ADueDateSetElsewhereBringsItsOwnTime)
{
    const CalendarDate key = zoned("Europe/Berlin", 2027, 1, 1, 12, 0);
    ReminderSideTimes times;
    times.load({key}, 0);
    const CalendarDate shifted =
        times.advance(key, zoned("Europe/Berlin", 2027, 3, 27, 2, 30), 1); // 28th, 03:30
    ASSERT_EQ(shifted.format(QStringLiteral("%d %H:%M")), QStringLiteral("28 03:30"));
    const CalendarDate moved = zoned("Europe/Berlin", 2027, 3, 28, 9, 0);
    EXPECT_EQ(times.advance(key, moved, 1).format(QStringLiteral("%d %H:%M")),
              QStringLiteral("29 09:00"));
}

TEST_F(ReminderTest, ADailyReminderAtAMissingTimeIsDueThenOnlyOnTheDayOfTheChange)
{
    clock().set(at(2027, 3, 27, 1, 0));
    add(QStringLiteral("Passage"), at(2027, 3, 27, 2, 30), 1);
    // The store itself holds the due date as always: the day's real instant.
    for (const char *expected :
         {"Sun 28 Mar 2027 03:30", "Mon 29 Mar 2027 02:30", "Tue 30 Mar 2027 02:30"}) {
        clock().set(rc().reminderAt(0)->duedate().addingTimeInterval(60));
        EXPECT_EQ(tickAndClose(), QStringLiteral("Passage!"));
        EXPECT_EQ(rc().reminderAt(0)->duetime(), QString::fromLatin1(expected));
        restart();
    }
}

TEST_F(ReminderTest, ASnoozeLastsAcrossAQuit)
{
    add(QStringLiteral("Feed cells"), at(2024, 3, 15, 10, 31));
    clock().set(at(2024, 3, 15, 10, 31, 10));
    const CalendarDate key = rc().reminderAt(0)->entrydate();
    rc().dueSheet().snoozeReminder(key, 10 * 60);
    restart(); // a crash leaves the same files: the snooze was written at once
    EXPECT_FALSE(rc().list().snoozedUntil(key).isNull());
    EXPECT_EQ(tickAndClose(), QString());
    clock().set(at(2024, 3, 15, 10, 41, 15));
    restart();
    EXPECT_EQ(tickAndClose(), QStringLiteral("Feed cells!"));
    EXPECT_EQ(rc().count(), 0);
    // Answered: nothing of it is kept beside the store.
    restart();
    EXPECT_TRUE(rc().list().snoozedUntil(key).isNull());
}

} // namespace
