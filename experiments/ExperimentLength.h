// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/CalendarDate.h"

#include <QtGlobal>

// The arithmetic of the experiment editor, without its widgets: a length in days, hours and
// minutes on one side, the time of day it ends on the other; whichever the user changes, the
// other follows.
namespace ExperimentLength {

// The longest length the editor accepts: the last whole minute below 2^31 seconds, so that
// the count of seconds always fits a 32-bit signed integer.
constexpr qint64 kMaxSeconds = 35791394LL * 60;

struct Length
{
    qint64 days = 0;
    qint64 hours = 0;
    qint64 minutes = 0;
    bool operator==(const Length &) const = default;
};

struct TimeOfDay
{
    int hour = 0;
    int minute = 0;
    bool operator==(const TimeOfDay &) const = default;
};

qint64 totalSeconds(const Length &length);
// Whole days, hours and minutes of a number of seconds, each truncated toward zero.
Length split(double seconds);

// The length as typed, carried over (60 minutes make an hour, 24 hours a day) and stopped at
// the longest length.
Length normalized(const Length &typed);
// When a length that starts now ends.
TimeOfDay endOf(const CalendarDate &now, const Length &length);

// An end time as typed, each field wrapped into its range (minute 75 is 15, hour 25 is 1).
TimeOfDay wrapped(int hour, int minute);
// The length up to the next time the clock shows the end (a whole day when it shows it now),
// with the days as they were. With days near the limit it may be beyond the longest length:
// normalized() stops it there.
Length untilEnd(const CalendarDate &now, const TimeOfDay &end, qint64 days);

// The editor may start a length that is positive and not beyond the longest one.
bool isStartable(const Length &length);

// The new total of a running experiment that is updated to the length entered: the time it
// has already run counts on top, so that the length entered is what remains.
double updatedTotal(const Length &entered, double secondsRun);

} // namespace ExperimentLength
