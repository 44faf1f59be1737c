#include "common/StoreArchive.h"

#include "common/Clock.h"

#include <cmath>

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

namespace {
// Seconds from 2001-01-01 that a calendar can show: about 31,700 years either way, which
// holds the platform's distant past and distant future. Anything beyond (or not a number)
// is a damaged file, and would overflow the calendar arithmetic.
bool isPlausibleDate(double seconds)
{
    return std::fabs(seconds) <= 1e12;
}
} // namespace

std::optional<CalendarDate> ArchiveDateReader::read(const ts::ObjectPtr &object)
{
    if (!object)
        return std::nullopt;
    if (object->className() != "NSCalendarDate") {
        if (auto seconds = ts::readDate(object); seconds && isPlausibleDate(*seconds))
            return CalendarDate(*seconds, Clock::current().systemTimeZone());
        return std::nullopt;
    }
    ts::Decoder d(object);
    const double seconds = d.decodeDouble('d');
    const ts::ObjectPtr zone = d.decodeObject();
    const ts::ObjectPtr format = d.decodeObject();
    if (!d.ok() || !d.atEnd() || !zone || !isPlausibleDate(seconds))
        return std::nullopt;
    auto zoneName = m_zoneNames.constFind(zone.get());
    if (zoneName == m_zoneNames.constEnd()) {
        const std::optional<QString> name = ts::readTimeZoneName(zone);
        if (!name)
            return std::nullopt;
        zoneName = m_zoneNames.insert(zone.get(), *name);
    }
    if (!format)
        return CalendarDate(seconds, *zoneName, CalendarDate::kDefaultFormat);
    auto formatText = m_formats.constFind(format.get());
    if (formatText == m_formats.constEnd()) {
        const std::optional<QString> text = ts::readString(format);
        if (!text)
            return std::nullopt;
        formatText = m_formats.insert(format.get(), *text);
    }
    return CalendarDate(seconds, *zoneName, *formatText);
}

std::optional<CalendarDate> readArchivedDate(const ts::ObjectPtr &object)
{
    ArchiveDateReader reader;
    return reader.read(object);
}
