#include "common/StoreArchive.h"

#include "common/Clock.h"

ts::ObjectPtr ArchiveDates::object(const CalendarDate &date)
{
    ts::ObjectPtr &zone = m_zones[date.timeZoneName()];
    if (!zone)
        zone = ts::makeTimeZone(date.timeZoneName());
    ts::ObjectPtr &format = m_formats[date.calendarFormat()];
    if (!format)
        format = ts::makeString(date.calendarFormat());
    return ts::makeCalendarDate(date.timeIntervalSinceReferenceDate(), zone, format);
}

std::optional<CalendarDate> readArchivedDate(const ts::ObjectPtr &object)
{
    if (auto date = ts::readCalendarDate(object))
        return date;
    if (auto seconds = ts::readDate(object))
        return CalendarDate(*seconds, Clock::current().systemTimeZone());
    return std::nullopt;
}
