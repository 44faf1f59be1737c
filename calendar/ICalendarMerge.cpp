// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar/ICalendarMerge.h"

#include "calendar/ICalendar.h"
#include "calendar/ICalendarNames.h"

#include <libical/ical.h>
#include <memory>

namespace ical {

namespace {

// Frees a whole component tree with its children and properties. Pointers found inside a tree,
// such as those from masterOf, are borrowed and end with it.
struct Free
{
    void operator()(icalcomponent *c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, Free>;

// The first event or to-do that is not a changed instance.
icalcomponent *masterOf(icalcomponent *calendar)
{
    for (icalcomponent *c = icalcomponent_get_first_component(calendar, ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(calendar, ICAL_ANY_COMPONENT)) {
        const icalcomponent_kind kind = icalcomponent_isa(c);
        // A changed instance of a repeating item carries RECURRENCE-ID and the master does not. A
        // calendar holding only changed instances gives null, and merge then returns our text.
        if ((kind == ICAL_VEVENT_COMPONENT || kind == ICAL_VTODO_COMPONENT) &&
            !icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY))
            return c;
    }
    return nullptr;
}

void removeAll(icalcomponent *c, icalproperty_kind kind, const char *xName = nullptr)
{
    // The matches are collected first because libical keeps its iteration position inside the
    // component, and removing a property during the walk could disturb it. All X- properties share
    // one kind, so xName is what tells them apart.
    std::vector<icalproperty *> doomed;
    for (icalproperty *p = icalcomponent_get_first_property(c, kind); p;
         p = icalcomponent_get_next_property(c, kind))
        if (!xName || qstrcmp(icalproperty_get_x_name(p), xName) == 0)
            doomed.push_back(p);
    for (icalproperty *p : doomed) {
        // Removing only detaches the property and hands it to the caller, so it still has to be
        // freed, in this order.
        icalcomponent_remove_property(c, p);
        icalproperty_free(p);
    }
}

// Puts the properties of `kind` of `from` in place of those of `into`.
void replace(icalcomponent *into, icalcomponent *from, icalproperty_kind kind,
             const char *xName = nullptr)
{
    // The removal happens even when `from` has no such property, so a value cleared on our side
    // disappears from `into` as well. What is added is a clone, since `from` keeps its own
    // properties and frees them with its tree.
    removeAll(into, kind, xName);
    for (icalproperty *p = icalcomponent_get_first_property(from, kind); p;
         p = icalcomponent_get_next_property(from, kind))
        if (!xName || qstrcmp(icalproperty_get_x_name(p), xName) == 0)
            icalcomponent_add_property(into, icalproperty_new_clone(p));
}

void bumpSequence(icalcomponent *c)
{
    if (icalproperty *p = icalcomponent_get_first_property(c, ICAL_SEQUENCE_PROPERTY))
        icalproperty_set_sequence(p, icalproperty_get_sequence(p) + 1);
}

// A VTIMEZONE of `ours` that the start refers to, copied when the server's calendar lacks it.
void addZone(icalcomponent *serverCalendar, icalcomponent *ourCalendar, icalcomponent *master)
{
    icalproperty *start = icalcomponent_get_first_property(master, ICAL_DTSTART_PROPERTY);
    icalparameter *tzid =
        start ? icalproperty_get_first_parameter(start, ICAL_TZID_PARAMETER) : nullptr;
    // A start without TZID, for example one in UTC, needs no VTIMEZONE.
    if (!tzid)
        return;
    const char *id = icalparameter_get_tzid(tzid);
    // A zone the server already defines under this id is kept as it is, even if our definition
    // differs.
    if (icalcomponent_get_timezone(serverCalendar, id))
        return;
    for (icalcomponent *z =
             icalcomponent_get_first_component(ourCalendar, ICAL_VTIMEZONE_COMPONENT);
         z; z = icalcomponent_get_next_component(ourCalendar, ICAL_VTIMEZONE_COMPONENT)) {
        icalproperty *zid = icalcomponent_get_first_property(z, ICAL_TZID_PROPERTY);
        if (zid && qstrcmp(icalproperty_get_tzid(zid), id) == 0) {
            // Zones go before the items that use them.
            icalcomponent *copy = icalcomponent_new_clone(z);
            // Components are appended at the end, so the master is taken out and added again to
            // come after the zone. Taking it out does not free it, and the caller's pointer stays
            // valid.
            icalcomponent_remove_component(serverCalendar, master);
            icalcomponent_add_component(serverCalendar, copy);
            icalcomponent_add_component(serverCalendar, master);
            return;
        }
    }
}

bool sameInstant(const CalendarDate &a, const CalendarDate &b)
{
    // Two null dates are equal, and compare is reached only when neither is null. The zone counts
    // too: 09:00 in Berlin and 08:00 in London are one moment but not the same here, because a
    // repeat follows the clock of its zone.
    return a.isNull() == b.isNull() &&
           (a.isNull() || (a.compare(b) == 0 && a.timeZone().id() == b.timeZone().id()));
}

} // namespace

// Edits the server's tree in place, field by field: only what differs between the two parsed
// records is taken from ours, so properties this program does not know survive. When the two
// cannot be matched, our text is returned whole.
QByteArray merge(const QByteArray &server, const QByteArray &ours)
{
    const Parsed theirs = parse(server);
    const Parsed mine = parse(ours);
    if (!theirs.ok || !mine.ok)
        return ours;
    // The records serve for comparing and these trees for editing, so each text is read twice.
    Component serverCalendar(icalparser_parse_string(server.constData()));
    Component ourCalendar(icalparser_parse_string(ours.constData()));
    if (!serverCalendar || !ourCalendar ||
        icalcomponent_isa(serverCalendar.get()) != ICAL_VCALENDAR_COMPONENT)
        return ours;
    icalcomponent *into = masterOf(serverCalendar.get());
    icalcomponent *from = masterOf(ourCalendar.get());
    if (!into || !from || icalcomponent_isa(into) != icalcomponent_isa(from))
        return ours;

    auto firstCategory = [](icalcomponent *c) {
        return icalcomponent_get_first_property(c, ICAL_CATEGORIES_PROPERTY);
    };
    // Works for to-dos and reminders alike. Parsed values are compared, so a difference in mere
    // formatting leaves the server's property alone.
    auto common = [&](const auto &a, const auto &b) {
        if (a.name() != b.name())
            replace(into, from, ICAL_SUMMARY_PROPERTY);
        if (a.description() != b.description())
            replace(into, from, ICAL_DESCRIPTION_PROPERTY);
        if (a.project() != b.project()) {
            // Only the first category is the project; others of the server's stay.
            if (icalproperty *p = firstCategory(into)) {
                icalcomponent_remove_property(into, p);
                icalproperty_free(p);
            }
            if (icalproperty *p = firstCategory(from))
                icalcomponent_add_property(into, icalproperty_new_clone(p));
        }
    };
    if (icalcomponent_isa(into) == ICAL_VTODO_COMPONENT) {
        if (theirs.toDos.empty() || mine.toDos.empty())
            return ours;
        const ImportedToDo &a = theirs.toDos.front();
        const ImportedToDo &b = mine.toDos.front();
        common(a.record, b.record);
        if (a.record.priorityIndex() != b.record.priorityIndex())
            replace(into, from, ICAL_PRIORITY_PROPERTY);
        if (a.completed != b.completed) {
            // These three describe one state and move together. On reopening, those that ours
            // lacks are removed from the server's item.
            for (icalproperty_kind kind :
                 {ICAL_STATUS_PROPERTY, ICAL_COMPLETED_PROPERTY, ICAL_PERCENTCOMPLETE_PROPERTY})
                replace(into, from, kind);
        }
    } else {
        if (theirs.reminders.empty() || mine.reminders.empty())
            return ours;
        const ImportedReminder &a = theirs.reminders.front();
        const ImportedReminder &b = mine.reminders.front();
        common(a.record, b.record);
        bool moved = false;
        if (!sameInstant(a.record.duedate(), b.record.duedate())) {
            // The length of the event stays; its start moves.
            const icaldurationtype length = icalcomponent_get_duration(into);
            // The length has to be read before this, while the old start and end are both present.
            // An event from 10:00 to 11:00 moved to 14:00 gets a DURATION of one hour; DTEND must
            // go because iCalendar does not allow both.
            removeAll(into, ICAL_DTEND_PROPERTY);
            removeAll(into, ICAL_DURATION_PROPERTY);
            replace(into, from, ICAL_DTSTART_PROPERTY);
            icalcomponent_add_property(into, icalproperty_new_duration(length));
            // Must follow the replacement of DTSTART, since the zone is looked up from the new
            // start.
            addZone(serverCalendar.get(), ourCalendar.get(), into);
            moved = true;
        }
        // A rule this program cannot show stays as the server has it while the reminder
        // does not repeat here either.
        const bool keepRule = a.repeatDropped && b.record.repeatIndex() == 0;
        if (a.record.repeatIndex() != b.record.repeatIndex() && !keepRule) {
            replace(into, from, ICAL_RRULE_PROPERTY);
            // Extra dates belonged to the old repeat and would otherwise add occurrences to the
            // new one.
            removeAll(into, ICAL_RDATE_PROPERTY);
            moved = true;
        }
        // A new start and a new repeat in one merge raise the sequence by one, not two.
        if (moved)
            bumpSequence(into);
        // The name limits the replacement to this one X- property; those of other programs stay.
        if (a.record.logging() != b.record.logging())
            replace(into, from, ICAL_X_PROPERTY, kLoggingProperty);
        if (a.completed != b.completed) {
            removeAll(into, ICAL_STATUS_PROPERTY);
            replace(into, from, ICAL_X_PROPERTY, kCompletedProperty);
            replace(into, from, ICAL_STATUS_PROPERTY);
        }
    }
    // Taken over even when no field differed.
    replace(into, from, ICAL_DTSTAMP_PROPERTY);
    // Renewed only where the server's item already had it, using the stamp of our version.
    if (icalcomponent_get_first_property(into, ICAL_LASTMODIFIED_PROPERTY)) {
        removeAll(into, ICAL_LASTMODIFIED_PROPERTY);
        icalcomponent_add_property(into,
                                   icalproperty_new_lastmodified(icalcomponent_get_dtstamp(from)));
    }
    return calendarText(serverCalendar.get());
}

} // namespace ical
