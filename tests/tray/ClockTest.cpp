// SPDX-License-Identifier: GPL-3.0-or-later
#include "TrayFixture.h"
#include "formats/CalendarDate.h"
#include "common/LoopTimer.h"

#include <QLabel>

namespace {

// Drives the clock fields from a settable test clock: the test sets a moment, fires the shell's
// repeating one-second timer by hand and reads the weekday and time labels. Firing by hand means
// no real second has to pass.
TEST_F(TrayTest, ClockFieldsShowWeekdayAndTime)
{
    openWindow();
    auto *day = window->findChild<QLabel *>(QStringLiteral("currentDay"));
    auto *time = window->findChild<QLabel *>(QStringLiteral("currentTime"));
    ASSERT_TRUE(day && time);
    LoopTimer *timer = shell().clockTimer();
    EXPECT_TRUE(timer->isActive());
    EXPECT_FALSE(timer->isSingleShot());
    EXPECT_EQ(timer->interval(), 1000);

    const QTimeZone berlin("Europe/Berlin");
    clock().set(CalendarDate::fromFields(2024, 3, 18, 9, 5, 3, berlin)); // a Monday
    timer->fire();
    EXPECT_EQ(day->text(), QStringLiteral("Monday"));
    EXPECT_EQ(time->text(), QStringLiteral("09:05:03"));
    EXPECT_EQ(shell().currentDate().timeZone(), berlin);

    // Just before midnight, then the next day; the fields follow the system zone.
    clock().set(CalendarDate::fromFields(2024, 3, 18, 23, 59, 59, berlin));
    timer->fire();
    EXPECT_EQ(time->text(), QStringLiteral("23:59:59"));
    clock().advance(1);
    timer->fire();
    EXPECT_EQ(day->text(), QStringLiteral("Tuesday"));
    EXPECT_EQ(time->text(), QStringLiteral("00:00:00"));
    // The moment stays the same and only the zone moves: Tuesday 00:00:00 in Berlin (UTC+1) is
    // Monday 23:00 UTC, which is 19:00 in New York, already on summer time (UTC-4).
    clock().setSystemTimeZone(QTimeZone("America/New_York"));
    shell().updateCurrentDateAndTime();
    EXPECT_EQ(day->text(), QStringLiteral("Monday"));
    EXPECT_EQ(time->text(), QStringLiteral("19:00:00"));
}

} // namespace
