// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/StoreArchive.h"

#include "formats/Clock.h"
#include "formats/typedstream/Format.h"
#include "formats/typedstream/Foundation.h"

#include <cmath>

namespace {
// The dates of a store share their zone name and format: the same text is then seen without
// comparing it.
bool sameText(const QString &a, const QString &b)
{
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}
} // namespace

void ArchiveDates::write(ts::ArchiveWriter &writer, const CalendarDate &date)
{
    static const ts::Class *const dateClass = ts::foundationClass("NSCalendarDate");
    static const ts::Class *const zoneClass = ts::foundationClass("NSTimeZone");
    // A null name or format is written as an empty string, as in a graph built by object().
    static const QString empty = QStringLiteral("");
    const QString &zoneName = date.timeZoneName().isNull() ? empty : date.timeZoneName();
    const QString &format = date.calendarFormat().isNull() ? empty : date.calendarFormat();

    // The usual date: the class, the group types, the zone and the format all written before
    // and referred to, in one run.
    const int cls = writer.recentClassIndex(dateClass);
    const int real = writer.charStringIndex('d');
    const int object = writer.charStringIndex('@');
    if (cls >= 0 && real >= 0 && object >= 0 && writer.depth() < ts::kMaxDepth &&
        m_lastZoneIndex >= 0 && sameText(zoneName, m_lastZone) && m_lastFormatIndex >= 0 &&
        sameText(format, m_lastFormat)) {
        using W = ts::ArchiveWriter;
        char *p = writer.reserve(2 + 6 * W::kLongestInt + W::kLongestReal);
        p = W::putTag(p, ts::kTagNew);
        p = W::putReference(p, cls);
        p = W::putReference(p, real);
        p = W::putReal(p, 'd', date.timeIntervalSinceReferenceDate());
        p = W::putReference(p, object);
        p = W::putReference(p, m_lastZoneIndex);
        p = W::putReference(p, object);
        p = W::putReference(p, m_lastFormatIndex);
        p = W::putTag(p, ts::kTagEnd);
        writer.commit(p);
        writer.newObject();
        return;
    }

    writer.beginObject(dateClass);
    writer.beginGroup('d');
    writer.writeReal('d', date.timeIntervalSinceReferenceDate());

    writer.beginGroup('@');
    if (m_lastZoneIndex < 0 || !sameText(zoneName, m_lastZone)) {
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
    if (m_lastFormatIndex < 0 || !sameText(format, m_lastFormat)) {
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
    // Dates of one zone and format object differ only in their instant: each is a copy of
    // one date made for the pair, moved to its instant.
    if (zone.index != m_protoZone || format.index != m_protoFormat) {
        const auto known = m_prototypes.constFind(qMakePair(zone.index, format.index));
        if (known != m_prototypes.constEnd()) {
            m_proto = *known;
        } else {
            const std::optional<QString> zoneName = ts::readTimeZoneName(zone);
            if (!zoneName)
                return std::nullopt;
            std::optional<QString> formatText = CalendarDate::kDefaultFormat;
            if (!format.isNil())
                formatText = ts::readString(format);
            if (!formatText)
                return std::nullopt;
            m_proto = CalendarDate(0, *zoneName, *formatText);
            m_prototypes.insert(qMakePair(zone.index, format.index), m_proto);
        }
        m_protoZone = zone.index;
        m_protoFormat = format.index;
    }
    return m_proto.addingTimeInterval(seconds);
}

double ArchiveDateReader::now()
{
    if (!m_now)
        m_now = Clock::current().now();
    return *m_now;
}

QByteArray encodeStringList(const QStringList &strings, QString *error)
{
    ts::ArchiveWriter writer;
    writer.beginGroup('@');
    ts::beginCollection(writer, "NSMutableArray", strings.size());
    for (const QString &s : strings) {
        writer.beginGroup('@');
        writer.writeString(s.isNull() ? QStringLiteral("") : s);
    }
    writer.endObject();
    return writer.finish(error);
}

std::optional<QStringList> decodeStringList(const QByteArray &data, QString *error)
{
    ts::FlatArchive archive;
    const QString readError = ts::readArchive(data, archive);
    if (!readError.isEmpty()) {
        *error = readError;
        return std::nullopt;
    }
    const auto items = ts::readArray({&archive, archive.rootObject()});
    if (!items) {
        *error = QStringLiteral("the archive does not hold a list");
        return std::nullopt;
    }
    QStringList strings;
    strings.reserve(qsizetype(items->size()));
    for (const ts::FlatRef &item : *items) {
        std::optional<QString> s = ts::readString(item);
        if (!s) {
            *error = QStringLiteral("an entry of the list is not a project name");
            return std::nullopt;
        }
        strings.append(std::move(*s));
    }
    return strings;
}
