// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/typedstream/Archive.h"
#include "formats/typedstream/Format.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <limits>
#include <optional>

namespace ts {

namespace {

// Parses a typedstream archive into a FlatArchive: a list of values in file order and a table of
// objects, classes and C strings. readArchive() runs a Reader once; it checks the header, then
// reads the root group, whose values recurse through readValue(), readObject() and readGroup().
// Back-references are table indexes, so entries must be added in the order in which the stream
// introduces them. Errors travel as a ReadError to read(), which empties the result and turns the
// error into text. The functions after the Reader answer queries on the archive and release the
// contents of objects.
struct ReadError
{
    QString message;
    qint64 offset;
};

// One type of a type string, as a tree. "[5c]" is a '[' node with count 5 and one 'c' child;
// "{P=id}" is a '{' node with an 'i' and a 'd' child, the name being dropped.
struct TypeNode
{
    char code = 0;
    qint64 count = 0;               // arrays
    std::vector<TypeNode> children; // array element (one) or struct fields
};

class TypeParser
{
public:
    explicit TypeParser(QByteArrayView s) : m_s(s) {}

    // A type string may list several types in a row, such as "i@" for two values. An empty string
    // is refused, so readGroup() can count on at least one node.
    std::optional<std::vector<TypeNode>> parseAll()
    {
        std::vector<TypeNode> nodes;
        while (m_pos < m_s.size()) {
            TypeNode n;
            if (!parseOne(n, 0))
                return std::nullopt;
            nodes.push_back(std::move(n));
        }
        if (nodes.empty())
            return std::nullopt;
        return nodes;
    }

private:
    QByteArrayView m_s;
    qsizetype m_pos = 0;

    bool parseOne(TypeNode &n, int nesting)
    {
        // The nesting comes from the stream, so this bounds the recursion.
        if (nesting > kMaxTypeNesting)
            return false;
        // Method qualifiers (const, in, out ...) carry no data.
        while (m_pos < m_s.size() && m_s[m_pos] != 0 && std::strchr("rnNoORV", m_s[m_pos]))
            ++m_pos;
        if (m_pos >= m_s.size())
            return false;
        const char c = m_s[m_pos++];
        n.code = c;
        switch (c) {
        case 'c':
        case 'C':
        case 'B':
        case 's':
        case 'S':
        case 'i':
        case 'I':
        case 'l':
        case 'L':
        case 'q':
        case 'Q':
        case 'f':
        case 'd':
        case '@':
        case '#':
        case '*':
        case '%':
        case ':':
        case '+':
        case '!':
            return true;
        case '[': {
            qint64 count = 0;
            bool digits = false;
            while (m_pos < m_s.size() && m_s[m_pos] >= '0' && m_s[m_pos] <= '9') {
                count = count * 10 + (m_s[m_pos++] - '0');
                digits = true;
                // Checked at each digit, so the product above cannot overflow however many digits
                // there are.
                if (count > std::numeric_limits<qint32>::max())
                    return false;
            }
            if (!digits)
                return false;
            n.count = count;
            TypeNode element;
            if (!parseOne(element, nesting + 1))
                return false;
            n.children.push_back(std::move(element));
            return m_pos < m_s.size() && m_s[m_pos++] == ']';
        }
        case '{': {
            // The name ends at '='. A struct without one, such as "{P}", has no fields and gives a
            // node without children.
            while (m_pos < m_s.size() && m_s[m_pos] != '=' && m_s[m_pos] != '}')
                ++m_pos;
            if (m_pos < m_s.size() && m_s[m_pos] == '=')
                ++m_pos;
            while (m_pos < m_s.size() && m_s[m_pos] != '}') {
                TypeNode field;
                if (!parseOne(field, nesting + 1))
                    return false;
                n.children.push_back(std::move(field));
            }
            return m_pos < m_s.size() && m_s[m_pos++] == '}';
        }
        default:
            return false;
        }
    }
};

// These codes must be the same as the one-character cases of parseOne(), because a string that
// matches here bypasses the parser. The index goes through uchar, as a plain char can be negative.
bool isSimpleType(char c)
{
    static const auto table = [] {
        std::array<bool, 256> t{};
        for (const char *p = "cCBsSiIlLqQfd@#*%:+!"; *p; ++p)
            t[uchar(*p)] = true;
        return t;
    }();
    return table[uchar(c)];
}

// The parsed form of a one-character type string.
const TypeNode &simpleType(char c)
{
    // The nodes carry a code and nothing else, so this is for codes that pass isSimpleType(): a
    // '[' node from here would lack the element that readValue() takes from it.
    static const std::vector<TypeNode> nodes = [] {
        std::vector<TypeNode> all(256);
        for (int i = 0; i < 256; ++i)
            all[size_t(i)].code = char(i);
        return all;
    }();
    return nodes[uchar(c)];
}

class Reader
{
public:
    Reader(const QByteArray &data, FlatArchive &out, RootGroups *groups)
        : m_begin(reinterpret_cast<const uchar *>(data.constData())), m_p(m_begin),
          m_end(m_begin + data.size()), m_valueBudget(qint64(data.size()) * 2 + 1024), m_out(out),
          m_groups(groups)
    {
        // Whatever the caller's archive held is dropped first. m_values refers to the member list
        // itself, which this assignment refills in place, so the reference stays good.
        m_out = FlatArchive();
        m_out.data = data.constData();
    }

    QString read()
    {
        try {
            // This comes first because byte offsets and lengths are stored as int further on, and
            // 2^30 is within an int's range.
            if (m_end - m_begin > kMaxArchiveSize)
                throw ReadError{
                    QStringLiteral("the archive is larger than %1 MiB").arg(kMaxArchiveSize >> 20),
                    0};
            readHeader();
            m_out.streamerVersion = m_version;
            m_out.bigEndian = m_bigEndian;
            // Room for what the data can hold, reserved once the header said it is an archive.
            // A store spends about seven bytes per value and twenty per object; memory that
            // is reserved and not used is never touched.
            const size_t size = size_t(m_end - m_begin);
            // For a million bytes this is room for 200016 values and 83349 entries.
            m_out.values.reserve(size / 5 + 16);
            m_out.table.reserve(size / 12 + 16);
            m_out.rootFirst = 0;
            readGroup(readHead(), 0);
            if (m_p != m_end)
                fail(QStringLiteral("unexpected data after the root value"));
            m_out.rootEnd = int(m_out.values.size());
        } catch (const ReadError &e) {
            // No half-read archive is left to the caller, though a RootGroups object may have been
            // handed groups before the error.
            m_out = FlatArchive();
            return QStringLiteral("%1 at byte %2").arg(e.message).arg(e.offset);
        }
        return {};
    }

private:
    using EntryKind = FlatArchive::EntryKind;
    using Entry = FlatArchive::Entry;
    using FlatValue = FlatArchive::FlatValue;

    const uchar *m_begin;
    const uchar *m_p;
    const uchar *m_end;
    qint64 m_valueBudget;
    FlatArchive &m_out;
    RootGroups *m_groups;
    bool m_bigEndian = false;
    int m_version = 4;
    // Runs parallel to m_simpleTypes and m_out.strings; readSharedString() extends all three
    // together. A null pointer means not parsed yet.
    std::vector<const std::vector<TypeNode> *> m_parsedTypes; // by string index
    // A deque keeps its elements in place as it grows at the end, so the pointers above hold while
    // nested groups add more lists.
    std::deque<std::vector<TypeNode>> m_typeLists;            // what they point to
    std::vector<char> m_simpleTypes; // by string index: its type when it is one simple type, or 0
    std::vector<FlatValue> &m_values = m_out.values; // in the order of the file

    // Gives the offset of `at`, or of the cursor when no place is passed. Callers pass `at` when
    // they have already read past the faulty byte.
    [[noreturn]] void fail(const QString &message, const uchar *at = nullptr) const
    {
        throw ReadError{message, qint64((at ? at : m_p) - m_begin)};
    }

    qint64 remaining() const { return m_end - m_p; }

    // Checks the length before the cursor moves, so the pointer it returns covers `n` readable
    // bytes. `n` may come from the stream, hence the test for negative values.
    const uchar *take(qint64 n)
    {
        if (Q_UNLIKELY(n < 0 || n > remaining()))
            fail(QStringLiteral("unexpected end of data (%1 more bytes needed)").arg(n));
        const uchar *at = m_p;
        m_p += n;
        return at;
    }

    template <typename T> T readRaw()
    {
        // The data has no alignment, so the value is put together in a byte array and copied. In a
        // big-endian stream the bytes 03 E8 are turned round to E8 03, which a little-endian
        // machine reads as 1000.
        const uchar *at = take(sizeof(T));
        uchar bytes[sizeof(T)];
        if (m_bigEndian) {
            for (size_t i = 0; i < sizeof(T); ++i)
                bytes[i] = at[sizeof(T) - 1 - i];
        } else {
            std::memcpy(bytes, at, sizeof(T));
        }
        T v;
        std::memcpy(&v, bytes, sizeof(T));
        return v;
    }

    signed char readHead()
    {
        if (Q_UNLIKELY(m_p == m_end))
            take(1); // fails
        return static_cast<signed char>(*m_p++);
    }

    // Integers from -110 to 127 fit in the head byte itself; lower heads are tags, three of which
    // name the width that follows. In a little-endian stream 05 is 5 and 81 E8 03 is 1000.
    qint64 readInt(signed char head)
    {
        if (Q_LIKELY(!isTag(head)))
            return head;
        switch (head) {
        case kTagInt16:
            return readRaw<qint16>();
        case kTagInt32:
            return readRaw<qint32>();
        case kTagInt64:
            return readRaw<qint64>();
        default:
            // Nil, end and the other non-integer tags arrive here. The head is already consumed,
            // so the error points one byte back.
            fail(QStringLiteral("unexpected tag 0x%1 where a number belongs")
                     .arg(uchar(head), 2, 16, QLatin1Char('0')),
                 m_p - 1);
        }
    }

    qint64 readCount(const char *what)
    {
        const uchar *at = m_p;
        const qint64 n = readInt(readHead());
        if (n < 0)
            fail(QStringLiteral("negative %1 %2").arg(QLatin1String(what)).arg(n), at);
        if (n > remaining())
            fail(QStringLiteral("%1 %2 runs past the end of the data")
                     .arg(QLatin1String(what))
                     .arg(n),
                 at);
        return n;
    }

    // A back-reference: the integer (index - 110). The integer may be any 64-bit value, so the
    // sum is checked before it is made.
    int readReferenceIndex(signed char head, size_t tableSize, const char *what)
    {
        const uchar *at = m_p - 1;
        const qint64 label = readInt(head);
        // With three entries in the table the labels -110 to -108 are valid and give indexes 0 to
        // 2. The bias is taken from the table size, as adding it to an unchecked label could
        // overflow.
        if (Q_UNLIKELY(label < -kReferenceBias || label >= qint64(tableSize) - kReferenceBias))
            fail(QStringLiteral("reference to undefined %1 %2")
                     .arg(QLatin1String(what))
                     .arg(label > std::numeric_limits<qint64>::max() - kReferenceBias
                              ? QString::number(label) + QStringLiteral(" + 110")
                              : QString::number(label + kReferenceBias)),
                 at);
        return int(label + kReferenceBias);
    }

    // Version and signature length are single bytes and can be read before the byte order is
    // known. The signature then sets m_bigEndian, which the system version needs, as it may be a
    // tagged integer.
    void readHeader()
    {
        const uchar version = *take(1);
        if (version != 3 && version != 4)
            fail(QStringLiteral("not a typedstream archive (streamer version %1)").arg(version),
                 m_p - 1);
        m_version = version;
        const uchar length = *take(1);
        if (length != kSignatureLength)
            fail(QStringLiteral("not a typedstream archive (bad signature)"), m_p - 1);
        const uchar *sig = take(kSignatureLength);
        if (std::memcmp(sig, kSignatureLittle, kSignatureLength) == 0)
            m_bigEndian = false;
        else if (std::memcmp(sig, kSignatureBig, kSignatureLength) == 0)
            m_bigEndian = true;
        else
            fail(QStringLiteral("not a typedstream archive (bad signature)"), sig);
        // The value is dropped, but its bytes must be consumed to reach the root group.
        readInt(readHead()); // system version
    }

    // The index of a shared string, or -1 for nil.
    int readSharedString(signed char head)
    {
        if (head == kTagNil)
            return -1;
        if (head == kTagNew) {
            const qint64 length = readCount("string length");
            const uchar *bytes = take(length);
            m_out.strings.emplace_back(reinterpret_cast<const char *>(bytes), qsizetype(length));
            // Parsing waits until the string is used as a type, since class names and selectors
            // share this list and need not parse.
            m_parsedTypes.push_back(nullptr);
            m_simpleTypes.push_back(length == 1 && isSimpleType(char(bytes[0])) ? char(bytes[0])
                                                                                : 0);
            return int(m_parsedTypes.size()) - 1;
        }
        return readReferenceIndex(head, m_parsedTypes.size(), "shared string");
    }

    const std::vector<TypeNode> *typesAt(int index, const uchar *at)
    {
        const std::vector<TypeNode> *&slot = m_parsedTypes[size_t(index)];
        if (Q_UNLIKELY(!slot)) {
            const QByteArrayView types = m_out.string(index);
            auto parsed = TypeParser(types).parseAll();
            if (!parsed)
                fail(QStringLiteral("unsupported type string \"%1\"")
                         .arg(QString::fromLatin1(
                             types.first(std::min<qsizetype>(40, types.size())))),
                     at);
            m_typeLists.push_back(std::move(*parsed));
            slot = &m_typeLists.back();
        }
        return slot;
    }

    // Reads one group onto the value stack.
    void readGroup(signed char head, int depth)
    {
        const uchar *at = m_p - 1;
        const int index = readSharedString(head);
        if (index < 0)
            fail(QStringLiteral("nil type string"), at);
        // Nearly every group is one value of a one-character type.
        if (const char simple = m_simpleTypes[size_t(index)]) {
            // The place is kept as an index because readValue() may grow the list and move its
            // elements.
            const size_t slot = m_values.size();
            readValue(simpleType(simple), depth);
            m_values[slot].groupStart = true;
            return;
        }
        const QByteArrayView types = m_out.string(index);
        // Held by pointer: reading the values may add strings and grow the parse cache.
        const std::vector<TypeNode> *nodes = typesAt(index, at);
        // Noted before the values are read: an object among them may hold such groups of its
        // own, and the list stays in the order of the groups' first values.
        const size_t first = m_values.size();
        // (A parsed type string has at least one type, and each value read leaves one here.)
        const bool longTypes = types.size() != 1 || types.front() != nodes->front().code;
        // First values grow from group to group, which keeps this list sorted; groupTypes() relies
        // on that for its binary search.
        if (longTypes)
            m_out.longGroupTypes.push_back({int(first), index});
        for (const TypeNode &n : *nodes)
            readValue(n, depth);
        FlatValue &v = m_values[first];
        v.groupStart = true;
        v.longTypes = longTypes;
    }

    // Reads one value onto the value stack.
    void readValue(const TypeNode &n, int depth)
    {
        // Types such as '!' or an empty struct use no bytes, so nested arrays of them could ask
        // for huge lists from little data. The budget is twice the size plus 1024: a 100-byte
        // archive may hold 1224 values.
        if (Q_UNLIKELY(--m_valueBudget < 0))
            fail(QStringLiteral("too many values for the size of the data"));
        FlatValue v;
        v.type = n.code;
        switch (n.code) {
        case 'c':
            v.kind = ValueKind::Integer;
            // A raw byte, not a tagged integer: 85 here is -123, not nil.
            v.integer = static_cast<signed char>(*take(1));
            break;
        case 'C':
        case 'B':
            v.kind = ValueKind::Integer;
            v.integer = *take(1);
            break;
        case 's':
        case 'i':
        case 'l':
        case 'q':
        case 'Q':
            v.kind = ValueKind::Integer;
            v.integer = readInt(readHead());
            break;
        case 'S':
            v.kind = ValueKind::Integer;
            // Numbers arrive signed, so an unsigned one may be written as a negative: -1 becomes
            // 65535 here, and 4294967295 for 'I' and 'L'.
            v.integer = quint16(readInt(readHead()));
            break;
        case 'I':
        case 'L':
            v.kind = ValueKind::Integer;
            v.integer = quint32(readInt(readHead()));
            break;
        case 'f':
        case 'd': {
            v.kind = ValueKind::Real;
            const signed char head = readHead();
            // Without the tag the number is stored as an integer, so 3.0 can take one byte.
            if (head == kTagReal)
                v.real = n.code == 'f' ? double(readRaw<float>()) : readRaw<double>();
            else
                v.real = double(readInt(head));
            break;
        }
        case '@': {
            // A new object's values follow the value that holds it.
            const size_t at = m_values.size();
            // The holder goes in first so that the contents follow it. It is filled in by index
            // afterwards, as the list may have moved.
            m_values.push_back(v);
            const int object = readObject(readHead(), depth + 1);
            FlatValue &held = m_values[at];
            held.link.ref = object;
            held.kind = object >= 0 ? ValueKind::Object : ValueKind::Nil;
            // A new string object with one '+' value has a span of 1. A back-reference has read no
            // values and has a span of 0; its contents stay where the object was first read.
            held.link.span = object >= 0 ? int(m_values.size() - at - 1) : 0;
            return;
        }
        case '#':
            v.link.ref = readClass(readHead());
            v.kind = v.link.ref >= 0 ? ValueKind::Class : ValueKind::Nil;
            break;
        case '*': {
            const signed char head = readHead();
            if (head == kTagNil)
                break; // nil
            v.kind = ValueKind::CString;
            if (head == kTagNew) {
                const uchar *at = m_p;
                const int index = readSharedString(readHead());
                if (index < 0)
                    fail(QStringLiteral("nil C string"), at);
                // C strings share the table with objects and classes, so a new one takes up an
                // index there even though its text lives among the shared strings.
                v.link.ref = int(m_out.table.size());
                Entry e;
                e.kind = EntryKind::CString;
                e.first = index;
                pushEntry(e);
            } else {
                const uchar *at = m_p - 1;
                const int index = readReferenceIndex(head, m_out.table.size(), "object");
                if (m_out.table[size_t(index)].kind != EntryKind::CString)
                    fail(QStringLiteral("C string reference to a non-string entry %1").arg(index),
                         at);
                v.link.ref = index;
                v.referredBack = true;
            }
            break;
        }
        case '%':
        case ':': {
            // Unlike for '*', ref is here an index into the shared strings, not into the table,
            // although the kind is the same.
            const int index = readSharedString(readHead());
            if (index >= 0) {
                v.kind = ValueKind::CString;
                v.link.ref = index;
            }
            break;
        }
        case '+': {
            const signed char head = readHead();
            if (head == kTagNil)
                break;
            const uchar *at = m_p - 1;
            const qint64 length = readInt(head);
            if (length < 0 || length > remaining())
                fail(QStringLiteral("string length %1 runs past the end of the data").arg(length),
                     at);
            v.kind = ValueKind::Bytes;
            // Bytes values have no nested values, so span is free to hold the offset in the data
            // while ref holds the length.
            v.link.span = int(take(length) - m_begin);
            v.link.ref = int(length);
            break;
        }
        case '!':
            v.kind = ValueKind::Ignored;
            break;
        case '[': {
            const TypeNode &element = n.children.front();
            if (n.count > remaining())
                fail(QStringLiteral("array of %1 runs past the end of the data").arg(n.count));
            // Byte arrays become one value that refers to the data, so "[5c]" adds a single value
            // to the list instead of six.
            if (element.code == 'c' || element.code == 'C') {
                v.kind = ValueKind::Bytes;
                v.link.span = int(take(n.count) - m_begin);
                v.link.ref = int(n.count);
                break;
            }
            if (depth >= kMaxDepth)
                fail(QStringLiteral("values nested deeper than %1").arg(kMaxDepth));
            v.kind = ValueKind::Array;
            v.link.ref = int(n.count);
            const size_t at = m_values.size();
            m_values.push_back(v);
            for (qint64 i = 0; i < n.count; ++i)
                readValue(element, depth + 1);
            // Counts the values at all levels below the array, so a step of 1 + span lands on the
            // value after it.
            m_values[at].link.span = int(m_values.size() - at - 1);
            return;
        }
        case '{': {
            if (depth >= kMaxDepth)
                fail(QStringLiteral("values nested deeper than %1").arg(kMaxDepth));
            v.kind = ValueKind::Struct;
            v.link.ref = int(n.children.size());
            const size_t at = m_values.size();
            m_values.push_back(v);
            for (const TypeNode &field : n.children)
                readValue(field, depth + 1);
            m_values[at].link.span = int(m_values.size() - at - 1);
            return;
        }
        default:
            fail(QStringLiteral("unsupported type code '%1'").arg(QLatin1Char(n.code)));
        }
        m_values.push_back(v);
    }

    void pushEntry(const Entry &e)
    {
        // Cannot happen within the size limit; checked all the same, as indexes must fit.
        if (Q_UNLIKELY(m_out.table.size() >= size_t(FlatArchive::kMaxEntries)))
            fail(QStringLiteral("more than %1 objects").arg(FlatArchive::kMaxEntries));
        m_out.table.push_back(e);
    }

    // Reads a class chain without recursion; -1 for nil.
    int readClass(signed char head)
    {
        int first = -1;
        int last = -1;
        const size_t firstOpened = m_out.table.size();
        size_t opened = 0;
        while (head == kTagNew) {
            if (opened >= size_t(kMaxDepth))
                fail(QStringLiteral("class chain longer than %1").arg(kMaxDepth));
            const int index = int(m_out.table.size());
            Entry cls;
            cls.kind = EntryKind::Class;
            // Entered before its superclass is read, so a new class comes ahead of a new
            // superclass: NSString at 1 puts NSObject at 2.
            pushEntry(cls);
            ++opened;
            const uchar *at = m_p;
            const int name = readSharedString(readHead());
            if (name < 0)
                fail(QStringLiteral("class without a name"), at);
            const qint64 version = readInt(readHead());
            Entry &e = m_out.table.mut(size_t(index));
            // For a class entry, first is the index of its name and end the index of its version,
            // unlike the value range of an object.
            e.first = name;
            e.end = int(m_out.classVersions.size());
            m_out.classVersions.push_back(version);
            if (last >= 0)
                m_out.table.mut(size_t(last)).cls = index;
            else
                first = index;
            last = index;
            // This head starts the superclass: a new class, nil for the end of the chain, or a
            // reference to a class read before.
            head = readHead();
        }
        if (head != kTagNil) {
            const uchar *at = m_p - 1;
            const int index = readReferenceIndex(head, m_out.table.size(), "class");
            // The entry must be a class and must be older than this chain. Otherwise following the
            // superclass links could go round without end.
            const Entry e = m_out.table[size_t(index)];
            if (e.kind != EntryKind::Class)
                fail(
                    QStringLiteral("class reference to object %1, which is not a class").arg(index),
                    at);
            // The classes of this chain are the last entries: nothing else is read in between.
            if (size_t(index) >= firstOpened)
                fail(QStringLiteral("class chain loops back to class %1").arg(index), at);
            if (last >= 0)
                m_out.table.mut(size_t(last)).cls = index;
            else
                first = index;
        }
        return first;
    }

    int readObject(signed char head, int depth)
    {
        if (head == kTagNil)
            return -1;
        if (head != kTagNew) {
            const uchar *at = m_p - 1;
            const int index = readReferenceIndex(head, m_out.table.size(), "object");
            if (m_out.table[size_t(index)].kind != EntryKind::Object)
                fail(QStringLiteral("object reference to entry %1, which is not an object")
                         .arg(index),
                     at);
            return index;
        }
        if (depth > kMaxDepth)
            fail(QStringLiteral("objects nested deeper than %1").arg(kMaxDepth), m_p - 1);
        const int index = int(m_out.table.size());
        // The index is claimed before the class and the contents are read, so an object comes
        // ahead of everything new inside it, and its contents may refer back to it. The kind is
        // not set later, so a fresh Entry has to be of kind Object.
        pushEntry(Entry());
        const uchar *at = m_p;
        const int cls = readClass(readHead());
        if (cls < 0)
            fail(QStringLiteral("object without a class"), at);
        m_out.table.mut(size_t(index)).cls = cls;
        if (m_version == 3)
            readInt(readHead()); // old streams keep one more number after the class chain
        m_out.table.mut(size_t(index)).first = int(m_values.size());
        // The root object is the archive's first entry, read at depth 1.
        const bool root = m_groups && index == 0 && depth == 1;
        for (signed char h = readHead(); h != kTagEnd; h = readHead()) {
            // The size is read anew for every group, so values released between groups leave no
            // gap.
            const int first = int(m_values.size());
            readGroup(h, depth);
            if (root && !m_groups->groupRead(m_out, first))
                fail(QStringLiteral("the root object's content was refused"));
        }
        m_out.table.mut(size_t(index)).end = int(m_values.size());
        return index;
    }
};

} // namespace

QByteArrayView FlatArchive::className(int object) const
{
    if (object < 0 || size_t(object) >= table.size() ||
        table[size_t(object)].kind != EntryKind::Object)
        return {};
    return classNameOf(table[size_t(object)].cls);
}

QByteArrayView FlatArchive::groupTypes(int index) const
{
    // `index` should be the first value of a group, as longTypes is set there alone. In the short
    // case the view points at the type inside the value list and is valid while that list is
    // unchanged.
    const FlatValue &v = values[size_t(index)];
    if (!v.longTypes)
        return {&v.type, 1};
    const auto at =
        std::lower_bound(longGroupTypes.begin(), longGroupTypes.end(), index,
                         [](const LongGroupTypes &g, int value) { return g.value < value; });
    return string(at->types);
}

int FlatArchive::rootObject() const
{
    // The root counts when it is a single value of type "@"; a group such as "@i" gives -1, and so
    // does a nil root.
    if (rootEnd <= rootFirst || nextValue(rootFirst) != rootEnd ||
        groupTypes(rootFirst) != QByteArrayView("@"))
        return -1;
    const FlatValue &v = values[size_t(rootFirst)];
    return v.kind == ValueKind::Object ? v.link.ref : -1;
}

bool FlatRef::isClass(const char *name) const
{
    if (isNil() || size_t(index) >= archive->table.size())
        return false;
    const FlatArchive::Entry e = archive->table[size_t(index)];
    if (e.kind != FlatArchive::EntryKind::Object)
        return false;
    // Answers are remembered by the address of `name`, not its text, so the name must be a string
    // that keeps its place and content, such as a literal. Questions that fall on the same slot
    // replace each other's answer.
    FlatArchive::ClassAnswer &answer =
        archive
            ->classAnswers[(quintptr(name) / 8 ^ quintptr(e.cls)) % archive->classAnswers.size()];
    if (answer.name == name && answer.cls == e.cls)
        return answer.is;
    const QByteArrayView own = archive->classNameOf(e.cls);
    const size_t length = std::strlen(name);
    const bool is = size_t(own.size()) == length && std::memcmp(own.data(), name, length) == 0;
    answer = {name, e.cls, is};
    return is;
}

qint64 FlatRef::classVersion() const
{
    return isNil() ? 0 : archive->versionOf(entry().cls);
}

// Drops the values from firstValue on, while table entries keep their places so that later
// references still find the right index. An object below firstEntry keeps its value range, so both
// numbers must mark the same point in the reading. A firstValue outside the list leaves everything
// as it was.
void FlatArchive::releaseFrom(int firstValue, int firstEntry)
{
    if (firstValue < 0 || size_t(firstValue) >= values.size())
        return;
    values.resize(size_t(firstValue));
    // The list is sorted by value, so the ones to drop are at its end.
    while (!longGroupTypes.empty() && longGroupTypes.back().value >= firstValue)
        longGroupTypes.pop_back();
    table.releaseObjectsFrom(size_t(std::max(firstEntry, 0)));
}

// Back to whole entries; does not happen while reading, which completes an entry before it is
// released.
void FlatArchive::EntryTable::makeWhole(Chunk &c)
{
    // The class is all that was kept. makeSmall() accepts just objects with first and end at 0,
    // which a fresh Entry must match.
    c.entries.resize(kChunk);
    for (size_t i = 0; i < kChunk; ++i)
        c.entries[i].cls = m_releasedClasses[c.classes[i]];
    c.classes.reset();
}

void FlatArchive::EntryTable::releaseObjectsFrom(size_t first)
{
    for (size_t i = first; i < m_size; ++i) {
        Chunk &c = m_chunks[i >> kChunkBits];
        if (c.classes) {
            // Sets i to the chunk's last entry, and ++i then moves on to the next chunk: were
            // chunks 8 entries long, 10 would become 15 and then 16.
            i |= kChunk - 1; // small already: every entry is an empty object
            continue;
        }
        Entry &e = c.entries[i & (kChunk - 1)];
        // Classes and C strings keep their fields, since objects read later may refer to them.
        if (e.kind == EntryKind::Object)
            e.first = e.end = 0;
    }
    // A last chunk that is not full is left out, as it can still grow. A refusal by makeSmall()
    // leaves the chunk whole, so its answer is not needed.
    for (size_t chunk = first >> kChunkBits; chunk < (m_size >> kChunkBits); ++chunk)
        if (!m_chunks[chunk].classes)
            makeSmall(m_chunks[chunk]);
}

// Replaces a chunk of empty objects by one byte per entry, an index into m_releasedClasses. An
// entry of another kind, or an object that still has values, keeps the chunk as it is.
bool FlatArchive::EntryTable::makeSmall(Chunk &c)
{
    auto classes = std::make_unique<uchar[]>(kChunk);
    // A chunk's objects are of a few classes, mostly the same as the last one's.
    size_t last = 0;
    for (size_t i = 0; i < kChunk; ++i) {
        const Entry &e = c.entries[i];
        if (e.kind != EntryKind::Object || e.first != 0 || e.end != 0)
            return false;
        if (last >= m_releasedClasses.size() || m_releasedClasses[last] != e.cls) {
            const auto known =
                std::find(m_releasedClasses.begin(), m_releasedClasses.end(), int(e.cls));
            if (known != m_releasedClasses.end()) {
                last = size_t(known - m_releasedClasses.begin());
            } else {
                // An index has to fit a byte, so the list stops at 256 classes, 0 to 255.
                if (m_releasedClasses.size() > 255)
                    return false;
                last = m_releasedClasses.size();
                m_releasedClasses.push_back(e.cls);
            }
        }
        classes[i] = uchar(last);
    }
    // Assigning a new vector gives the memory back, where clear() would keep the capacity.
    c.entries = std::vector<Entry>();
    c.classes = std::move(classes);
    return true;
}

// `groups` may be null, in which case the archive is read without callbacks. An empty answer means
// success.
QString readArchive(const QByteArray &data, FlatArchive &out, RootGroups *groups)
{
    return Reader(data, out, groups).read();
}

} // namespace ts
