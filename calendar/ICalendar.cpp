// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar/ICalendar.h"

#include "calendar/ICalendarNames.h"
#include "formats/Clock.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <libical/ical.h>

namespace ical {

namespace {

// Turns to-dos and reminders into iCalendar text and back, through libical's component trees. A
// Writer collects entries in one calendar, adding a zone definition the first time a zone is used,
// and text() serialises it. parse() refuses damaged input as a whole, otherwise fills records and
// notes what it had to leave out. Times are shown in the user's zone, but a reminder also keeps
// its start as written, its rule and its exceptions, because nextOccurrence() and bringAhead()
// must step through the series in the original zone.
const char *const kRepeatTitles[] = {
    "Never",          "Daily",          "Every 2 Days",   "Weekly",
    "Every 2 Weeks",  "Every 3 Weeks",  "Monthly",        "Every 2 Months",
    "Every 3 Months", "Every 4 Months", "Every 6 Months", "Yearly",
};
// Position is the priorityIndex, 0 to 4; priorityTitle() checks the range before it reads here.
const char *const kPriorityTitles[] = {"Highest", "High", "Normal", "Low", "Lowest"};

// One repeat interval as libical states it. The table below has no entry for "Never", so it lies
// one behind the titles: repeatIndex 4, "Every 2 Weeks", is kRules[3], weekly with interval 2. A
// change to either table has to keep this order.
struct Rule
{
    icalrecurrencetype_frequency freq;
    int interval;
};
// repeatIndex 1..11
const Rule kRules[] = {
    {ICAL_DAILY_RECURRENCE, 1},   {ICAL_DAILY_RECURRENCE, 2},   {ICAL_WEEKLY_RECURRENCE, 1},
    {ICAL_WEEKLY_RECURRENCE, 2},  {ICAL_WEEKLY_RECURRENCE, 3},  {ICAL_MONTHLY_RECURRENCE, 1},
    {ICAL_MONTHLY_RECURRENCE, 2}, {ICAL_MONTHLY_RECURRENCE, 3}, {ICAL_MONTHLY_RECURRENCE, 4},
    {ICAL_MONTHLY_RECURRENCE, 6}, {ICAL_YEARLY_RECURRENCE, 1},
};

// Rounds down instead of towards zero, so that moments before 1970 fall into the right second too:
// -0.5 gives -1, where a plain cast would give 0.
time_t unixTime(const CalendarDate &date)
{
    return time_t(
        std::floor(date.timeIntervalSinceReferenceDate() + CalendarDate::kReferenceToUnixEpoch));
}

icaltimetype utcTime(const CalendarDate &date)
{
    return icaltime_from_timet_with_zone(unixTime(date), 0, icaltimezone_get_utc_timezone());
}

QString text(const char *s)
{
    return s ? QString::fromUtf8(s) : QString();
}

// The text of the first property of `kind`, unescaped by libical's typed getters (the
// value-as-string form is the escaped one).
QString firstText(icalcomponent *c, icalproperty_kind kind)
{
    icalproperty *p = icalcomponent_get_first_property(c, kind);
    if (!p)
        return {};
    switch (kind) {
    case ICAL_CATEGORIES_PROPERTY:
        return text(icalproperty_get_categories(p));
    case ICAL_UID_PROPERTY:
        return text(icalproperty_get_uid(p));
    case ICAL_SUMMARY_PROPERTY:
        return text(icalproperty_get_summary(p));
    case ICAL_DESCRIPTION_PROPERTY:
        return text(icalproperty_get_description(p));
    default:
        // Reads the value as plain text, so this branch suits text properties only; a kind with
        // another value type needs a case of its own above.
        return text(icalvalue_get_text(icalproperty_get_value(p)));
    }
}

// Tries the name as it stands, then as a Windows name, then without its leading parts. An invalid
// zone tells writtenDateOf() to look for another way.
QTimeZone zoneForTzid(const QString &tzid)
{
    if (tzid.isEmpty())
        return {};
    QTimeZone zone(tzid.toUtf8());
    if (zone.isValid())
        return zone;
    // Windows names ("W. Europe Standard Time"), as programs on Windows write them.
    const QByteArray windows = QTimeZone::windowsIdToDefaultIanaId(tzid.toUtf8());
    if (!windows.isEmpty() && QTimeZone(windows).isValid())
        return QTimeZone(windows);
    // Some writers prefix the zone name with a path of their own: try its tails.
    const QStringList parts = tzid.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Starts at 1 because the full name has already failed, and tries the longest tail first:
    // "/x/y/Europe/Berlin" gives "y/Europe/Berlin" and then "Europe/Berlin", which is found.
    for (int i = 1; i < parts.size(); ++i) {
        QTimeZone tail(parts.mid(i).join(QLatin1Char('/')).toUtf8());
        if (tail.isValid())
            return tail;
    }
    return {};
}

// The instant of a DATE-TIME property in the zone it was written in, or a null date.
CalendarDate writtenDateOf(icalcomponent *c, icalproperty *p)
{
    if (!p)
        return {};
    icalvalue *value = icalproperty_get_value(p);
    if (!value)
        return {};
    // The written wall-clock fields; the zone comes from TZID below.
    icaltimetype t = icalvalue_get_datetime(value);
    // A missing or impossible time, such as a month 13, becomes a null date, which the callers
    // treat as no date at all.
    if (icaltime_is_null_time(t) || !icaltime_is_valid_time(t))
        return {};
    QTimeZone zone;
    icalparameter *tzid = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER);
    if (tzid)
        zone = zoneForTzid(text(icalparameter_get_tzid(tzid)));
    const QTimeZone utc(QByteArrayLiteral("UTC"));
    // Taken from the written text, as the fields alone do not tell a UTC time from a wall-clock
    // one.
    const bool isUtc = QByteArray(icalvalue_as_ical_string(value)).endsWith('Z');
    if (isUtc && !zone.isValid())
        zone = utc;
    // Only for a TZID that zoneForTzid() could not resolve. The component is passed along so that
    // libical can find the definition in the surrounding calendar. The result is given in the
    // system zone, since the written one has no name that Qt knows.
    if (!zone.isValid() && tzid && !t.is_date) {
        // A zone known only by its VTIMEZONE: let libical convert.
        t = icaltime_convert_to_zone(icalproperty_get_datetime_with_component(p, c),
                                     icaltimezone_get_utc_timezone());
        const QDateTime at(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second), utc);
        return CalendarDate(double(at.toSecsSinceEpoch()) - CalendarDate::kReferenceToUnixEpoch,
                            Clock::current().systemTimeZone());
    }
    // A time with neither zone nor "Z" means local time wherever it is read, so the user's own
    // zone applies. A whole day with an unknown zone ends up here too.
    if (!zone.isValid())
        zone = Clock::current().systemTimeZone();
    // Wall-clock time in its zone (UTC for a "Z" time); a whole day starts at midnight.
    const QDateTime at(QDate(t.year, t.month, t.day),
                       t.is_date ? QTime(0, 0) : QTime(t.hour, t.minute, t.second),
                       isUtc ? utc : zone);
    const double unix = double(at.toSecsSinceEpoch());
    // The zone is kept with the instant because repeatIndexOf() and nextOccurrence() need the
    // weekday and the wall-clock time of the place where the entry was written.
    return CalendarDate(unix - CalendarDate::kReferenceToUnixEpoch, zone);
}

// The instant of the first property of `kind`, in the user's zone: a 09:00 in New York is
// 15:00 in Berlin, and shows so.
CalendarDate dateOf(icalcomponent *c, icalproperty_kind kind)
{
    const CalendarDate written = writtenDateOf(c, icalcomponent_get_first_property(c, kind));
    // Changes the zone the date is shown in, not the instant. A null date is passed through as it
    // is.
    return written.isNull() ? written : written.withTimeZone(Clock::current().systemTimeZone());
}

// libical closes each BY list with this marker, so finding it in the first slot means that the
// rule has no such part.
bool noBy(const short *array)
{
    return array[0] == ICAL_RECURRENCE_ARRAY_MAX;
}

// The repeatIndex of a rule, 0 when it maps to none of the intervals.
int repeatIndexOf(const icalrecurrencetype &r, const CalendarDate &start)
{
    // A series that ends, by COUNT or UNTIL, has no counterpart among the repeat intervals; taking
    // it over would make it run for ever.
    if (r.count != 0 || !icaltime_is_null_time(r.until))
        return 0;
    if (!noBy(r.by_second) || !noBy(r.by_minute) || !noBy(r.by_hour) || !noBy(r.by_year_day) ||
        !noBy(r.by_week_no) || !noBy(r.by_set_pos))
        return 0;
    // A weekday or a day of the month that only restates the start's own is allowed.
    if (!noBy(r.by_day)) {
        // Accepts exactly one plain weekday, and only in a weekly rule. libical counts Sunday as
        // 1, hence the subtraction: BYDAY=MO gives 2 - 1 = 1, which must equal the start's
        // weekday. "MO,WE" fills the second slot and "2MO" has a position, so both give 0.
        if (r.freq != ICAL_WEEKLY_RECURRENCE || r.by_day[1] != ICAL_RECURRENCE_ARRAY_MAX ||
            icalrecurrencetype_day_position(r.by_day[0]) != 0 ||
            int(icalrecurrencetype_day_day_of_week(r.by_day[0])) - 1 != start.dayOfWeek())
            return 0;
    }
    // A start on the 15th with BYMONTHDAY=15 passes. BYMONTHDAY=-1, the last day of the month,
    // equals no day number and gives 0.
    if (!noBy(r.by_month_day)) {
        // Yearly rules say their day too (BYMONTH=3;BYMONTHDAY=18), as most programs write them.
        if ((r.freq != ICAL_MONTHLY_RECURRENCE && r.freq != ICAL_YEARLY_RECURRENCE) ||
            r.by_month_day[1] != ICAL_RECURRENCE_ARRAY_MAX ||
            r.by_month_day[0] != start.dayOfMonth())
            return 0;
    }
    if (!noBy(r.by_month)) {
        if (r.freq != ICAL_YEARLY_RECURRENCE || r.by_month[1] != ICAL_RECURRENCE_ARRAY_MAX ||
            r.by_month[0] != start.monthOfYear())
            return 0;
    }
    // An interval of zero or less is read as 1, the standard's default.
    const int interval = r.interval > 0 ? r.interval : 1;
    for (int i = 0; i < 11; ++i)
        if (kRules[i].freq == r.freq && kRules[i].interval == interval)
            return i + 1;
    // Whole weeks written in days map to the weekly entries: 7 gives 3 + 1 - 1 = 3, 14 gives 4 and
    // 21 gives 5. The daily rules of 1 and 2 days were already matched by the table.
    if (r.freq == ICAL_DAILY_RECURRENCE && interval % 7 == 0 && interval <= 21)
        return 3 + interval / 7 - 1;
    return 0;
}

// libical writes the commas and semicolons of list properties unescaped, as the list's
// separators, so one category "Lab,Bench" would come back as two. Detached from its
// property, a text value is written with libical's full escaping.
void forListValues(icalcomponent *c, bool attach)
{
    for (icalproperty *p = icalcomponent_get_first_property(c, ICAL_ANY_PROPERTY); p;
         p = icalcomponent_get_next_property(c, ICAL_ANY_PROPERTY)) {
        const icalproperty_kind kind = icalproperty_isa(p);
        // Other properties keep their parent, because libical escapes their text correctly while
        // it is attached.
        if (kind != ICAL_CATEGORIES_PROPERTY && kind != ICAL_RESOURCES_PROPERTY)
            continue;
        // With `attach` false the value loses its link to the property, with true it gets it back.
        // The property still holds the value in between, so calls have to come in pairs around the
        // writing.
        if (icalvalue *v = icalproperty_get_value(p); v && icalvalue_isa(v) == ICAL_TEXT_VALUE)
            icalvalue_set_parent(v, attach ? p : nullptr);
    }
    for (icalcomponent *child = icalcomponent_get_first_component(c, ICAL_ANY_COMPONENT); child;
         child = icalcomponent_get_next_component(c, ICAL_ANY_COMPONENT))
        forListValues(child, attach);
}

// A UID for an entry written without one, the same at every import of the same entry: made
// from its text, leaving out the stamps a program renews at every export.
QString derivedUid(icalcomponent *c)
{
    // Works on a copy, since the caller goes on reading the entry after its UID has been made.
    icalcomponent *copy = icalcomponent_new_clone(c);
    for (icalproperty_kind kind :
         {ICAL_DTSTAMP_PROPERTY, ICAL_LASTMODIFIED_PROPERTY, ICAL_SEQUENCE_PROPERTY}) {
        // Asks for the first one again after each removal, so that repeated stamps all go and no
        // iterator points at a freed property.
        while (icalproperty *p = icalcomponent_get_first_property(copy, kind)) {
            icalcomponent_remove_property(copy, p);
            icalproperty_free(p);
        }
    }
    char *written = icalcomponent_as_ical_string_r(copy);
    // The hash serves as a fingerprint: the same text gives the same UID at the next import, while
    // an entry whose summary was edited counts as a new one.
    const QByteArray hash =
        QCryptographicHash::hash(QByteArray(written), QCryptographicHash::Sha1).toHex();
    icalmemory_free_buffer(written);
    icalcomponent_free(copy);
    return QString::fromLatin1(hash) + QStringLiteral("@derived.corvantimble");
}

} // namespace

// Writes a whole tree as text. List values are detached only for the duration of the writing and
// put back at once, so the calendar can be extended and written again afterwards.
QByteArray calendarText(icalcomponent *calendar)
{
    forListValues(calendar, false);
    char *written = icalcomponent_as_ical_string_r(calendar);
    forListValues(calendar, true);
    // The "_r" form hands over a buffer that the caller has to free, so the text is copied out
    // first.
    QByteArray out(written);
    icalmemory_free_buffer(written);
    return out;
}

// Makes an alarm that rings exactly at the start or the end of its entry. The caller owns it until
// it is added to a component, which then frees it along with itself.
icalcomponent *displayAlarm(bool atEnd, const QString &description)
{
    icalcomponent *alarm = icalcomponent_new(ICAL_VALARM_COMPONENT);
    icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
    icaltriggertype trigger;
    // A null time makes libical write the trigger as a duration, here of zero length, and RELATED
    // says which end of the entry it counts from.
    trigger.time = icaltime_null_time();
    trigger.duration = icaldurationtype_null_duration();
    icalproperty *tp = icalproperty_new_trigger(trigger);
    icalproperty_add_parameter(
        tp, icalparameter_new_related(atEnd ? ICAL_RELATED_END : ICAL_RELATED_START));
    icalcomponent_add_property(alarm, tp);
    icalcomponent_add_property(alarm,
                               icalproperty_new_description(description.toUtf8().constData()));
    return alarm;
}

QString repeatTitle(int repeatIndex)
{
    return repeatIndex >= 0 && repeatIndex <= 11 ? QString::fromLatin1(kRepeatTitles[repeatIndex])
                                                 : QString();
}

QString priorityTitle(int priorityIndex)
{
    return priorityIndex >= 0 && priorityIndex <= 4
               ? QString::fromLatin1(kPriorityTitles[priorityIndex])
               : QString();
}

// Spreads the five levels over the iCalendar scale: 0, 1, 2, 3, 4 become 1, 3, 5, 7, 9. An index
// outside the range is moved to the nearer end.
int priorityForIndex(int priorityIndex)
{
    return 1 + 2 * std::clamp(priorityIndex, 0, 4);
}

// The inverse of priorityForIndex(): 1, 3, 5, 7, 9 come back as 0 to 4. Values in between join
// their neighbours, so 2 gives 1 and 6 gives 3; 0, which stands for no priority, and numbers out
// of range become Normal.
int indexForPriority(int icalPriority)
{
    // RFC 5545 3.8.1.9: 1-4 high, 5 medium, 6-9 low; the ends are the extremes.
    if (icalPriority <= 0 || icalPriority > 9 || icalPriority == 5)
        return 2;
    if (icalPriority == 1)
        return 0;
    if (icalPriority == 9)
        return 4;
    return icalPriority < 5 ? 1 : 3;
}

// State of one calendar being written. The tree is owned here and takes over the components added
// to it.
struct Writer::Private
{
    icalcomponent *calendar = nullptr;
    // Names of the zones whose definition is already in the calendar, so that many reminders in
    // one zone share a single VTIMEZONE.
    QSet<QString> zones;
    // Taken once in the constructor, so that the entries of one export carry the same DTSTAMP.
    icaltimetype stamp;

    // Finds libical's zone for a date and makes sure that its definition is in the calendar. A
    // null result tells dateTimeProperty() to write the time in UTC, which needs no definition.
    icaltimezone *zoneFor(const CalendarDate &date)
    {
        const QString id = QString::fromUtf8(date.timeZone().id());
        if (id.isEmpty() || id == QLatin1String("UTC") || id == QLatin1String("Etc/UTC"))
            return nullptr;
        icaltimezone *zone = icaltimezone_get_builtin_timezone(id.toUtf8().constData());
        if (!zone)
            return nullptr;
        if (!zones.contains(id)) {
            zones.insert(id);
            icalcomponent *vtimezone = icaltimezone_get_component(zone);
            if (vtimezone) {
                // The built-in definition belongs to libical and is shared, so a copy goes into
                // the calendar. Its TZID is set to the plain zone name, because it has to be the
                // very text that dateTimeProperty() puts on the time, or a reader could not match
                // the two.
                icalcomponent *copy = icalcomponent_new_clone(vtimezone);
                if (icalproperty *tzid = icalcomponent_get_first_property(copy, ICAL_TZID_PROPERTY))
                    icalproperty_set_tzid(tzid, id.toUtf8().constData());
                icalcomponent_add_component(calendar, copy);
            }
        }
        return zone;
    }

    // `make` is the libical constructor of the wanted property, which lets one method serve any
    // property that is made from a time.
    icalproperty *dateTimeProperty(icalproperty *(*make)(struct icaltimetype),
                                   const CalendarDate &date)
    {
        icaltimezone *zone = zoneFor(date);
        if (!zone)
            return make(utcTime(date));
        // Wall-clock fields in the zone, written with TZID (not as a UTC "Z" time).
        icaltimetype local = icaltime_from_timet_with_zone(unixTime(date), 0, zone);
        local.zone = nullptr;
        icalproperty *p = make(local);
        icalproperty_add_parameter(p, icalparameter_new_tzid(date.timeZone().id().constData()));
        return p;
    }

    // Writes what to-dos and reminders have in common. Summary and UID are written even when
    // empty, while an empty description or project and a null entry date leave their property out.
    void addCommon(icalcomponent *c, const QString &uid, const QString &name,
                   const QString &description, const QString &project, const CalendarDate &entry)
    {
        icalcomponent_add_property(c, icalproperty_new_uid(uid.toUtf8().constData()));
        icalcomponent_add_property(c, icalproperty_new_dtstamp(stamp));
        if (!entry.isNull())
            icalcomponent_add_property(c, icalproperty_new_created(utcTime(entry)));
        icalcomponent_add_property(c, icalproperty_new_summary(name.toUtf8().constData()));
        if (!description.isEmpty())
            icalcomponent_add_property(
                c, icalproperty_new_description(description.toUtf8().constData()));
        if (!project.isEmpty())
            icalcomponent_add_property(c,
                                       icalproperty_new_categories(project.toUtf8().constData()));
    }
};

Writer::Writer() : d(std::make_unique<Private>())
{
    d->calendar = icalcomponent_new(ICAL_VCALENDAR_COMPONENT);
    icalcomponent_add_property(d->calendar, icalproperty_new_version("2.0"));
    icalcomponent_add_property(d->calendar,
                               icalproperty_new_prodid("-//Corvantimble//Corvantimble//EN"));
    d->stamp = utcTime(Clock::nowDate());
}

Writer::~Writer()
{
    // Frees the added entries, alarms and zone definitions as well, since they are all part of
    // this tree.
    icalcomponent_free(d->calendar);
}

// A null `completed` means that the item is still open. For a finished one, status, date and
// percentage are written together, so a program that reads only one of them still sees it as done.
void Writer::addToDo(const ToDo &toDo, const QString &uid, const CalendarDate &completed)
{
    icalcomponent *c = icalcomponent_new(ICAL_VTODO_COMPONENT);
    d->addCommon(c, uid, toDo.name(), toDo.description(), toDo.project(), toDo.entrydate());
    icalcomponent_add_property(c,
                               icalproperty_new_priority(priorityForIndex(toDo.priorityIndex())));
    if (!completed.isNull()) {
        icalcomponent_add_property(c, icalproperty_new_status(ICAL_STATUS_COMPLETED));
        icalcomponent_add_property(c, icalproperty_new_completed(utcTime(completed)));
        icalcomponent_add_property(c, icalproperty_new_percentcomplete(100));
    } else {
        icalcomponent_add_property(c, icalproperty_new_status(ICAL_STATUS_NEEDSACTION));
    }
    icalcomponent_add_component(d->calendar, c);
}

void Writer::addReminder(const Reminder &reminder, const QString &uid)
{
    icalcomponent *c = icalcomponent_new(ICAL_VEVENT_COMPONENT);
    d->addCommon(c, uid, reminder.name(), reminder.description(), reminder.project(),
                 reminder.entrydate());
    // An event needs a start to be valid, so a reminder without a due date is written as due now.
    const CalendarDate due = reminder.duedate().isNull() ? Clock::nowDate() : reminder.duedate();
    icalcomponent_add_property(c, d->dateTimeProperty(&icalproperty_new_dtstart, due));
    // A reminder is a moment, not an appointment: it has no length, and being transparent it does
    // not mark the time as busy.
    icalcomponent_add_property(c, icalproperty_new_duration(icaldurationtype_null_duration()));
    icalcomponent_add_property(c, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
    const int repeat = reminder.repeatIndex();
    // Checked before the table is read, as index 0 has no rule and would reach in front of the
    // first entry.
    if (repeat >= 1 && repeat <= 11) {
        icalrecurrencetype r;
        icalrecurrencetype_clear(&r);
        r.freq = kRules[repeat - 1].freq;
        r.interval = short(kRules[repeat - 1].interval);
        icalcomponent_add_property(c, icalproperty_new_rrule(r));
    }
    // Written only when logging is on. parse() sets the flag only where it meets the property, so
    // without it the record keeps its default.
    if (reminder.logging()) {
        icalproperty *x = icalproperty_new_x("1");
        icalproperty_set_x_name(x, kLoggingProperty);
        icalcomponent_add_property(c, x);
    }
    // A reminder that fell due and does not come back is done: mark it so, and acknowledge
    // its alarm so that other programs do not raise it again.
    const bool done = reminder.finished() && repeat <= 0;
    if (done) {
        icalproperty *completed =
            icalproperty_new_x(icaltime_as_ical_string(utcTime(Clock::nowDate())));
        icalproperty_set_x_name(completed, kCompletedProperty);
        icalcomponent_add_property(c, completed);
    }

    // Rings at the start. With a length of zero the end would be the same moment, so the choice
    // makes no difference to the time.
    icalcomponent *alarm = displayAlarm(false, reminder.name());
    if (done) {
        icalproperty *ack = icalproperty_new_x(icaltime_as_ical_string(utcTime(Clock::nowDate())));
        icalproperty_set_x_name(ack, "ACKNOWLEDGED");
        icalcomponent_add_property(alarm, ack);
    }
    icalcomponent_add_component(c, alarm);
    icalcomponent_add_component(d->calendar, c);
}

QByteArray Writer::text() const
{
    return calendarText(d->calendar);
}

// Looks for a title without building records. Components wait on a stack and the last one pushed
// is taken first, so with several entries the last is asked before the others, and the search goes
// on until a summary has text. An entry's own children, such as alarms, are not looked at.
QString summaryOf(const QByteArray &input)
{
    icalcomponent *root = icalparser_parse_string(input.constData());
    if (!root)
        return {};
    QString out;
    std::vector<icalcomponent *> pending{root};
    while (!pending.empty() && out.isEmpty()) {
        icalcomponent *c = pending.back();
        pending.pop_back();
        const icalcomponent_kind kind = icalcomponent_isa(c);
        if (kind == ICAL_VEVENT_COMPONENT || kind == ICAL_VTODO_COMPONENT) {
            out = firstText(c, ICAL_SUMMARY_PROPERTY);
            continue;
        }
        for (icalcomponent *child = icalcomponent_get_first_component(c, ICAL_ANY_COMPONENT); child;
             child = icalcomponent_get_next_component(c, ICAL_ANY_COMPONENT))
            pending.push_back(child);
    }
    icalcomponent_free(root);
    return out;
}

// Reads in two stages: the text and the tree are checked first and any failure returns with
// `error` set and no records; only then are entries turned into records. `ok` is set at the very
// end.
Parsed parse(const QByteArray &input)
{
    Parsed out;
    // Lines end in CRLF on the wire; some writers use LF alone.
    QByteArray body = input.trimmed();
    if (!body.startsWith("BEGIN:VCALENDAR")) {
        out.error =
            userMessage("ICalendar", "The file is not an iCalendar file (it does not begin with "
                                     "BEGIN:VCALENDAR).");
        return out;
    }
    // Checked by hand so that a file cut off in the middle is refused, instead of bringing in just
    // the entries before the cut.
    if (!body.endsWith("END:VCALENDAR")) {
        out.error =
            userMessage("ICalendar", "The iCalendar file is truncated (it does not end with "
                                     "END:VCALENDAR).");
        return out;
    }
    // libical gets the text as a C string and would stop at the first zero byte, dropping the rest
    // without a word.
    if (body.contains('\0')) {
        out.error = userMessage("ICalendar", "The iCalendar file holds binary data.");
        return out;
    }
    icalcomponent *root = icalparser_parse_string(body.constData());
    // libical reads a PRIORITY that is not a number as 0 and says nothing; it is counted here
    // so that the summary can say why such an item came in as Normal.
    static const QRegularExpression wordPriority(
        QStringLiteral("^PRIORITY(;[^:\\r\\n]*)?:[ \\t]*[^0-9 \\t\\r\\n]"),
        QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    // "PRIORITY:High" is counted and "PRIORITY:5" is not. The count looks at the text alone, so it
    // is not tied to particular entries.
    for (auto m = wordPriority.globalMatch(QString::fromUtf8(body)); m.hasNext(); m.next())
        ++out.badPriorities;
    if (!root) {
        out.error = userMessage("ICalendar", "The iCalendar file could not be read.");
        return out;
    }
    std::vector<icalcomponent *> calendars;
    // A single calendar is the root itself; when the text holds several, libical puts them under a
    // root of its own and they are collected from there.
    if (icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT) {
        calendars.push_back(root);
    } else {
        for (icalcomponent *c = icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT);
             c; c = icalcomponent_get_next_component(root, ICAL_VCALENDAR_COMPONENT))
            calendars.push_back(c);
    }
    if (calendars.empty()) {
        icalcomponent_free(root);
        out.error = userMessage("ICalendar", "The file holds no calendar.");
        return out;
    }
    // One error is enough to refuse the file, so that an import is never half done. The search
    // below only finds a text for the message, first in the entries and then in the calendar
    // itself.
    if (icalcomponent_count_errors(root) > 0) {
        icalproperty *err = nullptr;
        for (icalcomponent *cal : calendars) {
            for (icalcomponent *c = icalcomponent_get_first_component(cal, ICAL_ANY_COMPONENT);
                 c && !err; c = icalcomponent_get_next_component(cal, ICAL_ANY_COMPONENT))
                err = icalcomponent_get_first_property(c, ICAL_XLICERROR_PROPERTY);
            if (!err)
                err = icalcomponent_get_first_property(cal, ICAL_XLICERROR_PROPERTY);
        }
        // The message is put together before the tree is freed, because the error property belongs
        // to the tree.
        out.error = userMessage("ICalendar", "The iCalendar file is damaged: %1")
                        .arg(err ? UserMessage(text(icalproperty_get_xlicerror(err)))
                                 : userMessage("ICalendar", "a line could not be read."));
        icalcomponent_free(root);
        return out;
    }

    for (icalcomponent *cal : calendars) {
        for (icalcomponent *c = icalcomponent_get_first_component(cal, ICAL_ANY_COMPONENT); c;
             c = icalcomponent_get_next_component(cal, ICAL_ANY_COMPONENT)) {
            const icalcomponent_kind kind = icalcomponent_isa(c);
            // Zone definitions and other components are passed over without being counted as
            // skipped, since they are not entries the user would miss.
            if (kind != ICAL_VTODO_COMPONENT && kind != ICAL_VEVENT_COMPONENT)
                continue;
            // Only the master of a recurring series becomes a record; changed instances
            // (RECURRENCE-ID) have no place in a single reminder.
            if (icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY)) {
                ++out.skipped;
                continue;
            }
            QString uid = firstText(c, ICAL_UID_PROPERTY);
            if (uid.isEmpty())
                uid = derivedUid(c);
            const QString name = firstText(c, ICAL_SUMMARY_PROPERTY);
            const QString description = firstText(c, ICAL_DESCRIPTION_PROPERTY);
            const QString project = firstText(c, ICAL_CATEGORIES_PROPERTY);
            CalendarDate created = dateOf(c, ICAL_CREATED_PROPERTY);
            if (created.isNull())
                created = Clock::nowDate();
            else
                created = created.withTimeZone(Clock::current().systemTimeZone());
            icalproperty *status = icalcomponent_get_first_property(c, ICAL_STATUS_PROPERTY);
            const icalproperty_status st =
                status ? icalproperty_get_status(status) : ICAL_STATUS_NONE;
            if (kind == ICAL_VTODO_COMPONENT) {
                ImportedToDo item;
                item.uid = uid;
                item.record.setName(name);
                item.record.setDescription(description);
                item.record.setProject(project);
                icalproperty *prio = icalcomponent_get_first_property(c, ICAL_PRIORITY_PROPERTY);
                // A missing PRIORITY is handed on as 0, which indexForPriority() turns into 2,
                // Normal.
                const int index = indexForPriority(prio ? icalproperty_get_priority(prio) : 0);
                item.record.setPriorityIndex(index);
                item.record.setPriority(priorityTitle(index));
                item.record.setEntrydate(created);
                // Either sign is enough, as some programs write only the status and others only
                // the date.
                item.completed = st == ICAL_STATUS_COMPLETED ||
                                 icalcomponent_get_first_property(c, ICAL_COMPLETED_PROPERTY);
                out.toDos.push_back(std::move(item));
                continue;
            }
            icalproperty *dtstart = icalcomponent_get_first_property(c, ICAL_DTSTART_PROPERTY);
            // Both forms are kept: the written one for judging and stepping the rule, the one in
            // the user's zone as the due date of the record.
            const CalendarDate written = writtenDateOf(c, dtstart);
            const CalendarDate start =
                written.isNull() ? written
                                 : written.withTimeZone(Clock::current().systemTimeZone());
            // Without a start there is nothing to remind of, and a cancelled event should not
            // ring. Both are counted, so the import can report them.
            if (start.isNull() || st == ICAL_STATUS_CANCELLED) {
                ++out.skipped;
                continue;
            }
            ImportedReminder item;
            item.uid = uid;
            item.record.setName(name);
            item.record.setDescription(description);
            item.record.setProject(project);
            item.record.setEntrydate(created);
            item.record.setDuedate(start);
            int repeat = 0;
            icalproperty *rrule = icalcomponent_get_first_property(c, ICAL_RRULE_PROPERTY);
            item.writtenStart = written;
            for (icalproperty *ex = icalcomponent_get_first_property(c, ICAL_EXDATE_PROPERTY); ex;
                 ex = icalcomponent_get_next_property(c, ICAL_EXDATE_PROPERTY)) {
                const CalendarDate except = writtenDateOf(c, ex);
                if (!except.isNull())
                    item.exceptions.push_back(except.timeIntervalSinceReferenceDate());
            }
            if (rrule) {
                // The rule's weekday and day are those of the start where it was written.
                icalrecurrencetype asWritten = icalproperty_get_rrule(rrule);
                // Kept as text even when no repeat interval fits, so that nextOccurrence() can
                // still follow the full rule.
                item.rule = QByteArray(icalrecurrencetype_as_string(&asWritten));
                // Uses the start as written, not the one in the user's zone: Monday 23:00 in New
                // York is Tuesday 05:00 in Berlin, and BYDAY=MO would then seem to contradict its
                // own start.
                repeat = repeatIndexOf(icalproperty_get_rrule(rrule), written);
                if (repeat == 0 || icalcomponent_get_next_property(c, ICAL_RRULE_PROPERTY) ||
                    icalcomponent_get_first_property(c, ICAL_RDATE_PROPERTY)) {
                    // The record comes in as a single reminder at its start, and the flag lets the
                    // caller say that the repetition was lost.
                    repeat = 0;
                    item.repeatDropped = true;
                }
            }
            item.record.setRepeatIndex(repeat);
            item.record.setRepeats(repeatTitle(repeat));
            item.completed = st == ICAL_STATUS_COMPLETED;
            for (icalproperty *x = icalcomponent_get_first_property(c, ICAL_X_PROPERTY); x;
                 x = icalcomponent_get_next_property(c, ICAL_X_PROPERTY)) {
                // For logging the value counts, and anything but "1" switches it off. For the
                // completed mark its presence is enough, whatever moment it names.
                if (qstrcmp(icalproperty_get_x_name(x), kLoggingProperty) == 0)
                    item.record.setLogging(qstrcmp(icalproperty_get_x(x), "1") == 0);
                else if (qstrcmp(icalproperty_get_x_name(x), kCompletedProperty) == 0)
                    item.completed = true;
            }
            // Comes after the dates and the repetition have been set, so that it works on the
            // finished record.
            item.record.updateProgress();
            out.reminders.push_back(std::move(item));
        }
    }
    // Everything the records need has been copied by now; pointers into the tree end here.
    icalcomponent_free(root);
    out.ok = true;
    return out;
}

} // namespace ical

namespace ical {

// Finds the first moment strictly later than `after` that is not excepted, in the user's zone. The
// result is null when there is no start, when the series has ended or when the search reaches its
// bound.
CalendarDate nextOccurrence(const ImportedReminder &event, const CalendarDate &after)
{
    const CalendarDate &start = event.writtenStart;
    if (start.isNull())
        return {};
    auto excepted = [&](double at) {
        // Compares with a tolerance of a second, because both moments are doubles and should not
        // be told apart by a rounding remainder.
        return std::any_of(event.exceptions.begin(), event.exceptions.end(),
                           [at](double e) { return std::abs(e - at) < 1.0; });
    };
    const double limit = after.timeIntervalSinceReferenceDate();
    // A single event has one candidate only, its own start.
    if (event.rule.isEmpty()) {
        const double at = start.timeIntervalSinceReferenceDate();
        return at > limit && !excepted(at) ? start.withTimeZone(Clock::current().systemTimeZone())
                                           : CalendarDate();
    }
    // Iterated in the zone it was written in, so that 09:00 stays 09:00 across its DST changes.
    const QByteArray id = start.timeZone().id();
    icaltimezone *zone = id == "UTC" || id.isEmpty()
                             ? icaltimezone_get_utc_timezone()
                             : icaltimezone_get_builtin_timezone(id.constData());
    // A zone that libical does not know is stepped in UTC; the first occurrence is still the right
    // instant, but the hour then no longer follows that zone's clock changes.
    if (!zone)
        zone = icaltimezone_get_utc_timezone();
    const icaltimetype first = icaltime_from_timet_with_zone(unixTime(start), 0, zone);
    icalrecurrencetype rule = icalrecurrencetype_from_string(event.rule.constData());
    icalrecur_iterator *it = icalrecur_iterator_new(rule, first);
    if (!it)
        return {};
    CalendarDate found;
    // Bounded: a minutely rule from decades ago is not walked to its end.
    for (int i = 0; i < 200000; ++i) {
        // The first result can be the start itself, so the series is walked from its beginning and
        // past occurrences are passed over. At one a minute, 200000 steps cover about 138 days.
        const icaltimetype t = icalrecur_iterator_next(it);
        if (icaltime_is_null_time(t))
            break;
        // libical counts from 1970 and the records from 2001, so the difference is taken off
        // before comparing with `limit`.
        const double at =
            double(icaltime_as_timet_with_zone(t, zone)) - CalendarDate::kReferenceToUnixEpoch;
        if (at > limit && !excepted(at)) {
            found = CalendarDate(at, Clock::current().systemTimeZone());
            break;
        }
    }
    // Reached on each way out of the loop, so the iterator is freed whether or not a date was
    // found.
    icalrecur_iterator_free(it);
    return found;
}

// Moves an imported reminder to its next occurrence after `now`. With none left it returns false
// and the record stays as it was; the written start, rule and exceptions are not touched in either
// case.
bool bringAhead(ImportedReminder &event, const CalendarDate &now, bool *exceptionsLost)
{
    const CalendarDate next = nextOccurrence(event, now);
    if (exceptionsLost)
        *exceptionsLost = false;
    if (next.isNull())
        return false;
    event.record.setDuedate(next);
    event.record.updateProgress();
    // The record holds only a repeat interval and cannot express excepted dates. With the next
    // occurrence at 1000000, an exception at 1604800 lies ahead and would ring after all, so the
    // caller is told; one at 900000 is past and does not matter.
    if (exceptionsLost && event.record.repeatIndex() > 0)
        *exceptionsLost =
            std::any_of(event.exceptions.begin(), event.exceptions.end(),
                        [&](double e) { return e > next.timeIntervalSinceReferenceDate(); });
    return true;
}

} // namespace ical
