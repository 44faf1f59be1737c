// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/typedstream/Writer.h"

#include "formats/typedstream/Format.h"
#include "formats/typedstream/Foundation.h"

#include <QHash>
#include <cmath>
#include <cstring>
#include <limits>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace ts {

// Turns values and whole read archives into typedstream bytes, packing small integers into one
// byte and writing repeated items as references. Two numberings run side by side: shared strings
// have their own indexes, while objects, classes and '*' C strings take theirs from the entry
// count, so the order of writing decides what a later reference means. Bytes go into one growing
// buffer, and a failure is kept until finish() hands out either the archive or nothing. Copier
// sits on top of the writer and replays a FlatArchive, translating old entry indexes into new
// ones.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the writer assumes a little-endian host");

// Walks up the superclass links, starting with the class itself. The step limit ends the walk even
// if the links form a loop.
bool Class::isKindOf(QByteArrayView className) const
{
    int steps = 0;
    for (const Class *c = this; c && steps <= kMaxDepth; c = c->superclass, ++steps) {
        if (c->name == className)
            return true;
    }
    return false;
}

// Lookup tables from what has been written to its index. Classes are keyed by address, so two
// Class objects with equal names count as two classes.
struct ArchiveWriter::Tables
{
    QHash<QByteArray, int> strings;
    QHash<const Class *, int> classes;
    QHash<QByteArray, int> cStrings; // '*' C strings by text, the first of each
};

ArchiveWriter::ArchiveWriter(qsizetype expectedSize) : m_tables(std::make_unique<Tables>())
{
    // -1 marks a one-byte string as not yet written. This must be set before the first
    // writeSharedString(), which takes any value from 0 up as a known index.
    std::fill(std::begin(m_charStrings), std::end(m_charStrings), -1);
    // Memory reserved and never written is never touched, so a generous estimate costs little.
    reserveMore(std::clamp<qsizetype>(expectedSize, 64, kMaxArchiveSize));
    put(char(4));
    put(char(kSignatureLength));
    std::memcpy(grow(kSignatureLength), kSignatureLittle, kSignatureLength);
    writeInt(kSystemVersion);
}

ArchiveWriter::~ArchiveWriter() = default;

// At least doubles the buffer, so many small writes need few reallocations. The data may move, so
// a pointer into the buffer from before the call is no longer good.
void ArchiveWriter::reserveMore(qsizetype n)
{
    m_buffer.resize(std::max(m_capacity * 2, m_size + n));
    m_data = m_buffer.data();
    m_capacity = m_buffer.size();
}

template <typename T> void ArchiveWriter::raw(T v)
{
    std::memcpy(grow(sizeof(T)), &v, sizeof(T)); // little-endian hosts only (checked above)
}

// Keeps the first message only: later failures are often consequences of the first.
void ArchiveWriter::fail(const QString &message)
{
    if (m_error.isEmpty())
        m_error = message;
}

QByteArray ArchiveWriter::finish(QString *error)
{
    // Checked before the error is handed out, so that an unbalanced begin reaches the caller too.
    // An earlier error keeps its place.
    if (m_depth != 0)
        fail(QStringLiteral("an object was begun but not ended"));
    if (error)
        *error = m_error;
    if (!m_error.isEmpty())
        return {};
    // Cuts off the reserved tail. m_capacity still holds the old size, which the next test needs:
    // 10000 bytes used of 100000 leave 90000 spare, more than 75536, so the buffer is squeezed.
    m_buffer.resize(m_size);
    if (m_capacity - m_size > m_size + 65536)
        m_buffer.squeeze(); // what was reserved on a guess and not used
    // The buffer is given away and the position reset, but the string and class tables keep their
    // indexes, so a writer serves for one archive.
    QByteArray out = std::move(m_buffer);
    m_buffer = QByteArray();
    m_data = nullptr;
    m_size = 0;
    m_capacity = 0;
    return out;
}

void ArchiveWriter::writeShort(qint64 v)
{
    // Values from -128 to -111 would fit a byte too, but they are kept out of the short form
    // because tags are told apart by such bytes. So 127 takes one byte, and 200 takes the tag
    // followed by C8 00.
    if (v >= -110 && v <= 127) {
        put(char(v));
    } else {
        put(char(kTagInt16));
        raw<qint16>(qint16(v));
    }
}

void ArchiveWriter::writeLong(qint64 v)
{
    // Only values outside 32 bits need the wide form: 2147483647 still goes through writeInt(),
    // 2147483648 becomes a tag and eight bytes.
    if (v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max()) {
        writeInt(v);
    } else {
        put(char(kTagInt64));
        raw<qint64>(v);
    }
}

void ArchiveWriter::writeInteger(char type, qint64 v)
{
    switch (type) {
    case 'c':
    case 'C':
    case 'B':
        put(char(v));
        break;
    case 's':
    case 'S':
        // Unsigned values go by their 16-bit pattern: 65535 becomes -1 and so takes a single byte.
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

void ArchiveWriter::writeCountedBytes(const char *data, qsizetype size)
{
    writeInt(size);
    writeRawBytes(data, size);
}

void ArchiveWriter::writeRawBytes(const char *data, qsizetype size)
{
    // With nothing to copy, `data` may be null, which memcpy must not be given.
    if (size > 0)
        std::memcpy(grow(size), data, size_t(size));
}

// Writes a string in full the first time and as a reference afterwards. One-byte strings, common
// as type codes, are looked up in a plain array by their byte value; others, the empty one
// included, go through the hash.
void ArchiveWriter::writeSharedString(QByteArrayView s)
{
    int *slot = nullptr;
    if (s.size() == 1) {
        slot = &m_charStrings[uchar(s.front())];
        if (*slot >= 0) {
            writeReference(*slot);
            return;
        }
    } else {
        // fromRawData makes a key without copying, which is enough for a lookup. The insert below
        // needs a copy of its own, since the caller's bytes may not outlive the table.
        const auto it = m_tables->strings.constFind(QByteArray::fromRawData(s.data(), s.size()));
        if (it != m_tables->strings.constEnd()) {
            writeReference(it.value());
            return;
        }
    }
    const int index = newSharedString();
    if (slot)
        *slot = index;
    else
        m_tables->strings.insert(s.toByteArray(), index);
    put(char(kTagNew));
    writeCountedBytes(s.data(), s.size());
}

void ArchiveWriter::beginGroup(QByteArrayView types)
{
    writeSharedString(types);
}

void ArchiveWriter::writeClassHead(QByteArrayView name, qint64 version)
{
    writeSharedString(name);
    writeLong(version);
}

// Answers the entry index of the C string. With `referBack` a known text becomes a reference to
// its first entry; without it a new entry is made even for a known text, though the characters
// themselves may still shrink to a shared string reference.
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
    // The first entry of a text stays the one referred to, so a repeat must not replace its index.
    if (!m_tables->cStrings.contains(text))
        m_tables->cStrings.insert(text, index);
    return index;
}

// Writes a class and then its superclasses, stopping with a reference at the first one already
// written, or with nil after the root. For a chain A, B, C where B is known, that gives A in full
// and a reference to B.
void ArchiveWriter::writeClassChain(const Class *cls)
{
    int steps = 0;
    for (const Class *c = cls; c; c = c->superclass) {
        const auto known = m_tables->classes.constFind(c);
        if (known != m_tables->classes.constEnd()) {
            // Only the class asked for enters the ring of recent classes, not a superclass met on
            // the way, and only once it is found in the table, that is, from its second use on.
            // The oldest slot is overwritten.
            if (c == cls) {
                m_recent[m_nextRecent] = cls;
                m_recentIndex[m_nextRecent] = known.value();
                m_nextRecent = (m_nextRecent + 1) % kRecent;
            }
            writeReference(known.value());
            return;
        }
        if (++steps > kMaxDepth) {
            fail(QStringLiteral("class chain longer than %1").arg(kMaxDepth));
            return;
        }
        // The index is taken before the superclass is visited, so a subclass has a lower index
        // than the superclasses written along with it.
        m_tables->classes.insert(c, beginEntry());
        writeClassHead(c->name, c->version);
    }
    writeNil();
}

namespace {

// The length of `chars` in UTF-8 as QString::toUtf8 writes it: an unpaired surrogate becomes
// one '?'.
qsizetype utf8Length(const char16_t *chars, qsizetype length)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t c = chars[i];
        if (c < 0x80) {
            n += 1;
        } else if (c < 0x800) {
            n += 2;
        } else if (QChar::isHighSurrogate(c) && i + 1 < length &&
                   QChar::isLowSurrogate(chars[i + 1])) {
            n += 4;
            ++i;
        } else if (QChar::isSurrogate(c)) {
            n += 1;
        } else {
            n += 3;
        }
    }
    return n;
}

// Writes `chars` as UTF-8 (as utf8Length counts it) and answers the end.
char *putUtf8(char *out, const char16_t *chars, qsizetype length)
{
    for (qsizetype i = 0; i < length; ++i) {
        const char32_t c = chars[i];
        if (c < 0x80) {
            *out++ = char(c);
        } else if (c < 0x800) {
            *out++ = char(0xc0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3f));
        } else if (QChar::isHighSurrogate(c) && i + 1 < length &&
                   QChar::isLowSurrogate(chars[i + 1])) {
            // Takes the second half of the pair along by advancing `i`. D83D DE00 gives U+1F600,
            // written as F0 9F 98 80.
            const char32_t u = QChar::surrogateToUcs4(char16_t(c), chars[++i]);
            *out++ = char(0xf0 | (u >> 18));
            *out++ = char(0x80 | ((u >> 12) & 0x3f));
            *out++ = char(0x80 | ((u >> 6) & 0x3f));
            *out++ = char(0x80 | (u & 0x3f));
        } else if (QChar::isSurrogate(c)) {
            *out++ = '?';
        } else {
            *out++ = char(0xe0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3f));
            *out++ = char(0x80 | (c & 0x3f));
        }
    }
    return out;
}

// Narrows the leading ASCII characters of `chars` into `out`; answers how many there were.
qsizetype narrowAscii(char *out, const char16_t *chars, qsizetype length)
{
    qsizetype ascii = 0;
#ifdef __SSE2__
    // Eight characters at a time while they are all ASCII; the last eight (which may overlap
    // those before) in one more step.
    const __m128i nonAscii = _mm_set1_epi16(short(0xff80));
    // Narrows eight characters at `at`, or writes nothing and answers false if one of them is 0x80
    // or above. Values below 0x80 pass the saturating pack unchanged.
    auto eight = [&](qsizetype at) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(chars + at));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, nonAscii),
                                              _mm_setzero_si128())) != 0xffff)
            return false;
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + at), _mm_packus_epi16(v, v));
        return true;
    };
    while (ascii + 8 <= length && eight(ascii))
        ascii += 8;
    // For 13 characters the loop does 0 to 7 and this step does 5 to 12, writing three of them
    // twice with the same result. If it fails, the loop below finds the exact place of the first
    // non-ASCII character.
    if (ascii + 8 > length && length >= 8 && ascii < length && eight(length - 8))
        return length;
#endif
    while (ascii < length && chars[ascii] < 0x80) {
        out[ascii] = char(chars[ascii]);
        ++ascii;
    }
    return ascii;
}

// The room putText() needs at most for `length` characters: the count, 3 bytes a character.
constexpr qsizetype textRoom(qsizetype length)
{
    return ArchiveWriter::kLongestInt + 3 * length;
}

// A string's count and UTF-8 at `p` (room for textRoom(length)); answers the end. Plain ASCII
// (the usual text) goes in one pass that narrows while it checks; anything else is counted
// first so that its length can lead.
char *putText(char *p, const char16_t *chars, qsizetype length)
{
    char *const lengthAt = p;
    // A guess that the text is ASCII, where the byte count equals the number of characters.
    p = ArchiveWriter::putInt(p, length);
    const qsizetype ascii = narrowAscii(p, chars, length);
    if (ascii == length)
        return p + length;
    const qsizetype bytes = ascii + utf8Length(chars + ascii, length - ascii);
    // The true count replaces the guess: "aé" has 2 characters but 1 + 2 = 3 bytes. It may take
    // more room than the guess did and run over the narrowed text, so the ASCII part is written
    // again from `chars` at its new place.
    p = ArchiveWriter::putInt(lengthAt, bytes);
    for (qsizetype i = 0; i < ascii; ++i)
        p[i] = char(chars[i]);
    return putUtf8(p + ascii, chars + ascii, length - ascii);
}

} // namespace

// Writes an NSString object and answers its entry index, or -1 for a null string, which becomes
// nil. An empty string that is not null is still an object, with count 0. The quick way here has
// to give the same bytes and numbering as writeStringSlowly().
int ArchiveWriter::writeString(const QString &s)
{
    static const Class *const string = foundationClass("NSString");
    const int cls = recentClassIndex(string);
    const int plus = m_charStrings[uchar('+')];
    // The usual string: its class and group type written before.
    if (s.isNull() || cls < 0 || plus < 0 || m_depth >= kMaxDepth)
        return writeStringSlowly(s);
    // Tag, class and group type (5 bytes at most each), the text, the end.
    const qsizetype length = s.size();
    // Room for the worst case is asked for once, so the steps below write without checks. m_size
    // moves on only afterwards, by what was really used.
    char *const start = room(3 * kLongestInt + textRoom(length) + 1);
    char *p = start;
    *p++ = char(kTagNew);
    p = putInt(p, qint64(cls) - kReferenceBias);
    p = putInt(p, qint64(plus) - kReferenceBias);
    p = putText(p, reinterpret_cast<const char16_t *>(s.constData()), length);
    *p++ = char(kTagEnd);
    m_size += p - start;
    // The string takes the next entry index. Its class and group type are mere references and take
    // none.
    return m_objectCount++;
}

int ArchiveWriter::writeStringSlowly(const QString &s)
{
    if (s.isNull()) {
        writeNil();
        return -1;
    }
    static const Class *const string = foundationClass("NSString");
    const int index = beginObject(string);
    beginGroup('+');
    const qsizetype length = s.size();
    // Fetched only after the object and group are begun, since those writes can move the buffer.
    char *p = room(textRoom(length));
    m_size += putText(p, reinterpret_cast<const char16_t *>(s.constData()), length) - p;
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

    // Copies the values from `first` up to `end`, stopping once the writer has failed. nextValue()
    // steps over the members nested in an array or struct, which value() handles itself.
    void values(int first, int end)
    {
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

    // Same scheme as ArchiveWriter::writeClassChain(), but by entry index: the `cls` of a class
    // entry leads to its superclass, and a negative one ends the chain with nil.
    void classChain(int cls)
    {
        for (int steps = 0; cls >= 0; ++steps) {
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
        // The new index is noted before the contents are copied, so an object that contains
        // itself, directly or through others, ends in a reference instead of endless recursion.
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
            if (v.type != '*')
                m_w.writeSharedString(m_a.string(v.ref()));
            else if (v.referredBack && m_written[size_t(v.ref())] >= 0)
                m_w.writeReference(m_written[size_t(v.ref())]);
            else
                m_written[size_t(v.ref())] = m_w.writeCString(m_a.cString(v));
            break;
        case ValueKind::Bytes: {
            const QByteArrayView bytes = m_a.bytes(v);
            // Only '+' data carries its length in front; other bytes are written bare.
            if (v.type == '+')
                m_w.writeCountedBytes(bytes.data(), bytes.size());
            else
                m_w.writeRawBytes(bytes.data(), bytes.size());
            break;
        }
        case ValueKind::Array:
        case ValueKind::Struct:
            // Bounds the recursion of value(). Objects raise m_nesting as well, so the sum with
            // the writer's depth is held against twice the limit.
            if (m_nesting + m_w.depth() >= 2 * kMaxDepth) {
                m_w.fail(QStringLiteral("values nested deeper than %1").arg(kMaxDepth));
                return;
            }
            ++m_nesting;
            // Members follow their container directly in the flat list, `span` values in all. They
            // go through value() and not values(), so no group type is written among them.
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

// Writes a read archive anew with fresh indexes. An archive without root values, or a failure on
// the way, gives an empty array and a message in `error`.
QByteArray rewriteArchive(const FlatArchive &archive, QString *error)
{
    ArchiveWriter w;
    if (archive.rootEnd > archive.rootFirst) {
        Copier copier(archive, w);
        copier.values(archive.rootFirst, archive.rootEnd);
    } else {
        w.fail(QStringLiteral("an archive without a root value"));
    }
    return w.finish(error);
}

} // namespace ts
