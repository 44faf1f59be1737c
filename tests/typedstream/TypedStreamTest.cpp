// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/typedstream/TypedStream.h"

#include "TestSupport.h"
#include "common/StoreArchive.h"
#include "common/StoreFile.h"
#include "experiments/Experiment.h"
#include "todos/ToDo.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <limits>

namespace {

QString sampleDir()
{
    return testsupport::sharedFormatsDir() + QStringLiteral("/typedstream-samples");
}

QByteArray sample(const char *name)
{
    return testsupport::readFile(sampleDir() + QLatin1Char('/') + QLatin1String(name));
}

// QByteArray::fromHex skips characters that are not hex digits, so a mistyped digit shortens the
// data instead of failing. Zero bytes have to come through here as "00": a plain string literal
// appended with + ends at its first zero byte.
QByteArray hex(const char *h)
{
    return QByteArray::fromHex(h);
}

// Sixteen bytes: the streamer version 4, the length 0b (11) of the signature, the eleven letters,
// then 81 e8 03. The tag 81 says a two-byte integer follows, here 0x03e8 = 1000 in little-endian
// order. NumberEncodings counts on this length when it cuts a value out of an archive.
QByteArray header()
{
    return hex("040b") + "streamtyped" + hex("81e803");
}

// An archive read from `bytes`, kept alive with them.
struct Read
{
    // Declared before `archive`, so it is built first and destroyed last. The constructor reads
    // from this member and not from its parameter, which has been moved from by then.
    QByteArray bytes;
    ts::FlatArchive archive;
    QString error;

    explicit Read(QByteArray data) : bytes(std::move(data))
    {
        // The error text doubles as the result: an empty string means the whole stream was read,
        // which is what ok() tests.
        error = ts::readArchive(bytes, archive);
    }
    bool ok() const { return error.isEmpty(); }
    // The reference points into this object's own `archive`, so it holds only while this Read
    // stays alive and in place. With a temporary Read it can be used up to the end of the full
    // expression, which is enough when the value is extracted in the same statement.
    ts::FlatRef root() const { return {&archive, archive.rootObject()}; }
};

// An archive whose root object `writeRoot` writes.
template <class Write> QByteArray archiveOf(Write writeRoot)
{
    // Opens the single '@' group of the root, so `writeRoot` has to write exactly one object and
    // close with endObject whatever it begins. Groups inside that object are its own business.
    ts::ArchiveWriter w;
    w.beginGroup('@');
    writeRoot(w);
    QString error;
    const QByteArray bytes = w.finish(&error);
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and do not compile
    // in a function that returns one. After a failure the bytes are still handed back and the
    // caller goes on with them.
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return bytes;
}

// Used twice: each file must come back byte for byte when rewritten, and each proper prefix of
// each file must be refused. A sample added here has to satisfy both.
const char *const kSamples[] = {
    "crabstep-NSArray.typedstream",
    "crabstep-NSData.typedstream",
    "crabstep-NSDate.typedstream",
    "crabstep-NSDateFractional.typedstream",
    "crabstep-NSDictionary.typedstream",
    "crabstep-NSMutableArray.typedstream",
    "crabstep-NSMutableDictionary.typedstream",
    "crabstep-NSMutableString.typedstream",
    "crabstep-NSString.typedstream",
    "crabstep-NestedStrings.typedstream",
    "crabstep-NumberDouble.typedstream",
    "crabstep-NumberInt.typedstream",
    "experiment-dict.typedstream",
};

// A string whose class NSString v1 has the superclass NSString v0: two classes of one name.
QByteArray classChainArchive()
{
    // 84 starts something new, 85 is nil, 86 ends an object, and bytes from 92 up refer back, with
    // 92 as index 0. Strings and objects are numbered apart. So 84 01 40 is the new string "@",
    // then come a new object, a new class and a new name, version 1. In 84 93 00 the superclass is
    // a new class too, but its name is string 1, "NSString" again, with version 0. NSObject ends
    // the chain with 85.
    return header() + hex("840140") + hex("84") + hex("848408") + "NSString" + hex("01") +
           hex("849300") + hex("848408") + "NSObject" + hex("0085") + hex("84012b05") + "hello" +
           hex("86");
}

// Every test with its own HOME and clock.
class TypedStreamSamples : public testsupport::AppTest
{
};
// The suites differ in name alone; the behaviour they share comes from AppTest. The name says
// which part of the code a failure belongs to.
class TypedStreamReader : public testsupport::AppTest
{
};
class TypedStreamWriter : public testsupport::AppTest
{
};
class TypedStreamCoder : public testsupport::AppTest
{
};
class InspectStore : public testsupport::AppTest
{
};

} // namespace

TEST_F(TypedStreamSamples, EverySampleReadsAndWritesBackByteForByte)
{
    SKIP_WITHOUT_SAMPLES();
    for (const char *name : kSamples) {
        SCOPED_TRACE(name);
        const Read r(sample(name));
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        EXPECT_NE(r.archive.rootObject(), -1);
        QString error;
        // Archives are compared as hex throughout, so that a failure prints digits that can be
        // read and matched with the tags, not raw bytes.
        EXPECT_EQ(ts::rewriteArchive(r.archive, &error).toHex(), r.bytes.toHex());
        EXPECT_TRUE(error.isEmpty());
    }
}

TEST_F(TypedStreamSamples, StringsAndCollections)
{
    SKIP_WITHOUT_SAMPLES();
    // The temporary Read lives until the end of this full expression, so the text must be compared
    // within it. Where several values of one archive are looked at, the Read gets a name instead,
    // because the returned references point into it.
    EXPECT_EQ(ts::readString(Read(sample("crabstep-NSString.typedstream")).root()),
              QStringLiteral("Hello, world"));
    const Read mut(sample("crabstep-NSMutableString.typedstream"));
    EXPECT_TRUE(mut.root().isClass("NSMutableString"));
    EXPECT_EQ(ts::readString(mut.root()), QStringLiteral("Hello, world"));

    const Read arrayFile(sample("crabstep-NSArray.typedstream"));
    const auto array = ts::readArray(arrayFile.root());
    ASSERT_TRUE(array);
    ASSERT_EQ(array->size(), 3u);
    EXPECT_EQ(ts::readString((*array)[0]), QStringLiteral("a"));
    // The number keeps the type code it was archived with, and 'q' is a 64-bit integer. The reader
    // reports that code beside the value, so a number can be written back under the same type.
    const auto one = ts::readNumber((*array)[1]);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->type, 'q');
    EXPECT_EQ(one->integer, 1);
    EXPECT_EQ(ts::readString((*array)[2]), QStringLiteral("b"));
    // 'a' and 'b' are two objects of one shared class.
    EXPECT_EQ((*array)[0].entry().cls, (*array)[2].entry().cls);

    const Read mutArrayFile(sample("crabstep-NSMutableArray.typedstream"));
    const auto mutArray = ts::readArray(mutArrayFile.root());
    ASSERT_TRUE(mutArray);
    ASSERT_EQ(mutArray->size(), 2u);
    EXPECT_EQ(ts::readString((*mutArray)[0]), QStringLiteral("x"));
    EXPECT_EQ(ts::readNumber((*mutArray)[1])->integer, 2);

    const Read nestedFile(sample("crabstep-NestedStrings.typedstream"));
    const auto nested = ts::readArray(nestedFile.root());
    ASSERT_TRUE(nested);
    ASSERT_EQ(nested->size(), 2u);
    EXPECT_TRUE((*nested)[0].isClass("NSString"));
    EXPECT_EQ(ts::readString((*nested)[0]), QStringLiteral("imm"));
    EXPECT_TRUE((*nested)[1].isClass("NSMutableString"));
    EXPECT_EQ(ts::readString((*nested)[1]), QStringLiteral("mut"));

    const Read dictFile(sample("crabstep-NSDictionary.typedstream"));
    const auto dict = ts::readDictionary(dictFile.root());
    ASSERT_TRUE(dict);
    ASSERT_EQ(dict->size(), 2u);
    // Pairs come back in the order of the stream, not sorted by key: this sample holds k2 before
    // k1. Looking a key up by position therefore depends on the file.
    EXPECT_EQ(ts::readString((*dict)[0].first), QStringLiteral("k2"));
    EXPECT_EQ(ts::readString((*dict)[0].second), QStringLiteral("v"));
    EXPECT_EQ(ts::readString((*dict)[1].first), QStringLiteral("k1"));
    EXPECT_EQ(ts::readNumber((*dict)[1].second)->integer, 1);

    const Read mutDictFile(sample("crabstep-NSMutableDictionary.typedstream"));
    const auto mutDict = ts::readDictionary(mutDictFile.root());
    ASSERT_TRUE(mutDict);
    ASSERT_EQ(mutDict->size(), 1u);
    EXPECT_EQ(ts::readString((*mutDict)[0].first), QStringLiteral("key"));
    EXPECT_EQ(ts::readNumber((*mutDict)[0].second)->integer, 9);
}

TEST_F(TypedStreamSamples, NumbersDatesAndData)
{
    SKIP_WITHOUT_SAMPLES();
    // The Read is gone after this line, and the result is used further down, so readNumber has to
    // return a value of its own and not a view into the archive.
    const auto d = ts::readNumber(Read(sample("crabstep-NumberDouble.typedstream")).root());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->type, 'd');
    EXPECT_DOUBLE_EQ(d->real, 100.5);
    const auto i = ts::readNumber(Read(sample("crabstep-NumberInt.typedstream")).root());
    ASSERT_TRUE(i);
    EXPECT_EQ(i->type, 'i');
    EXPECT_EQ(i->integer, 42);

    // 2001-09-09 01:46:40 UTC and 2023-03-08 20:26:40.523 UTC
    EXPECT_EQ(ts::readDate(Read(sample("crabstep-NSDate.typedstream")).root()),
              1000000000.0 - 978307200.0);
    // Dates count seconds from 2001-01-01 UTC, which is 978307200 in Unix time, so the expected
    // value is about 700000000.523. Doubles near 1.7 billion are some 2.4e-7 apart, so the
    // subtraction itself rounds; hence the tolerance of 1e-6 here, where the whole-second date
    // above is compared exactly.
    const auto fractional =
        ts::readDate(Read(sample("crabstep-NSDateFractional.typedstream")).root());
    ASSERT_TRUE(fractional);
    EXPECT_NEAR(*fractional, 1678307200.523 - 978307200.0, 1e-6);

    const Read data(sample("crabstep-NSData.typedstream"));
    // The fifth byte is zero, so a reader that took the data for a C string would stop after four
    // bytes. The length has to come from the archive.
    EXPECT_EQ(ts::readData(data.root()), QByteArrayView(hex("deadbeef007f")));
}

TEST_F(TypedStreamSamples, WorkedExampleReadsAsRecordUnderItsDate)
{
    SKIP_WITHOUT_SAMPLES();
    const Read r(sample("experiment-dict.typedstream"));
    const auto dict = ts::readDictionary(r.root());
    ASSERT_TRUE(dict);
    ASSERT_EQ(dict->size(), 1u);
    // The key is an NSCalendarDate. Its zone and format come back as references into the archive
    // and not as text, which is why each is read by a call of its own, and why the indices can be
    // compared below.
    const auto key = ts::readCalendarDateParts((*dict)[0].first);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->seconds, 732187800.0);
    EXPECT_EQ(ts::readTimeZoneName(key->timeZone), QStringLiteral("Europe/Berlin"));
    EXPECT_EQ(ts::readString(key->calendarFormat), QStringLiteral("%Y-%m-%d %H:%M:%S %z"));

    // The decoder walks the values of one object in the order they were written, so the calls
    // below must keep that order: date, name, a nil string, text, double, text, short. Each call
    // names the type it expects.
    ts::FlatDecoder d((*dict)[0].second);
    EXPECT_TRUE(d.object().isClass("Experiment"));
    EXPECT_EQ(d.classVersion(), 0);
    const auto start = ts::readCalendarDateParts(d.decodeObject());
    EXPECT_EQ(d.decodeString(), QStringLiteral("Sample A"));
    // A nil in the file becomes a null QString, which differs from an empty one. Code that turns
    // null into "" would lose that difference on the next save.
    EXPECT_TRUE(d.decodeString().isNull());
    EXPECT_EQ(d.decodeString(), QStringLiteral("Buffer pH 7.4"));
    EXPECT_EQ(d.decodeDouble('d'), 37.5);
    EXPECT_EQ(d.decodeString(), QStringLiteral("Dr. Example"));
    EXPECT_EQ(d.decodeInt('s'), 3);
    // A decoder that has failed stays failed, so one check after the last call covers all seven.
    // atEnd() then shows that no value was left over.
    EXPECT_TRUE(d.ok()) << d.error().toStdString();
    EXPECT_TRUE(d.atEnd());
    ASSERT_TRUE(start);
    EXPECT_EQ(start->seconds, 732187800.0);
    // The record's date and the key are two objects sharing one zone and one format.
    EXPECT_NE((*dict)[0].first.index, d.object().index);
    EXPECT_EQ(start->timeZone.index, key->timeZone.index);
    EXPECT_EQ(start->calendarFormat.index, key->calendarFormat.index);

    QString storeError;
    const auto store = decodeStore<Experiment>(r.bytes, &storeError);
    ASSERT_TRUE(store) << storeError.toStdString();
    // 732187800 + 978307200 = 1710495000 is 09:30 UTC on 15 March 2024, and Berlin is one hour
    // ahead on that day. The hour is 10 only if the zone in the file is applied.
    EXPECT_EQ((*store)[0].first.hourOfDay(), 10);
    EXPECT_EQ((*store)[0].second->name(), QStringLiteral("Sample A"));
}

TEST_F(TypedStreamWriter, WorkedExampleWrittenThroughTheApiMatchesTheSample)
{
    SKIP_WITHOUT_SAMPLES();
    const QByteArray bytes = archiveOf([](ts::ArchiveWriter &w) {
        const CalendarDate start(732187800.0, QTimeZone("Europe/Berlin"));
        // One ArchiveDates serves both dates. The sample holds the time zone and the format once,
        // and its second date refers back to them, so the expected bytes come out only if the
        // second write knows about the first.
        ArchiveDates dates;
        // The count of a dictionary is its number of pairs, not of objects: 1 here, followed by
        // two '@' groups, first the key and then the value.
        ts::beginCollection(w, "NSMutableDictionary", 1);
        w.beginGroup('@');
        dates.write(w, start);
        w.beginGroup('@');
        w.beginObject(ts::customClass("Experiment", 0));
        // The encoder writes through the same ArchiveWriter, and its calls open their own groups.
        // That is why no beginGroup stands before dates.encode or encodeString, while dates.write
        // and beginObject above need one.
        ts::StreamEncoder coder(w);
        dates.encode(coder, start);
        coder.encodeString(QStringLiteral("Sample A"))
            .encodeString(QString())
            .encodeString(QStringLiteral("Buffer pH 7.4"))
            .encodeDouble('d', 37.5)
            .encodeString(QStringLiteral("Dr. Example"))
            .encodeInt('s', 3);
        // Two objects are still open: the first call closes the Experiment, the second the
        // dictionary.
        w.endObject();
        w.endObject();
    });
    EXPECT_EQ(bytes.toHex(), sample("experiment-dict.typedstream").toHex());
}

TEST_F(TypedStreamWriter, FoundationObjectsRoundTrip)
{
    // Set inside the lambda, which archiveOf runs before it returns. It carries the table index of
    // the NSNull from the set to the place further on where it is referred to.
    int null = -1;
    const QByteArray bytes = archiveOf([&null](ts::ArchiveWriter &w) {
        // The writer is told the count beforehand, and readArray compares it with what the array
        // holds, so it must match the groups below: string, data, set, date, two numbers, a
        // reference and a nil make eight. What lies inside the set belongs to the set.
        ts::beginCollection(w, "NSMutableArray", 8);
        w.beginGroup('@');
        ts::writeString(w, QString::fromUtf8("Grüße ✓ 🧪"), ts::Mutability::Mutable);
        w.beginGroup('@');
        ts::writeData(w, hex("0001ff"), ts::Mutability::Mutable);
        w.beginGroup('@');
        ts::beginCollection(w, "NSSet", 1);
        w.beginGroup('@');
        null = ts::writeNull(w);
        w.endObject();
        w.beginGroup('@');
        ts::writeDate(w, -0.25);
        w.beginGroup('@');
        // 2^40 does not fit in 32 bits, so it needs the eight-byte form. The 0.1 below is no whole
        // number and needs the full double, which is why both can be compared exactly after
        // reading.
        ts::writeNumber(w, 'q', qint64(1) << 40);
        w.beginGroup('@');
        ts::writeNumber(w, 0.1);
        w.beginGroup('@');
        // Writes a reference to the NSNull already in the table instead of a second object. An
        // index is good for this once its object has been begun.
        w.writeReference(null);
        w.beginGroup('@');
        // A nil element still takes up a place in the array: it is counted and comes back as item
        // 7, a reference whose isNil() is true. It is not the same as the NSNull at item 6.
        w.writeNil();
        w.endObject();
    });
    const Read r(bytes);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(ts::rewriteArchive(r.archive).toHex(), bytes.toHex());
    const auto items = ts::readArray(r.root());
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 8u);
    EXPECT_EQ(ts::readString((*items)[0]), QString::fromUtf8("Grüße ✓ 🧪"));
    EXPECT_EQ(ts::readData((*items)[1]), QByteArrayView(hex("0001ff")));
    const auto set = ts::readSet((*items)[2]);
    ASSERT_TRUE(set);
    ASSERT_EQ(set->size(), 1u);
    EXPECT_EQ((*set)[0].index, (*items)[6].index); // one NSNull, referenced again
    EXPECT_TRUE((*items)[6].isClass("NSNull"));
    EXPECT_EQ(ts::readDate((*items)[3]), -0.25);
    EXPECT_EQ(ts::readNumber((*items)[4])->integer, qint64(1) << 40);
    EXPECT_EQ(ts::readNumber((*items)[5])->real, 0.1);
    EXPECT_TRUE((*items)[7].isNil());
}

// Class answers are remembered by class and name: asked again, in other orders and for more
// pairs than are kept, each is still what the class's name says.
TEST_F(TypedStreamReader, ClassAnswersHoldForEveryClassAndName)
{
    // isClass is given c_str() pointers into this vector. It is not changed after it is built, so
    // a name has the same pointer in both passes and no two names share one.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (int i = 0; i < 40; ++i)
            all.push_back("Class" + std::to_string(i));
        return all;
    }();
    std::vector<ts::Class> classes;
    // Filled completely before the writer runs, because beginObject is handed the address of each
    // element: growing the vector meanwhile would move the classes and leave those pointers
    // dangling. The vector also has to outlive the call to archiveOf.
    classes.reserve(names.size());
    for (const std::string &name : names)
        classes.push_back(ts::Class{QByteArray(name.c_str()), 0, ts::foundationClass("NSObject")});
    const QByteArray bytes = archiveOf([&](ts::ArchiveWriter &w) {
        ts::beginCollection(w, "NSArray", qint64(classes.size()));
        for (const ts::Class &c : classes) {
            w.beginGroup('@');
            w.beginObject(&c);
            w.endObject();
        }
        w.endObject();
    });
    const Read r(bytes);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    const auto items = ts::readArray(r.root());
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), names.size());
    // Every object asked about every name, then every name asked of every object.
    const size_t n = names.size();
    // Steps of 7 reach every one of the 40 names, since 7 and 40 have no common factor: object 1
    // is asked about names 1, 8, 15, 22, 29, 36, 3 and so on. With a number of names divisible by
    // 7, such as 42, the walk would repeat after 6 names and skip the others. Pass 1 swaps the
    // roles and keeps the name fixed while the objects change.
    for (size_t pass = 0; pass < 2; ++pass)
        for (size_t outer = 0; outer < n; ++outer)
            for (size_t inner = 0; inner < n; ++inner) {
                const size_t i = pass == 0 ? outer : (inner * 7 + outer) % n;
                const char *name = names[pass == 0 ? (inner * 7 + outer) % n : outer].c_str();
                EXPECT_EQ((*items)[i].isClass(name),
                          (*items)[i].className() == QByteArrayView(name))
                    << i << " " << name << " pass " << pass;
            }
}

TEST_F(TypedStreamWriter, SetsCountInAnUnsignedIntAndReadBothCounts)
{
    // What NSArchiver writes for an NSSet of one string: the count under "I".
    const QByteArray written = archiveOf([](ts::ArchiveWriter &w) {
        // beginCollection picks the type of the count by the class: "I" for this set, "i" for the
        // arrays, as the last check of the test shows.
        ts::beginCollection(w, "NSSet", 1);
        w.beginGroup('@');
        w.writeString(QStringLiteral("s"));
        w.endObject();
    });
    // After the set's count (type "I", value 1), 92 refers to the type string "@". The element is
    // a new object of a new class NSString, version 1, whose superclass is 94: entry 2 of the
    // object table, after the set (92) and the class NSSet (93). Objects and classes share that
    // table. The two 86 at the end close the string and the set.
    const QByteArray expected = header() + hex("840140") + hex("84848405") + "NSSet" + hex("00") +
                                hex("848408") + "NSObject" + hex("0085") + hex("84014901") +
                                hex("92848484") + hex("08") + "NSString" + hex("019484012b01") +
                                "s" + hex("8686");
    EXPECT_EQ(written.toHex().toStdString(), expected.toHex().toStdString());

    // Sets an older writer counted with an "i" are read too; arrays keep their "i".
    const QByteArray signedCount = archiveOf([](ts::ArchiveWriter &w) {
        // Written by hand, because beginCollection would count the set under "I". Class, count and
        // elements follow in the same order as there.
        w.beginObject(ts::foundationClass("NSMutableSet"));
        w.beginGroup('i');
        w.writeInteger('i', 1);
        w.beginGroup('@');
        w.writeString(QStringLiteral("s"));
        w.endObject();
    });
    for (const QByteArray &bytes : {written, signedCount}) {
        const Read r(bytes);
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        const auto set = ts::readSet(r.root());
        ASSERT_TRUE(set);
        ASSERT_EQ(set->size(), 1u);
        EXPECT_EQ(ts::readString(set->front()), QStringLiteral("s"));
        // A set is not accepted as an array although the contents have the same layout, so the
        // class decides and not the shape.
        EXPECT_FALSE(ts::readArray(r.root()));
    }
    const Read array(archiveOf([](ts::ArchiveWriter &w) {
        ts::beginCollection(w, "NSArray", 0);
        w.endObject();
    }));
    // An empty array is its count, 84 01 69 00 (a new type string "i" and the value 0), directly
    // followed by the end tag 86. There is no "@" group for elements that do not exist.
    EXPECT_TRUE(array.bytes.endsWith(hex("84016900") + hex("86")));
}

TEST_F(TypedStreamWriter, ClassesAreWrittenByIdentityNotByName)
{
    const Read r(classChainArchive());
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(ts::readString(r.root()), QStringLiteral("hello"));
    QString error;
    // The rewritten archive must still hold two class entries with the name NSString. Merging them
    // by name would drop version 0 from the chain, or make the class its own superclass.
    EXPECT_EQ(ts::rewriteArchive(r.archive, &error).toHex(), classChainArchive().toHex());
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();

    // The same two classes built in memory.
    const ts::Class object{"NSObject", 0, nullptr};
    // Superclasses are linked by address, so these three objects must stay in place until the
    // archive is finished. string0 and string1 have equal names and differ in address, version and
    // superclass.
    const ts::Class string0{"NSString", 0, &object};
    const ts::Class string1{"NSString", 1, &string0};
    EXPECT_EQ(archiveOf([&](ts::ArchiveWriter &w) {
                  w.beginObject(&string1);
                  w.beginGroup('+');
                  // Under the type '+' a length comes before the bytes: 05, then "hello", with no
                  // terminating zero.
                  w.writeCountedBytes("hello", 5);
                  w.endObject();
              }).toHex(),
              classChainArchive().toHex());
}

// A string's UTF-8 goes straight into the archive: it must be exactly what QString::toUtf8
// gives, around the eight-character steps of the ASCII pass and for every kind of character.
TEST_F(TypedStreamWriter, StringsAreWrittenAsTheirUtf8)
{
    const QString eight = QStringLiteral("abcdefgh");
    // The long strings at the end step through the sizes of the length field. 200 is more than a
    // signed byte holds, 20000 euro signs take three bytes each and make 60000, which is past the
    // signed 16-bit limit of 32767, and so is 40000. Counting characters instead of encoded bytes
    // would go wrong with the euro signs.
    const QString cases[] = {
        QStringLiteral(""),
        QStringLiteral("a"),
        QStringLiteral("abcdefg"),
        eight,
        eight + QStringLiteral("i"),
        eight + eight + eight,
        QString(QChar(0x100)) + eight, // not ASCII, though no byte of it has its top bit
        eight + QChar(0x100),          // the same in the second step
        QStringLiteral("abcdefg") + QChar(0x7f) + QChar(0x80) + QStringLiteral("xyz"),
        eight + QString::fromUtf8("°C Grüße ✓ 🧪 \u00ff"),
        QString(QChar(0xd800)) + QStringLiteral("a"), // unpaired surrogates become '?'
        QStringLiteral("abcdefgh") + QChar(0xdc00),
        eight + QChar(0xd83d),
        QString(QChar(0xd83d)) + QChar(0xd83d) + QChar(0xde00),
        QString(QChar(0xffff)) + QChar(0x7ff) + QChar(0x800),
        QString(200, QLatin1Char('x')),   // a length past one byte
        QString(20000, QChar(0x20ac)),    // past two bytes once encoded
        QString(40000, QLatin1Char('y')), // past two bytes
        QString(70000, QLatin1Char('z')), // a longer one still
    };
    // Static, so that byHand below can use it with an empty capture list.
    static const ts::Class *const string = ts::foundationClass("NSString");
    auto byHand = [](ts::ArchiveWriter &w, const QString &s) {
        w.beginObject(string);
        w.beginGroup('+');
        // The plain way to write a string, by making the whole UTF-8 copy first. It is the
        // yardstick for writeString, which has to give the same bytes.
        const QByteArray utf8 = s.toUtf8();
        w.writeCountedBytes(utf8.constData(), utf8.size());
        w.endObject();
    };
    // Each string alone, and after others (its class and group type then referred to); the
    // strings of an array, so that the archive has one root.
    for (const int before : {0, 2}) {
        // With no string before it, the tested one brings the class NSString and the type "+" into
        // the archive itself; after two others it refers back to them. The writer may take a
        // different path for each, so every case runs in both positions.
        for (const QString &s : cases) {
            // Some cases are tens of thousands of characters long, so the trace shows the first 24
            // and the size.
            SCOPED_TRACE(s.left(24).toStdString() + " (" + std::to_string(s.size()) + ") after " +
                         std::to_string(before));
            const QString others[] = {QStringLiteral("first"), QStringLiteral("second")};
            const QByteArray written = archiveOf([&](ts::ArchiveWriter &w) {
                ts::beginCollection(w, "NSArray", before + 1);
                for (int i = 0; i < before; ++i) {
                    w.beginGroup('@');
                    w.writeString(others[i]);
                }
                w.beginGroup('@');
                w.writeString(s);
                w.endObject();
            });
            const QByteArray expected = archiveOf([&](ts::ArchiveWriter &w) {
                ts::beginCollection(w, "NSArray", before + 1);
                for (int i = 0; i < before; ++i) {
                    w.beginGroup('@');
                    byHand(w, others[i]);
                }
                w.beginGroup('@');
                byHand(w, s);
                w.endObject();
            });
            EXPECT_EQ(written.toHex(), expected.toHex());
        }
    }
}

TEST_F(TypedStreamWriter, NumberEncodings)
{
    struct Case
    {
        char type;
        // Used for the types 'f' and 'd'; the other types use `integer`. The field that is not
        // used stays 0 in the table.
        double real;
        qint64 integer;
        // The hex digits of the value alone, without the header and the type string.
        const char *bytes;
    };
    // One byte holds -110 to 127. The patterns 80 to 91 (-128 to -111) are kept free for tags, so
    // -111 becomes 81 91 ff. Then 81, 82 and 87 introduce two, four and eight bytes, and 83 a
    // float or double in full. Whole reals are stored as integers: 826.0 is 0x033a, so 81 3a 03.
    // For that reason -0.0 turns into 00 and loses its sign, and 2147483647.0 shows that the
    // largest 32-bit value already takes the full form. The types 'c' and 'C' are one bare byte.
    const Case cases[] = {
        {'i', 0, 0, "00"},
        {'i', 0, 127, "7f"},
        {'i', 0, -110, "92"},
        {'i', 0, -111, "8191ff"},
        {'i', 0, 128, "818000"},
        {'i', 0, 32767, "81ff7f"},
        {'i', 0, 32768, "8200800000"},
        {'i', 0, -2147483648LL, "8200000080"},
        {'I', 0, 4294967295LL, "ff"}, // unsigned: the 32-bit pattern
        {'s', 0, 3, "03"},
        {'s', 0, -300, "81d4fe"},
        {'q', 0, 2147483647LL, "82ffffff7f"},
        {'q', 0, 2147483648LL, "870000008000000000"},
        {'c', 0, -1, "ff"},
        {'C', 0, 200, "c8"},
        {'d', 826.0, 0, "813a03"},
        {'d', 0.0, 0, "00"},
        {'d', -0.0, 0, "00"},
        {'d', 732187800.0, 0, "82984ca42b"},
        {'d', 37.5, 0, "830000000000c04240"},
        {'d', 2147483647.0, 0, "830000c0ffffffdf41"},
        {'f', 0.5, 0, "830000003f"},
        {'f', -7.0, 0, "f9"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(1, c.type) + " " + std::to_string(c.integer) + " " +
                     std::to_string(c.real));
        const bool isReal = c.type == 'f' || c.type == 'd';
        ts::ArchiveWriter w;
        // The root need not be an object. Here the archive is one plain value, so archiveOf, which
        // opens an '@' group, cannot be used.
        w.beginGroup(c.type);
        if (isReal)
            w.writeReal(c.type, c.real);
        else
            w.writeInteger(c.type, c.integer);
        const QByteArray bytes = w.finish();
        // header (16 bytes), the type string "84 01 <type>", then the value
        ASSERT_GT(bytes.size(), 19);
        EXPECT_EQ(bytes.mid(19).toHex(), QByteArray(c.bytes));
        const Read r(bytes);
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        // rootFirst is the index of the root group's first value in `values`. For this archive
        // that is the number just written.
        const ts::FlatArchive::FlatValue &back = r.archive.values.at(size_t(r.archive.rootFirst));
        if (isReal)
            EXPECT_EQ(back.real,
                      c.real == 0 ? 0.0 : double(c.type == 'f' ? float(c.real) : c.real));
        else
            EXPECT_EQ(back.integer, c.integer);
    }
}

// The signature tells the byte order: "typedstream" is big-endian, "streamtyped" little-endian. So
// 81 03 e8 is again 1000 and 81 01 2c is the length 300. The single 00 after the class chain is
// the extra number of version 3; if the reader did not skip it, it would be taken for the start of
// the next group.
TEST_F(TypedStreamReader, BigEndianAndOldStreamerVersion)
{
    // The NSString sample written big-endian with streamer version 3 (one extra number after
    // the class chain), holding a 300-byte string (a two-byte length).
    QByteArray data = hex("030b") + "typedstream" + hex("8103e8") + hex("840140848484") +
                      hex("08") + "NSString" + hex("01848408") + "NSObject" + hex("0085") +
                      hex("00") + hex("84012b81012c") + QByteArray(300, 'x') + hex("86");
    const Read r(data);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_TRUE(r.archive.bigEndian);
    EXPECT_EQ(r.archive.streamerVersion, 3);
    EXPECT_EQ(ts::readString(r.root()), QString(300, QLatin1Char('x')));
    // Written back as a current little-endian stream.
    const Read again(ts::rewriteArchive(r.archive));
    ASSERT_TRUE(again.ok()) << again.error.toStdString();
    // Byte order is a property of the file that was read and is not kept when writing. The text
    // must survive the change, which is why the string is checked again and the bytes are not.
    EXPECT_FALSE(again.archive.bigEndian);
    EXPECT_EQ(ts::readString(again.root()), QString(300, QLatin1Char('x')));
}

TEST_F(TypedStreamReader, TypeStringsThatReferBackAreWrittenBackAsReferences)
{
    // Big-endian: an object holding two "i" groups, the second one's type string a reference
    // to the first's, and a "ii" group whose type string refers back the same way later.
    const QByteArray data = hex("040b") + "typedstream" + hex("8103e8") + hex("840140") +
                            hex("848484") + hex("08") + "NSObject" + hex("0085") + hex("84016905") +
                            hex("9407") + hex("840269690102") + hex("95090a") + hex("86");
    // The object holds 5, 7, 1, 2, 9 and 10. The type strings are numbered "@" 0, "NSObject" 1,
    // "i" 2 and "ii" 3, so 94 in front of 07 repeats "i", and 95 in front of 09 0a repeats "ii".
    const Read r(data);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    {
        const QByteArray written = ts::rewriteArchive(r.archive);
        const Read again(written);
        ASSERT_TRUE(again.ok()) << again.error.toStdString() << " in "
                                << written.toHex().constData();
        EXPECT_EQ(again.archive.values.size(), r.archive.values.size());
        // The source is big-endian, so the output cannot be compared with it. Instead, what was
        // written must be read and written again without any change, and the number of values must
        // stay the same.
        EXPECT_EQ(ts::rewriteArchive(again.archive), written);
        // The repeated type strings are references, not new strings.
        EXPECT_EQ(written.count(QByteArray::fromHex("840169")), 1) << written.toHex().constData();
    }
}

TEST_F(TypedStreamReader, GroupsOfSeveralTypesAroundObjectsWithSuchGroupsAreWrittenBack)
{
    // Big-endian: the root holds a "@i" group whose object holds an "ii" group of its own,
    // then a second "@i" group (its type string a reference) holding the same object again.
    const QByteArray data = hex("040b") + "typedstream" + hex("8103e8") + hex("840140") +
                            hex("84") + hex("848408") + "NSObject" + hex("0085") + hex("84024069") +
                            hex("8493") + hex("840269690102") + hex("86") + hex("05") + hex("94") +
                            hex("94") + hex("8106a4") + hex("86");
    // The inner object and its whole "ii" group stand between the two values of the first "@i"
    // group, so the reader has to return to the outer group for the 05. Of the two 94 that follow,
    // the first is string 2, "@i", and the second is object 2, the inner object: which table a
    // label means depends on where it stands.
    const Read r(data);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    const QByteArray written = ts::rewriteArchive(r.archive);
    const Read again(written);
    ASSERT_TRUE(again.ok()) << again.error.toStdString() << " in " << written.toHex().constData();
    EXPECT_EQ(again.archive.values.size(), r.archive.values.size());
    EXPECT_EQ(ts::rewriteArchive(again.archive), written);
    EXPECT_EQ(written.count(QByteArray::fromHex("84024069")), 1) << written.toHex().constData();
    const ts::FlatArchive::FlatValue &last = again.archive.values.back();
    // 81 06 a4 is 0x06a4 = 1700 in big-endian order. It is the second half of the repeated "@i"
    // group, so it comes out right only if the reference before it was read as one value.
    EXPECT_EQ(last.integer, 1700);
}

TEST_F(TypedStreamReader, TimeZoneVersionsAndWrongShapes)
{
    // Version 1 of the class carries a second value after the name, version 0 the name alone. The
    // version in the file therefore decides which contents are accepted.
    const ts::Class zone1{"NSTimeZone", 1, ts::foundationClass("NSObject")};
    const ts::Class localZone{"NSLocalTimeZone", 0, ts::foundationClass("NSObject")};
    // Each case: the root object's class and what it holds after the name, if anything.
    auto zone = [](const ts::Class *cls, int extra) {
        return archiveOf([=](ts::ArchiveWriter &w) {
            w.beginObject(cls);
            // `extra` picks the contents: -1 nothing at all, 0 the name, 1 the name and data, 2
            // the name and nil, 3 the name and a string where the data belongs.
            if (extra >= 0) {
                w.beginGroup('@');
                w.writeString(QStringLiteral("Europe/Paris"));
            }
            if (extra == 1) {
                w.beginGroup('@');
                ts::writeData(w, "TZif2");
            } else if (extra == 2) {
                w.beginGroup('@');
                w.writeNil();
            } else if (extra == 3) {
                w.beginGroup('@');
                w.writeString(QStringLiteral("no data"));
            }
            w.endObject();
        });
    };
    const QString paris = QStringLiteral("Europe/Paris");
    EXPECT_EQ(ts::readTimeZoneName(Read(zone(ts::foundationClass("NSTimeZone"), 0)).root()), paris);
    EXPECT_EQ(ts::readTimeZoneName(Read(zone(&zone1, 1)).root()), paris);
    EXPECT_EQ(ts::readTimeZoneName(Read(zone(&zone1, 2)).root()), paris);
    // The second value of a version 1 zone may be data or nil. With a string in its place the zone
    // is refused, although its name could be read.
    EXPECT_FALSE(ts::readTimeZoneName(Read(zone(&zone1, 3)).root()));
    // NSLocalTimeZone has no contents and stands for the zone of the machine that reads it, so the
    // expected name comes from the running system and differs between machines.
    EXPECT_EQ(ts::readTimeZoneName(Read(zone(&localZone, -1)).root()),
              QString::fromUtf8(QTimeZone::systemTimeZoneId()));
    // A version 0 zone with extra values is not a zone this program knows.
    EXPECT_FALSE(ts::readTimeZoneName(Read(zone(ts::foundationClass("NSTimeZone"), 2)).root()));

    // A default reference belongs to no archive. The read functions must answer it with an empty
    // result, so that callers can pass on a failed lookup without a check of their own.
    EXPECT_FALSE(ts::readString(ts::FlatRef()));
    EXPECT_FALSE(
        ts::readString(Read(archiveOf([](ts::ArchiveWriter &w) { ts::writeDate(w, 1); })).root()));
    // An array claiming two billion elements but holding one.
    const Read huge(archiveOf([](ts::ArchiveWriter &w) {
        // The claimed count must be compared with the values that are there before it is used, for
        // example to reserve memory. One value against 2000000000 makes the result empty.
        ts::beginCollection(w, "NSArray", 2000000000);
        w.beginGroup('@');
        ts::writeNull(w);
        w.endObject();
    }));
    EXPECT_FALSE(ts::readArray(huge.root()));
    // Data whose length disagrees with its bytes.
    const Read data(archiveOf([](ts::ArchiveWriter &w) {
        w.beginObject(ts::foundationClass("NSData"));
        w.beginGroup('i');
        w.writeInteger('i', 5);
        // The length stands in the archive twice: as the number 5 written above and inside the
        // type string "[2c]", which says two bytes. The reader has to compare them, since each
        // alone looks valid.
        w.beginGroup("[2c]");
        w.writeRawBytes("ab", 2);
        w.endObject();
    }));
    EXPECT_FALSE(ts::readData(data.root()));
    // A number whose value has another type than its code says.
    const Read number(archiveOf([](ts::ArchiveWriter &w) {
        // A number is two groups: its type code as a C string, then the value under a type of its
        // own. Here the code says "i" while the value is a double, so neither can be believed.
        w.beginObject(ts::foundationClass("NSNumber"));
        w.beginGroup('*');
        w.writeCString("i");
        w.beginGroup('d');
        w.writeReal('d', 1.5);
        w.endObject();
    }));
    EXPECT_FALSE(ts::readNumber(number.root()));
}

TEST_F(TypedStreamCoder, DecoderChecksTypesAndCount)
{
    const Read r(archiveOf([](ts::ArchiveWriter &w) {
        w.beginObject(ts::customClass("ToDo", 2));
        // The temporary encoder is gone at the end of the statement; what it wrote stays in `w`.
        // Each encode call makes a group with one value, unlike the "@i" group below, which takes
        // two writes.
        ts::StreamEncoder(w).encodeInt('i', 7).encodeDouble('d', 1.5);
        w.beginGroup("@i"); // two values under one type string
        w.writeString(QStringLiteral("x"));
        w.writeInteger('i', 9);
        w.endObject();
    }));
    ASSERT_TRUE(r.ok()) << r.error.toStdString();

    ts::FlatDecoder ok(r.root());
    EXPECT_EQ(ok.classVersion(), 2);
    EXPECT_EQ(ok.decodeInt('i'), 7);
    EXPECT_EQ(ok.decodeDouble('d'), 1.5);
    EXPECT_EQ(ok.decodeString(), QStringLiteral("x")); // a two-value group, value by value
    EXPECT_EQ(ok.decodeInt('i'), 9);
    EXPECT_TRUE(ok.ok());
    EXPECT_TRUE(ok.atEnd());
    // The four values are used up, so this call asks for a fifth. Reading past the end must set
    // the error and must not touch the values of whichever object comes next.
    ok.decodeInt('i');
    EXPECT_FALSE(ok.ok());
    EXPECT_TRUE(ok.error().contains(QStringLiteral("holds only 4"))) << ok.error().toStdString();

    ts::FlatDecoder mismatch(r.root());
    // The first value is the 'i' 7, so asking for 's' fails; values are counted from 1 in the
    // message. The later decodeInt('i') would match that value and still gives 0, because a failed
    // decoder answers without looking.
    mismatch.decodeInt('s');
    EXPECT_FALSE(mismatch.ok());
    EXPECT_EQ(mismatch.error(),
              QStringLiteral("ToDo: value 1 is of type 'i' in the file, 's' was asked for"));
    // Once failed, it stays failed and answers zero.
    EXPECT_EQ(mismatch.decodeInt('i'), 0);
}

// ---------------------------------------------------------------------------------------------
// Damaged and hostile files

namespace {

// A chain of `depth` arrays, each holding the next: 84, class, "i" 1, "@" ...
QByteArray deepNesting(int depth)
{
    // The outermost array is written in full, and with it come the entries that the others refer
    // to: the class NSArray as object 1, the type strings "@" as string 0 and "i" as string 3.
    QByteArray out = header() + hex("840140") + hex("848484") + hex("07") + "NSArray" + hex("00") +
                     hex("8484") + hex("08") + "NSObject" + hex("0085") + hex("840169") + hex("01");
    // NSArray is object 1, "i" string 3. Every further array: "@" 84 <class ref 1> "i" 1.
    for (int i = 0; i < depth; ++i)
        out += hex("928493") + hex("9501");
    // The innermost array holds a nil. There are depth + 1 arrays in all, the outermost one and
    // one for each round of the loop above, so as many end tags follow: deepNesting(1) is an array
    // in an array and closes with 86 86.
    out += hex("9285");
    for (int i = 0; i < depth + 1; ++i)
        out += hex("86");
    return out;
}

} // namespace

TEST_F(TypedStreamReader, EveryTruncationIsAClearError)
{
    SKIP_WITHOUT_SAMPLES();
    for (const char *name : kSamples) {
        const QByteArray bytes = sample(name);
        // Runs through every length from 0 to one byte short of the file. The full length is left
        // out, since that one reads without error.
        for (qsizetype n = 0; n < bytes.size(); ++n) {
            const Read r(bytes.left(n));
            ASSERT_FALSE(r.ok()) << name << " cut at " << n;
            EXPECT_TRUE(r.error.contains(QStringLiteral(" at byte "))) << r.error.toStdString();
            QString storeError;
            ASSERT_FALSE(decodeStore<Experiment>(bytes.left(n), &storeError)) << name << n;
            // The store decoder must hand on the reader's message unchanged, with its byte
            // position, and not replace it by one of its own.
            EXPECT_EQ(storeError, r.error);
        }
    }
}

TEST_F(TypedStreamReader, HostileInputGivesClearErrors)
{
    // A complete class entry, ready to stand where a superclass or class is expected: new class,
    // new name of 8 letters, version 0, no superclass.
    const QByteArray nsObject = hex("8484") + hex("08") + "NSObject" + hex("0085");
    struct Case
    {
        const char *what;
        QByteArray data;
        // A part of the expected message. The byte position that follows is checked by pattern, so
        // that a case can be changed without counting bytes again.
        const char *message;
    };
    // 82 00 94 35 77 is the four-byte integer 0x77359400, two billion. A label less 0x92 gives the
    // index: 99 is 7 and a0 is 14. With such a length, the check must come before any allocation
    // and must not overflow when the length is added to a position. In the loop cases 93 is object
    // 1, the class A still being read, so following superclasses would not end.
    const Case cases[] = {
        {"empty file", QByteArray(), "unexpected end of data"},
        {"wrong signature", hex("040b") + "streamtypex" + hex("81e803"), "bad signature"},
        {"unknown streamer version", hex("090b") + "streamtyped" + hex("81e803"),
         "streamer version 9"},
        {"header only", header(), "unexpected end of data"},
        {"string length of two billion",
         header() + hex("840140") + hex("8484848200943577") + "NSString", "runs past the end"},
        {"'+' length of two billion",
         header() + hex("840140") + hex("848484") + hex("08") + "NSString" + hex("01") + nsObject +
             hex("84012b8200943577") + "abc",
         "runs past the end"},
        {"byte array of two billion", header() + hex("840d") + "[2000000000c]" + "abc",
         "runs past the end"},
        {"array of two billion ints", header() + hex("840d") + "[2000000000i]" + "abc",
         "runs past the end"},
        {"negative string length", header() + hex("8481f0ff"), "negative string length"},
        {"undefined shared string", header() + hex("99"), "undefined shared string 7"},
        // The largest 64-bit label: its index (label + 110) does not fit 64 bits.
        {"reference label at the 64-bit limit", header() + hex("87ffffffffffffff7f"),
         "undefined shared string"},
        {"reference label at the 64-bit minimum",
         header() + hex("840140") + hex("870000000000000080"), "undefined object"},
        {"undefined object", header() + hex("840140") + hex("a0"), "undefined object 14"},
        {"undefined class", header() + hex("840140") + hex("84") + hex("a0"), "undefined class 14"},
        {"class reference to an object", header() + hex("840140") + hex("84") + hex("92"),
         "not a class"},
        {"object reference to a class",
         header() + hex("840140") + hex("84") + nsObject + hex("840140") + hex("93"),
         "not an object"},
        {"class chain looping back to itself",
         header() + hex("840140") + hex("84") + hex("8484") + hex("01") + "A" + hex("00") +
             hex("93"),
         "class chain loops"},
        {"class chain looping back to its start",
         header() + hex("840140") + hex("84") + hex("8484") + hex("01") + "A" + hex("00") +
             hex("8484") + hex("01") + "B" + hex("00") + hex("93"),
         "class chain loops"},
        {"nil type string", header() + hex("85"), "nil type string"},
        {"unknown type code", header() + hex("840178") + hex("00"), "unsupported type string"},
        {"unterminated struct", header() + hex("8403") + "{a=" + hex("00"), "unsupported type"},
        {"tag where a number belongs", header() + hex("840169") + hex("86"), "unexpected tag 0x86"},
        {"data after the root value", header() + hex("84016900") + hex("00"),
         "unexpected data after the root value"},
        {"object without a class", header() + hex("840140") + hex("8485"),
         "object without a class"},
        {"nesting 100,000 deep", deepNesting(100000), "nested deeper than 512"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Read r(c.data);
        EXPECT_FALSE(r.ok());
        EXPECT_TRUE(r.error.contains(QLatin1String(c.message))) << r.error.toStdString();
        EXPECT_TRUE(r.error.contains(QStringLiteral(" at byte "))) << r.error.toStdString();
        // Every store and the project list read through the same reader and give its error.
        QString storeError;
        EXPECT_FALSE(decodeStore<ToDo>(c.data, &storeError));
        EXPECT_EQ(storeError, r.error);
        QString listError;
        EXPECT_FALSE(decodeStringList(c.data, &listError));
        EXPECT_EQ(listError, r.error);
    }
}

TEST_F(TypedStreamReader, ObjectsInACircleReadWriteBackAndAreRefusedAsAList)
{
    // A project list whose array holds itself, and an object whose value is itself.
    const QByteArray list = archiveOf([](ts::ArchiveWriter &w) {
        // beginCollection gives the table index as soon as the array is begun, so the array can
        // refer to itself before endObject closes it.
        const int self = ts::beginCollection(w, "NSMutableArray", 2);
        w.beginGroup('@');
        w.writeString(QStringLiteral("General"));
        w.beginGroup('@');
        w.writeReference(self);
        w.endObject();
    });
    const Read r(list);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    // Reading and writing go through the table and leave a reference as a reference. Following it
    // to its object would not end here.
    EXPECT_EQ(ts::rewriteArchive(r.archive).toHex(), list.toHex());
    QString error;
    EXPECT_FALSE(decodeStringList(list, &error));
    EXPECT_EQ(error, QStringLiteral("an entry of the list is not a project name"));
    const auto items = ts::readArray(r.root());
    ASSERT_TRUE(items);
    // The second element is the array itself, not a copy. Code that walks an archive must be ready
    // to meet an object it is already inside.
    EXPECT_EQ((*items)[1].index, r.root().index);
}

TEST_F(TypedStreamReader, NestingWithinTheLimitAndLongReferenceChainsAreFine)
{
    // Stays a little below the limit, so the test does not depend on exactly which level is
    // refused. The companion case with 100,000 levels is among the damaged files.
    const Read deep(deepNesting(ts::kMaxDepth - 12));
    ASSERT_TRUE(deep.ok()) << deep.error.toStdString();
    ts::FlatRef o = deep.root();
    int depth = 0;
    // Goes down through the first element of each array until it meets the nil in the innermost.
    // The outermost array is the start and is not counted, so the result equals the argument of
    // deepNesting.
    while (auto items = ts::readArray(o)) {
        if (items->empty() || (*items)[0].isNil())
            break;
        o = (*items)[0];
        ++depth;
    }
    EXPECT_EQ(depth, ts::kMaxDepth - 12);
    EXPECT_EQ(ts::rewriteArchive(deep.archive).toHex(), deep.bytes.toHex());

    // 200,000 objects each referring to the one before.
    const QByteArray bytes = archiveOf([](ts::ArchiveWriter &w) {
        ts::beginCollection(w, "NSArray", 200000);
        int previous = -1;
        // Each Link is closed before the next begins, so the nesting stays flat while the chain of
        // references grows to 200,000. Code that followed references by recursion could exhaust
        // the stack here, though the depth limit would not be reached.
        for (int i = 0; i < 200000; ++i) {
            w.beginGroup('@');
            const int index = w.beginObject(ts::customClass("Link", 0));
            w.beginGroup('@');
            if (previous < 0)
                w.writeNil();
            else
                w.writeReference(previous);
            w.endObject();
            previous = index;
        }
        w.endObject();
    });
    const Read chain(bytes);
    ASSERT_TRUE(chain.ok()) << chain.error.toStdString();
    EXPECT_EQ(ts::readArray(chain.root())->size(), 200000u);
}

TEST_F(TypedStreamWriter, RefusesObjectsNestedTooDeep)
{
    // archiveOf cannot be used, as it expects finish to succeed.
    ts::ArchiveWriter w;
    w.beginGroup('@');
    for (int i = 0; i < ts::kMaxDepth + 10; ++i) {
        ts::beginCollection(w, "NSArray", 1);
        w.beginGroup('@');
    }
    w.writeNil();
    for (int i = 0; i < ts::kMaxDepth + 10; ++i)
        w.endObject();
    // The calls for writing report nothing themselves. The error is kept until finish, which then
    // returns no bytes at all, so half an archive cannot be mistaken for a whole one.
    QString error;
    EXPECT_TRUE(w.finish(&error).isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("nested deeper"))) << error.toStdString();
}

// Releases each group of the root after it has been read, as a store read as it goes does.
class ReleaseEachGroup : public ts::RootGroups
{
public:
    bool groupRead(ts::FlatArchive &archive, int first) override
    {
        // m_entries is the size of the table after the previous group, so this releases the values
        // from `first` and the entries added by the group just read. Earlier entries stay as they
        // are. The first group is the array's count; it is passed over, which keeps the root array
        // and its class entries intact.
        if (m_entries > 0)
            archive.releaseFrom(first, m_entries);
        m_entries = int(archive.table.size());
        return true;
    }

private:
    // The number of table entries before the group now being read; 0 until the first group has
    // been seen.
    int m_entries = 0;
};

TEST_F(TypedStreamReader, ReleasedObjectsKeepTheirClassAndCanBeReferredTo)
{
    // Many table chunks of strings; a class first seen halfway, and references back to
    // objects released long before.
    constexpr int kItems = 20000;
    // Table indices of the strings in the order written. The writer numbers objects as the reader
    // does, so they can be used on the archive that is read back, as the last check does.
    std::vector<int> strings;
    const QByteArray bytes = archiveOf([&](ts::ArchiveWriter &w) {
        ts::beginCollection(w, "NSArray", kItems);
        for (int i = 0; i < kItems; ++i) {
            w.beginGroup('@');
            // The first half is all strings, so strings[k] is the text of item k for k below
            // 10000, and i / 4 stays under 5000. At i = 10088, a multiple of 97, the reference
            // goes to strings[2522], read thousands of groups before. The `>` leaves i = 10000 to
            // the next branch, which makes it the first NSNumber of the archive.
            if (i > kItems / 2 && i % 97 == 0)
                w.writeReference(strings[size_t(i / 4)]);
            else if (i >= kItems / 2 && i % 1000 == 0)
                ts::writeNumber(w, 'i', i);
            else
                strings.push_back(w.writeString(QString::number(i)));
        }
        w.endObject();
    });
    const Read whole(bytes);
    ASSERT_TRUE(whole.ok()) << whole.error.toStdString();
    ts::FlatArchive released;
    ReleaseEachGroup sink;
    // The same bytes read again, this time with each group released on the way. `whole` keeps
    // everything and serves as the comparison.
    ASSERT_EQ(ts::readArchive(bytes, released, &sink), QString());
    // Releasing must not shorten the table: later references count on each object keeping its
    // index.
    ASSERT_EQ(released.table.size(), whole.archive.table.size());
    // Makes sure the archive is large enough for releases to cross chunk borders. With a larger
    // chunk size this fails and asks for more items, instead of letting the test pass without
    // meaning.
    ASSERT_GT(whole.archive.table.size(), 4 * ts::FlatArchive::EntryTable::kChunk);
    for (size_t i = 0; i < whole.archive.table.size(); ++i) {
        SCOPED_TRACE(i);
        const ts::FlatArchive::Entry a = whole.archive.table[i];
        const ts::FlatArchive::Entry b = released.table[i];
        ASSERT_EQ(int(a.kind), int(b.kind));
        ASSERT_EQ(int(a.cls), int(b.cls));
        // Classes and other entries that are not objects keep their contents, since later objects
        // still refer to them. A released object keeps its kind and class and loses its range of
        // values, which becomes 0 to 0.
        if (a.kind != ts::FlatArchive::EntryKind::Object) {
            EXPECT_EQ(a.first, b.first);
            EXPECT_EQ(a.end, b.end);
        } else if (i > 0) { // the root holds the groups
            EXPECT_EQ(b.first, 0);
            EXPECT_EQ(b.end, 0);
        }
    }
    EXPECT_TRUE((ts::FlatRef{&released, strings.back()}.isClass("NSString")));
}

TEST_F(TypedStreamReader, StoreFilesPastTheSizeLimitAreRefusedUnread)
{
    StoreFile store(QStringLiteral("Current ToDos.corvantimble"));
    // Each test has its own HOME, so the data folder has to be made before a file can be put in
    // it.
    ASSERT_TRUE(QDir().mkpath(StoreFile::dataFolder()));
    QFile file(store.path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(StoreFile::kMaxSize + 1)); // sparse: no disk is spent
    file.close();
    const StoreFile::ReadResult read = store.read();
    EXPECT_EQ(read.status, StoreFile::ReadStatus::Unreadable);
    EXPECT_TRUE(read.data.isEmpty());
    EXPECT_TRUE(read.error.contains(QStringLiteral("larger than 1024 MiB")))
        << read.error.toStdString();
    // A file that cannot be read is moved aside and not left or deleted: its path is free
    // afterwards, and exactly one entry with ".unreadable-" in its name remains in the folder for
    // the user.
    EXPECT_FALSE(QFile::exists(store.path()));
    EXPECT_EQ(QDir(StoreFile::dataFolder()).entryList({QStringLiteral("*.unreadable-*")}).size(),
              1);
}

// ---------------------------------------------------------------------------------------------
// corvantimble-inspect store

namespace {

struct ToolRun
{
    // Stays -1 if the tool did not start, did not finish in time or crashed, so it cannot be taken
    // for an exit status the tests expect.
    int status = -1;
    QByteArray out;
    QByteArray err;
};

ToolRun inspect(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(CORVANTIMBLE_BINARY_DIR "/corvantimble-inspect"),
            QStringList{QStringLiteral("store")} + args);
    ToolRun r;
    // Also false when the program could not be started. QProcess collects the output while it
    // waits, so reading both channels afterwards gets all of it.
    if (!p.waitForFinished(30000))
        return r;
    // The exit code has a meaning only after a normal exit; after a crash it is replaced by -1.
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

QString saved(const QTemporaryDir &dir, const char *name, const QByteArray &bytes)
{
    const QString path = dir.filePath(QLatin1String(name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // The file is closed when `f` goes out of scope here, which writes out what is still buffered.
    // The tool started afterwards therefore sees all the bytes. The path is good as long as `dir`
    // lives, since its destructor deletes the folder.
    return path;
}

} // namespace

TEST_F(InspectStore, JsonOfTheWorkedExample)
{
    SKIP_WITHOUT_SAMPLES();
    const ToolRun r = inspect(
        {QStringLiteral("--json"), sampleDir() + QStringLiteral("/experiment-dict.typedstream")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(r.out, &parseError);
    ASSERT_EQ(parseError.error, QJsonParseError::NoError) << r.out.toStdString();
    const QJsonArray pairs = doc.array();
    ASSERT_EQ(pairs.size(), 1);
    const QJsonArray pair = pairs[0].toArray();
    ASSERT_EQ(pair.size(), 2);
    const QJsonObject key = pair[0].toObject();
    EXPECT_EQ(key.value(QStringLiteral("date")).toString(),
              QStringLiteral("2024-03-15T10:30:00+01:00"));
    EXPECT_EQ(key.value(QStringLiteral("timeZone")).toString(), QStringLiteral("Europe/Berlin"));
    const QJsonObject record = pair[1].toObject();
    EXPECT_EQ(record.value(QStringLiteral("class")).toString(), QStringLiteral("Experiment"));
    // The default -1 tells a missing "version" from a version of 0; toInt() alone would give 0 for
    // both.
    EXPECT_EQ(record.value(QStringLiteral("version")).toInt(-1), 0);
    const QJsonArray values = record.value(QStringLiteral("values")).toArray();
    ASSERT_EQ(values.size(), 7);
    EXPECT_EQ(values[0].toObject(), key); // the record's own date, printed in full
    EXPECT_EQ(values[1].toString(), QStringLiteral("Sample A"));
    // A nil value keeps its place as a JSON null, so the position of each value matches the order
    // in which the object was archived.
    EXPECT_TRUE(values[2].isNull());
    EXPECT_EQ(values[3].toString(), QStringLiteral("Buffer pH 7.4"));
    EXPECT_EQ(values[4].toDouble(), 37.5);
    EXPECT_EQ(values[5].toString(), QStringLiteral("Dr. Example"));
    EXPECT_EQ(values[6].toInt(), 3);

    const ToolRun tree = inspect({sampleDir() + QStringLiteral("/experiment-dict.typedstream")});
    ASSERT_EQ(tree.status, 0);
    // The number after # is the index in the object table. The record's date shows its zone as "->
    // #7" because the key's date, printed earlier, already holds that object.
    EXPECT_TRUE(tree.out.contains("@ #12 Experiment v0 : NSObject v0\n")) << tree.out.toStdString();
    EXPECT_TRUE(tree.out.contains("      @ -> #7 NSTimeZone\n")) << tree.out.toStdString();
    EXPECT_TRUE(tree.out.contains("\"Buffer pH 7.4\""));
}

TEST_F(InspectStore, JsonOfOtherShapes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A custom object referring to itself, an object referred to twice, dates at the edges of
    // the calendar, data, null, a set, text beyond the Basic Multilingual Plane, an empty
    // dictionary and one that holds fewer pairs than it counts.
    const QString text = QString::fromUtf8("Zellkultur 🧪 \"ok\"\x01");
    const QByteArray bytes = archiveOf([&text](ts::ArchiveWriter &w) {
        // The order here gives the indices checked below: node 0, the two dates 1 and 2, data 3,
        // null 4, set 5, text 6, the calendar date 7, the empty dictionary 8 and the short one 9.
        ts::beginCollection(w, "NSArray", 10);
        w.beginGroup('@');
        const int node = w.beginObject(ts::customClass("Node", 3));
        w.beginGroup('@');
        // The node is still open, so this is an object inside itself. The printer has to give a
        // reference here, or it would not come to an end.
        w.writeReference(node);
        w.beginGroup('@');
        const int shared = ts::beginCollection(w, "NSArray", 1);
        w.beginGroup('@');
        ts::writeNumber(w, 'i', 5);
        w.endObject();
        w.beginGroup('@');
        w.writeReference(shared);
        w.endObject();
        w.beginGroup('@');
        ts::writeDate(w, 700000000.523);
        w.beginGroup('@');
        ts::writeDate(w, 0);
        w.beginGroup('@');
        ts::writeData(w, "hi");
        w.beginGroup('@');
        ts::writeNull(w);
        w.beginGroup('@');
        ts::beginCollection(w, "NSSet", 1);
        w.beginGroup('@');
        w.writeString(QStringLiteral("s"));
        w.endObject();
        w.beginGroup('@');
        w.writeString(text);
        w.beginGroup('@');
        w.beginObject(ts::foundationClass("NSCalendarDate"));
        w.beginGroup('d');
        w.writeReal('d', -63113904000.0 - 1); // before the year 1: printed as an object
        w.beginGroup('@');
        ts::writeTimeZone(w, QStringLiteral("UTC"));
        w.beginGroup('@');
        w.writeNil();
        w.endObject();
        w.beginGroup('@');
        ts::beginCollection(w, "NSDictionary", 0);
        w.endObject();
        w.beginGroup('@');
        // Counts two pairs but holds one. The file is still a valid stream, so the tool must print
        // it; it shows the bare object with its class, because the contents do not fit a
        // dictionary.
        ts::beginCollection(w, "NSMutableDictionary", 2);
        w.beginGroup('@');
        w.writeString(QStringLiteral("key"));
        w.beginGroup('@');
        w.writeString(QStringLiteral("value"));
        w.endObject();
        w.endObject();
    });
    const QString path = saved(dir, "shapes.store", bytes);

    const ToolRun r = inspect({QStringLiteral("--json"), path});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QJsonParseError parseError;
    const QJsonArray items = QJsonDocument::fromJson(r.out, &parseError).array();
    ASSERT_EQ(parseError.error, QJsonParseError::NoError) << r.out.toStdString();
    ASSERT_EQ(items.size(), 10) << r.out.toStdString();
    const QJsonObject n = items[0].toObject();
    EXPECT_EQ(n.value(QStringLiteral("class")).toString(), QStringLiteral("Node"));
    EXPECT_EQ(n.value(QStringLiteral("version")).toInt(), 3);
    const QJsonArray values = n.value(QStringLiteral("values")).toArray();
    ASSERT_EQ(values.size(), 3);
    // Object table: 0 root array, 1 NSArray, 2 NSObject, 3 node, 4 Node class, 5 shared array.
    EXPECT_EQ(values[0].toObject(), QJsonObject({{QStringLiteral("$ref"), 3}}));
    // The shared array is printed in full where it is first met; the second time, below, there is
    // only {"$ref": 5}, its index in the object table.
    EXPECT_EQ(values[1].toArray(), QJsonArray({5}));
    EXPECT_EQ(values[2].toObject(), QJsonObject({{QStringLiteral("$ref"), 5}}));
    EXPECT_EQ(items[1].toObject().value(QStringLiteral("date")).toString(),
              QStringLiteral("2023-03-08T20:26:40.523Z"));
    EXPECT_EQ(items[2].toObject().value(QStringLiteral("date")).toString(),
              QStringLiteral("2001-01-01T00:00:00Z"));
    EXPECT_EQ(items[3].toObject().value(QStringLiteral("data")).toString(), QStringLiteral("aGk="));
    EXPECT_TRUE(items[4].isNull());
    EXPECT_EQ(items[5].toArray(), QJsonArray({QStringLiteral("s")}));
    EXPECT_EQ(items[6].toString(), text);
    // Looks at the raw output, since parsing would hide the difference: text outside ASCII is
    // printed as UTF-8, while the quotes and the control character 0x01 are escaped, as JSON
    // demands.
    EXPECT_TRUE(r.out.contains(QString::fromUtf8("🧪").toUtf8()));
    EXPECT_TRUE(r.out.contains("\\\"ok\\\"\\u0001\""));
    EXPECT_EQ(items[7].toObject().value(QStringLiteral("class")).toString(),
              QStringLiteral("NSCalendarDate"));
    // A dictionary is printed as an array of [key, value] pairs, because its keys may be objects
    // such as dates. An empty one is therefore [] and not {}.
    EXPECT_EQ(items[8].toArray(), QJsonArray());
    EXPECT_EQ(items[9].toObject().value(QStringLiteral("class")).toString(),
              QStringLiteral("NSMutableDictionary"));

    const ToolRun tree = inspect({path});
    ASSERT_EQ(tree.status, 0) << tree.err.toStdString();
    EXPECT_TRUE(
        tree.out.contains(QString::fromUtf8("+ \"Zellkultur 🧪 \\\"ok\\\"\\u0001\"\n").toUtf8()))
        << tree.out.toStdString();
    EXPECT_TRUE(tree.out.contains("  @ -> #3 Node\n")) << tree.out.toStdString();
}

TEST_F(InspectStore, TextThatIsNoUtf8StillPrintsAsJson)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = saved(dir, "bytes.store", archiveOf([](ts::ArchiveWriter &w) {
                                   w.beginObject(ts::foundationClass("NSString"));
                                   w.beginGroup('+');
                                   // The literal is split before "b" because a hex escape takes
                                   // every hex digit that follows: \x80b would be one escape with
                                   // the value 0x80b. The six bytes are a, ff, ed, a0, 80 and b.
                                   w.writeCountedBytes("a\xff\xed\xa0\x80"
                                                       "b",
                                                       6); // a stray byte, a surrogate
                                   w.endObject();
                               }));
    const ToolRun r = inspect({QStringLiteral("--json"), path});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QJsonParseError parseError;
    // The output is a lone JSON string. QJsonDocument holds an array or an object, so brackets are
    // put around it before parsing. The text expected from it has four U+FFFD, one for each of the
    // bytes ff, ed, a0 and 80.
    const QJsonDocument doc = QJsonDocument::fromJson("[" + r.out + "]", &parseError);
    ASSERT_EQ(parseError.error, QJsonParseError::NoError) << r.out.toStdString();
    EXPECT_EQ(doc.array()[0].toString(),
              QString::fromUtf8("a\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"
                                "b"));
}

TEST_F(InspectStore, BadFileIsOneLineOnStderrAndStatusTwo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The label a0 asks for object 14 in an archive that has none, so the file opens but does not
    // decode. The third argument list below names a file that does not exist; both failures must
    // look the same to a script: status 2, nothing on stdout, one line on stderr.
    const QString path = saved(dir, "bad.store", header() + hex("840140") + hex("a0"));
    for (const QStringList &args : {QStringList{QStringLiteral("--json"), path}, QStringList{path},
                                    QStringList{dir.filePath(QStringLiteral("missing"))}}) {
        const ToolRun r = inspect(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.endsWith('\n'));
    }
}
