// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSupport.h"
#include "common/ItemStore.h"
#include "common/StoreArchive.h"
#include "formats/typedstream/TypedStream.h"
#include "experiments/Experiment.h"
#include "reminders/Reminder.h"
#include "todos/ToDo.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>

namespace {

// Dates built by `at()` use this named zone, so their zone text and instants don't depend on the
// zone of the machine running the tests.
const QTimeZone kBerlin("Europe/Berlin");

// Fields are read as Berlin wall time. In March 2024 before the clocks change, Berlin is one hour
// ahead of UTC, so 10:30 on the 15th is 09:30 UTC, the instant 732187800 that later tests write as
// a raw number.
CalendarDate at(int y, int mo, int d, int h, int mi, int s = 0)
{
    return CalendarDate::fromFields(y, mo, d, h, mi, s, kBerlin);
}

// Encodes a store of one entry and decodes it again. Failures are reported with EXPECT because a
// function that returns a value can't use ASSERT. A failed decode gives an empty list, so callers
// must check the size before they take entry 0.
template <class Record>
StoreEntries<Record> roundTrip(const CalendarDate &key, const Record &record)
{
    // One error string serves both calls; each expectation prints it right after the call that may
    // have set it.
    QString error;
    const QByteArray bytes = encodeStore<Record>({{key, &record}}, &error);
    EXPECT_FALSE(bytes.isEmpty()) << error.toStdString();
    auto back = decodeStore<Record>(bytes, &error);
    EXPECT_TRUE(back.has_value()) << error.toStdString();
    return back ? std::move(*back) : StoreEntries<Record>{};
}

class RecordArchive : public testsupport::AppTest
{
};

// An archive whose root object `writeRoot` writes.
template <class Write> QByteArray archiveOf(Write writeRoot)
{
    // The writer wants the type of a value before the value itself. The '@' group opened here
    // announces one object, so `writeRoot` has to write exactly one and close every object it
    // begins.
    ts::ArchiveWriter w;
    w.beginGroup('@');
    writeRoot(w);
    QString error;
    const QByteArray bytes = w.finish(&error);
    EXPECT_FALSE(bytes.isEmpty()) << error.toStdString();
    return bytes;
}

// A store of one entry: the key date, then the record `writeRecord` writes.
template <class Write> QByteArray storeOf(const CalendarDate &key, Write writeRecord)
{
    // The same `ArchiveDates` goes to the key and to the record. It remembers which zones and
    // formats this archive already holds, so a record date can refer back to the key's objects. It
    // must be new for each archive, since those references mean nothing in another one.
    return archiveOf([&](ts::ArchiveWriter &w) {
        ArchiveDates dates;
        // The count is in entries, not in objects: 1 stands for one key and its value, which then
        // follow in that order, each in its own '@' group.
        ts::beginCollection(w, "NSMutableDictionary", 1);
        w.beginGroup('@');
        dates.write(w, key);
        w.beginGroup('@');
        writeRecord(w, dates);
        w.endObject();
    });
}

// Pins the writer to a stored sample byte for byte. A round trip alone would not notice a change
// made in the same way to both the encoder and the decoder.
TEST_F(RecordArchive, ExperimentWritesTheKnownBytes)
{
    SKIP_WITHOUT_SAMPLES();
    // The sample holds one record under its start date; ours differs only in the logging value,
    // which a record always writes as 0 or 1 (the sample stores 3).
    QByteArray expected =
        testsupport::readFile(testsupport::sharedFormatsDir() +
                              QStringLiteral("/typedstream-samples/experiment-dict.typedstream"));
    // The size check must come first, as the next lines index from the end. Logging is the last
    // field of the record, and only the end marks of the record and the dictionary follow it,
    // which puts it third from the end. Checking for 3 before patching makes a changed sample fail
    // here and not as a puzzling byte difference.
    ASSERT_GE(expected.size(), 4);
    ASSERT_EQ(expected.at(expected.size() - 3), char(3));
    expected[expected.size() - 3] = char(1);

    Experiment e;
    const CalendarDate start = at(2024, 3, 15, 10, 30);
    e.setStartdate(start);
    e.setName(QStringLiteral("Sample A"));
    e.setProject(QStringLiteral("Buffer pH 7.4"));
    e.setTime(37.5);
    e.setDuration(QStringLiteral("Dr. Example"));
    e.setLogging(true);
    // Both sides are compared as hex text so that a failure prints something readable.
    EXPECT_EQ(encodeStore<Experiment>({{start, &e}}).toHex().toStdString(),
              expected.toHex().toStdString());
}

TEST_F(RecordArchive, ExperimentKeepsStoredFieldsAndRebuildsDerived)
{
    Experiment e;
    // The quarter second makes the interval fractional, so an encoder or decoder that rounded to
    // whole seconds would fail the exact comparisons of the key and the start date below.
    const CalendarDate start = Clock::nowDate().addingTimeInterval(-7200.25);
    e.setStartdate(start);
    e.setName(QStringLiteral("PCR – 30 cycles"));
    // A null description, unlike an empty one, has to come back null.
    e.setDescription(QString());
    e.setProject(QStringLiteral("Gene X"));
    e.setTime(3600);
    e.setDuration(QStringLiteral("0d 01h 00m"));
    e.setLogging(true);

    auto back = roundTrip(start, e);
    ASSERT_EQ(back.size(), 1u);
    const Experiment &r = *back[0].second;
    // The key and the start date are separate dates in the archive, so each is checked on its own.
    EXPECT_EQ(back[0].first.compare(start), 0);
    EXPECT_EQ(r.name(), e.name());
    EXPECT_TRUE(r.description().isNull());
    EXPECT_EQ(r.project(), e.project());
    EXPECT_EQ(r.startdate(), start);
    EXPECT_EQ(r.time(), 3600);
    EXPECT_EQ(r.duration(), e.duration());
    EXPECT_TRUE(r.logging());
    // Start and stop texts are compared with those of the original object, as they are derived
    // from the start date and the length and not set by this test.
    EXPECT_EQ(r.starttime(), e.starttime());
    EXPECT_EQ(r.stoptime(), e.stoptime());
    // The stop passed an hour ago: the record comes back finished, with a fresh snapshot.
    EXPECT_TRUE(r.finished());
    // The start lies 7200.25 s back, which shows as 2:00 in hours and minutes. The length is 3600
    // s, so nothing remains and the remaining time stops at 0:00 instead of going negative.
    EXPECT_EQ(r.elapsed(), QStringLiteral("2:00"));
    EXPECT_EQ(r.remaining(), QStringLiteral("0:00"));
}

// Writes the records by hand, because the normal encoder only produces 0 or 1. 257 is 0x0101,
// whose low byte is 1, so it reads as true; 256 is 0x0100, whose low byte is 0, so it reads as
// false although the whole value is not zero.
TEST_F(RecordArchive, LoggingIsTheLowByteOnly)
{
    // Records as another writer may have stored them, with any 16-bit logging value.
    for (const auto &[stored, logging] :
         {std::pair{257, true}, {256, false}, {1, true}, {0, false}}) {
        // `stored` is copied through an init capture because a structured binding can't be
        // captured by name in every C++ standard. The calls inside follow the field order of the
        // record, which the decoder relies on since fields carry no names.
        const QByteArray bytes = storeOf(
            at(2024, 3, 15, 11, 0), [stored = stored](ts::ArchiveWriter &w, ArchiveDates &dates) {
                w.beginObject(ts::customClass(Experiment::kClassName, 0));
                ts::StreamEncoder coder(w);
                dates.encode(coder, at(2024, 3, 15, 11, 0));
                coder.encodeString(QStringLiteral("x"));
                coder.encodeString(QString());
                coder.encodeString(QString());
                // 600 s after the 11:00 start gives a stop at 11:10, which the last expectation of
                // the loop needs to be still ahead of the test clock.
                coder.encodeDouble('d', 600);
                coder.encodeString(QStringLiteral("0d 00h 10m"));
                coder.encodeInt('s', stored);
                w.endObject();
            });
        QString error;
        auto entries = decodeStore<Experiment>(bytes, &error);
        ASSERT_TRUE(entries) << error.toStdString();
        EXPECT_EQ((*entries)[0].second->logging(), logging) << stored;
        EXPECT_FALSE((*entries)[0].second->finished()) << "the stop is in the future";
    }
}

// Description and project cover the two kinds of missing text: an empty string must come back
// empty but not null, while a null one must come back null. Mixing them up would change what is
// written on the next save.
TEST_F(RecordArchive, ToDoKeepsAllSixValues)
{
    ToDo t;
    const CalendarDate entry = Clock::nowDate();
    t.setEntrydate(entry);
    t.setName(QStringLiteral("Order pipette tips"));
    t.setDescription(QString(""));
    t.setPriority(QStringLiteral("High"));
    t.setPriorityIndex(1);
    t.setProject(QString());
    auto back = roundTrip(entry, t);
    ASSERT_EQ(back.size(), 1u);
    const ToDo &r = *back[0].second;
    EXPECT_EQ(r.entrydate(), entry);
    EXPECT_EQ(r.name(), t.name());
    EXPECT_TRUE(r.description().isEmpty());
    EXPECT_FALSE(r.description().isNull());
    EXPECT_EQ(r.priority(), QStringLiteral("High"));
    EXPECT_EQ(r.priorityIndex(), 1);
    EXPECT_TRUE(r.project().isNull()) << "no project is stored as nil";
}

// Only the stored values are set here. The finished flag and the seconds until due are never set
// on `m`, so the values checked at the end must have been worked out while decoding.
TEST_F(RecordArchive, ReminderRebuildsTextsAndFinishesWhenPast)
{
    Reminder m;
    const CalendarDate entry = Clock::nowDate();
    m.setEntrydate(entry);
    m.setDuedate(at(2024, 3, 15, 10, 0)); // half an hour ago
    m.setName(QStringLiteral("Buffer"));
    m.setDescription(QStringLiteral("Change the buffer"));
    m.setProject(QStringLiteral("General"));
    // Even for a repeating reminder, decoding leaves the past due date as it was stored: the due
    // date is compared with the original below, and the record counts as finished.
    m.setRepeats(QStringLiteral("Every Day"));
    m.setRepeatIndex(1);
    m.setLogging(true);
    auto back = roundTrip(entry, m);
    ASSERT_EQ(back.size(), 1u);
    const Reminder &r = *back[0].second;
    EXPECT_EQ(r.entrydate(), entry);
    EXPECT_EQ(r.duedate(), m.duedate());
    EXPECT_EQ(r.entrytime(), m.entrytime());
    EXPECT_EQ(r.duetime(), m.duetime());
    EXPECT_EQ(r.name(), m.name());
    EXPECT_EQ(r.description(), m.description());
    EXPECT_EQ(r.project(), m.project());
    EXPECT_EQ(r.repeats(), m.repeats());
    EXPECT_EQ(r.repeatIndex(), 1);
    EXPECT_TRUE(r.logging());
    EXPECT_TRUE(r.finished());
    EXPECT_LT(r.secondsTillDue(), 0);
}

// One bad entry must make the decode return no value and a message, never a partial list. A caller
// could otherwise save the partial list and lose the rest.
TEST_F(RecordArchive, WrongShapesFailTheWholeStore)
{
    const CalendarDate key = at(2024, 3, 15, 11, 0);
    // Stops after the date and the name, so the description, priority, priority index and project
    // are absent.
    auto shortRecord = [&key](ts::ArchiveWriter &w, ArchiveDates &dates) {
        w.beginObject(ts::customClass(ToDo::kClassName, 0));
        ts::StreamEncoder coder(w);
        dates.encode(coder, key);
        coder.encodeString(QStringLiteral("only a name"));
        w.endObject();
    };
    // The three strings fill name, description and priority correctly, so the first mismatch is
    // the double in the place of the priority index. The value 2 is a whole number, which shows
    // that the type code decides and not whether the value would fit.
    auto wrongType = [&key](ts::ArchiveWriter &w, ArchiveDates &dates) {
        w.beginObject(ts::customClass(ToDo::kClassName, 0));
        ts::StreamEncoder coder(w);
        dates.encode(coder, key);
        for (int i = 0; i < 3; ++i)
            coder.encodeString(QStringLiteral("s"));
        coder.encodeDouble('d', 2); // the priority index must be an "i"
        coder.encodeString(QString());
        w.endObject();
    };
    // The cases go from the outside in: a root that is no dictionary, a key that is no date, a
    // value that is no record, a record with too few fields and a record with a field of the wrong
    // type. The index printed on failure counts in this order from 0.
    const QByteArray stores[] = {
        archiveOf([](ts::ArchiveWriter &w) {
            ts::beginCollection(w, "NSArray", 1);
            w.beginGroup('@');
            w.writeString(QStringLiteral("not a dictionary"));
            w.endObject();
        }),
        archiveOf([&](ts::ArchiveWriter &w) {
            ArchiveDates dates;
            ts::beginCollection(w, "NSDictionary", 1);
            w.beginGroup('@');
            w.writeString(QStringLiteral("not a date"));
            w.beginGroup('@');
            shortRecord(w, dates);
            w.endObject();
        }),
        storeOf(key, [](ts::ArchiveWriter &w,
                        ArchiveDates &) { w.writeString(QStringLiteral("not a record")); }),
        storeOf(key, shortRecord),
        storeOf(key, wrongType),
    };
    for (size_t i = 0; i < std::size(stores); ++i) {
        QString error;
        EXPECT_FALSE(decodeStore<ToDo>(stores[i], &error)) << i;
        EXPECT_FALSE(error.isEmpty()) << i;
    }
    QString error;
    // These bytes are no archive at all, so decoding has to fail before there is any root object
    // to look at.
    EXPECT_FALSE(decodeStore<ToDo>(QByteArray("garbage"), &error));
}

// Stores of every record kind, with dates in two zones and two formats, nil and non-ASCII
// strings: reading the written store back and writing it again gives the same bytes, and so
// does writing back the archive as read.
template <class Record>
void expectStableBytes(const std::vector<std::pair<CalendarDate, const Record *>> &entries)
{
    // The function returns void so that ASSERT can be used. A failed ASSERT leaves only this
    // function, and the calling test goes on with its next record kind.
    QString error;
    const QByteArray bytes = encodeStore<Record>(entries, &error);
    ASSERT_FALSE(bytes.isEmpty()) << error.toStdString();
    ts::FlatArchive archive;
    // `readArchive` reports success with an empty message, hence the comparison with an empty
    // string.
    ASSERT_EQ(ts::readArchive(bytes, archive), QString());
    EXPECT_EQ(ts::rewriteArchive(archive).toHex().toStdString(), bytes.toHex().toStdString());
    auto back = decodeStore<Record>(bytes, &error);
    ASSERT_TRUE(back) << error.toStdString();
    // `again` holds plain pointers to records owned by `back`, so `back` must stay alive until the
    // second encode is done.
    std::vector<std::pair<CalendarDate, const Record *>> again;
    for (const auto &[key, record] : *back)
        again.emplace_back(key, record.get());
    EXPECT_EQ(encodeStore<Record>(again).toHex().toStdString(), bytes.toHex().toStdString());
}

TEST_F(RecordArchive, EveryKindWritesTheSameBytesAfterReadingBack)
{
    const QTimeZone tokyo("Asia/Tokyo");
    const CalendarDate berlinDate = at(2024, 3, 15, 9, 5);
    // Same day as the Berlin date but a quarter second later, in another zone and, from the next
    // line, another format. A store with both dates has to write two zones and two formats.
    CalendarDate tokyoDate(berlinDate.timeIntervalSinceReferenceDate() + 0.25, tokyo);
    tokyoDate.setCalendarFormat(QStringLiteral("%d.%m.%Y"));

    Experiment e1, e2;
    e1.setStartdate(berlinDate);
    e1.setName(QStringLiteral("Färbung – 37 °C"));
    e1.setTime(5400.5);
    e1.setLogging(true);
    e2.setStartdate(tokyoDate);
    e2.setProject(QStringLiteral("Gene X"));
    e2.setDuration(QString(""));
    // The first key and record go in a second time, so the stable bytes also have to hold for a
    // store with a repeated date and record.
    expectStableBytes<Experiment>({{berlinDate, &e1}, {tokyoDate, &e2}, {berlinDate, &e1}});

    ToDo t1, t2;
    t1.setEntrydate(tokyoDate);
    t1.setName(QStringLiteral("Order tips"));
    // 70000 doesn't fit in 16 bits, so the index would be damaged if it were stored as narrowly as
    // the logging value.
    t1.setPriorityIndex(70000);
    t2.setEntrydate(berlinDate);
    t2.setPriority(QStringLiteral("High"));
    expectStableBytes<ToDo>({{tokyoDate, &t1}, {berlinDate, &t2}});

    Reminder m1, m2;
    m1.setEntrydate(berlinDate);
    m1.setDuedate(tokyoDate);
    m1.setRepeats(QStringLiteral("Every Day"));
    // A negative index checks that the sign survives both directions.
    m1.setRepeatIndex(-3);
    m2.setEntrydate(tokyoDate);
    m2.setDuedate(berlinDate);
    m2.setLogging(true);
    expectStableBytes<Reminder>({{berlinDate, &m1}, {tokyoDate, &m2}});
}

// A date after others of its zone and format is its object referring to theirs, whatever its
// instant; one of another zone or format after them brings its own.
TEST_F(RecordArchive, DatesAfterTheFirstAreWrittenAsThoseReferences)
{
    static const ts::Class *const dateClass = ts::foundationClass("NSCalendarDate");
    static const ts::Class *const zoneClass = ts::foundationClass("NSTimeZone");
    // Chosen around the choice between integer and floating-point storage: zero and negative zero,
    // both ends of the 32-bit range, whole numbers beyond it, fractions, and a tiny negative value
    // that must not collapse to 0.
    const double instants[] = {0,           1.5,        -1,           -0.0,          2147483646,
                               2147483647,  -2147483647, 1e10,        732187800.25, -1e-300,
                               4294967296.5};
    const CalendarDate first(100, kBerlin);
    for (const double seconds : instants) {
        SCOPED_TRACE(seconds);
        CalendarDate otherFormat(seconds, kBerlin);
        otherFormat.setCalendarFormat(QStringLiteral("%H:%M"));
        // Traced through the writer: the first date brings Berlin and the default format, the next
        // two refer to both, the Tokyo date brings a zone but refers to the format, the fifth
        // refers to Berlin again, and the last refers to Berlin but brings its own format.
        const CalendarDate dates[] = {first, first, CalendarDate(seconds, kBerlin),
                                      CalendarDate(seconds, QTimeZone("Asia/Tokyo")),
                                      CalendarDate(seconds, kBerlin), otherFormat};
        const QByteArray written = archiveOf([&](ts::ArchiveWriter &w) {
            ArchiveDates archiveDates;
            ts::beginCollection(w, "NSArray", std::size(dates));
            for (const CalendarDate &d : dates) {
                w.beginGroup('@');
                archiveDates.write(w, d);
            }
            w.endObject();
        });
        // By hand, each zone and format written with the first date that has it.
        const QByteArray expected = archiveOf([&](ts::ArchiveWriter &w) {
            ts::beginCollection(w, "NSArray", std::size(dates));
            // Maps each zone name and format to the number of the object that first carried it,
            // which is what `writeReference` takes.
            QHash<QString, int> zones, formats;
            for (const CalendarDate &d : dates) {
                w.beginGroup('@');
                w.beginObject(dateClass);
                w.beginGroup('d');
                // The parts of a date have a fixed order: instant, zone, format. Swapping them
                // would give other bytes and a date that can't be read.
                w.writeReal('d', d.timeIntervalSinceReferenceDate());
                w.beginGroup('@');
                if (zones.contains(d.timeZoneName())) {
                    w.writeReference(zones[d.timeZoneName()]);
                } else {
                    // `beginObject` returns the number of the zone object itself, taken before the
                    // name string inside it is written and numbered.
                    zones[d.timeZoneName()] = w.beginObject(zoneClass);
                    w.beginGroup('@');
                    w.writeString(d.timeZoneName());
                    w.endObject();
                }
                w.beginGroup('@');
                if (formats.contains(d.calendarFormat()))
                    w.writeReference(formats[d.calendarFormat()]);
                else
                    formats[d.calendarFormat()] = w.writeString(d.calendarFormat());
                w.endObject();
            }
            w.endObject();
        });
        EXPECT_EQ(written.toHex(), expected.toHex());
        ts::FlatArchive archive;
        ASSERT_EQ(ts::readArchive(written, archive), QString());
        // One reader handles all six dates, so it also meets zones and formats that are only
        // references to objects of earlier dates.
        ArchiveDateReader reader;
        const auto items = ts::readArray(ts::FlatRef{&archive, archive.rootObject()});
        ASSERT_TRUE(items && items->size() == std::size(dates));
        for (size_t i = 0; i < std::size(dates); ++i) {
            const auto back = reader.read((*items)[i]);
            ASSERT_TRUE(back);
            // Integral instants travel as integers, so -0.0 comes back as 0.0.
            EXPECT_EQ(back->timeIntervalSinceReferenceDate(),
                      dates[i].timeIntervalSinceReferenceDate());
            EXPECT_EQ(back->timeZoneName(), dates[i].timeZoneName());
            EXPECT_EQ(back->calendarFormat(), dates[i].calendarFormat());
        }
    }
}

// Looks at the objects inside the archive, since a store with repeated zone or format objects
// would still decode to the same dates.
TEST_F(RecordArchive, DatesShareOneZoneAndOneFormatObjectEach)
{
    // Three keys and three record dates: two zones, two formats.
    const CalendarDate a = at(2024, 3, 15, 9, 5);
    CalendarDate b(a.timeIntervalSinceReferenceDate() + 60, QTimeZone("Asia/Tokyo"));
    CalendarDate c = a.addingTimeInterval(120);
    c.setCalendarFormat(QStringLiteral("%H:%M"));
    std::vector<ToDo> todos(3);
    const CalendarDate keys[] = {a, b, c};
    // The record dates run against the keys: the first record gets c, the second b, the third a.
    // The dates are therefore written as a, c, b, b, c, a, and zones and formats return after
    // others came between.
    for (int i = 0; i < 3; ++i)
        todos[size_t(i)].setEntrydate(keys[2 - i]);
    const QByteArray bytes = encodeStore<ToDo>({{a, &todos[0]}, {b, &todos[1]}, {c, &todos[2]}});

    ts::FlatArchive archive;
    ASSERT_EQ(ts::readArchive(bytes, archive), QString());
    QHash<QString, QSet<int>> zones;   // zone name -> zone objects
    QHash<QString, QSet<int>> formats; // format -> string objects
    int dateCount = 0;
    // The table also holds entries that are not objects, so the kind is tested before the class is
    // asked for.
    for (int i = 0; i < int(archive.table.size()); ++i) {
        const ts::FlatRef o{&archive, i};
        if (archive.table[size_t(i)].kind != ts::FlatArchive::EntryKind::Object ||
            !o.isClass("NSCalendarDate"))
            continue;
        ++dateCount;
        const auto parts = ts::readCalendarDateParts(o);
        ASSERT_TRUE(parts);
        // The sets collect object numbers, not texts. A second zone object with the same name
        // would add a second number and fail the size checks below.
        zones[*ts::readTimeZoneName(parts->timeZone)].insert(parts->timeZone.index);
        formats[*ts::readString(parts->calendarFormat)].insert(parts->calendarFormat.index);
    }
    // Three keys and three record dates make six date objects: equal dates are still written
    // separately, and only their zones and formats are shared.
    EXPECT_EQ(dateCount, 6);
    EXPECT_EQ(zones.size(), 2);
    EXPECT_EQ(formats.size(), 2);
    for (const QSet<int> &objects : zones)
        EXPECT_EQ(objects.size(), 1);
    for (const QSet<int> &objects : formats)
        EXPECT_EQ(objects.size(), 1);
}

TEST_F(RecordArchive, StoresWrittenByOtherWritersAreRead)
{
    // A plain NSDate key, a local time zone, mutable strings, several values under one type
    // string, and a later field referring back to an earlier string object.
    const ts::Class localZone{"NSLocalTimeZone", 0, ts::foundationClass("NSObject")};
    const QByteArray bytes = archiveOf([&](ts::ArchiveWriter &w) {
        ts::beginCollection(w, "NSMutableDictionary", 1);
        w.beginGroup('@');
        ts::writeDate(w, 732187800);
        w.beginGroup('@');
        // Class version 3, where the other hand-written records use 0, must not stop the record
        // from being read.
        w.beginObject(ts::customClass(ToDo::kClassName, 3));
        // One type string announces two values, the date and the name. No further group may be
        // opened before the name, although the whole date with its own inner groups lies between.
        w.beginGroup("@@");
        w.beginObject(ts::foundationClass("NSCalendarDate"));
        w.beginGroup('d');
        w.writeReal('d', 732187800);
        w.beginGroup('@');
        // The local zone has no content, not even a name, so the reader has to take the zone of
        // the system, as checked below.
        w.beginObject(&localZone);
        w.endObject();
        w.beginGroup('@');
        // A nil format must be read as the default format.
        w.writeNil();
        w.endObject();
        const int name = ts::writeString(w, QStringLiteral("Shared"), ts::Mutability::Mutable);
        ts::StreamEncoder coder(w);
        coder.encodeString(QString());
        coder.encodeString(QStringLiteral("Low"));
        coder.encodeInt('i', 2);
        w.beginGroup('@');
        // The project is only a reference to the name's string object, so both fields must come
        // back as "Shared".
        w.writeReference(name);
        coder.encodeDouble('d', 1.5); // values past the fields are left alone
        w.endObject();
        w.endObject();
    });

    QString error;
    auto entries = decodeStore<ToDo>(bytes, &error);
    ASSERT_TRUE(entries) << error.toStdString();
    ASSERT_EQ(entries->size(), 1u);
    const auto &[key, todo] = (*entries)[0];
    EXPECT_EQ(key.timeIntervalSinceReferenceDate(), 732187800);
    EXPECT_EQ(todo->entrydate().timeZoneName(), QString::fromUtf8(QTimeZone::systemTimeZoneId()));
    EXPECT_EQ(todo->entrydate().calendarFormat(), CalendarDate::kDefaultFormat);
    EXPECT_EQ(todo->name(), QStringLiteral("Shared"));
    EXPECT_TRUE(todo->description().isNull());
    EXPECT_EQ(todo->priority(), QStringLiteral("Low"));
    EXPECT_EQ(todo->priorityIndex(), 2);
    EXPECT_EQ(todo->project(), QStringLiteral("Shared"));
}

// A store is decoded entry by entry as it is read; objects that a later entry refers back to
// (another writer may share a date or a string between entries, or a zone under a new format)
// are read all the same.
TEST_F(RecordArchive, LaterEntriesReferringToEarlierObjectsAreRead)
{
    const ts::Class *const dateClass = ts::foundationClass("NSCalendarDate");
    const ts::Class *const zoneClass = ts::foundationClass("NSTimeZone");
    // Set inside the lambda while writing, then used as reference targets. They are captured by
    // reference and must be assigned before the second entry needs them.
    int firstKey = -1, zone = -1, name = -1;
    const QByteArray bytes = archiveOf([&](ts::ArchiveWriter &w) {
        ts::beginCollection(w, "NSMutableDictionary", 2);
        w.beginGroup('@');
        // The first key is written before the loop because its date, its zone and, later, the
        // first name are all referred to again.
        firstKey = w.beginObject(dateClass);
        w.beginGroup('d');
        w.writeReal('d', 732187800);
        w.beginGroup('@');
        zone = w.beginObject(zoneClass);
        w.beginGroup('@');
        w.writeString(QStringLiteral("Europe/Berlin"));
        w.endObject();
        w.beginGroup('@');
        w.writeString(CalendarDate::kDefaultFormat);
        w.endObject();
        ts::StreamEncoder coder(w);
        // Entry 0 already has its key, so the loop writes only its record. Entry 1 writes its own
        // key first. Both records take the whole first key as their entry date, so a decoder that
        // dropped an entry's objects once it was done would fail on entry 1.
        for (int entry = 0; entry < 2; ++entry) {
            if (entry == 1) { // the key: the first entry's zone under another format
                w.beginGroup('@');
                w.beginObject(dateClass);
                w.beginGroup('d');
                w.writeReal('d', 732187860);
                w.beginGroup('@');
                w.writeReference(zone);
                w.beginGroup('@');
                w.writeString(QStringLiteral("%H:%M"));
                w.endObject();
            }
            w.beginGroup('@');
            w.beginObject(ts::customClass(ToDo::kClassName, 0));
            w.beginGroup('@');
            w.writeReference(firstKey);
            w.beginGroup('@');
            if (entry == 0)
                name = w.writeString(QStringLiteral("Shared"));
            else
                w.writeReference(name);
            coder.encodeString(QString());
            coder.encodeString(QStringLiteral("Low"));
            // The index is the entry number, the one field that tells the two otherwise equal
            // records apart; the last check uses it.
            coder.encodeInt('i', entry);
            coder.encodeString(QString());
            w.endObject();
        }
        w.endObject();
    });

    QString error;
    auto entries = decodeStore<ToDo>(bytes, &error);
    ASSERT_TRUE(entries) << error.toStdString();
    ASSERT_EQ(entries->size(), 2u);
    const auto &[secondKey, second] = (*entries)[1];
    // One minute after the first key. The second key has its own instant and format and takes only
    // the zone from the first.
    EXPECT_EQ(secondKey.timeIntervalSinceReferenceDate(), 732187860);
    EXPECT_EQ(secondKey.timeZoneName(), QStringLiteral("Europe/Berlin"));
    EXPECT_EQ(secondKey.calendarFormat(), QStringLiteral("%H:%M"));
    for (const auto &[key, todo] : *entries) {
        EXPECT_EQ(todo->entrydate().timeIntervalSinceReferenceDate(), 732187800);
        EXPECT_EQ(todo->entrydate().timeZoneName(), QStringLiteral("Europe/Berlin"));
        EXPECT_EQ(todo->name(), QStringLiteral("Shared"));
    }
    EXPECT_EQ(second->priorityIndex(), 1);
}

// A large store hands its first bytes over once, about halfway, and they are the start of the
// store's bytes; a small one is made whole first.
TEST_F(RecordArchive, ALargeStoreHandsItsFirstHalfOverEarly)
{
    // Sized once at the start, because `entries` keeps pointers to the elements and growing the
    // vector would leave them dangling.
    std::vector<Experiment> experiments(4000);
    std::vector<std::pair<CalendarDate, const Experiment *>> entries;
    for (size_t i = 0; i < experiments.size(); ++i) {
        // Starts one second apart give each entry its own key.
        const CalendarDate start(7.0e8 + double(i), QTimeZone("Europe/Berlin"));
        experiments[i].setStartdate(start);
        experiments[i].setName(QStringLiteral("Experiment %1").arg(i));
        entries.emplace_back(start, &experiments[i]);
    }
    // The counts 3 and 200 stay under the size at which bytes are handed over early; all 4000
    // records go past it.
    for (const auto &[count, handsEarly] : {std::pair{size_t(3), false}, std::pair{size_t(200), false},
                                            std::pair{experiments.size(), true}}) {
        const std::vector<std::pair<CalendarDate, const Experiment *>> some(
            entries.begin(), entries.begin() + qsizetype(count));
        std::vector<QByteArray> handed;
        // The bytes are copied, as a view owns nothing and may not outlast the call. Collecting
        // them in a list also shows how often the callback ran.
        const EarlyStoreBytes early = [&](QByteArrayView bytes) { handed.push_back(bytes.toByteArray()); };
        QString error;
        const QByteArray bytes = encodeStore<Experiment>(some, &error, &early);
        ASSERT_FALSE(bytes.isEmpty()) << error.toStdString();
        // Asking for early bytes must not change the result, so it is compared with a plain encode
        // of the same entries.
        EXPECT_EQ(bytes, encodeStore<Experiment>(some)) << count;
        if (!handsEarly) {
            EXPECT_TRUE(handed.empty()) << count << " records, " << bytes.size() << " bytes";
            continue;
        }
        ASSERT_EQ(handed.size(), 1u) << count;
        EXPECT_GE(handed[0].size(), kEarlyStoreBytes);
        // The handed part must be shorter than the whole, or nothing would have been gained by
        // handing it over early, and it must be a true prefix, so that a receiver can add the rest
        // behind it.
        EXPECT_LT(handed[0].size(), bytes.size());
        EXPECT_TRUE(bytes.startsWith(handed[0]));
    }
}

class ItemStoreTest : public testsupport::AppTest
{
};

TEST_F(ItemStoreTest, RestoresInComparatorOrderAndMovesBadFilesAside)
{
    ItemStore<Experiment> store(QStringLiteral("Current Experiments.corvantimble"));
    // A missing file is a normal first start and not an error, and loading must not create the
    // file.
    EXPECT_EQ(store.load(&Experiment::sortExperiments), ItemStore<Experiment>::LoadResult::NoFile);
    EXPECT_FALSE(QFile::exists(store.file().path()));

    // Lengths go in as 10800, 600 and 7200 s, so neither the order of insertion nor its reverse is
    // the sorted one.
    for (double length : {3 * 3600.0, 600.0, 7200.0}) {
        auto e = std::make_unique<Experiment>();
        // All three ask for the same wanted date. `freshKey` has to run before each insert, when
        // the earlier keys are already in the store, to give a different instant each time.
        const CalendarDate key = store.freshKey(Clock::nowDate());
        e->setStartdate(key);
        e->setTime(length);
        store.insert(key, std::move(e));
    }
    EXPECT_EQ(store.count(), 3);
    EXPECT_NE(store.keyAt(0).compare(store.keyAt(1)), 0) << "one instant never serves two records";
    ASSERT_TRUE(store.store());

    // A second store with the same file name starts empty, so what it holds after loading can only
    // come from the file.
    ItemStore<Experiment> again(QStringLiteral("Current Experiments.corvantimble"));
    EXPECT_EQ(again.load(&Experiment::sortExperiments),
              ItemStore<Experiment>::LoadResult::Restored);
    ASSERT_EQ(again.count(), 3);
    EXPECT_EQ(again.recordAt(0)->time(), 600);
    EXPECT_EQ(again.recordAt(1)->time(), 7200);
    EXPECT_EQ(again.recordAt(2)->time(), 3 * 3600);
    // Removing hands the record to the caller, so it can still be read afterwards. The later
    // record moves down from index 2 to index 1.
    auto removed = again.removeAt(1);
    EXPECT_EQ(removed->time(), 7200);
    EXPECT_EQ(again.recordAt(1)->time(), 3 * 3600);
    EXPECT_FALSE(again.contains(removed.get()));

    QFile bad(store.file().path());
    // Truncating replaces the good store with bytes that don't decode as one. The file is closed
    // before loading so that they are really on disk.
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
    bad.write(QByteArray::fromHex("040b73747265616d747970656481e8038401"));
    bad.close();
    // `again` still holds two records here. A failed load must clear them and rename the bad file,
    // so that the next save doesn't overwrite it.
    EXPECT_EQ(again.load(&Experiment::sortExperiments),
              ItemStore<Experiment>::LoadResult::MovedAside);
    EXPECT_EQ(again.count(), 0);
    EXPECT_EQ(QDir(dataFolder()).entryList({QStringLiteral("*.unreadable-*")}).size(), 1);
}

} // namespace
