// SPDX-License-Identifier: GPL-3.0-or-later
#include "experiments/ExperimentLength.h"

#include <algorithm>

namespace ExperimentLength {

namespace {
constexpr int kMinutesPerDay = 24 * 60;
}

qint64 totalSeconds(const Length &length)
{
    return length.days * 86400 + length.hours * 3600 + length.minutes * 60;
}

Length split(double seconds)
{
    // Each step takes off the larger units already counted: 93784 seconds give 1 day, 2 hours and
    // 3 minutes, dropping 4 seconds.
    const auto days = qint64(seconds / 86400.0);
    const auto hours = qint64((seconds - double(days) * 86400.0) / 3600.0);
    const auto minutes = qint64((seconds - double(days) * 86400.0 - double(hours) * 3600.0) / 60.0);
    return {days, hours, minutes};
}

Length normalized(const Length &typed)
{
    Length l = typed;
    // Minutes carry before hours so that the hour gained can still complete a day: 23 hours 60
    // minutes become 1 day.
    if (l.minutes > 59) {
        l.hours += l.minutes / 60;
        l.minutes %= 60;
    }
    if (l.hours > 23) {
        l.days += l.hours / 24;
        l.hours %= 24;
    }
    // Beyond the longest length the fields stop at it, so the count of seconds always fits.
    if (totalSeconds(l) > kMaxSeconds)
        l = split(double(kMaxSeconds));
    return l;
}

TimeOfDay endOf(const CalendarDate &now, const Length &length)
{
    const CalendarDate end =
        now.dateByAdding(0, 0, int(length.days), int(length.hours), int(length.minutes), 0);
    return {end.hourOfDay(), end.minuteOfHour()};
}

TimeOfDay wrapped(int hour, int minute)
{
    // Only values above the range wrap; a negative one passes through unchanged.
    return {hour > 23 ? hour % 24 : hour, minute > 59 ? minute % 60 : minute};
}

Length untilEnd(const CalendarDate &now, const TimeOfDay &end, qint64 days)
{
    const int endMinute = end.hour * 60 + end.minute;
    const int present = now.hourOfDay() * 60 + now.minuteOfHour();
    // An end not later than the present falls on the next day: 23:30 to 00:15 is 1440 - 1410 + 15
    // = 45 minutes. Equal times give 24 hours, not carried into days.
    const int diff =
        endMinute > present ? endMinute - present : kMinutesPerDay - present + endMinute;
    return {days, diff / 60, diff % 60};
}

bool isStartable(const Length &length)
{
    const bool positive = length.days > 0 || length.hours > 0 || length.minutes > 0;
    return positive && totalSeconds(length) <= kMaxSeconds;
}

double updatedTotal(const Length &entered, double secondsRun)
{
    // The limit holds for the entered part alone, before the run time is added.
    return double(std::min(totalSeconds(entered), kMaxSeconds)) + secondsRun;
}

} // namespace ExperimentLength
