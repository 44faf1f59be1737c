// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar/ExperimentEvents.h"

#include "calendar/ICalendar.h"
#include "formats/CalendarDate.h"

#include <QCoreApplication>
#include <cmath>
#include <libical/ical.h>

namespace experimentevents {

namespace {

// toICalendar() and fromICalendar() share these names. Changing one makes events already stored in
// a calendar lose that value: without the finished property, for example, an event reads as still
// running.
const char kFinishedProperty[] = "X-CORVANTIMBLE-FINISHED";
const char kLoggingProperty[] = "X-CORVANTIMBLE-LOGGING";
const char kLengthProperty[] = "X-CORVANTIMBLE-LENGTH";
// No experiment runs longer (its seconds fit a 32-bit count).
constexpr qint64 kMaxLength = 35791394LL * 60;

// Moves from the reference date to the Unix epoch and drops the fraction of a second, downwards.
// The 0 passed along marks a value with a time of day, not a whole-day date.
icaltimetype utc(double secondsSinceReference)
{
    return icaltime_from_timet_with_zone(
        time_t(std::floor(secondsSinceReference + CalendarDate::kReferenceToUnixEpoch)), 0,
        icaltimezone_get_utc_timezone());
}

// The inverse of utc() for whole seconds. A value that carries no zone is read as UTC.
double fromUtc(icaltimetype t)
{
    return double(
               icaltime_as_timet_with_zone(t, t.zone ? t.zone : icaltimezone_get_utc_timezone())) -
           CalendarDate::kReferenceToUnixEpoch;
}

QString text(const char *s)
{
    return s ? QString::fromUtf8(s) : QString();
}

// Returns the first property of that exact name, or null. The text belongs to the component, so it
// has to be used before the calendar is freed.
const char *xValue(icalcomponent *c, const char *name)
{
    for (icalproperty *p = icalcomponent_get_first_property(c, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(c, ICAL_X_PROPERTY))
        if (qstrcmp(icalproperty_get_x_name(p), name) == 0)
            return icalproperty_get_x(p);
    return nullptr;
}

// The component takes over the property and frees it with itself, so the caller has nothing to
// release.
void addX(icalcomponent *c, const char *name, const QByteArray &value)
{
    icalproperty *p = icalproperty_new_x(value.constData());
    icalproperty_set_x_name(p, name);
    icalcomponent_add_property(c, p);
}

// A date-time property's instant, in whatever zone it was written (a TZID the calendar
// defines, UTC, or floating, taken as UTC).
std::optional<double> instant(icalcomponent *calendar, icalproperty *p)
{
    if (!p)
        return std::nullopt;
    icaltimetype t = icalvalue_get_datetime(icalproperty_get_value(p));
    if (icaltime_is_null_time(t))
        return std::nullopt;
    // The zone defined in the calendar itself goes first, since it says what the writer meant by
    // the name. Then the name is tried as a libical TZID and last as a plain zone name such as
    // "Europe/Berlin". If none matches, the time is read as UTC below.
    if (icalparameter *tzid = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER)) {
        icaltimezone *zone = icalcomponent_get_timezone(calendar, icalparameter_get_tzid(tzid));
        if (!zone)
            zone = icaltimezone_get_builtin_timezone_from_tzid(icalparameter_get_tzid(tzid));
        if (!zone)
            zone = icaltimezone_get_builtin_timezone(icalparameter_get_tzid(tzid));
        if (zone)
            return double(icaltime_as_timet_with_zone(t, zone)) -
                   CalendarDate::kReferenceToUnixEpoch;
    }
    return fromUtc(t);
}

} // namespace

// Each property and component is handed to its parent as it is added, so freeing `calendar` at the
// end releases the whole tree.
QByteArray toICalendar(const Event &event)
{
    icalcomponent *calendar = icalcomponent_new(ICAL_VCALENDAR_COMPONENT);
    icalcomponent_add_property(calendar, icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar,
                               icalproperty_new_prodid("-//Corvantimble//Experiments//EN"));
    icalcomponent *e = icalcomponent_new(ICAL_VEVENT_COMPONENT);
    icalcomponent_add_property(e, icalproperty_new_uid(event.uid.toUtf8().constData()));
    icalcomponent_add_property(e, icalproperty_new_dtstamp(icaltime_current_time_with_zone(
                                      icaltimezone_get_utc_timezone())));
    icalcomponent_add_property(e, icalproperty_new_dtstart(utc(event.start)));
    // A running event ends at its planned end, a finished one when it finished, but not before its
    // start. The end is then at least one second after the start: start 1000 with a finish at 990
    // gives first 1000, then 1001. An event planned for 300 seconds and finished after 120 ends at
    // start + 120.
    const double end =
        event.finishedAt ? std::max(*event.finishedAt, event.start) : event.start + event.seconds;
    icalcomponent_add_property(e, icalproperty_new_dtend(utc(std::max(end, event.start + 1))));
    icalcomponent_add_property(e, icalproperty_new_summary(event.name.toUtf8().constData()));
    if (!event.description.isEmpty())
        icalcomponent_add_property(
            e, icalproperty_new_description(event.description.toUtf8().constData()));
    if (!event.project.isEmpty())
        icalcomponent_add_property(e,
                                   icalproperty_new_categories(event.project.toUtf8().constData()));
    icalcomponent_add_property(e, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
    addX(e, kLoggingProperty, event.logging ? "TRUE" : "FALSE");
    // The planned length, which a finished event's end no longer shows (DURATION may not
    // stand beside DTEND).
    addX(e, kLengthProperty, QByteArray::number(qint64(std::llround(event.seconds))));
    // A finished event gets its finish time and no alarm, so calendar programs do not ring for it.
    // The time is written apart from DTEND because DTEND may have been moved by the limits above,
    // and because its presence is what marks the event as finished.
    if (event.finishedAt) {
        addX(e, kFinishedProperty, icaltime_as_ical_string(utc(*event.finishedAt)));
    } else {
        icalcomponent *alarm = ical::displayAlarm(true, event.name);
        icalcomponent_add_component(e, alarm);
    }
    icalcomponent_add_component(calendar, e);
    // The text has to be made before the tree is freed.
    const QByteArray out = ical::calendarText(calendar);
    icalcomponent_free(calendar);
    return out;
}

std::optional<Event> fromICalendar(const QByteArray &input, QString *error)
{
    // Callers may pass a null `error` when they need no reason.
    auto fail = [error](const char *why) -> std::optional<Event> {
        if (error)
            *error = QCoreApplication::translate("ExperimentEvents", why);
        return std::nullopt;
    };
    icalcomponent *calendar = icalparser_parse_string(input.constData());
    if (!calendar)
        return fail("The event is not iCalendar.");
    std::optional<Event> out;
    // The text may be a bare VEVENT with no VCALENDAR around it; the root is then the event
    // itself.
    icalcomponent *e = icalcomponent_isa(calendar) == ICAL_VEVENT_COMPONENT
                           ? calendar
                           : icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
    for (; e; e = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
        const QString uid = text(icalcomponent_get_uid(e));
        const auto start =
            instant(calendar, icalcomponent_get_first_property(e, ICAL_DTSTART_PROPERTY));
        const auto end =
            instant(calendar, icalcomponent_get_first_property(e, ICAL_DTEND_PROPERTY));
        // Events without a UID, a start or an explicit end are passed over, also those that give a
        // DURATION instead of DTEND. The first usable event is the result and later ones are not
        // read.
        if (uid.isEmpty() || !start || !end)
            continue;
        Event event;
        event.uid = uid;
        event.start = *start;
        event.name = text(icalcomponent_get_summary(e));
        if (icalproperty *d = icalcomponent_get_first_property(e, ICAL_DESCRIPTION_PROPERTY))
            event.description = text(icalproperty_get_description(d));
        if (icalproperty *c = icalcomponent_get_first_property(e, ICAL_CATEGORIES_PROPERTY))
            event.project = text(icalproperty_get_categories(c));
        const char *logging = xValue(e, kLoggingProperty);
        // A missing property counts as logging switched on, and so does every value other than
        // "FALSE" in upper or lower case.
        event.logging = !logging || qstricmp(logging, "FALSE") != 0;
        // The span from start to end is the fallback, at least one second, for events without a
        // usable planned length.
        event.seconds = std::max(1.0, *end - *start);
        if (const char *length = xValue(e, kLengthProperty)) {
            const qint64 planned = QByteArray(length).toLongLong();
            // Text that is not a number converts to 0 and fails this test, leaving the fallback in
            // place. The upper limit is 35791394 * 60 = 2147483640, just under the largest signed
            // 32-bit value, 2147483647.
            if (planned > 0 && planned <= kMaxLength)
                event.seconds = double(planned);
        }
        if (const char *finished = xValue(e, kFinishedProperty)) {
            const icaltimetype t = icaltime_from_string(finished);
            // The property's presence alone makes the event finished. If its time cannot be read,
            // the event's end stands in for it.
            event.finishedAt = icaltime_is_null_time(t) ? *end : fromUtc(t);
        }
        out = event;
        break;
    }
    // Freeing is possible here because the event holds its own copies of all texts, and `out` no
    // longer refers to the tree.
    if (calendar)
        icalcomponent_free(calendar);
    if (!out)
        return fail("The calendar text holds no event with a start and an end.");
    return out;
}

} // namespace experimentevents
