// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/UserMessage.h"
#include "formats/CalendarDate.h"
#include "reminders/Reminder.h"
#include "todos/ToDo.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

typedef struct icalcomponent_impl icalcomponent;

// iCalendar (RFC 5545) for to-dos and reminders, read and written through libical.
//
// A reminder is a VEVENT of zero length at its due minute with a display alarm at the start,
// its repeat as an RRULE and its due date's zone as TZID with the VTIMEZONE. A to-do is a
// VTODO whose PRIORITY carries the five priorities (1, 3, 5, 7, 9).
namespace ical {

// The titles of the repeat choices by repeatIndex (0 "Never" .. 11 "Yearly") and of the
// priorities by priorityIndex (0 "Highest" .. 4 "Lowest"), as the editors show them.
QString repeatTitle(int repeatIndex);
QString priorityTitle(int priorityIndex);
int priorityForIndex(int priorityIndex); // 1, 3, 5, 7, 9
int indexForPriority(int icalPriority);  // the nearest; 0 (undefined) is Normal

// The text of a component as libical writes it, with list values (CATEGORIES) escaped.
QByteArray calendarText(icalcomponent *calendar);
// A display alarm at the start (or the end) of its event, with that text; the caller adds it
// to the event.
icalcomponent *displayAlarm(bool atEnd, const QString &description);

// One VCALENDAR being built. Each zone's VTIMEZONE is added once.
class Writer
{
public:
    Writer();
    ~Writer();
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    // `completed`: the to-do was done at that moment (STATUS:COMPLETED).
    void addToDo(const ToDo &toDo, const QString &uid, const CalendarDate &completed = {});
    void addReminder(const Reminder &reminder, const QString &uid);
    QByteArray text() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

struct ImportedToDo
{
    QString uid;
    ToDo record;
    bool completed = false;
};
struct ImportedReminder
{
    QString uid;
    Reminder record;
    bool repeatDropped = false; // its RRULE maps to no repeat interval: a single reminder
    bool completed = false;     // STATUS:COMPLETED: it fell due and was done
    // What the next occurrence is found from: the start in the zone it was written in, the
    // repeat rule as written (empty for none), and the excepted starts (EXDATE).
    CalendarDate writtenStart;
    QByteArray rule;
    std::vector<double> exceptions; // seconds since the reference date
};

// The first start of an event after `after`, following its rule as written and leaving out
// its exceptions; a null date when there is none (a single event, or a rule that ended). The
// date is in the user's zone.
CalendarDate nextOccurrence(const ImportedReminder &event, const CalendarDate &after);

// What happened before an event arrived (by an import or from the server) does not ring:
// brings a repeating event to its next start after `now`. False when nothing of it is ahead
// (a one-off in the past, a rule that ended). `exceptionsLost` is set when excepted starts
// are still ahead that the reminder's own repeat cannot leave out.
bool bringAhead(ImportedReminder &event, const CalendarDate &now, bool *exceptionsLost);

struct Parsed
{
    bool ok = false;
    UserMessage error; // why nothing was read
    std::vector<ImportedToDo> toDos;
    std::vector<ImportedReminder> reminders;
    int skipped = 0;       // events and to-dos that cannot become records (cancelled, no date)
    int badPriorities = 0; // PRIORITY values that are not a number (read as Normal)
};

// The summary of the first event or to-do of a text, however damaged the rest; empty when
// there is none. For saying which entry could not be read.
QString summaryOf(const QByteArray &text);

// Reads one iCalendar text. A text that is not iCalendar, is truncated or holds a damaged
// line gives ok false, a reason and no items.
Parsed parse(const QByteArray &text);

} // namespace ical
