/*
 * Writes and reads the values of a typedstream object one after the other, with two writers and
 * two readers. Encoder collects groups in an Object in memory, while StreamEncoder hands each
 * group to an ArchiveWriter at once. Decoder walks the groups of an Object and FlatDecoder walks
 * index ranges in a FlatArchive; in both, next() compares the type code and then advances the
 * cursor. The first error sticks and makes later reads give null or zero, so a caller can read a
 * whole record before testing ok(). ClassRegistry chooses a decoding function by class name and
 * passes on its result only if the Decoder has no error.
 */
#include "common/typedstream/Coder.h"

#include "common/typedstream/Foundation.h"

namespace ts {

Encoder::Encoder(const QByteArray &className, qint64 version)
    : m_object(std::make_shared<Object>(customClass(className, version)))
{
    m_object->groups.reserve(8); // the records write six to eight values
}

Encoder &Encoder::encodeObject(const ObjectPtr &o)
{
    m_object->append('@', Value::fromObject(o));
    return *this;
}

// Only a null QString becomes nil; an empty one still goes through makeString and is written as a
// string object.
Encoder &Encoder::encodeString(const QString &s)
{
    return encodeObject(s.isNull() ? nullptr : makeString(s));
}

Encoder &Encoder::encodeInt(char type, qint64 v)
{
    m_object->append(type, Value::fromInteger(type, v));
    return *this;
}

Encoder &Encoder::encodeDouble(char type, double v)
{
    m_object->append(type, Value::fromReal(type, v));
    return *this;
}

// The group is stored as given: nothing here checks its values against its type codes.
Encoder &Encoder::encodeGroup(Group group)
{
    m_object->groups.push_back(std::move(group));
    return *this;
}

// The type code goes to beginGroup before the value is written, an order the three encode methods
// below keep too.
StreamEncoder &StreamEncoder::encodeObject(const ObjectPtr &o)
{
    m_writer.beginGroup('@');
    m_writer.writeObject(o);
    return *this;
}

StreamEncoder &StreamEncoder::encodeString(const QString &s)
{
    m_writer.beginGroup('@');
    m_writer.writeString(s);
    return *this;
}

StreamEncoder &StreamEncoder::encodeInt(char type, qint64 v)
{
    m_writer.beginGroup(type);
    m_writer.writeInteger(type, v);
    return *this;
}

StreamEncoder &StreamEncoder::encodeDouble(char type, double v)
{
    m_writer.beginGroup(type);
    m_writer.writeReal(type, v);
    return *this;
}

Decoder::Decoder(ObjectPtr object) : m_object(std::move(object))
{
    // With the error set here, next() returns at its ok() test and never reaches the null object.
    if (!m_object)
        fail(QStringLiteral("nil object"));
}

qint64 Decoder::classVersion() const
{
    return m_object && m_object->cls ? m_object->cls->version : 0;
}

// Keeps the first message, as later ones may only follow from it. The message must not be empty,
// since ok() takes an empty error for success.
void Decoder::fail(const QString &message)
{
    if (m_error.isEmpty())
        m_error = message;
}

bool Decoder::atEnd() const
{
    if (!m_object)
        return true;
    // The search runs on copies of the cursor, so asking does not move it. Groups without values
    // are passed over, so an object with only such groups left is at its end.
    size_t g = m_group;
    size_t v = m_value;
    while (g < m_object->groups.size() && v >= size_t(m_object->groups[g].values.size())) {
        ++g;
        v = 0;
    }
    return g >= m_object->groups.size();
}

// The pointer returned leads into the object's own groups and is good only while these stay
// unchanged. The cursor moves only when the type matches.
const Value *Decoder::next(char type)
{
    if (!ok())
        return nullptr;
    const auto &groups = m_object->groups;
    // A loop, because several groups in a row may be empty: with groups of 2, 0 and 1 values, the
    // third read steps from group 0 to group 2.
    while (m_group < groups.size() && m_value >= size_t(groups[m_group].values.size())) {
        ++m_group;
        m_value = 0;
    }
    // The class name only goes into an error message: built when one is needed.
    auto name = [this] { return QString::fromLatin1(m_object->className()); };
    if (m_group >= groups.size()) {
        fail(QStringLiteral("%1: value %2 ('%3') asked for, but the object holds only %4")
                 .arg(name())
                 .arg(m_taken + 1)
                 .arg(QLatin1Char(type))
                 .arg(m_taken));
        return nullptr;
    }
    const Value &v = groups[m_group].values[m_value];
    if (v.type != type) {
        fail(QStringLiteral("%1: value %2 is of type '%3' in the file, '%4' was asked for")
                 .arg(name())
                 .arg(m_taken + 1)
                 .arg(QLatin1Char(v.type))
                 .arg(QLatin1Char(type)));
        return nullptr;
    }
    ++m_value;
    ++m_taken;
    return &v;
}

// A null result stands for a stored nil as well as for a failed read; ok() tells them apart.
ObjectPtr Decoder::decodeObject()
{
    const Value *v = next('@');
    return v ? v->object : nullptr;
}

QString Decoder::decodeString()
{
    const ObjectPtr o = decodeObject();
    if (!o)
        return {};
    const auto s = readString(o);
    if (!s) {
        // next() has already counted this value, so m_taken is its number without the + 1 used
        // there.
        fail(QStringLiteral("%1: value %2 is a %3 where a string belongs")
                 .arg(QString::fromLatin1(m_object->className()))
                 .arg(m_taken)
                 .arg(QString::fromLatin1(o->className())));
        return {};
    }
    return *s;
}

qint64 Decoder::decodeInt(char type)
{
    const Value *v = next(type);
    // A matching type code does not show which member holds the value, so the kind is tested
    // before integer is read.
    if (v && v->kind != Value::Kind::Integer) {
        fail(QStringLiteral("value %1 is not an integer").arg(m_taken));
        return 0;
    }
    return v ? v->integer : 0;
}

double Decoder::decodeDouble(char type)
{
    const Value *v = next(type);
    if (v && v->kind != Value::Kind::Real) {
        fail(QStringLiteral("value %1 is not a floating-point number").arg(m_taken));
        return 0;
    }
    return v ? v->real : 0;
}

Value Decoder::decodeValue(char type)
{
    const Value *v = next(type);
    return v ? *v : Value::nil(type);
}

FlatDecoder::FlatDecoder(FlatRef object) : m_object(object)
{
    if (m_object.isNil()) {
        fail(QStringLiteral("nil object"));
        return;
    }
    // The entry gives a half-open range of groups, firstGroup up to but not including endGroup.
    // Unlike in Decoder, m_value is an index into the values of the whole archive, so it starts at
    // the first group's firstValue and not at 0.
    const FlatArchive::Entry &e = m_object.archive->table[size_t(m_object.index)];
    m_group = e.firstGroup;
    m_endGroup = e.endGroup;
    if (m_group < m_endGroup)
        m_value = m_object.archive->groups[size_t(m_group)].firstValue;
}

qint64 FlatDecoder::classVersion() const
{
    if (m_object.isNil())
        return 0;
    const auto &table = m_object.archive->table;
    // Takes two steps through the same table: the object's entry holds the index of its class, and
    // the entry found there holds the version.
    return table[size_t(table[size_t(m_object.index)].cls)].version;
}

QString FlatDecoder::name() const
{
    const QByteArrayView name = m_object.className();
    return QString::fromLatin1(name.data(), name.size());
}

void FlatDecoder::fail(const QString &message)
{
    if (m_error.isEmpty())
        m_error = message;
}

// On entering a group m_value is set anew from its firstValue. After the last group m_value keeps
// its old number, so callers must test m_group before they use it.
void FlatDecoder::skipFinishedGroups()
{
    const auto &groups = m_object.archive->groups;
    while (m_group < m_endGroup && m_value >= groups[size_t(m_group)].endValue) {
        ++m_group;
        if (m_group < m_endGroup)
            m_value = groups[size_t(m_group)].firstValue;
    }
}

bool FlatDecoder::atEnd() const
{
    if (m_object.isNil())
        return true;
    const auto &groups = m_object.archive->groups;
    int g = m_group;
    int v = m_value;
    while (g < m_endGroup && v >= groups[size_t(g)].endValue) {
        ++g;
        if (g < m_endGroup)
            v = groups[size_t(g)].firstValue;
    }
    return g >= m_endGroup;
}

const FlatArchive::FlatValue *FlatDecoder::next(char type)
{
    if (!ok())
        return nullptr;
    skipFinishedGroups();
    if (m_group >= m_endGroup) {
        fail(QStringLiteral("%1: value %2 ('%3') asked for, but the object holds only %4")
                 .arg(name())
                 .arg(m_taken + 1)
                 .arg(QLatin1Char(type))
                 .arg(m_taken));
        return nullptr;
    }
    const FlatArchive::FlatValue &v = m_object.archive->values[size_t(m_value)];
    if (v.type != type) {
        fail(QStringLiteral("%1: value %2 is of type '%3' in the file, '%4' was asked for")
                 .arg(name())
                 .arg(m_taken + 1)
                 .arg(QLatin1Char(v.type))
                 .arg(QLatin1Char(type)));
        return nullptr;
    }
    // A value takes up its own slot and span more, and the step passes over them all: at 10 with a
    // span of 3 the next value is at 14. m_taken still grows by one, as it counts values and not
    // slots.
    m_value += 1 + v.span;
    ++m_taken;
    return &v;
}

FlatRef FlatDecoder::decodeObject()
{
    const FlatArchive::FlatValue *v = next('@');
    // A failed read or a value that is not of the object kind gives index -1.
    return {m_object.archive, v && v->kind == Value::Kind::Object ? v->ref : -1};
}

QString FlatDecoder::decodeString()
{
    const FlatRef o = decodeObject();
    if (o.isNil())
        return {};
    const auto s = readString(o);
    if (!s) {
        const QByteArrayView cls = o.className();
        fail(QStringLiteral("%1: value %2 is a %3 where a string belongs")
                 .arg(name())
                 .arg(m_taken)
                 .arg(QString::fromLatin1(cls.data(), cls.size())));
        return {};
    }
    return *s;
}

qint64 FlatDecoder::decodeInt(char type)
{
    const FlatArchive::FlatValue *v = next(type);
    if (v && v->kind != Value::Kind::Integer) {
        fail(QStringLiteral("value %1 is not an integer").arg(m_taken));
        return 0;
    }
    return v ? v->integer : 0;
}

double FlatDecoder::decodeDouble(char type)
{
    const FlatArchive::FlatValue *v = next(type);
    if (v && v->kind != Value::Kind::Real) {
        fail(QStringLiteral("value %1 is not a floating-point number").arg(m_taken));
        return 0;
    }
    return v ? v->real : 0;
}

// Gives a pointer into the archive, where Decoder::decodeValue gives a copy, so the archive must
// outlive its use.
const FlatArchive::FlatValue *FlatDecoder::decodeValue(char type)
{
    return next(type);
}

// Registering a class name again replaces its earlier decoding function.
void ClassRegistry::registerClass(const QByteArray &className, DecodeFn decode)
{
    m_decoders.insert(className, std::move(decode));
}

std::optional<std::any> ClassRegistry::decode(const ObjectPtr &object, QString *error) const
{
    // A null object is looked up under an empty name, and the message below tells it from an
    // unknown class.
    const QByteArray name = object ? object->className() : QByteArray();
    const auto it = m_decoders.constFind(name);
    if (it == m_decoders.constEnd()) {
        if (error)
            *error = object ? QStringLiteral("no decoder for class %1").arg(QString::fromLatin1(name))
                            : QStringLiteral("nil object");
        return std::nullopt;
    }
    Decoder decoder(object);
    std::any result = it.value()(decoder);
    // The error is tested after the function has run, and its result is dropped if there is one.
    // Values left unread do not count as an error.
    if (!decoder.ok()) {
        if (error)
            *error = decoder.error();
        return std::nullopt;
    }
    return result;
}

ClassRegistry &ClassRegistry::shared()
{
    // Built on the first call, so code that registers classes during static initialisation finds
    // it ready whatever the order of the source files.
    static ClassRegistry registry;
    return registry;
}

} // namespace ts
