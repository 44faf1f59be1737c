// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/CalendarDate.h"
#include "common/typedstream/Coder.h"
#include "common/typedstream/Foundation.h"
#include "common/typedstream/Writer.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// Calendar-date objects for one archive being written. Every date of the archive shares one
// time-zone object per zone name and one format string per format, as dates made from the
// system zone and the default format do in files the original platform wrote (a dictionary's
// key date and its record's own date thus refer to the same zone and format).
class ArchiveDates
{
public:
    // A date object written into the archive `writer` writes (always the same writer): the
    // zone and format after their first use are back-references.
    void write(ts::ArchiveWriter &writer, const CalendarDate &date);
    // One "@" group holding the date, or nil for a null date.
    void encode(ts::StreamEncoder &coder, const CalendarDate &date);

private:
    // Object indexes in the archive being written, with the last one used in front.
    QHash<QString, int> m_zoneIndexes;
    QHash<QString, int> m_formatIndexes;
    QString m_lastZone;
    int m_lastZoneIndex = -1;
    QString m_lastFormat;
    int m_lastFormatIndex = -1;
};

// Calendar dates read from one archive. A store's dates all refer to a few zone and format
// objects; their names are decoded once per object.
class ArchiveDateReader
{
public:
    // An NSCalendarDate, or a plain NSDate taken in the system time zone (always from the same
    // archive for one reader).
    std::optional<CalendarDate> read(ts::FlatRef object);

private:
    // A date at 0 seconds for each pair of zone and format objects (by table entry; -1 for a
    // nil format), with the last one used in front.
    QHash<QPair<int, int>, CalendarDate> m_prototypes;
    CalendarDate m_proto;
    int m_protoZone = -1;
    int m_protoFormat = -1;
};

// A list of strings (the project list): an NSMutableArray of NSString.
QByteArray encodeStringList(const QStringList &strings, QString *error = nullptr);
// The strings of such a list, or nothing (with the reason) when the root is not an array of
// strings. One entry of another kind fails the whole file, so that a damaged list is kept
// aside whole instead of being thinned out by the next save.
std::optional<QStringList> decodeStringList(const QByteArray &data, QString *error);

// One store's content: creation date -> record, in the order written.
template <class Record>
using StoreEntries = std::vector<std::pair<CalendarDate, std::unique_ptr<Record>>>;

// The store file's bytes: a mutable dictionary from each key date to its record. `entries`
// holds pairs of a key date and a pointer to the record (plain or owning, as StoreEntries).
template <class Record, class Entries = std::vector<std::pair<CalendarDate, const Record *>>>
QByteArray encodeStore(const Entries &entries, QString *error = nullptr)
{
    static const ts::Class *const dictionaryClass = ts::foundationClass("NSMutableDictionary");
    static const ts::Class *const recordClass = ts::customClass(Record::kClassName, 0);
    // A record takes some 100 to 200 bytes; room for more is reserved but never touched.
    ts::ArchiveWriter writer(qsizetype(entries.size()) * 256 + 4096);
    ArchiveDates dates;
    writer.beginGroup('@');
    writer.beginObject(dictionaryClass);
    writer.beginGroup('i');
    writer.writeInteger('i', qint64(entries.size()));
    ts::StreamEncoder coder(writer);
    for (const auto &[key, record] : entries) {
        writer.beginGroup('@');
        dates.write(writer, key);
        writer.beginGroup('@');
        writer.beginObject(recordClass);
        record->encodeWithCoder(coder, dates);
        writer.endObject();
    }
    writer.endObject();
    return writer.finish(error);
}

// Reads a store file's bytes. Any entry that is not a date and a record of the expected class
// fails the whole store, so that a damaged file is kept aside whole instead of being thinned
// out by the next save.
template <class Record>
std::optional<StoreEntries<Record>> decodeStore(const QByteArray &data, QString *error)
{
    auto failed = [error](const QString &why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    ts::FlatArchive archive;
    const QString readError = ts::readArchive(data, archive);
    if (!readError.isEmpty())
        return failed(readError);
    const ts::FlatRef root{&archive, archive.rootObject()};
    const auto pairs = ts::readDictionary(root);
    if (!pairs)
        return failed(QStringLiteral("the archive does not hold a dictionary"));
    StoreEntries<Record> entries;
    entries.reserve(pairs->size());
    ArchiveDateReader dates;
    for (const auto &[keyObject, valueObject] : *pairs) {
        const std::optional<CalendarDate> key = dates.read(keyObject);
        if (!key)
            return failed(QStringLiteral("an entry's key is not a date"));
        if (!valueObject.isClass(Record::kClassName))
            return failed(QStringLiteral("an entry is not a %1 record")
                              .arg(QLatin1String(Record::kClassName)));
        ts::FlatDecoder coder(valueObject);
        auto record = std::make_unique<Record>();
        if (!record->initWithCoder(coder, dates) || !coder.ok())
            return failed(QStringLiteral("a %1 record cannot be read: %2")
                              .arg(QLatin1String(Record::kClassName), coder.error()));
        entries.emplace_back(*key, std::move(record));
    }
    return entries;
}
