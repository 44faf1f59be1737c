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

void ArchiveDates::write(ts::ArchiveWriter &writer, const CalendarDate &date)
{
    static const ts::ClassPtr dateClass = ts::foundationClass("NSCalendarDate");
    static const ts::ClassPtr zoneClass = ts::foundationClass("NSTimeZone");
    writer.beginObject(dateClass);
    writer.beginGroup('d');
    writer.writeReal('d', date.timeIntervalSinceReferenceDate());

    // A null name or format is written as an empty string, as in a graph built by object().
    static const QString empty = QStringLiteral("");
    writer.beginGroup('@');
    const QString &zoneName = date.timeZoneName().isNull() ? empty : date.timeZoneName();
    if (m_lastZoneIndex < 0 || zoneName != m_lastZone) {
        int &index = m_zoneIndexes[zoneName];
        if (index == 0) {
            index = writer.beginObject(zoneClass) + 1; // 0 stands for "not written yet"
            writer.beginGroup('@');
            writer.writeString(zoneName);
            writer.endObject();
        } else {
            writer.writeReference(index - 1);
        }
        m_lastZone = zoneName;
        m_lastZoneIndex = index - 1;
    } else {
        writer.writeReference(m_lastZoneIndex);
    }

    writer.beginGroup('@');
    const QString &format = date.calendarFormat().isNull() ? empty : date.calendarFormat();
    if (m_lastFormatIndex < 0 || format != m_lastFormat) {
        int &index = m_formatIndexes[format];
        if (index == 0)
            index = writer.writeString(format) + 1;
        else
            writer.writeReference(index - 1);
        m_lastFormat = format;
        m_lastFormatIndex = index - 1;
    } else {
        writer.writeReference(m_lastFormatIndex);
    }
    writer.endObject();
}

void ArchiveDates::encode(ts::StreamEncoder &coder, const CalendarDate &date)
{
    ts::ArchiveWriter &writer = coder.writer();
    writer.beginGroup('@');
    if (date.isNull())
        writer.writeNil();
    else
        write(writer, date);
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

std::optional<CalendarDate> ArchiveDateReader::read(ts::FlatRef object)
{
    if (object.isNil())
        return std::nullopt;
    if (!object.isClass("NSCalendarDate")) {
        if (auto seconds = ts::readDate(object); seconds && isPlausibleDate(*seconds))
            return CalendarDate(*seconds, Clock::current().systemTimeZone());
        return std::nullopt;
    }
    ts::FlatDecoder d(object);
    const double seconds = d.decodeDouble('d');
    const ts::FlatRef zone = d.decodeObject();
    const ts::FlatRef format = d.decodeObject();
    if (!d.ok() || !d.atEnd() || zone.isNil() || !isPlausibleDate(seconds))
        return std::nullopt;
    if (zone.index != m_lastZone) {
        auto zoneName = m_flatZoneNames.constFind(zone.index);
        if (zoneName == m_flatZoneNames.constEnd()) {
            const std::optional<QString> name = ts::readTimeZoneName(zone);
            if (!name)
                return std::nullopt;
            zoneName = m_flatZoneNames.insert(zone.index, *name);
        }
        m_lastZone = zone.index;
        m_lastZoneName = *zoneName;
    }
    if (format.isNil())
        return CalendarDate(seconds, m_lastZoneName, CalendarDate::kDefaultFormat);
    if (format.index != m_lastFormat) {
        auto formatText = m_flatFormats.constFind(format.index);
        if (formatText == m_flatFormats.constEnd()) {
            const std::optional<QString> text = ts::readString(format);
            if (!text)
                return std::nullopt;
            formatText = m_flatFormats.insert(format.index, *text);
        }
        m_lastFormat = format.index;
        m_lastFormatText = *formatText;
    }
    return CalendarDate(seconds, m_lastZoneName, m_lastFormatText);
}

std::optional<CalendarDate> readArchivedDate(const ts::ObjectPtr &object)
{
    ArchiveDateReader reader;
    return reader.read(object);
}
