#include "TestSupport.h"

#include "common/StoreArchive.h"
#include "common/typedstream/Coder.h"
#include "common/typedstream/Foundation.h"
#include "common/typedstream/TypedStream.h"
#include "experiments/Experiment.h"
#include "todos/ToDo.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>

namespace {

QString sampleDir()
{
    return testsupport::sharedFormatsDir() + QStringLiteral("/typedstream-samples");
}

QByteArray sample(const char *name)
{
    return testsupport::readFile(sampleDir() + QLatin1Char('/') + QLatin1String(name));
}

ts::ObjectPtr readRoot(const char *name)
{
    const ts::ReadResult r = ts::readArchive(sample(name));
    EXPECT_TRUE(r.ok()) << name << ": " << r.error.toStdString();
    return r.rootObject();
}

QByteArray hex(const char *h)
{
    return QByteArray::fromHex(h);
}

const char *const kSamples[] = {
    "crabstep-NSArray.typedstream",          "crabstep-NSData.typedstream",
    "crabstep-NSDate.typedstream",           "crabstep-NSDateFractional.typedstream",
    "crabstep-NSDictionary.typedstream",     "crabstep-NSMutableArray.typedstream",
    "crabstep-NSMutableDictionary.typedstream", "crabstep-NSMutableString.typedstream",
    "crabstep-NSString.typedstream",         "crabstep-NestedStrings.typedstream",
    "crabstep-NumberDouble.typedstream",     "crabstep-NumberInt.typedstream",
    "experiment-dict.typedstream",
};

// The worked example: an Experiment under its start date, the key date sharing the record's
// zone object and format string.
ts::ObjectPtr workedExample()
{
    const ts::ObjectPtr zone = ts::makeTimeZone(QStringLiteral("Europe/Berlin"));
    const ts::ObjectPtr format = ts::makeString(QStringLiteral("%Y-%m-%d %H:%M:%S %z"));
    const double start = 732187800.0;
    ts::Encoder e("Experiment", 0);
    e.encodeObject(ts::makeCalendarDate(start, zone, format))
        .encodeString(QStringLiteral("Sample A"))
        .encodeString(QString())
        .encodeString(QStringLiteral("Buffer pH 7.4"))
        .encodeDouble('d', 37.5)
        .encodeString(QStringLiteral("Dr. Example"))
        .encodeInt('s', 3);
    return ts::makeDictionary({{ts::makeCalendarDate(start, zone, format), e.object()}},
                              ts::Mutability::Mutable);
}

} // namespace

TEST(TypedStreamSamples, EverySampleReadsAndWritesBackByteForByte)
{
    SKIP_WITHOUT_SAMPLES();
    for (const char *name : kSamples) {
        SCOPED_TRACE(name);
        const QByteArray bytes = sample(name);
        const ts::ReadResult r = ts::readArchive(bytes);
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        EXPECT_EQ(r.root.types, QByteArray("@"));
        QString error;
        EXPECT_EQ(ts::writeArchiveGroup(r.root, &error).toHex(), bytes.toHex());
        EXPECT_TRUE(error.isEmpty());
    }
}

TEST(TypedStreamSamples, StringsAndCollections)
{
    SKIP_WITHOUT_SAMPLES();
    EXPECT_EQ(ts::readString(readRoot("crabstep-NSString.typedstream")), QStringLiteral("Hello, world"));
    const ts::ObjectPtr mut = readRoot("crabstep-NSMutableString.typedstream");
    EXPECT_EQ(mut->className(), QByteArray("NSMutableString"));
    EXPECT_EQ(ts::readString(mut), QStringLiteral("Hello, world"));

    const auto array = ts::readArray(readRoot("crabstep-NSArray.typedstream"));
    ASSERT_TRUE(array);
    ASSERT_EQ(array->size(), 3u);
    EXPECT_EQ(ts::readString((*array)[0]), QStringLiteral("a"));
    const auto one = ts::readNumber((*array)[1]);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->type, 'q');
    EXPECT_EQ(one->integer, 1);
    EXPECT_EQ(ts::readString((*array)[2]), QStringLiteral("b"));
    // 'a' and 'b' are two objects of one shared class.
    EXPECT_EQ((*array)[0]->cls, (*array)[2]->cls);

    const auto mutArray = ts::readArray(readRoot("crabstep-NSMutableArray.typedstream"));
    ASSERT_TRUE(mutArray);
    ASSERT_EQ(mutArray->size(), 2u);
    EXPECT_EQ(ts::readString((*mutArray)[0]), QStringLiteral("x"));
    EXPECT_EQ(ts::readNumber((*mutArray)[1])->integer, 2);

    const auto nested = ts::readArray(readRoot("crabstep-NestedStrings.typedstream"));
    ASSERT_TRUE(nested);
    ASSERT_EQ(nested->size(), 2u);
    EXPECT_EQ((*nested)[0]->className(), QByteArray("NSString"));
    EXPECT_EQ(ts::readString((*nested)[0]), QStringLiteral("imm"));
    EXPECT_EQ((*nested)[1]->className(), QByteArray("NSMutableString"));
    EXPECT_EQ(ts::readString((*nested)[1]), QStringLiteral("mut"));

    const auto dict = ts::readDictionary(readRoot("crabstep-NSDictionary.typedstream"));
    ASSERT_TRUE(dict);
    ASSERT_EQ(dict->size(), 2u);
    EXPECT_EQ(ts::readString((*dict)[0].first), QStringLiteral("k2"));
    EXPECT_EQ(ts::readString((*dict)[0].second), QStringLiteral("v"));
    EXPECT_EQ(ts::readString((*dict)[1].first), QStringLiteral("k1"));
    EXPECT_EQ(ts::readNumber((*dict)[1].second)->integer, 1);

    const auto mutDict = ts::readDictionary(readRoot("crabstep-NSMutableDictionary.typedstream"));
    ASSERT_TRUE(mutDict);
    ASSERT_EQ(mutDict->size(), 1u);
    EXPECT_EQ(ts::readString((*mutDict)[0].first), QStringLiteral("key"));
    EXPECT_EQ(ts::readNumber((*mutDict)[0].second)->integer, 9);
}

TEST(TypedStreamSamples, NumbersDatesAndData)
{
    SKIP_WITHOUT_SAMPLES();
    const auto d = ts::readNumber(readRoot("crabstep-NumberDouble.typedstream"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->type, 'd');
    EXPECT_DOUBLE_EQ(d->real, 100.5);
    const auto i = ts::readNumber(readRoot("crabstep-NumberInt.typedstream"));
    ASSERT_TRUE(i);
    EXPECT_EQ(i->type, 'i');
    EXPECT_EQ(i->integer, 42);

    // 2001-09-09 01:46:40 UTC and 2023-03-08 20:26:40.523 UTC
    EXPECT_EQ(ts::readDate(readRoot("crabstep-NSDate.typedstream")), 1000000000.0 - 978307200.0);
    const auto fractional = ts::readDate(readRoot("crabstep-NSDateFractional.typedstream"));
    ASSERT_TRUE(fractional);
    EXPECT_NEAR(*fractional, 1678307200.523 - 978307200.0, 1e-6);

    EXPECT_EQ(ts::readData(readRoot("crabstep-NSData.typedstream")), hex("deadbeef007f"));
}

TEST(TypedStreamSamples, WorkedExampleReadsAsRecordUnderItsDate)
{
    SKIP_WITHOUT_SAMPLES();
    const auto dict = ts::readDictionary(readRoot("experiment-dict.typedstream"));
    ASSERT_TRUE(dict);
    ASSERT_EQ(dict->size(), 1u);
    const auto key = ts::readCalendarDateParts((*dict)[0].first);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->seconds, 732187800.0);
    EXPECT_EQ(key->timeZoneName, QStringLiteral("Europe/Berlin"));
    EXPECT_EQ(key->format, QStringLiteral("%Y-%m-%d %H:%M:%S %z"));
    EXPECT_EQ(key->toCalendarDate().hourOfDay(), 10);

    ts::Decoder d((*dict)[0].second);
    EXPECT_EQ(d.className(), QByteArray("Experiment"));
    EXPECT_EQ(d.classVersion(), 0);
    const auto start = ts::readCalendarDateParts(d.decodeObject());
    EXPECT_EQ(d.decodeString(), QStringLiteral("Sample A"));
    EXPECT_TRUE(d.decodeString().isNull());
    EXPECT_EQ(d.decodeString(), QStringLiteral("Buffer pH 7.4"));
    EXPECT_EQ(d.decodeDouble('d'), 37.5);
    EXPECT_EQ(d.decodeString(), QStringLiteral("Dr. Example"));
    EXPECT_EQ(d.decodeInt('s'), 3);
    EXPECT_TRUE(d.ok()) << d.error().toStdString();
    EXPECT_TRUE(d.atEnd());
    ASSERT_TRUE(start);
    EXPECT_EQ(start->seconds, 732187800.0);
    // The record's date and the key are two objects sharing one zone and one format.
    EXPECT_NE((*dict)[0].first, (*dict)[0].second);
    EXPECT_EQ(start->timeZone, key->timeZone);
    EXPECT_EQ(start->calendarFormat, key->calendarFormat);
}

TEST(TypedStreamWriter, WorkedExampleBuiltThroughTheApiMatchesTheSample)
{
    SKIP_WITHOUT_SAMPLES();
    QString error;
    EXPECT_EQ(ts::writeArchive(workedExample(), &error).toHex(),
              sample("experiment-dict.typedstream").toHex());
    EXPECT_TRUE(error.isEmpty());
}

TEST(TypedStreamWriter, FoundationObjectsRoundTrip)
{
    const ts::ObjectPtr zone = ts::makeTimeZone(QStringLiteral("America/New_York"));
    const ts::ObjectPtr root = ts::makeArray(
        {ts::makeString(QStringLiteral("Grüße ✓"), ts::Mutability::Mutable),
         ts::makeData(hex("0001ff"), ts::Mutability::Mutable), ts::makeSet({ts::makeNull()}),
         ts::makeDate(-0.25), ts::makeNumber('q', qint64(1) << 40), ts::makeNumber(0.1),
         ts::makeCalendarDate(CalendarDate(1e6, QTimeZone("Asia/Tokyo"))), ts::makeNull(),
         nullptr},
        ts::Mutability::Mutable);
    const ts::ReadResult r = ts::readArchive(ts::writeArchive(root));
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    const auto items = ts::readArray(r.rootObject());
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 9u);
    EXPECT_EQ(ts::readString((*items)[0]), QStringLiteral("Grüße ✓"));
    EXPECT_EQ(ts::readData((*items)[1]), hex("0001ff"));
    const auto set = ts::readSet((*items)[2]);
    ASSERT_TRUE(set);
    EXPECT_EQ((*set)[0], (*items)[7]); // one NSNull, referenced again
    EXPECT_TRUE(ts::isNSNull((*items)[7]));
    EXPECT_EQ(ts::readDate((*items)[3]), -0.25);
    EXPECT_EQ(ts::readNumber((*items)[4])->integer, qint64(1) << 40);
    EXPECT_EQ(ts::readNumber((*items)[5])->real, 0.1);
    const auto date = ts::readCalendarDate((*items)[6]);
    ASSERT_TRUE(date);
    EXPECT_EQ(date->timeZoneName(), QStringLiteral("Asia/Tokyo"));
    EXPECT_EQ(date->timeIntervalSinceReferenceDate(), 1e6);
    EXPECT_EQ((*items)[8], nullptr);
}

TEST(TypedStreamWriter, NumberEncodings)
{
    struct Case
    {
        char type;
        double real;
        qint64 integer;
        const char *bytes;
    };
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
        const ts::Value v = isReal ? ts::Value::fromReal(c.type, c.real)
                                   : ts::Value::fromInteger(c.type, c.integer);
        const QByteArray bytes = ts::writeArchiveGroup(ts::Group::single(QByteArray(1, c.type), v));
        // header (16 bytes), the type string "84 01 <type>", then the value
        ASSERT_GT(bytes.size(), 19);
        EXPECT_EQ(bytes.mid(19).toHex(), QByteArray(c.bytes));
        const ts::ReadResult r = ts::readArchive(bytes);
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        const ts::Value &back = r.root.values.at(0);
        if (isReal)
            EXPECT_EQ(back.real, c.real == 0 ? 0.0 : double(c.type == 'f' ? float(c.real) : c.real));
        else
            EXPECT_EQ(back.integer, c.integer);
    }
}

TEST(TypedStreamReader, BigEndianAndOldStreamerVersion)
{
    // The NSString sample written big-endian with streamer version 3 (one extra number after
    // the class chain), holding a 300-byte string (a two-byte length).
    QByteArray data = hex("030b") + "typedstream" + hex("8103e8") + hex("840140848484") +
                      hex("08") + "NSString" + hex("01848408") + "NSObject" + hex("0085") +
                      hex("00") + hex("84012b81012c") + QByteArray(300, 'x') + hex("86");
    const ts::ReadResult r = ts::readArchive(data);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_TRUE(r.bigEndian);
    EXPECT_EQ(r.streamerVersion, 3);
    EXPECT_EQ(ts::readString(r.rootObject()), QString(300, QLatin1Char('x')));
    // Written back as a current little-endian stream.
    const ts::ReadResult again = ts::readArchive(ts::writeArchiveGroup(r.root));
    ASSERT_TRUE(again.ok());
    EXPECT_FALSE(again.bigEndian);
    EXPECT_EQ(ts::readString(again.rootObject()), QString(300, QLatin1Char('x')));
}

TEST(TypedStreamReader, TimeZoneVersions)
{
    auto zone = [](const char *cls, qint64 version) {
        auto c = std::make_shared<ts::Class>();
        c->name = cls;
        c->version = version;
        c->superclass = ts::foundationClass("NSObject");
        return std::make_shared<ts::Object>(c);
    };
    const ts::ObjectPtr v1 = zone("NSTimeZone", 1);
    v1->append("@", ts::Value::fromObject(ts::makeString(QStringLiteral("Europe/Paris"))));
    v1->append("@", ts::Value::fromObject(ts::makeData("TZif2")));
    EXPECT_EQ(ts::readTimeZoneName(v1), QStringLiteral("Europe/Paris"));
    const ts::ObjectPtr v1nil = zone("NSTimeZone", 1);
    v1nil->append("@", ts::Value::fromObject(ts::makeString(QStringLiteral("UTC"))));
    v1nil->append("@", ts::Value::nil());
    EXPECT_EQ(ts::readTimeZoneName(v1nil), QStringLiteral("UTC"));
    EXPECT_EQ(ts::readTimeZoneName(zone("NSLocalTimeZone", 0)),
              QString::fromUtf8(QTimeZone::systemTimeZoneId()));
    // A version 0 zone with extra values is not a zone this program knows.
    const ts::ObjectPtr bad = zone("NSTimeZone", 0);
    bad->append("@", ts::Value::fromObject(ts::makeString(QStringLiteral("UTC"))));
    bad->append("@", ts::Value::nil());
    EXPECT_FALSE(ts::readTimeZoneName(bad));
}

TEST(TypedStreamReader, FoundationReadersRefuseWrongShapes)
{
    EXPECT_FALSE(ts::readString(nullptr));
    EXPECT_FALSE(ts::readString(ts::makeDate(1)));
    EXPECT_FALSE(ts::readArray(ts::makeString(QStringLiteral("x"))));
    // An array claiming two billion elements but holding one.
    const ts::ObjectPtr array = std::make_shared<ts::Object>(ts::foundationClass("NSArray"));
    array->append("i", ts::Value::fromInteger('i', 2000000000));
    array->append("@", ts::Value::fromObject(ts::makeNull()));
    EXPECT_FALSE(ts::readArray(array));
    // Data whose length disagrees with its bytes.
    const ts::ObjectPtr data = std::make_shared<ts::Object>(ts::foundationClass("NSData"));
    data->append("i", ts::Value::fromInteger('i', 5));
    data->append("[2c]", ts::Value::fromByteArray("ab"));
    EXPECT_FALSE(ts::readData(data));
    // A number whose value has another type than its code says.
    const ts::ObjectPtr number = std::make_shared<ts::Object>(ts::foundationClass("NSNumber"));
    number->append("*", ts::Value::fromCString("i"));
    number->append("d", ts::Value::fromReal('d', 1.5));
    EXPECT_FALSE(ts::readNumber(number));
}

TEST(TypedStreamCoder, DecoderChecksTypesAndCount)
{
    ts::Encoder e("ToDo", 2);
    e.encodeInt('i', 7).encodeDouble('d', 1.5);
    ts::Group pair;
    pair.types = "@i";
    pair.values = {ts::Value::fromObject(ts::makeString(QStringLiteral("x"))),
                   ts::Value::fromInteger('i', 9)};
    e.encodeGroup(pair);

    ts::Decoder ok(e.object());
    EXPECT_EQ(ok.classVersion(), 2);
    EXPECT_EQ(ok.decodeInt('i'), 7);
    EXPECT_EQ(ok.decodeDouble('d'), 1.5);
    EXPECT_EQ(ok.decodeString(), QStringLiteral("x")); // a two-value group, value by value
    EXPECT_EQ(ok.decodeInt('i'), 9);
    EXPECT_TRUE(ok.ok());
    EXPECT_TRUE(ok.atEnd());
    ok.decodeInt('i');
    EXPECT_FALSE(ok.ok());
    EXPECT_TRUE(ok.error().contains(QStringLiteral("holds only 4"))) << ok.error().toStdString();

    ts::Decoder mismatch(e.object());
    mismatch.decodeInt('s');
    EXPECT_FALSE(mismatch.ok());
    EXPECT_EQ(mismatch.error(),
              QStringLiteral("ToDo: value 1 is of type 'i' in the file, 's' was asked for"));
    // Once failed, it stays failed and answers zero.
    EXPECT_EQ(mismatch.decodeInt('i'), 0);
}

TEST(TypedStreamCoder, RegistryDecodesKnownClassesOnly)
{
    ts::ClassRegistry registry;
    registry.registerClass("Sample", [](ts::Decoder &d) -> std::any {
        return d.decodeString();
    });
    ts::Encoder good("Sample", 0);
    good.encodeString(QStringLiteral("buffer"));
    QString error;
    const auto decoded = registry.decode(good.object(), &error);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(std::any_cast<QString>(*decoded), QStringLiteral("buffer"));

    ts::Encoder wrong("Sample", 0);
    wrong.encodeInt('i', 1);
    EXPECT_FALSE(registry.decode(wrong.object(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(registry.decode(ts::makeNull(), &error));
    EXPECT_EQ(error, QStringLiteral("no decoder for class NSNull"));
}

// ---------------------------------------------------------------------------------------------
// Damaged and hostile files

namespace {

QByteArray header()
{
    return hex("040b") + "streamtyped" + hex("81e803");
}

// A chain of `depth` arrays, each holding the next: 84, class, "i" 1, "@" ...
QByteArray deepNesting(int depth)
{
    QByteArray out = header() + hex("840140") + hex("848484") + hex("07") + "NSArray" + hex("00") +
          hex("8484") + hex("08") + "NSObject" + hex("0085") + hex("840169") + hex("01");
    // NSArray is object 1, "i" string 3. Every further array: "@" 84 <class ref 1> "i" 1.
    for (int i = 0; i < depth; ++i)
        out += hex("928493") + hex("9501");
    out += hex("9285");
    for (int i = 0; i < depth + 1; ++i)
        out += hex("86");
    return out;
}

} // namespace

TEST(TypedStreamReader, EveryTruncationIsAClearError)
{
    SKIP_WITHOUT_SAMPLES();
    for (const char *name : kSamples) {
        const QByteArray bytes = sample(name);
        for (qsizetype n = 0; n < bytes.size(); ++n) {
            const ts::ReadResult r = ts::readArchive(bytes.left(n));
            ASSERT_FALSE(r.ok()) << name << " cut at " << n;
            EXPECT_TRUE(r.error.contains(QStringLiteral(" at byte "))) << r.error.toStdString();
            EXPECT_EQ(r.rootObject(), nullptr);
            QString storeError;
            ASSERT_FALSE(decodeStore<Experiment>(bytes.left(n), &storeError)) << name << n;
            EXPECT_EQ(storeError, r.error);
        }
    }
}

TEST(TypedStreamReader, HostileInputGivesClearErrors)
{
    const QByteArray nsObject = hex("8484") + hex("08") + "NSObject" + hex("0085");
    struct Case
    {
        const char *what;
        QByteArray data;
        const char *message;
    };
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
        {"undefined object", header() + hex("840140") + hex("a0"), "undefined object 14"},
        {"undefined class", header() + hex("840140") + hex("84") + hex("a0"), "undefined class 14"},
        {"class reference to an object", header() + hex("840140") + hex("84") + hex("92"),
         "not a class"},
        {"object reference to a class",
         header() + hex("840140") + hex("84") + nsObject + hex("840140") + hex("93"),
         "not an object"},
        {"class chain looping back to itself",
         header() + hex("840140") + hex("84") + hex("8484") + hex("01") + "A" + hex("00") + hex("93"),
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
        {"object without a class", header() + hex("840140") + hex("8485"), "object without a class"},
        {"nesting 100,000 deep", deepNesting(100000), "nested deeper than 512"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const ts::ReadResult r = ts::readArchive(c.data);
        EXPECT_FALSE(r.ok());
        EXPECT_TRUE(r.error.contains(QLatin1String(c.message))) << r.error.toStdString();
        EXPECT_TRUE(r.error.contains(QStringLiteral(" at byte "))) << r.error.toStdString();
        // A store reads through the same reader and gives the same error.
        QString storeError;
        EXPECT_FALSE(decodeStore<ToDo>(c.data, &storeError));
        EXPECT_EQ(storeError, r.error);
    }
}

TEST(TypedStreamReader, NestingWithinTheLimitAndLongReferenceChainsAreFine)
{
    const ts::ReadResult r = ts::readArchive(deepNesting(ts::kMaxDepth - 12));
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    ts::ObjectPtr o = r.rootObject();
    int depth = 0;
    while (auto items = ts::readArray(o)) {
        if (items->empty() || !(*items)[0])
            break;
        o = (*items)[0];
        ++depth;
    }
    EXPECT_EQ(depth, ts::kMaxDepth - 12);

    // 200,000 objects each referring to the one before: released without deep recursion.
    std::vector<ts::ObjectPtr> objects;
    ts::ObjectPtr previous;
    for (int i = 0; i < 200000; ++i) {
        ts::Encoder e("Link", 0);
        e.encodeObject(previous);
        previous = e.object();
        objects.push_back(previous);
    }
    const QByteArray bytes = ts::writeArchive(ts::makeArray(objects));
    objects.clear();
    previous.reset();
    const ts::ReadResult chain = ts::readArchive(bytes);
    ASSERT_TRUE(chain.ok()) << chain.error.toStdString();
    EXPECT_EQ(ts::readArray(chain.rootObject())->size(), 200000u);
}

TEST(TypedStreamWriter, RefusesGraphsNestedTooDeep)
{
    ts::ObjectPtr o;
    for (int i = 0; i < ts::kMaxDepth + 10; ++i)
        o = ts::makeArray({o});
    QString error;
    EXPECT_TRUE(ts::writeArchive(o, &error).isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("nested deeper"))) << error.toStdString();
}

// ---------------------------------------------------------------------------------------------
// corvantimble-inspect store

namespace {

struct ToolRun
{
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
    if (!p.waitForFinished(30000))
        return r;
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

} // namespace

TEST(InspectStore, JsonOfTheWorkedExample)
{
    SKIP_WITHOUT_SAMPLES();
    const ToolRun r = inspect({QStringLiteral("--json"),
                           sampleDir() + QStringLiteral("/experiment-dict.typedstream")});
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
    EXPECT_EQ(record.value(QStringLiteral("version")).toInt(-1), 0);
    const QJsonArray values = record.value(QStringLiteral("values")).toArray();
    ASSERT_EQ(values.size(), 7);
    EXPECT_EQ(values[0].toObject(), key); // the record's own date, printed in full
    EXPECT_EQ(values[1].toString(), QStringLiteral("Sample A"));
    EXPECT_TRUE(values[2].isNull());
    EXPECT_EQ(values[3].toString(), QStringLiteral("Buffer pH 7.4"));
    EXPECT_EQ(values[4].toDouble(), 37.5);
    EXPECT_EQ(values[5].toString(), QStringLiteral("Dr. Example"));
    EXPECT_EQ(values[6].toInt(), 3);

    const ToolRun tree = inspect({sampleDir() + QStringLiteral("/experiment-dict.typedstream")});
    ASSERT_EQ(tree.status, 0);
    EXPECT_TRUE(tree.out.contains("Experiment v0"));
    EXPECT_TRUE(tree.out.contains("\"Buffer pH 7.4\""));
}

TEST(InspectStore, JsonOfOtherShapes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A custom object referring to itself, an object referred to twice, dates, data, null.
    ts::Encoder loop("Node", 3);
    const ts::ObjectPtr node = loop.object();
    const ts::ObjectPtr shared = ts::makeArray({ts::makeNumber('i', 5)});
    loop.encodeObject(node).encodeObject(shared).encodeObject(shared);
    const ts::ObjectPtr root = ts::makeArray(
        {node, ts::makeDate(700000000.523), ts::makeDate(0), ts::makeData("hi"), ts::makeNull(),
         ts::makeSet({ts::makeString(QStringLiteral("s"))})});
    const QString path = dir.filePath(QStringLiteral("shapes.store"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ts::writeArchive(root));
    f.close();
    ts::dismantle(root); // let the cycle go

    const ToolRun r = inspect({QStringLiteral("--json"), path});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QJsonArray items = QJsonDocument::fromJson(r.out).array();
    ASSERT_EQ(items.size(), 6) << r.out.toStdString();
    const QJsonObject n = items[0].toObject();
    EXPECT_EQ(n.value(QStringLiteral("class")).toString(), QStringLiteral("Node"));
    EXPECT_EQ(n.value(QStringLiteral("version")).toInt(), 3);
    const QJsonArray values = n.value(QStringLiteral("values")).toArray();
    ASSERT_EQ(values.size(), 3);
    // Object table: 0 root array, 1 NSArray, 2 NSObject, 3 node, 4 Node class, 5 shared array.
    EXPECT_EQ(values[0].toObject(), QJsonObject({{QStringLiteral("$ref"), 3}}));
    EXPECT_EQ(values[1].toArray(), QJsonArray({5}));
    EXPECT_EQ(values[2].toObject(), QJsonObject({{QStringLiteral("$ref"), 5}}));
    EXPECT_EQ(items[1].toObject().value(QStringLiteral("date")).toString(),
              QStringLiteral("2023-03-08T20:26:40.523Z"));
    EXPECT_EQ(items[2].toObject().value(QStringLiteral("date")).toString(),
              QStringLiteral("2001-01-01T00:00:00Z"));
    EXPECT_EQ(items[3].toObject().value(QStringLiteral("data")).toString(), QStringLiteral("aGk="));
    EXPECT_TRUE(items[4].isNull());
    EXPECT_EQ(items[5].toArray(), QJsonArray({QStringLiteral("s")}));
}

TEST(InspectStore, BadFileIsOneLineOnStderrAndStatusTwo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("bad.store"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(header() + hex("840140") + hex("a0"));
    f.close();
    for (const QStringList &args : {QStringList{QStringLiteral("--json"), path},
                                    QStringList{path},
                                    QStringList{dir.filePath(QStringLiteral("missing"))}}) {
        const ToolRun r = inspect(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.endsWith('\n'));
    }
}
