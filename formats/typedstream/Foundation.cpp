// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/typedstream/Foundation.h"

#include "formats/typedstream/Coder.h"

#include <QHash>
#include <QMutex>
#include <QTimeZone>
#include <cstring>
#include <deque>

namespace ts {

namespace {

// Writes common Foundation objects into an archive and reads them back as C++ values. A table of
// class chains, built once, supplies the classes for the writers, and names outside it go to a
// locked cache in customClass(). The readers match the class name first, then mostly take values
// in order through a FlatDecoder and end in finished(), which refuses leftovers. Class pointers
// stay valid because they point into deques that grow at the end.
struct FoundationClasses
{
    std::deque<Class> storage;
    QHash<QByteArray, const Class *> byName;

    FoundationClasses()
    {
        // A superclass has to be added before its subclasses, since add() looks it up by name and
        // an unknown one would give a null link. NSMutableString thus leads to NSString and then
        // NSObject.
        add("NSObject", 0, nullptr);
        add("NSString", 1, "NSObject");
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
    }

    void add(const char *name, qint64 version, const char *super)
    {
        storage.push_back(Class{name, version, super ? byName.value(super) : nullptr});
        byName.insert(name, &storage.back());
    }
};

const FoundationClasses &foundation()
{
    static const FoundationClasses classes;
    return classes;
}

// The whole object was read and nothing is left over.
template <typename T> std::optional<T> finished(const FlatDecoder &d, T value)
{
    if (!d.ok() || !d.atEnd())
        return std::nullopt;
    return value;
}

// Compares the object's own class name, so a subclass under another name does not match. Nil
// matches neither, which lets the readers use entry() after this check.
bool isEither(FlatRef o, const char *plain, const char *mutableName)
{
    return o.isClass(plain) || o.isClass(mutableName);
}

// The most values an object can hold: a bound for what a count claims.
qint64 heldValues(FlatRef o)
{
    return o.entry().end - o.entry().first;
}

// `d` stands just past the count. The list is given when exactly `count` object references follow
// and the object then ends; nil items are kept as nil references.
std::optional<std::vector<FlatRef>> readObjects(FlatRef o, qint64 count, FlatDecoder &d)
{
    if (count < 0 || !d.ok())
        return std::nullopt;
    std::vector<FlatRef> items;
    // A claimed count of two billion in an object of three values reserves room for three.
    items.reserve(size_t(std::min(count, heldValues(o))));
    // Never trust the count: stop at the first missing value.
    for (qint64 i = 0; i < count && d.ok(); ++i)
        items.push_back(d.decodeObject());
    return finished(d, std::move(items));
}

const char *pick(Mutability m, const char *plain, const char *mutableName)
{
    return m == Mutability::Mutable ? mutableName : plain;
}

} // namespace

const Class *foundationClass(QByteArrayView name)
{
    const Class *c = foundation().byName.value(QByteArray::fromRawData(name.data(), name.size()));
    return c ? c : customClass(name, 0);
}

const Class *customClass(QByteArrayView name, qint64 version)
{
    static QMutex mutex;
    static std::deque<Class> storage;
    static QHash<QPair<QByteArray, qint64>, const Class *> cache;
    // The lock covers the cache and the storage and is held across the call to foundationClass()
    // below. That call must find NSObject in the fixed table: falling back to customClass() would
    // lock this mutex a second time.
    QMutexLocker lock(&mutex);
    // A new key gets a null pointer, which is filled in below through this reference. One name at
    // versions 0 and 1 gives two classes.
    const Class *&c = cache[qMakePair(name.toByteArray(), version)];
    if (!c) {
        storage.push_back(Class{name.toByteArray(), version, foundationClass("NSObject")});
        c = &storage.back();
    }
    return c;
}

// ---------------------------------------------------------------------------------------------
// Writers

int writeString(ArchiveWriter &w, const QString &s, Mutability m)
{
    // A null string goes the plain way even when Mutable is asked for, since a nil reference has
    // no class.
    if (m == Mutability::Immutable || s.isNull())
        return w.writeString(s);
    static const Class *mutableString = foundationClass("NSMutableString");
    const int index = w.beginObject(mutableString);
    w.beginGroup('+');
    const QByteArray utf8 = s.toUtf8();
    w.writeCountedBytes(utf8.constData(), utf8.size());
    w.endObject();
    return index;
}

int beginCollection(ArchiveWriter &w, QByteArrayView className, qint64 count)
{
    // The object is left open for the items. The count must match what the caller then writes, as
    // the readers refuse both missing and extra values.
    const int index = w.beginObject(foundationClass(className));
    // Sets count in an unsigned int, arrays and dictionaries in an int.
    const char countType = className.endsWith("Set") ? 'I' : 'i';
    w.beginGroup(countType);
    w.writeInteger(countType, count);
    return index;
}

int writeData(ArchiveWriter &w, QByteArrayView bytes, Mutability m)
{
    const int index = w.beginObject(foundationClass(pick(m, "NSData", "NSMutableData")));
    w.beginGroup('i');
    w.writeInteger('i', bytes.size());
    // The length is written twice, as a number and within the type: five bytes give 5 and then
    // "[5c]". readData() compares the two.
    w.beginGroup("[" + QByteArray::number(bytes.size()) + "c]");
    w.writeRawBytes(bytes.data(), bytes.size());
    w.endObject();
    return index;
}

int writeDate(ArchiveWriter &w, double secondsSinceReference)
{
    static const Class *date = foundationClass("NSDate");
    const int index = w.beginObject(date);
    w.beginGroup('d');
    w.writeReal('d', secondsSinceReference);
    w.endObject();
    return index;
}

int writeTimeZone(ArchiveWriter &w, const QString &name)
{
    static const Class *zone = foundationClass("NSTimeZone");
    const int index = w.beginObject(zone);
    w.beginGroup('@');
    w.writeString(name);
    w.endObject();
    return index;
}

// The type code goes in twice, as the text of a C string and as the type of the next group;
// readNumber() uses the first to ask for the second.
int writeNumber(ArchiveWriter &w, char type, qint64 v)
{
    static const Class *number = foundationClass("NSNumber");
    const int index = w.beginObject(number);
    w.beginGroup('*');
    w.writeCString(QByteArrayView(&type, 1), true);
    w.beginGroup(type);
    w.writeInteger(type, v);
    w.endObject();
    return index;
}

int writeNumber(ArchiveWriter &w, double v)
{
    static const Class *number = foundationClass("NSNumber");
    const int index = w.beginObject(number);
    w.beginGroup('*');
    w.writeCString("d", true);
    w.beginGroup('d');
    w.writeReal('d', v);
    w.endObject();
    return index;
}

int writeNull(ArchiveWriter &w)
{
    static const Class *null = foundationClass("NSNull");
    const int index = w.beginObject(null);
    w.endObject();
    return index;
}

// ---------------------------------------------------------------------------------------------
// Readers

std::optional<QString> readString(FlatRef o)
{
    if (!isEither(o, "NSString", "NSMutableString"))
        return std::nullopt;
    const FlatArchive::Entry &e = o.entry();
    // One "+" value and nothing else.
    if (e.end - e.first != 1)
        return std::nullopt;
    const FlatArchive::FlatValue &v = o.archive->values[size_t(e.first)];
    if (v.type != '+' || v.kind != ValueKind::Bytes)
        return std::nullopt;
    const QByteArrayView bytes = o.archive->bytes(v);
    // The hash below reads the first, middle and last byte, so an empty string has to leave here.
    if (bytes.isEmpty())
        return QString::fromUtf8(bytes.data(), bytes.size());
    const auto *b = reinterpret_cast<const uchar *>(bytes.data());
    const size_t n = size_t(bytes.size());
    // A cheap hash of the length and three bytes picks a slot. For "hello" it is 155 + 104 + 756 +
    // 1443 = 2458, taken modulo the number of slots. A collision costs a new conversion, since the
    // full bytes are compared next.
    const size_t slot =
        (n * 31 + b[0] + b[n / 2] * 7u + b[n - 1] * 13u) % o.archive->madeStrings.size();
    FlatArchive::StringSlot &made = o.archive->madeStrings[slot];
    if (made.bytes.size() == bytes.size() && std::memcmp(made.bytes.data(), b, n) == 0)
        return made.text;
    made.text = QString::fromUtf8(bytes.data(), bytes.size());
    made.bytes = bytes;
    return made.text;
}

std::optional<std::vector<FlatRef>> readArray(FlatRef o)
{
    if (!isEither(o, "NSArray", "NSMutableArray"))
        return std::nullopt;
    FlatDecoder d(o);
    const qint64 count = d.decodeInt('i');
    return readObjects(o, count, d);
}

std::optional<std::vector<FlatRef>> readSet(FlatRef o)
{
    if (!isEither(o, "NSSet", "NSMutableSet"))
        return std::nullopt;
    // The count's type is looked at before decoding, because asking for the wrong one would put
    // the decoder in its failed state. An object without values asks for 'I' and fails there.
    FlatDecoder d(o);
    // An unsigned count as the framework writes it; an "i" as older writers of this program did.
    const FlatArchive::FlatValue *first = d.decodeValue(
        o.entry().end > o.entry().first && o.archive->values[size_t(o.entry().first)].type == 'i'
            ? 'i'
            : 'I');
    if (!first || first->kind != ValueKind::Integer)
        return std::nullopt;
    return readObjects(o, first->integer, d);
}

std::optional<FlatPairs> readDictionary(FlatRef o)
{
    if (!isEither(o, "NSDictionary", "NSMutableDictionary"))
        return std::nullopt;
    FlatDecoder d(o);
    const qint64 count = d.decodeInt('i');
    if (count < 0 || !d.ok())
        return std::nullopt;
    FlatPairs pairs;
    pairs.reserve(size_t(std::min(count, heldValues(o) / 2)));
    for (qint64 i = 0; i < count && d.ok(); ++i) {
        const FlatRef key = d.decodeObject();
        const FlatRef value = d.decodeObject();
        pairs.emplace_back(key, value);
    }
    return finished(d, std::move(pairs));
}

bool forEachDictionaryPair(FlatRef o, const std::function<void(FlatRef, FlatRef)> &pair)
{
    if (!isEither(o, "NSDictionary", "NSMutableDictionary"))
        return false;
    // Once to check the whole shape, then once more to hand the pairs.
    auto walk = [&o](const auto &take) {
        FlatDecoder d(o);
        const qint64 count = d.decodeInt('i');
        if (count < 0 || !d.ok())
            return false;
        for (qint64 i = 0; i < count && d.ok(); ++i) {
            const FlatRef key = d.decodeObject();
            const FlatRef value = d.decodeObject();
            // A failed decode gives nil references, which must not reach the callback.
            if (d.ok())
                take(key, value);
        }
        return d.ok() && d.atEnd();
    };
    // Without this pass, an error near the end would show up after pairs had already been handed
    // out. The second walk covers the same values, so its result is not looked at.
    if (!walk([](FlatRef, FlatRef) {}))
        return false;
    walk(pair);
    return true;
}

std::optional<QByteArrayView> readData(FlatRef o)
{
    if (!isEither(o, "NSData", "NSMutableData"))
        return std::nullopt;
    FlatDecoder d(o);
    const qint64 length = d.decodeInt('i');
    const FlatArchive::FlatValue *v = d.decodeValue('[');
    // For a Bytes value ref() is its length. A failed decodeInt() also leaves `v` null, so the 0
    // it returned is not taken for a length.
    if (!v || v->kind != ValueKind::Bytes || v->ref() != length)
        return std::nullopt;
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
        if (o.entry().end != o.entry().first)
            return std::nullopt;
        return QString::fromUtf8(QTimeZone::systemTimeZoneId());
    }
    if (!o.isClass("NSTimeZone"))
        return std::nullopt;
    FlatDecoder d(o);
    const auto name = readString(d.decodeObject());
    if (!name)
        return std::nullopt;
    // Version 0 with a second value skips this branch and is refused by finished(). From version 1
    // the data may be absent, nil or an NSData, whose shape is checked and whose bytes are
    // dropped.
    if (d.classVersion() >= 1 && !d.atEnd()) {
        const FlatRef data = d.decodeObject(); // the zone's rules, or nil
        if (!data.isNil() && !readData(data))
            return std::nullopt;
    }
    return finished(d, *name);
}

std::optional<CalendarDateParts> readCalendarDateParts(FlatRef o)
{
    if (!o.isClass("NSCalendarDate"))
        return std::nullopt;
    // The three reads need no checks between them: after a failure each gives zero or nil, and
    // finished() refuses the result.
    FlatDecoder d(o);
    CalendarDateParts parts;
    parts.seconds = d.decodeDouble('d');
    parts.timeZone = d.decodeObject();
    parts.calendarFormat = d.decodeObject();
    return finished(d, parts);
}

std::optional<Number> readNumber(FlatRef o)
{
    if (!o.isClass("NSNumber"))
        return std::nullopt;
    FlatDecoder d(o);
    const FlatArchive::FlatValue *code = d.decodeValue('*');
    if (!code || code->kind != ValueKind::CString)
        return std::nullopt;
    const QByteArrayView text = o.archive->cString(*code);
    // The code is used as the type of the next value, so it must be one character: "i" asks for an
    // 'i' value, while "[4c]" is refused.
    if (text.size() != 1)
        return std::nullopt;
    Number n;
    n.type = text.front();
    const FlatArchive::FlatValue *v = d.decodeValue(n.type);
    if (!v)
        return std::nullopt;
    if (v->kind == ValueKind::Integer) {
        n.integer = v->integer;
        n.real = double(v->integer);
    } else if (v->kind == ValueKind::Real) {
        n.real = v->real;
        // Converting a double outside the qint64 range is undefined in C++. The limit lies just
        // under 2^63, about 9.223e18; larger values, infinities and NaN give 0, while 2.9 gives 2.
        n.integer = std::isfinite(v->real) && std::fabs(v->real) < 9.2e18 ? qint64(v->real) : 0;
    } else {
        return std::nullopt;
    }
    return finished(d, n);
}

} // namespace ts
