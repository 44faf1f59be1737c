// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/StoreFile.h"
#include "formats/CalendarDate.h"

#include <QList>
#include <map>
#include <optional>

// A time of day on the wall clock, as the user chose it for a reminder.
struct WallClock
{
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool operator==(const WallClock &) const = default;
};

// The wall-clock time of a date in its own zone.
WallClock wallClockOf(const CalendarDate &date);

// The due date after `due` for a repeat choice (see Reminder::nextDueDate), on the day that
// the choice gives and at the wall-clock time `chosen`, which need not be due's own: a due
// date moved off its time because a daylight-saving change skipped that time on its day goes
// back to it on the next day that has it.
CalendarDate nextDueDateAt(const CalendarDate &due, int repeatIndex, const WallClock &chosen);

// What a reminder's record has no room for, kept beside the store ("Reminder Times.json"),
// keyed by the reminder's key; the store file itself is written as it always was:
//  - the wall-clock time its user chose, while its due date is off that time (the day of a
//    change to summer time skipped it), so that the repeats after come back to it;
//  - the end of a snooze, so that a snooze lasts across a quit or a crash.
// Every change is written at once.
class ReminderSideTimes
{
public:
    static const QString kFileName;

    // Reads the file, keeping only what belongs to `keys` (the reminders there are).
    void load(const QList<CalendarDate> &keys, double now);

    // The next due date of a repeating reminder, at the time its user chose.
    CalendarDate advance(const CalendarDate &key, const CalendarDate &due, int repeatIndex);
    // The due date was set anew (the editor, an import) for the wall-clock time `chosen`.
    void setDue(const CalendarDate &key, const CalendarDate &due, const WallClock &chosen);
    std::optional<WallClock> chosenTime(const CalendarDate &key) const;

    // Seconds since the reference date until which the reminder is snoozed, if it is.
    std::optional<double> snoozedUntil(const CalendarDate &key) const;
    void snooze(const CalendarDate &key, double until);
    void endSnooze(const CalendarDate &key);

    // The reminder is gone.
    void forget(const CalendarDate &key);

private:
    void save();

    StoreFile m_file{kFileName};
    std::map<double, WallClock> m_chosen;
    std::map<double, double> m_snoozed;
};
