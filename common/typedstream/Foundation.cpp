/*
 * Turns strings, collections, data, dates, time zones and numbers into archive objects and reads
 * them back. Each maker takes a shared class from the class table and appends its values in
 * exactly the order in which the matching reader decodes them, so the two must change together. A
 * reader checks the class name, decodes value by value and passes the result through finished(),
 * which rejects it when decoding failed or values remain. Names outside the table go to a cache
 * guarded by a mutex. The FlatRef readers near the end repeat these checks on an archive that was
 * not turned into an object graph.
 */
#include "common/typedstream/Foundation.h"

#include "common/typedstream/Coder.h"

#include <QHash>
#include <QMutex>
#include <QTimeZone>

namespace ts {

namespace {

// Each superclass is looked up in the table as it stands at that moment, so a class must be added
// after its superclass. Added too early, it would get a null superclass and its chain would stop
// there.
QHash<QByteArray, ClassPtr> buildFoundationClasses()
{
    QHash<QByteArray, ClassPtr> classes;
    auto add = [&classes](const char *name, qint64 version, const char *super) {
        auto c = std::make_shared<Class>();
        c->name = name;
        c->version = version;
        if (super)
            c->superclass = classes.value(super);
        classes.insert(name, c);
    };
    add("NSObject", 0, nullptr);
    add("NSString", 1, "NSObject");
    // Gives the chain NSMutableString v1 > NSString v1 > NSObject v0.
    add("NSMutableString", 1, "NSString");
    add("NSArray", 0, "NSObject");
    add("NSMutableArray", 0, "NSArray");
    add("NSDictionary", 0, "NSObject");
    add("NSMutableDictionary", 0, "NSDictionary");
    add("NSSet", 0, "NSObject");
    add("NSMutableSet", 0, "NSSet");
    add("NSData", 0, "NSObject");
    add("NSMutableData", 0, "NSData");
    add("NSDate", 0, "NSObject");
    add("NSCalendarDate", 0, "NSDate");
    add("NSTimeZone", 0, "NSObject");
    add("NSValue", 0, "NSObject");
    add("NSNumber", 0, "NSValue");
    add("NSNull", 0, "NSObject");
    return classes;
}

ObjectPtr makeObject(const char *className)
{
    // Called with the class names above as literals: the class is looked up once per literal.
    thread_local QHash<const char *, ClassPtr> byLiteral;
    // The key is the pointer, not the text, so className must stay valid and unchanged for the
    // life of the thread. A reused buffer would find the class of its earlier text. Each thread
    // has its own table, so no lock is needed.
    auto it = byLiteral.constFind(className);
    if (it == byLiteral.constEnd())
        it = byLiteral.insert(className, foundationClass(className));
    return std::make_shared<Object>(*it);
}

// The whole object was read and nothing is left over.
template <typename T> std::optional<T> finished(const Decoder &d, T value)
{
    // Both tests are needed: ok() alone would accept an object with surplus values after the
    // expected ones.
    if (!d.ok() || !d.atEnd())
        return std::nullopt;
    return value;
}

// Compares the exact class name and does not look at superclasses, so a subclass is refused even
// if it stores the same values.
bool isClass(const ObjectPtr &o, const char *plain, const char *mutableName)
{
    if (!o)
        return false;
    const QByteArray name = o->className();
    return name == plain || name == mutableName;
}

std::optional<std::vector<ObjectPtr>> readObjects(const ObjectPtr &o)
{
    Decoder d(o);
    const qint64 count = d.decodeInt('i');
    // A negative count would skip the loop, and an object holding nothing else would pass for an
    // empty collection.
    if (count < 0)
        return std::nullopt;
    std::vector<ObjectPtr> items;
    // Never trust the count: stop at the first missing value.
    for (qint64 i = 0; i < count && d.ok(); ++i)
        items.push_back(d.decodeObject());
    // A count that is too small is caught here: count 2 with three objects held leaves one unread,
    // so the decoder is not at its end.
    return finished(d, std::move(items));
}

ObjectPtr makeCollection(const char *className, const std::vector<ObjectPtr> &items)
{
    ObjectPtr o = makeObject(className);
    // Room for the count and one group per item: 3 items need 4.
    o->groups.reserve(items.size() + 1);
    o->append('i', Value::fromInteger('i', qint64(items.size())));
    for (const ObjectPtr &item : items)
        o->append('@', Value::fromObject(item));
    return o;
}

const char *pick(Mutability m, const char *plain, const char *mutableName)
{
    return m == Mutability::Mutable ? mutableName : plain;
}

} // namespace

ClassPtr foundationClass(const QByteArray &name)
{
    // Built once, on the first call, and only read afterwards, so lookups need no lock.
    static const QHash<QByteArray, ClassPtr> classes = buildFoundationClasses();
    const ClassPtr c = classes.value(name);
    return c ? c : customClass(name, 0);
}

ClassPtr customClass(const QByteArray &name, qint64 version)
{
    static QMutex mutex;
    static QHash<QPair<QByteArray, qint64>, ClassPtr> cache;
    QMutexLocker lock(&mutex);
    // operator[] puts in a null entry for a new key, which is filled below. The reference stays
    // valid because nothing else touches the cache before the return, and the mutex is held until
    // the result has been copied.
    ClassPtr &c = cache[qMakePair(name, version)];
    if (!c) {
        c = std::make_shared<Class>();
        c->name = name;
        c->version = version;
        // Runs with the mutex held. This works because NSObject is in the fixed table, so
        // foundationClass answers without calling back into customClass, where the same mutex
        // would block for good.
        c->superclass = foundationClass("NSObject");
    }
    return c;
}

// A null QString still gives an object, with no bytes in it; ArchiveWriter::writeString writes nil
// for it instead.
ObjectPtr makeString(const QString &s, Mutability m)
{
    ObjectPtr o = makeObject(pick(m, "NSString", "NSMutableString"));
    o->append('+', Value::fromBytes(s.toUtf8()));
    return o;
}

std::optional<QString> readString(const ObjectPtr &o)
{
    if (!isClass(o, "NSString", "NSMutableString"))
        return std::nullopt;
    Decoder d(o);
    const Value v = d.decodeValue('+');
    if (v.kind != Value::Kind::Bytes)
        return std::nullopt;
    return finished(d, QString::fromUtf8(v.bytes));
}

ObjectPtr makeArray(const std::vector<ObjectPtr> &items, Mutability m)
{
    return makeCollection(pick(m, "NSArray", "NSMutableArray"), items);
}

std::optional<std::vector<ObjectPtr>> readArray(const ObjectPtr &o)
{
    if (!isClass(o, "NSArray", "NSMutableArray"))
        return std::nullopt;
    return readObjects(o);
}

ObjectPtr makeSet(const std::vector<ObjectPtr> &items, Mutability m)
{
    return makeCollection(pick(m, "NSSet", "NSMutableSet"), items);
}

std::optional<std::vector<ObjectPtr>> readSet(const ObjectPtr &o)
{
    if (!isClass(o, "NSSet", "NSMutableSet"))
        return std::nullopt;
    return readObjects(o);
}

// The count is of pairs, not of objects: 2 pairs give the count 2 followed by four objects, five
// groups in all. Duplicate keys are written as they come.
ObjectPtr makeDictionary(const Pairs &pairs, Mutability m)
{
    ObjectPtr o = makeObject(pick(m, "NSDictionary", "NSMutableDictionary"));
    o->groups.reserve(pairs.size() * 2 + 1);
    o->append('i', Value::fromInteger('i', qint64(pairs.size())));
    for (const auto &[key, value] : pairs) {
        o->append('@', Value::fromObject(key));
        o->append('@', Value::fromObject(value));
    }
    return o;
}

std::optional<Pairs> readDictionary(const ObjectPtr &o)
{
    if (!isClass(o, "NSDictionary", "NSMutableDictionary"))
        return std::nullopt;
    Decoder d(o);
    const qint64 count = d.decodeInt('i');
    if (count < 0)
        return std::nullopt;
    Pairs pairs;
    for (qint64 i = 0; i < count && d.ok(); ++i) {
        // Key and value are decoded in separate statements because the order in which call
        // arguments are evaluated is not fixed, and swapping them would swap the pair.
        ObjectPtr key = d.decodeObject();
        ObjectPtr value = d.decodeObject();
        pairs.emplace_back(std::move(key), std::move(value));
    }
    return finished(d, std::move(pairs));
}

ObjectPtr makeData(const QByteArray &bytes, Mutability m)
{
    ObjectPtr o = makeObject(pick(m, "NSData", "NSMutableData"));
    // The length is stored twice, as a value and inside the type string: 5 bytes give 'i' 5 and
    // then a group of type "[5c]".
    o->append('i', Value::fromInteger('i', bytes.size()));
    o->append("[" + QByteArray::number(bytes.size()) + "c]", Value::fromByteArray(bytes));
    return o;
}

std::optional<QByteArray> readData(const ObjectPtr &o)
{
    if (!isClass(o, "NSData", "NSMutableData"))
        return std::nullopt;
    Decoder d(o);
    const qint64 length = d.decodeInt('i');
    const Value v = d.decodeValue('[');
    // The stored length must agree with the bytes really held. A negative length can never match.
    if (v.kind != Value::Kind::Bytes || v.bytes.size() != length)
        return std::nullopt;
    return finished(d, v.bytes);
}

ObjectPtr makeDate(double secondsSinceReference)
{
    ObjectPtr o = makeObject("NSDate");
    o->append('d', Value::fromReal('d', secondsSinceReference));
    return o;
}

std::optional<double> readDate(const ObjectPtr &o)
{
    if (!o || o->className() != "NSDate")
        return std::nullopt;
    Decoder d(o);
    // The argument is decoded before the body of finished() runs, so the checks there already see
    // the state after the read.
    return finished(d, d.decodeDouble('d'));
}

ObjectPtr makeTimeZone(const QString &name)
{
    ObjectPtr o = makeObject("NSTimeZone");
    // The class table gives NSTimeZone version 0, for which the name alone is complete.
    // readTimeZoneName looks for a second value only from version 1 on.
    o->append('@', Value::fromObject(makeString(name)));
    return o;
}

std::optional<QString> readTimeZoneName(const ObjectPtr &o)
{
    if (!o)
        return std::nullopt;
    if (o->className() == "NSLocalTimeZone") {
        if (!o->groups.empty())
            return std::nullopt;
        // The name comes from the running machine, so the same archive can give different names on
        // different machines.
        return QString::fromUtf8(QTimeZone::systemTimeZoneId());
    }
    if (o->className() != "NSTimeZone")
        return std::nullopt;
    Decoder d(o);
    const auto name = readString(d.decodeObject());
    if (!name)
        return std::nullopt;
    // A version 1 object that ends after the name is accepted. A version 0 object with a further
    // value skips this step and is refused by finished().
    if (d.classVersion() >= 1 && !d.atEnd()) {
        const ObjectPtr data = d.decodeObject(); // the zone's rules, or nil
        if (data && !readData(data))
            return std::nullopt;
    }
    return finished(d, *name);
}

ObjectPtr makeCalendarDate(double secondsSinceReference, const ObjectPtr &timeZone,
                           const ObjectPtr &calendarFormat)
{
    ObjectPtr o = makeObject("NSCalendarDate");
    o->append('d', Value::fromReal('d', secondsSinceReference));
    o->append('@', Value::fromObject(timeZone));
    o->append('@', Value::fromObject(calendarFormat));
    return o;
}

ObjectPtr makeCalendarDate(const CalendarDate &date)
{
    return makeCalendarDate(date.timeIntervalSinceReferenceDate(),
                            makeTimeZone(date.timeZoneName()), makeString(date.calendarFormat()));
}

std::optional<CalendarDateParts> readCalendarDateParts(const ObjectPtr &o)
{
    if (!o || o->className() != "NSCalendarDate")
        return std::nullopt;
    Decoder d(o);
    CalendarDateParts parts;
    parts.seconds = d.decodeDouble('d');
    parts.timeZone = d.decodeObject();
    parts.calendarFormat = d.decodeObject();
    // Checked before the parts are used: a format that could not be read must not pass for a nil
    // one, which gets the default format below.
    if (!d.ok())
        return std::nullopt;
    // A nil zone makes the whole date unreadable, whereas a nil format is allowed.
    const auto zoneName = readTimeZoneName(parts.timeZone);
    if (!zoneName)
        return std::nullopt;
    parts.timeZoneName = *zoneName;
    if (parts.calendarFormat) {
        const auto format = readString(parts.calendarFormat);
        if (!format)
            return std::nullopt;
        parts.format = *format;
    } else {
        parts.format = CalendarDate::kDefaultFormat;
    }
    return finished(d, std::move(parts));
}

std::optional<CalendarDate> readCalendarDate(const ObjectPtr &o)
{
    const auto parts = readCalendarDateParts(o);
    if (!parts)
        return std::nullopt;
    return parts->toCalendarDate();
}

ObjectPtr makeNumber(char type, qint64 v)
{
    ObjectPtr o = makeObject("NSNumber");
    // The type code goes in twice, as text and as the type of the value's group: makeNumber('q',
    // 5) stores "q" and then 5 as a 'q' value. readNumber uses the first to ask for the second.
    o->append('*', Value::fromCString(QByteArray(1, type)));
    o->append(QByteArray(1, type), Value::fromInteger(type, v));
    return o;
}

// A lone integer argument also ends up here, converted to double. Keeping it an integer takes the
// form with a type code.
ObjectPtr makeNumber(double v)
{
    ObjectPtr o = makeObject("NSNumber");
    o->append('*', Value::fromCString("d"));
    o->append('d', Value::fromReal('d', v));
    return o;
}

std::optional<Number> readNumber(const ObjectPtr &o)
{
    if (!o || o->className() != "NSNumber")
        return std::nullopt;
    Decoder d(o);
    const Value code = d.decodeValue('*');
    if (code.kind != Value::Kind::CString || code.bytes.size() != 1)
        return std::nullopt;
    Number n;
    n.type = code.bytes.front();
    const Value v = d.decodeValue(n.type);
    if (v.kind == Value::Kind::Integer) {
        n.integer = v.integer;
        // Exact up to 2^53; larger integers may be rounded, so 9007199254740993 becomes
        // 9007199254740992. Use `integer` when each digit matters.
        n.real = double(v.integer);
    } else if (v.kind == Value::Kind::Real) {
        n.real = v.real;
        n.integer = qint64(v.real);
    } else {
        return std::nullopt;
    }
    return finished(d, n);
}

namespace {

template <typename T> std::optional<T> finished(const FlatDecoder &d, T value)
{
    if (!d.ok() || !d.atEnd())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<QString> readString(FlatRef o)
{
    if (!o.isClass("NSString") && !o.isClass("NSMutableString"))
        return std::nullopt;
    FlatDecoder d(o);
    const FlatArchive::FlatValue *v = d.decodeValue('+');
    if (!v || v->kind != Value::Kind::Bytes)
        return std::nullopt;
    // The text is copied into the QString, so the result does not depend on the archive staying
    // alive.
    return finished(d, QString::fromUtf8(o.archive->bytes(*v)));
}

std::optional<FlatPairs> readDictionary(FlatRef o)
{
    if (!o.isClass("NSDictionary") && !o.isClass("NSMutableDictionary"))
        return std::nullopt;
    FlatDecoder d(o);
    const qint64 count = d.decodeInt('i');
    if (count < 0)
        return std::nullopt;
    FlatPairs pairs;
    // Never trust the count: room for what the object can hold at most.
    const auto &e = o.archive->table[size_t(o.index)];
    // Counts the values held by all groups of the object, from the first group's start to the last
    // one's end. An object without groups has no last group to look at, hence the 0.
    const int held = e.endGroup > e.firstGroup
                         ? o.archive->groups[size_t(e.endGroup - 1)].endValue -
                               o.archive->groups[size_t(e.firstGroup)].firstValue
                         : 0;
    // Two pairs are held as 5 values, the count and four objects, and 5 / 2 gives room for 2. A
    // stored count of a million in that object still reserves only 2. The loop goes by the count
    // and stops when decoding fails.
    pairs.reserve(size_t(std::min<qint64>(count, held / 2)));
    for (qint64 i = 0; i < count && d.ok(); ++i) {
        const FlatRef key = d.decodeObject();
        const FlatRef value = d.decodeObject();
        pairs.emplace_back(key, value);
    }
    return finished(d, std::move(pairs));
}

std::optional<QByteArrayView> readData(FlatRef o)
{
    if (!o.isClass("NSData") && !o.isClass("NSMutableData"))
        return std::nullopt;
    FlatDecoder d(o);
    const qint64 length = d.decodeInt('i');
    const FlatArchive::FlatValue *v = d.decodeValue('[');
    if (!v || v->kind != Value::Kind::Bytes || v->ref != length)
        return std::nullopt;
    // The view owns no bytes, so the archive must outlive it.
    return finished(d, o.archive->bytes(*v));
}

std::optional<double> readDate(FlatRef o)
{
    if (!o.isClass("NSDate"))
        return std::nullopt;
    FlatDecoder d(o);
    const double seconds = d.decodeDouble('d');
    return finished(d, seconds);
}

std::optional<QString> readTimeZoneName(FlatRef o)
{
    if (o.isClass("NSLocalTimeZone")) {
        const auto &e = o.archive->table[size_t(o.index)];
        if (e.endGroup != e.firstGroup)
            return std::nullopt;
        return QString::fromUtf8(QTimeZone::systemTimeZoneId());
    }
    if (!o.isClass("NSTimeZone"))
        return std::nullopt;
    FlatDecoder d(o);
    const auto name = readString(d.decodeObject());
    if (!name)
        return std::nullopt;
    if (d.classVersion() >= 1 && !d.atEnd()) {
        const FlatRef data = d.decodeObject(); // the zone's rules, or nil
        // The rules are checked for being readable data and then dropped; only the name is
        // returned.
        if (!data.isNil() && !readData(data))
            return std::nullopt;
    }
    return finished(d, *name);
}

ObjectPtr makeNull()
{
    // One shared instance, as the framework's, so that every null after the first is a
    // back-reference.
    static const ObjectPtr null = makeObject("NSNull");
    return null;
}

bool isNSNull(const ObjectPtr &o)
{
    // Goes by class name rather than by comparing with makeNull(), so nulls read from an archive
    // count too.
    return o && o->className() == "NSNull";
}

} // namespace ts
