// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/typedstream/Writer.h"

#include "common/typedstream/Format.h"
#include "common/typedstream/Foundation.h"

#include <QHash>
#include <cmath>
#include <cstring>
#include <limits>

namespace ts {

// raw() copies numbers as they lie in memory, so a big-endian host would write them with their
// bytes reversed.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the writer assumes a little-endian host");

bool Class::isKindOf(QByteArrayView className) const
{
    int steps = 0;
    // The step limit also ends the walk when a chain of superclasses loops back on itself.
    for (const Class *c = this; c && steps <= kMaxDepth; c = c->superclass, ++steps) {
        if (c->name == className)
            return true;
    }
    return false;
}

// The numbering of one archive. Strings are counted by stringCount, while objects, classes and C
// strings share objectCount. References are plain positions in these two sequences, so each new
// entry must be counted exactly once and in the order it is written.
struct ArchiveWriter::Tables
{
    QHash<QByteArray, int> strings;
    int charStrings[256]; // one-character strings, the most frequent: -1 until written
    QHash<const Class *, int> classes;
    QHash<QByteArray, int> cStrings; // '*' C strings by text, the first of each
    int stringCount = 0;
    int objectCount = 0;
    static constexpr int kRecent = 4;
    // A small ring of classes already written, with their indexes; nextRecent is the place
    // overwritten next.
    const Class *recent[kRecent] = {};
    int recentIndex[kRecent] = {};
    int nextRecent = 0;

    // 0 is a valid index, so unused places need -1.
    Tables() { std::fill(std::begin(charStrings), std::end(charStrings), -1); }
};

ArchiveWriter::ArchiveWriter() : m_tables(std::make_unique<Tables>())
{
    reserveMore(4096);
    put(char(4));
    put(char(kSignatureLength));
    std::memcpy(grow(kSignatureLength), kSignatureLittle, kSignatureLength);
    writeInt(kSystemVersion);
}

ArchiveWriter::~ArchiveWriter() = default;

void ArchiveWriter::reserveMore(qsizetype n)
{
    // Doubling keeps regrowth rare, and the second term covers one large request: with 100 bytes
    // used of 128, asking for 1000 gives 1100. The buffer may move, so a pointer from grow() is
    // good only until the next write.
    m_buffer.resize(std::max(m_buffer.size() * 2, m_size + n));
    m_data = m_buffer.data();
}

template <typename T> void ArchiveWriter::raw(T v)
{
    // Copied rather than assigned through a pointer, because a number often follows a one-byte tag
    // and is then not aligned.
    std::memcpy(grow(sizeof(T)), &v, sizeof(T)); // little-endian hosts only (checked above)
}

void ArchiveWriter::fail(const QString &message)
{
    if (m_error.isEmpty())
        m_error = message;
}

QByteArray ArchiveWriter::finish(QString *error)
{
    if (m_depth != 0)
        fail(QStringLiteral("an object was begun but not ended"));
    if (error)
        *error = m_error;
    if (!m_error.isEmpty())
        return {};
    // Cuts off the spare room that grow() left behind the written bytes.
    m_buffer.resize(m_size);
    QByteArray out = std::move(m_buffer);
    m_buffer = QByteArray();
    m_data = nullptr;
    // The tables keep their numbers and the header is not written again, so one writer makes one
    // archive.
    m_size = 0;
    return out;
}

void ArchiveWriter::writeInt(qint64 v)
{
    // One byte holds a number only down to -110, as the byte values below that serve as tags. So
    // 100 takes one byte, -111 a tag and two bytes, and 40000 a tag and four. The value must fit
    // 32 bits; writeLong sees to that for wider ones.
    if (v >= -110 && v <= 127) {
        put(char(v));
    } else if (v >= -32767 && v <= 32767) {
        put(char(kTagInt16));
        raw<qint16>(qint16(v));
    } else {
        put(char(kTagInt32));
        raw<qint32>(qint32(v));
    }
}

void ArchiveWriter::writeShort(qint64 v)
{
    if (v >= -110 && v <= 127) {
        put(char(v));
    } else {
        // There is no 32-bit form here, so -32768 takes two bytes after the tag, where writeInt
        // would use four.
        put(char(kTagInt16));
        raw<qint16>(qint16(v));
    }
}

void ArchiveWriter::writeLong(qint64 v)
{
    if (v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max()) {
        writeInt(v);
    } else {
        put(char(kTagInt64));
        raw<qint64>(v);
    }
}

void ArchiveWriter::writeReal(char type, double v)
{
    // Integral values travel as integers; -0.0 therefore comes back as 0.0.
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) <= 2147483646.0) {
        // The limit above keeps the value within 32 bits, so nothing is lost: 3.0 becomes the
        // single byte 3, while 2.5 goes on to the tagged form.
        writeInt(qint64(v));
        return;
    }
    // The tag is the same for both widths, so a reader has to take the width from the group's
    // type.
    put(char(kTagReal));
    if (type == 'f')
        raw<float>(float(v));
    else
        raw<double>(v);
}

void ArchiveWriter::writeInteger(char type, qint64 v)
{
    switch (type) {
    case 'c':
    case 'C':
    case 'B':
        // A bare byte without a tag, so all 256 values are possible; the type alone tells how to
        // read it.
        put(char(v));
        break;
    case 's':
    case 'S':
        // An unsigned 65535 turns into -1 here and takes one byte.
        writeShort(qint16(v));
        break;
    case 'q':
    case 'Q':
        writeLong(v);
        break;
    default: // i I l L: unsigned values as their 32-bit pattern
        writeInt(qint32(quint32(v)));
        break;
    }
}

void ArchiveWriter::writeNil()
{
    put(char(kTagNil));
}

void ArchiveWriter::writeReference(int index)
{
    // Serves strings and objects alike. Their numbers overlap, so only the place in the stream
    // tells which table is meant.
    writeInt(qint64(index) - kReferenceBias);
}

void ArchiveWriter::writeCountedBytes(const char *data, qsizetype size)
{
    writeInt(size);
    writeRawBytes(data, size);
}

void ArchiveWriter::writeRawBytes(const char *data, qsizetype size)
{
    // An empty view may have a null pointer, which memcpy must not be given even for zero bytes.
    if (size > 0)
        std::memcpy(grow(size), data, size_t(size));
}

void ArchiveWriter::writeSharedString(QByteArrayView s)
{
    int *slot = nullptr;
    if (s.size() == 1) {
        slot = &m_tables->charStrings[uchar(s.front())];
        if (*slot >= 0) {
            writeReference(*slot);
            return;
        }
    } else {
        // Wraps the caller's bytes without copying them, just for the lookup. The insert below
        // makes a real copy, since the key must outlive the view.
        const auto it = m_tables->strings.constFind(QByteArray::fromRawData(s.data(), s.size()));
        if (it != m_tables->strings.constEnd()) {
            writeReference(it.value());
            return;
        }
    }
    const int index = m_tables->stringCount++;
    if (slot)
        *slot = index;
    else
        m_tables->strings.insert(s.toByteArray(), index);
    put(char(kTagNew));
    writeCountedBytes(s.data(), s.size());
}

void ArchiveWriter::beginGroup(char type)
{
    // Uses the same places as writeSharedString, so a one-character string has one number
    // whichever way it was first written.
    int &slot = m_tables->charStrings[uchar(type)];
    if (slot >= 0) {
        writeReference(slot);
        return;
    }
    slot = m_tables->stringCount++;
    put(char(kTagNew));
    put(char(1));
    put(type);
}

void ArchiveWriter::beginGroup(QByteArrayView types)
{
    writeSharedString(types);
}

int ArchiveWriter::beginEntry()
{
    put(char(kTagNew));
    return m_tables->objectCount++;
}

void ArchiveWriter::writeClassHead(QByteArrayView name, qint64 version)
{
    writeSharedString(name);
    writeLong(version);
}

int ArchiveWriter::writeCString(QByteArrayView s, bool referBack)
{
    if (referBack) {
        const auto known =
            m_tables->cStrings.constFind(QByteArray::fromRawData(s.data(), s.size()));
        if (known != m_tables->cStrings.constEnd()) {
            writeReference(known.value());
            return known.value();
        }
    }
    const int index = beginEntry();
    writeSharedString(s);
    const QByteArray text = s.toByteArray();
    // Keeps the first index for a text, so later references go to the first entry even when equal
    // ones were written anew.
    if (!m_tables->cStrings.contains(text))
        m_tables->cStrings.insert(text, index);
    return index;
}

void ArchiveWriter::writeClass(const Class *cls)
{
    // The few classes of a store, looked up without hashing.
    Tables &t = *m_tables;
    for (int i = 0; i < Tables::kRecent; ++i) {
        // Unused places hold null, so without the second test a null class would match one and be
        // written as a reference to entry 0 instead of nil.
        if (t.recent[i] == cls && cls) {
            writeReference(t.recentIndex[i]);
            return;
        }
    }
    int steps = 0;
    for (const Class *c = cls; c; c = c->superclass) {
        const auto known = m_tables->classes.constFind(c);
        if (known != m_tables->classes.constEnd() && c == cls) {
            t.recent[t.nextRecent] = cls;
            t.recentIndex[t.nextRecent] = known.value();
            t.nextRecent = (t.nextRecent + 1) % Tables::kRecent;
        }
        // The chain stops at the first class already written: after NSString, a first
        // NSMutableString adds one entry and then a reference.
        if (known != m_tables->classes.constEnd()) {
            writeReference(known.value());
            return;
        }
        if (++steps > kMaxDepth) {
            fail(QStringLiteral("class chain longer than %1").arg(kMaxDepth));
            return;
        }
        m_tables->classes.insert(c, beginEntry());
        writeClassHead(c->name, c->version);
    }
    writeNil();
}

int ArchiveWriter::beginObjectEntry()
{
    if (m_depth >= kMaxDepth)
        fail(QStringLiteral("objects nested deeper than %1").arg(kMaxDepth));
    // Counted even after the failure, so that the matching endObject() keeps the depth balanced.
    ++m_depth;
    return beginEntry();
}

int ArchiveWriter::beginObject(const Class *cls)
{
    if (!cls)
        fail(QStringLiteral("an object without a class"));
    // The object takes its number before its class does. In a new archive a first NSString object
    // is 0, its class 1 and NSObject 2.
    const int index = beginObjectEntry();
    writeClass(cls);
    return index;
}

void ArchiveWriter::endObject()
{
    put(char(kTagEnd));
    --m_depth;
}

int ArchiveWriter::writeString(const QString &s)
{
    if (s.isNull()) {
        writeNil();
        return -1;
    }
    static const Class *const string = foundationClass("NSString");
    const int index = beginObject(string);
    beginGroup('+');
    // Plain ASCII goes straight in; anything else through the UTF-8 codec.
    const ushort *chars = s.utf16();
    const qsizetype length = s.size();
    if (QtPrivate::isAscii(QStringView(s))) {
        // For ASCII the number of characters equals the number of UTF-8 bytes. The length must be
        // written before grow() is called, as the text follows it.
        writeInt(length);
        char *out = grow(length);
        for (qsizetype i = 0; i < length; ++i)
            out[i] = char(chars[i]);
    } else {
        const QByteArray utf8 = s.toUtf8();
        writeCountedBytes(utf8.constData(), utf8.size());
    }
    endObject();
    return index;
}

// ---------------------------------------------------------------------------------------------

namespace {

// Writes a read archive back, entry by entry in the order of its table.
class Copier
{
public:
    Copier(const FlatArchive &a, ArchiveWriter &w) : m_a(a), m_w(w), m_written(a.table.size(), -1)
    {
    }

    void values(int first, int end)
    {
        // nextValue steps past the values nested in an array or struct, which value() has already
        // written. The ok() test also unwinds the recursion after a failure.
        for (int i = first; i < end && m_w.ok(); i = m_a.nextValue(i)) {
            const FlatArchive::FlatValue &v = m_a.values[size_t(i)];
            if (v.groupStart)
                m_w.beginGroup(m_a.groupTypes(i));
            value(i);
        }
    }

private:
    const FlatArchive &m_a;
    ArchiveWriter &m_w;
    std::vector<int> m_written; // table entry -> its index in the new archive, -1 until written
    int m_nesting = 0;

    void classChain(int cls)
    {
        for (int steps = 0; cls >= 0; ++steps) {
            // Goes by table entry and not by name, so two classes with the same name stay
            // separate.
            if (m_written[size_t(cls)] >= 0) {
                m_w.writeReference(m_written[size_t(cls)]);
                return;
            }
            if (steps > kMaxDepth) {
                m_w.fail(QStringLiteral("class chain longer than %1").arg(kMaxDepth));
                return;
            }
            m_written[size_t(cls)] = m_w.beginEntry();
            m_w.writeClassHead(m_a.classNameOf(cls), m_a.versionOf(cls));
            cls = m_a.entry(cls).cls;
        }
        m_w.writeNil();
    }

    void object(int index)
    {
        if (m_written[size_t(index)] >= 0) {
            m_w.writeReference(m_written[size_t(index)]);
            return;
        }
        const FlatArchive::Entry &e = m_a.entry(index);
        // Recorded before the contents are written, so an object that contains itself comes out as
        // a reference instead of recursing without end.
        m_written[size_t(index)] = m_w.beginObjectEntry();
        classChain(e.cls);
        ++m_nesting;
        values(e.first, e.end);
        --m_nesting;
        m_w.endObject();
    }

    void value(int index)
    {
        const FlatArchive::FlatValue &v = m_a.values[size_t(index)];
        switch (v.kind) {
        case ValueKind::Nil:
            m_w.writeNil();
            break;
        case ValueKind::Integer:
            m_w.writeInteger(v.type, v.integer);
            break;
        case ValueKind::Real:
            m_w.writeReal(v.type, v.real);
            break;
        case ValueKind::Object:
            object(v.ref());
            break;
        case ValueKind::Class:
            classChain(v.ref());
            break;
        case ValueKind::CString:
            // Only '*' strings have an entry of their own in the object table. One that was not a
            // reference in the source is written as a new entry even if its text is known, which
            // keeps the entries as they were.
            if (v.type != '*')
                m_w.writeSharedString(m_a.string(v.ref()));
            else if (v.referredBack && m_written[size_t(v.ref())] >= 0)
                m_w.writeReference(m_written[size_t(v.ref())]);
            else
                m_written[size_t(v.ref())] = m_w.writeCString(m_a.cString(v));
            break;
        case ValueKind::Bytes: {
            const QByteArrayView bytes = m_a.bytes(v);
            // A '+' value carries its length in front; for an array of bytes the length is already
            // in the type string.
            if (v.type == '+')
                m_w.writeCountedBytes(bytes.data(), bytes.size());
            else
                m_w.writeRawBytes(bytes.data(), bytes.size());
            break;
        }
        case ValueKind::Array:
        case ValueKind::Struct:
            // An open object counts in both numbers, an array or struct only in m_nesting: 3
            // objects and 2 arrays make 5 + 3 = 8. Hence the doubled limit.
            if (m_nesting + m_w.depth() >= 2 * kMaxDepth) {
                m_w.fail(QStringLiteral("values nested deeper than %1").arg(kMaxDepth));
                return;
            }
            ++m_nesting;
            // The elements lie directly behind their array or struct, span() places in all,
            // including deeper ones.
            for (int i = index + 1; i < index + 1 + v.span() && m_w.ok(); i = m_a.nextValue(i))
                value(i);
            --m_nesting;
            break;
        case ValueKind::Ignored:
            break;
        }
    }
};

} // namespace

QByteArray rewriteArchive(const FlatArchive &archive, QString *error)
{
    ArchiveWriter w;
    // Without this test an empty archive would come out as a bare header and count as a success.
    if (archive.rootEnd > archive.rootFirst) {
        Copier copier(archive, w);
        copier.values(archive.rootFirst, archive.rootEnd);
    } else {
        w.fail(QStringLiteral("an archive without a root value"));
    }
    return w.finish(error);
}

} // namespace ts
