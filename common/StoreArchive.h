// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/RecordChanges.h"
#include "formats/CalendarDate.h"
#include "formats/typedstream/Coder.h"
#include "formats/typedstream/Foundation.h"
#include "formats/typedstream/Writer.h"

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
    // The present of this read: the clock is read once, and every record of the store is
    // refreshed against the same instant.
    double now();

private:
    std::optional<double> m_now;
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

// The first stretch of a store's bytes, handed over while the rest is being made.
using EarlyStoreBytes = std::function<void(QByteArrayView firstBytes)>;
// A store smaller than this is made whole before any of it is handed over.
inline constexpr qsizetype kEarlyStoreBytes = 64 * 1024;

// The store file's bytes: a mutable dictionary from each key date to its record. `entries`
// holds pairs of a key date and a pointer to the record (plain or owning, as StoreEntries).
// With `early`, a large store's bytes up to about half of its entries are handed to it once
// while the rest are made (a store file then starts writing them).
template <class Record, class Entries = std::vector<std::pair<CalendarDate, const Record *>>>
QByteArray encodeStore(const Entries &entries, QString *error = nullptr,
                       const EarlyStoreBytes *early = nullptr)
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
    const size_t half = early ? entries.size() / 2 : 0;
    size_t done = 0;
    for (const auto &[key, record] : entries) {
        if (++done == half && writer.ok() && writer.written().size() >= kEarlyStoreBytes)
            (*early)(writer.written());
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

// Decodes a store's entries while the archive is being read, each entry as soon as its record
// has been read, then forgets the entry's values: a store of a million records needs the
// values of one at a time. It takes only the usual shape (a dictionary whose count and
// entries are groups of their own, records whose objects are their own); anything else stops
// it, and the store is read whole instead.
template <class Record> class StoreEntriesAsRead : public ts::RootGroups
{
public:
    bool groupRead(ts::FlatArchive &archive, int first) override
    {
        const ts::FlatArchive::FlatValue &v = archive.values[size_t(first)];
        // The group is one value and nothing nested in it was kept elsewhere.
        if (v.longTypes || archive.nextValue(first) != int(archive.values.size()))
            return false;
        if (m_count < 0) {
            // The count: the root is a dictionary whose group is "@" at the start of the file.
            const ts::FlatRef root{&archive, 0};
            if (!(root.isClass("NSMutableDictionary") || root.isClass("NSDictionary")) ||
                archive.strings.empty() || archive.string(0) != QByteArrayView("@") ||
                v.type != 'i' || v.kind != ts::ValueKind::Integer || v.integer < 0)
                return false;
            m_count = v.integer;
            m_entries.reserve(size_t(std::min<qint64>(m_count, archive.values.capacity() / 8)));
            m_pairStart = first + 1;
            m_pairEntries = int(archive.table.size());
            return true;
        }
        if (v.type != '@' || qint64(m_entries.size()) >= m_count)
            return false;
        const ts::FlatRef object{&archive, v.kind == ts::ValueKind::Object ? v.ref() : -1};
        if (!m_haveKey) {
            m_key = object;
            m_haveKey = true;
            return true;
        }
        m_haveKey = false;
        const std::optional<CalendarDate> key = m_dates.read(m_key);
        if (!key || !object.isClass(Record::kClassName))
            return false;
        ts::FlatDecoder coder(object);
        auto record = std::make_unique<Record>();
        if (!record->initWithCoder(coder, m_dates) || !coder.ok())
            return false;
        m_entries.emplace_back(*key, std::move(record));
        // Dates made later share what they need through m_dates, by table entry, without
        // reading the objects again.
        archive.releaseFrom(m_pairStart, m_pairEntries);
        m_pairEntries = int(archive.table.size());
        return true;
    }

    // The entries, when the whole archive was read this way.
    std::optional<StoreEntries<Record>> take(const ts::FlatArchive &archive)
    {
        if (m_haveKey || qint64(m_entries.size()) != m_count || archive.rootObject() != 0)
            return std::nullopt;
        return std::move(m_entries);
    }

private:
    qint64 m_count = -1;
    int m_pairStart = 0;
    int m_pairEntries = 0;
    bool m_haveKey = false;
    ts::FlatRef m_key;
    ArchiveDateReader m_dates;
    StoreEntries<Record> m_entries;
};

// Reads a store file's bytes. Any entry that is not a date and a record of the expected class
// fails the whole store, so that a damaged file is kept aside whole instead of being thinned
// out by the next save.
template <class Record>
std::optional<StoreEntries<Record>> decodeStore(const QByteArray &data, QString *error)
{
    // Records being read change nothing that was saved.
    const RecordChanges::Quiet quiet;
    {
        ts::FlatArchive archive;
        StoreEntriesAsRead<Record> asRead;
        if (ts::readArchive(data, archive, &asRead).isEmpty())
            if (auto entries = asRead.take(archive))
                return entries;
    }
    // Another shape, or a damaged file: read whole, which also says what is wrong.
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
