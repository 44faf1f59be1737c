/*
 * Reads and writes typedstream archives, where one-byte heads introduce the data and repeats
 * become references to earlier entries. Reader checks the bytes and fills a FlatArchive of tables
 * linked by index; GraphBuilder then turns these into shared objects and classes, a step that
 * callers content with the flat form can leave out. ArchiveWriter takes whole values or single
 * calls, and finish hands over the bytes. Both directions number shared strings in one sequence
 * and objects, classes and C strings together in another, so entries must be registered in the
 * same order on both sides.
 */
#include "common/typedstream/TypedStream.h"

#include "common/typedstream/Foundation.h"

#include <QHash>

#include <cmath>
#include <cstring>
#include <deque>
#include <optional>

namespace ts {

namespace {

// The spelling of the signature tells the byte order of all multi-byte numbers after it. Both have
// 11 letters, and the length leaves out the terminating zero. The writer emits only the
// little-endian one.
constexpr char kSignatureLittle[] = "streamtyped";
constexpr char kSignatureBig[] = "typedstream";
constexpr int kSignatureLength = 11;
constexpr int kSystemVersion = 1000;

// A head byte is either a small number itself or a tag telling what follows. The tags lie at the
// bottom of the signed range, which leaves -110 to 127 for numbers stored in a single byte.
constexpr signed char kTagInt16 = -127;  // 81
constexpr signed char kTagInt32 = -126;  // 82
constexpr signed char kTagReal = -125;   // 83
constexpr signed char kTagNew = -124;    // 84
constexpr signed char kTagNil = -123;    // 85
constexpr signed char kTagEnd = -122;    // 86
constexpr signed char kTagInt64 = -121;  // 87
// Index 0 thus becomes -110, the lowest byte that is not a tag, and the first 238 entries can be
// referenced in one byte: index 237 is written as 127, while 238 becomes 128 and takes tag 81 plus
// two bytes.
constexpr int kReferenceBias = 110;      // a reference to index n is written as n - 110
// Bounds the recursion of the type parser, separately from kMaxDepth, which bounds objects and
// values.
constexpr int kMaxTypeNesting = 64;

// Covers the whole reserved range, including bytes with no constant above. A head such as -120 is
// therefore refused by readInt as an unexpected tag instead of being taken for a number.
bool isTag(signed char b)
{
    return b <= -111; // 80 .. 91
}

// Collects the objects held by values so that a destructor can hand them on instead of
// releasing them (and everything they hold) recursively.
template <class Values>
void collectObjects(Values &values, std::vector<ObjectPtr> &out)
{
    // A moved-from pointer is null, so clearing the values afterwards releases no object. The
    // recursion follows the items of arrays and structs but does not enter the objects it finds.
    for (Value &v : values) {
        if (v.object)
            out.push_back(std::move(v.object));
        if (!v.items.empty())
            collectObjects(v.items, out);
    }
}

// State of Object's destructor: how many nested releases may use the call stack, how deep this
// thread is now, whether its outermost destructor is already working through the queue, and the
// queue itself. Being per thread, it needs no lock.
constexpr int kRecursiveRelease = 256;
thread_local int t_releaseDepth = 0;
thread_local bool t_draining = false;
thread_local std::vector<ObjectPtr> t_pending;

// ---------------------------------------------------------------------------------------------
// Reader

struct ReadError
{
    QString message;
    qint64 offset;
};

// One parsed type. "[3{=id}]" gives a '[' node with count 3 and a single '{' child, which in turn
// has the children 'i' and 'd'.
struct TypeNode
{
    char code = 0;
    qint64 count = 0;              // arrays
    std::vector<TypeNode> children; // array element (one) or struct fields
};

// Recursive descent parser for type strings. It works on a view, so the characters must outlive
// it, but the nodes it returns hold no pointers into them.
class TypeParser
{
public:
    explicit TypeParser(QByteArrayView s) : m_s(s) {}

    // A string may list several types in a row: "i@" gives two nodes, one for each value of the
    // group. An empty string is an error, so a group that was read has at least one value.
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

    // Parses one type at m_pos and leaves m_pos behind it. The test against 0 in the qualifier
    // loop is needed because strchr also finds the terminating zero of its list, so a zero byte
    // would otherwise be skipped as a qualifier.
    bool parseOne(TypeNode &n, int nesting)
    {
        if (nesting > kMaxTypeNesting)
            return false;
        // Method qualifiers (const, in, out ...) carry no data.
        while (m_pos < m_s.size() && std::strchr("rnNoORV", m_s[m_pos]) && m_s[m_pos] != 0)
            ++m_pos;
        if (m_pos >= m_s.size())
            return false;
        const char c = m_s[m_pos++];
        n.code = c;
        // The codes accepted here are those readValue has a case for; a new code has to be added
        // in both places.
        switch (c) {
        case 'c': case 'C': case 'B': case 's': case 'S': case 'i': case 'I': case 'l':
        case 'L': case 'q': case 'Q': case 'f': case 'd': case '@': case '#': case '*':
        case '%': case ':': case '+': case '!':
            return true;
        case '[': {
            qint64 count = 0;
            bool digits = false;
            // The limit is checked after each digit, so the 64-bit sum cannot overflow however
            // many digits follow, and the count later fits the int fields of FlatValue. "[12c]"
            // leaves 12 here with m_pos on the 'c'.
            while (m_pos < m_s.size() && m_s[m_pos] >= '0' && m_s[m_pos] <= '9') {
                count = count * 10 + (m_s[m_pos++] - '0');
                digits = true;
                if (count > std::numeric_limits<qint32>::max())
                    return false;
            }
            // An array must state its length: the data holds no count of its own for readValue to
            // fall back on.
            if (!digits)
                return false;
            n.count = count;
            TypeNode element;
            if (!parseOne(element, nesting + 1))
                return false;
            n.children.push_back(std::move(element));
            return m_pos < m_s.size() && m_s[m_pos++] == ']';
        }
        // The struct's name is skipped up to '='. "{P=dd}" gives two 'd' children; "{P}" has no
        // '=' and gives a struct without fields.
        case '{': {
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

// Walks the bytes once from front to back and appends what it finds to the FlatArchive. References
// may point only to entries already in the tables, so a single pass is enough to check them.
class Reader
{
public:
    Reader(const QByteArray &data, FlatArchive &out)
        : m_begin(reinterpret_cast<const uchar *>(data.constData())), m_p(m_begin),
          m_end(m_begin + data.size()), m_valueBudget(qint64(data.size()) * 2 + 1024), m_out(out)
    {
        // Whatever the archive held before is dropped. Bytes values are stored as an offset and a
        // length into the caller's data, which must therefore stay alive and unchanged as long as
        // the archive is used.
        m_out = FlatArchive();
        m_out.data = data.constData();
        // A store spends roughly a value per seven bytes and an object per twenty.
        m_out.values.reserve(size_t(data.size() / 8));
        m_out.groups.reserve(size_t(data.size() / 8));
        m_out.table.reserve(size_t(data.size() / 20));
    }

    // Returns an empty string on success. On failure the archive is reset, so a caller doesn't see
    // half-filled tables, and the message ends with the byte position.
    QString read()
    {
        try {
            readHeader();
            m_out.streamerVersion = m_version;
            m_out.bigEndian = m_bigEndian;
            readGroup(readHead(), 0);
            if (m_p != m_end)
                fail(QStringLiteral("unexpected data after the root value"));
            // Every object has moved its own groups and values off the stacks by now, so what
            // remains is the root group and its values. They go behind those of all objects, and
            // the root's range, which began at 0 on the stack, shifts by the same amount.
            FlatGroup root = m_groupStack.front();
            const int offset = int(m_out.values.size());
            m_out.values.insert(m_out.values.end(), m_valueStack.begin(), m_valueStack.end());
            root.firstValue += offset;
            root.endValue += offset;
            m_out.root = root;
        } catch (const ReadError &e) {
            m_out = FlatArchive();
            return QStringLiteral("%1 at byte %2").arg(e.message).arg(e.offset);
        }
        return {};
    }

private:
    using EntryKind = FlatArchive::EntryKind;
    using Entry = FlatArchive::Entry;
    using FlatGroup = FlatArchive::FlatGroup;
    using FlatValue = FlatArchive::FlatValue;

    const uchar *m_begin;
    const uchar *m_p;
    const uchar *m_end;
    // Counts down by one with each call of readValue, including those for array items and struct
    // fields.
    qint64 m_valueBudget;
    FlatArchive &m_out;
    bool m_bigEndian = false;
    int m_version = 4;
    // Runs parallel to m_out.strings: each new string adds one slot here, null until the string is
    // first used as a type. The deque keeps its elements in place when it grows at the end, so
    // these pointers stay valid.
    std::vector<const std::vector<TypeNode> *> m_parsedTypes; // by string index
    std::deque<std::vector<TypeNode>> m_typeLists;           // what they point to
    // The groups and values of the objects being read, innermost last. An object's own are
    // moved to the archive when it ends, so that they lie together there.
    std::vector<FlatGroup> m_groupStack;
    std::vector<FlatValue> m_valueStack;

    // Being noreturn, it may end a function that has to return a value. `at` names the start of
    // the offending item when the read position has already moved past it.
    [[noreturn]] void fail(const QString &message, const uchar *at = nullptr) const
    {
        throw ReadError{message, qint64((at ? at : m_p) - m_begin)};
    }

    qint64 remaining() const { return m_end - m_p; }

    const uchar *take(qint64 n)
    {
        // Compares with the remaining length instead of advancing the pointer first, since a large
        // n could carry the pointer beyond the address range.
        if (n < 0 || n > remaining())
            fail(QStringLiteral("unexpected end of data (%1 more bytes needed)").arg(n));
        const uchar *at = m_p;
        m_p += n;
        return at;
    }

    // Copies bytewise because numbers in the stream are not aligned. The host is little-endian, so
    // only big-endian archives need their bytes reversed: 03 E8 is turned into E8 03 and read as
    // 1000.
    template <typename T> T readRaw()
    {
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
        if (m_p == m_end)
            take(1); // fails
        return static_cast<signed char>(*m_p++);
    }

    // Takes a head already consumed and reads the rest of the number, if there is one. The 16-bit
    // and 32-bit forms are sign-extended: 81 FF FF gives -1. In an error message, m_p - 1 is the
    // head itself.
    qint64 readInt(signed char head)
    {
        if (!isTag(head))
            return head;
        switch (head) {
        case kTagInt16:
            return readRaw<qint16>();
        case kTagInt32:
            return readRaw<qint32>();
        case kTagInt64:
            return readRaw<qint64>();
        default:
            fail(QStringLiteral("unexpected tag 0x%1 where a number belongs")
                     .arg(uchar(head), 2, 16, QLatin1Char('0')),
                 m_p - 1);
        }
    }

    // Reads a length that must be covered by bytes still to come, so a bad one is reported at its
    // own position before anything is taken.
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

    // Accepts only entries registered before this point, hence no forward references. With five
    // entries, head byte -108 gives index 2, while -105 gives 5 and is refused. The caller still
    // has to check that the entry is of the right kind.
    int readReferenceIndex(signed char head, size_t tableSize, const char *what)
    {
        const uchar *at = m_p - 1;
        const qint64 index = (isTag(head) ? readInt(head) : head) + kReferenceBias;
        if (Q_UNLIKELY(index < 0 || index >= qint64(tableSize)))
            fail(QStringLiteral("reference to undefined %1 %2").arg(QLatin1String(what)).arg(index),
                 at);
        return int(index);
    }

    // Byte order must be settled before the system version is read, as that number may take
    // several bytes. Its value is not kept.
    void readHeader()
    {
        const uchar version = *take(1);
        if (version != 3 && version != 4)
            fail(QStringLiteral("not a typedstream archive (streamer version %1)").arg(version), m_p - 1);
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
            m_parsedTypes.push_back(nullptr);
            return int(m_parsedTypes.size()) - 1;
        }
        return readReferenceIndex(head, m_parsedTypes.size(), "shared string");
    }

    // Parses on first use only, because the table also holds class names, which need not be valid
    // types. Later groups with the same string take the cached nodes.
    const std::vector<TypeNode> *typesAt(int index, const uchar *at)
    {
        // A reference into the vector, so nothing may add a shared string before the slot is set;
        // the parser doesn't.
        const std::vector<TypeNode> *&slot = m_parsedTypes[size_t(index)];
        if (Q_UNLIKELY(!slot)) {
            const QByteArrayView types = m_out.string(index);
            auto parsed = TypeParser(types).parseAll();
            if (!parsed)
                fail(QStringLiteral("unsupported type string \"%1\"")
                         .arg(QString::fromLatin1(types.first(std::min<qsizetype>(40, types.size())))),
                     at);
            m_typeLists.push_back(std::move(*parsed));
            slot = &m_typeLists.back();
        }
        return slot;
    }

    // Reads one group onto the group stack.
    void readGroup(signed char head, int depth)
    {
        // The head has already been consumed, so the group starts one byte back.
        const uchar *at = m_p - 1;
        const int index = readSharedString(head);
        if (index < 0)
            fail(QStringLiteral("nil type string"), at);
        FlatGroup g;
        g.types = index;
        // The group is pushed only after its values are read. Objects inside it truncate both
        // stacks to where they found them, so this start position still holds at the end.
        g.firstValue = int(m_valueStack.size());
        // Held by pointer: reading the values may add strings and grow the parse cache.
        const std::vector<TypeNode> *nodes = typesAt(index, at);
        for (const TypeNode &n : *nodes)
            readValue(n, depth);
        g.endValue = int(m_valueStack.size());
        m_groupStack.push_back(g);
    }

    // Moves an object's groups and values (from the given stack positions on) into the
    // archive, where they then lie together.
    void commit(size_t groupMark, size_t valueMark, int object)
    {
        // The shift from stack position to archive position. With 100 values in the archive and a
        // mark of 3, the shift is 97, and stack position 5 lands at 102.
        const int offset = int(m_out.values.size()) - int(valueMark);
        m_out.values.insert(m_out.values.end(), m_valueStack.begin() + qsizetype(valueMark),
                            m_valueStack.end());
        m_valueStack.resize(valueMark);
        // The reference is good only because nothing is added to the table in this method. Inner
        // objects commit first, so their groups come before those of the object containing them.
        Entry &e = m_out.table[size_t(object)];
        e.firstGroup = int(m_out.groups.size());
        for (size_t i = groupMark; i < m_groupStack.size(); ++i) {
            FlatGroup g = m_groupStack[i];
            g.firstValue += offset;
            g.endValue += offset;
            m_out.groups.push_back(g);
        }
        e.endGroup = int(m_out.groups.size());
        m_groupStack.resize(groupMark);
    }

    // Reads one value onto the value stack.
    void readValue(const TypeNode &n, int depth)
    {
        if (Q_UNLIKELY(--m_valueBudget < 0))
            fail(QStringLiteral("too many values for the size of the data"));
        FlatValue v;
        v.type = n.code;
        switch (n.code) {
        // Chars are raw bytes without a head, so a char of -124 is just 84 and no tag. Going
        // through readInt here would misread it.
        case 'c':
            v.kind = Value::Kind::Integer;
            v.integer = static_cast<signed char>(*take(1));
            break;
        case 'C':
        case 'B':
            v.kind = Value::Kind::Integer;
            v.integer = *take(1);
            break;
        case 's':
        case 'i':
        case 'l':
        case 'q':
            v.kind = Value::Kind::Integer;
            v.integer = readInt(readHead());
            break;
        // Unsigned numbers travel as their signed pattern, and the cast restores them: 65535 is
        // stored as -1, the single byte FF, and comes back as 65535.
        case 'S':
            v.kind = Value::Kind::Integer;
            v.integer = quint16(readInt(readHead()));
            break;
        case 'I':
        case 'L':
            v.kind = Value::Kind::Integer;
            v.integer = quint32(readInt(readHead()));
            break;
        // Here the signed pattern is kept, since the field itself is signed: the largest unsigned
        // 64-bit number appears as -1. The writer puts the same bits back.
        case 'Q':
            v.kind = Value::Kind::Integer;
            v.integer = readInt(readHead());
            break;
        case 'f':
        case 'd': {
            v.kind = Value::Kind::Real;
            // Any head other than the real tag means an integral value stored as an integer, so
            // 3.0 can be the single byte 03.
            const signed char head = readHead();
            if (head == kTagReal)
                v.real = n.code == 'f' ? double(readRaw<float>()) : readRaw<double>();
            else
                v.real = double(readInt(head));
            break;
        }
        case '@':
            v.ref = readObject(readHead(), depth + 1);
            v.kind = v.ref >= 0 ? Value::Kind::Object : Value::Kind::Nil;
            break;
        case '#':
            v.ref = readClass(readHead());
            v.kind = v.ref >= 0 ? Value::Kind::Class : Value::Kind::Nil;
            break;
        // C strings take part in two numberings: the characters are a shared string, and each new
        // one also gets an entry in the object table, to which `ref` points. For '%' and ':'
        // below, `ref` is the shared string index instead.
        case '*': {
            const signed char head = readHead();
            if (head == kTagNil)
                break; // nil
            v.kind = Value::Kind::CString;
            if (head == kTagNew) {
                const uchar *at = m_p;
                const int index = readSharedString(readHead());
                if (index < 0)
                    fail(QStringLiteral("nil C string"), at);
                v.ref = int(m_out.table.size());
                Entry e;
                e.kind = EntryKind::CString;
                e.name = index;
                m_out.table.push_back(e);
            } else {
                const uchar *at = m_p - 1;
                const int index = readReferenceIndex(head, m_out.table.size(), "object");
                if (m_out.table[size_t(index)].kind != EntryKind::CString)
                    fail(QStringLiteral("C string reference to a non-string entry %1").arg(index),
                         at);
                v.ref = index;
                // Marks a C string that was a reference, so that the writer refers back again
                // instead of adding a new entry.
                v.integer = 1;
            }
            break;
        }
        case '%':
        case ':': {
            const int index = readSharedString(readHead());
            if (index >= 0) {
                v.kind = Value::Kind::CString;
                v.ref = index;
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
            v.kind = Value::Kind::Bytes;
            // The position in the data goes into `integer` and the length into `ref`, without
            // copying any bytes.
            v.integer = take(length) - m_begin;
            v.ref = int(length);
            break;
        }
        case '!':
            v.kind = Value::Kind::Ignored;
            break;
        case '[': {
            const TypeNode &element = n.children.front();
            if (n.count > remaining())
                fail(QStringLiteral("array of %1 runs past the end of the data").arg(n.count));
            // Char arrays are one run of raw bytes. Handled as a whole, they cost one value of the
            // budget instead of one per byte, and no nesting level.
            if (element.code == 'c' || element.code == 'C') {
                v.kind = Value::Kind::Bytes;
                v.integer = take(n.count) - m_begin;
                v.ref = int(n.count);
                break;
            }
            if (depth >= kMaxDepth)
                fail(QStringLiteral("values nested deeper than %1").arg(kMaxDepth));
            v.kind = Value::Kind::Array;
            v.ref = int(n.count);
            // The index is kept, not a reference, because reading the items may move the stack's
            // memory. The span is filled in last: "[2{=ii}]" holds two structs of two ints, so its
            // span is 6 while `ref` is 2.
            const size_t at = m_valueStack.size();
            m_valueStack.push_back(v);
            for (qint64 i = 0; i < n.count; ++i)
                readValue(element, depth + 1);
            m_valueStack[at].span = int(m_valueStack.size() - at - 1);
            return;
        }
        case '{': {
            if (depth >= kMaxDepth)
                fail(QStringLiteral("values nested deeper than %1").arg(kMaxDepth));
            v.kind = Value::Kind::Struct;
            v.ref = int(n.children.size());
            const size_t at = m_valueStack.size();
            m_valueStack.push_back(v);
            for (const TypeNode &field : n.children)
                readValue(field, depth + 1);
            m_valueStack[at].span = int(m_valueStack.size() - at - 1);
            return;
        }
        default:
            fail(QStringLiteral("unsupported type code '%1'").arg(QLatin1Char(n.code)));
        }
        m_valueStack.push_back(v);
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
            // Set until the whole chain is read, so that a closing reference to one of these
            // classes is recognised as a loop and refused. Walks along the finished chains
            // therefore end.
            cls.inProgress = true;
            m_out.table.push_back(cls);
            ++opened;
            const uchar *at = m_p;
            const int name = readSharedString(readHead());
            if (name < 0)
                fail(QStringLiteral("class without a name"), at);
            const qint64 version = readInt(readHead());
            // Taken only after the last push_back of this round, which could have moved the entry.
            Entry &e = m_out.table[size_t(index)];
            e.name = name;
            e.version = version;
            if (last >= 0)
                m_out.table[size_t(last)].cls = index;
            else
                first = index;
            last = index;
            head = readHead();
        }
        if (head != kTagNil) {
            const uchar *at = m_p - 1;
            const int index = readReferenceIndex(head, m_out.table.size(), "class");
            const Entry &e = m_out.table[size_t(index)];
            if (e.kind != EntryKind::Class)
                fail(QStringLiteral("class reference to object %1, which is not a class")
                         .arg(index),
                     at);
            if (e.inProgress)
                fail(QStringLiteral("class chain loops back to class %1").arg(index), at);
            if (last >= 0)
                m_out.table[size_t(last)].cls = index;
            else
                first = index;
        }
        // A chain's new classes are the last entries: nothing else is read in between.
        for (size_t i = firstOpened; i < firstOpened + opened; ++i)
            m_out.table[i].inProgress = false;
        return first;
    }

    // Returns the table index, or -1 for nil. A new object gets its entry before its class and
    // contents are read, so that it has the right number and its contents may refer back to it.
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
        m_out.table.push_back(Entry());
        const uchar *at = m_p;
        const int cls = readClass(readHead());
        if (cls < 0)
            fail(QStringLiteral("object without a class"), at);
        // Each object that is read has a class, so GraphBuilder and className use this index
        // without testing it.
        m_out.table[size_t(index)].cls = cls;
        if (m_version == 3)
            readInt(readHead()); // old streams keep one more number after the class chain
        // Remember where the stacks stood: everything above these marks at the end tag belongs to
        // this object, as objects inside it have already removed theirs.
        const size_t groupMark = m_groupStack.size();
        const size_t valueMark = m_valueStack.size();
        for (signed char h = readHead(); h != kTagEnd; h = readHead())
            readGroup(h, depth);
        commit(groupMark, valueMark, index);
        return index;
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Writer

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the writer assumes a little-endian host");

// What has been written so far, by index. stringCount and objectCount are the next free indices
// and must advance exactly when the reader would add an entry, or every later reference points to
// the wrong one.
struct ArchiveWriter::Tables
{
    QHash<QByteArray, int> strings;
    int charStrings[256]; // one-character type strings, the most frequent: -1 until written
    // Keyed by address without holding the object. Objects given to writeObject must stay alive
    // until writing is done, since a new object at a reused address would be taken for the old
    // one.
    QHash<const Object *, int> objects;
    QHash<QByteArray, int> classes;
    QHash<const Class *, int> classObjects; // the same classes by identity, looked up first
    QHash<QByteArray, int> cStrings;
    int stringCount = 0;
    int objectCount = 0;

    Tables() { std::fill(std::begin(charStrings), std::end(charStrings), -1); }
};

// Writes the header at once: 04, 0B, the signature and 81 E8 03 for 1000, 16 bytes in all.
// Everything else follows directly.
ArchiveWriter::ArchiveWriter() : m_tables(std::make_unique<Tables>())
{
    reserveMore(4096);
    put(char(4));
    put(char(kSignatureLength));
    std::memcpy(grow(kSignatureLength), kSignatureLittle, kSignatureLength);
    writeInt(kSystemVersion);
}

ArchiveWriter::~ArchiveWriter() = default;

// The buffer's size is its capacity, and m_size counts the bytes used. Doubling keeps the number
// of reallocations low, and m_data has to be fetched anew because the memory may have moved.
void ArchiveWriter::reserveMore(qsizetype n)
{
    m_buffer.resize(std::max(m_buffer.size() * 2, m_size + n));
    m_data = m_buffer.data();
}

template <typename T> void ArchiveWriter::raw(T v)
{
    std::memcpy(grow(sizeof(T)), &v, sizeof(T)); // little-endian hosts only (checked above)
}

// Keeps the first error only; later ones are mostly its consequences. Writing may go on after it,
// as finish then returns nothing.
void ArchiveWriter::fail(const QString &message)
{
    if (m_error.isEmpty())
        m_error = message;
}

// Cuts off the spare capacity and hands the buffer over. The tables are not reset, so a writer
// serves for one archive. `error` may be null; on success it is set to an empty string.
QByteArray ArchiveWriter::finish(QString *error)
{
    if (m_depth != 0)
        fail(QStringLiteral("an object was begun but not ended"));
    if (error)
        *error = m_error;
    if (!m_error.isEmpty())
        return {};
    m_buffer.resize(m_size);
    QByteArray out = std::move(m_buffer);
    m_buffer = QByteArray();
    m_data = nullptr;
    m_size = 0;
    return out;
}

// Picks the shortest form: 100 takes one byte, 1000 takes tag 81 and two, 100000 takes tag 82 and
// four. Values beyond 32 bits have to go through writeLong.
void ArchiveWriter::writeInt(qint64 v)
{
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
        writeInt(qint64(v));
        return;
    }
    put(char(kTagReal));
    if (type == 'f')
        raw<float>(float(v));
    else
        raw<double>(v);
}

// Narrows to the width of the type first, so unsigned values become the signed pattern the reader
// expects: 4294967295 as 'I' is written as -1, in a single byte.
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
    writeInt(qint64(index) - kReferenceBias);
}

void ArchiveWriter::writeCountedBytes(const char *data, qsizetype size)
{
    writeInt(size);
    std::memcpy(grow(size), data, size_t(size));
}

// Strings of one character are looked up only in charStrings, the table beginGroup(char) also
// uses. Putting them in the hash as well would give one string two indices.
void ArchiveWriter::writeSharedString(const QByteArray &s)
{
    int *slot = nullptr;
    if (s.size() == 1) {
        slot = &m_tables->charStrings[uchar(s.front())];
        if (*slot >= 0) {
            writeReference(*slot);
            return;
        }
    } else {
        const auto it = m_tables->strings.constFind(s);
        if (it != m_tables->strings.constEnd()) {
            writeReference(it.value());
            return;
        }
    }
    const int index = m_tables->stringCount++;
    if (slot)
        *slot = index;
    else
        m_tables->strings.insert(s, index);
    put(char(kTagNew));
    writeCountedBytes(s.constData(), s.size());
}

// Shortcut for a one-character type, with the same effect on the numbering as writeSharedString
// but without building a QByteArray.
void ArchiveWriter::beginGroup(char type)
{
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

void ArchiveWriter::beginGroup(const QByteArray &types)
{
    writeSharedString(types);
}

// Writes a reference if this very class was seen before; otherwise goes up the chain until a name
// is known or the chain ends in nil. Classes are matched by name, so two instances with one name
// become one entry with the version written first.
void ArchiveWriter::writeClass(const ClassPtr &cls)
{
    if (cls) {
        const auto known = m_tables->classObjects.constFind(cls.get());
        if (known != m_tables->classObjects.constEnd()) {
            writeReference(known.value());
            return;
        }
    }
    for (const Class *c = cls.get(); c; c = c->superclass.get()) {
        const auto it = m_tables->classes.constFind(c->name);
        if (it != m_tables->classes.constEnd()) {
            m_tables->classObjects.insert(c, it.value());
            writeReference(it.value());
            return;
        }
        put(char(kTagNew));
        // The index is taken before moving on to the superclass: subclasses have lower numbers
        // than the new superclasses after them, just as readClass assigns them.
        const int index = m_tables->objectCount++;
        m_tables->classes.insert(c->name, index);
        m_tables->classObjects.insert(c, index);
        writeSharedString(c->name);
        writeInt(c->version);
    }
    put(char(kTagNil));
}

// The object takes its index before its class does, as in readObject. The result can be passed to
// writeReference; each call needs a matching endObject, or finish reports an error.
int ArchiveWriter::beginObject(const ClassPtr &cls)
{
    put(char(kTagNew));
    const int index = m_tables->objectCount++;
    writeClass(cls);
    ++m_depth;
    return index;
}

void ArchiveWriter::endObject()
{
    put(char(kTagEnd));
    --m_depth;
}

// Adds a new string object with each call; to share one, keep the returned index and write a
// reference. A null string becomes nil and returns -1, while an empty one is an object of length
// 0.
int ArchiveWriter::writeString(const QString &s)
{
    if (s.isNull()) {
        writeNil();
        return -1;
    }
    static const ClassPtr stringClass = foundationClass("NSString");
    const int index = beginObject(stringClass);
    beginGroup('+');
    // Plain ASCII goes straight in; anything else through the UTF-8 codec.
    const ushort *chars = s.utf16();
    // The number written counts bytes, not characters. For ASCII both are equal; "é" has one
    // character but is written with length 2.
    const qsizetype length = s.size();
    bool ascii = true;
    for (qsizetype i = 0; i < length && ascii; ++i)
        ascii = chars[i] < 0x80;
    if (ascii) {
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

void ArchiveWriter::writeObject(const ObjectPtr &o)
{
    if (!o) {
        writeNil();
        return;
    }
    const auto it = m_tables->objects.constFind(o.get());
    if (it != m_tables->objects.constEnd()) {
        writeReference(it.value());
        return;
    }
    // m_depth corresponds to the reader's depth: both accept an object at level kMaxDepth and
    // refuse the next.
    if (m_depth >= kMaxDepth) {
        fail(QStringLiteral("objects nested deeper than %1").arg(kMaxDepth));
        return;
    }
    if (!o->cls) {
        fail(QStringLiteral("an object without a class"));
        return;
    }
    // The index is recorded before the groups are written, so an object that contains itself,
    // directly or through others, ends in a reference instead of endless recursion.
    m_tables->objects.insert(o.get(), beginObject(o->cls));
    for (const Group &g : o->groups) {
        writeGroup(g);
        if (!ok()) {
            // Leaves the object without an end tag, as the archive is lost anyway, but keeps the
            // depth in balance.
            --m_depth;
            return;
        }
    }
    endObject();
}

// The values must match the type string in number, order and type; this is not checked. Only the
// empty cases that the reader would also reject are.
void ArchiveWriter::writeGroup(const Group &g)
{
    if (g.types.isEmpty() || g.values.empty()) {
        fail(QStringLiteral("a value group without types or values"));
        return;
    }
    writeSharedString(g.types);
    for (const Value &v : g.values)
        writeValue(v);
}

void ArchiveWriter::writeValue(const Value &v)
{
    switch (v.kind) {
    case Value::Kind::Nil:
        writeNil();
        break;
    case Value::Kind::Integer:
        writeInteger(v.type, v.integer);
        break;
    case Value::Kind::Real:
        writeReal(v.type, v.real);
        break;
    case Value::Kind::Object:
        writeObject(v.object);
        break;
    case Value::Kind::Class:
        writeClass(v.cls);
        break;
    case Value::Kind::CString:
        if (v.type == '*') {
            // C strings live in the object table; one that was referenced in the file (or
            // built in memory) refers back to an earlier equal one.
            const auto it = m_tables->cStrings.constFind(v.bytes);
            if (v.integer != 0 && it != m_tables->cStrings.constEnd()) {
                writeReference(it.value());
            } else {
                put(char(kTagNew));
                // Replaces the index of an equal string written earlier, so later references go to
                // the latest one.
                m_tables->cStrings.insert(v.bytes, m_tables->objectCount++);
                writeSharedString(v.bytes);
            }
        } else {
            writeSharedString(v.bytes);
        }
        break;
    case Value::Kind::Bytes:
        // Only '+' data carries its length. A byte array has it in the type string, so with
        // "[12c]" the value must hold exactly 12 bytes.
        if (v.type == '+')
            writeInt(v.bytes.size());
        std::memcpy(grow(v.bytes.size()), v.bytes.constData(), size_t(v.bytes.size()));
        break;
    case Value::Kind::Array:
    case Value::Kind::Struct:
        if (m_depth >= kMaxDepth) {
            fail(QStringLiteral("values nested deeper than %1").arg(kMaxDepth));
            return;
        }
        ++m_depth;
        for (const Value &item : v.items)
            writeValue(item);
        --m_depth;
        break;
    case Value::Kind::Ignored:
        break;
    }
}

// ---------------------------------------------------------------------------------------------

bool Class::isKindOf(const char *className) const
{
    int steps = 0;
    for (const Class *c = this; c && steps <= kMaxDepth; c = c->superclass.get(), ++steps) {
        if (c->name == className)
            return true;
    }
    return false;
}

// Leaves `kind` at its default, which stands for nil.
Value Value::nil(char type)
{
    Value v;
    v.type = type;
    return v;
}

Value Value::fromObject(const ObjectPtr &object)
{
    Value v;
    v.type = '@';
    if (object) {
        v.kind = Kind::Object;
        v.object = object;
    }
    return v;
}

Value Value::fromInteger(char type, qint64 i)
{
    Value v;
    v.kind = Kind::Integer;
    v.type = type;
    v.integer = i;
    return v;
}

Value Value::fromReal(char type, double d)
{
    Value v;
    v.kind = Kind::Real;
    v.type = type;
    v.real = d;
    return v;
}

Value Value::fromBytes(const QByteArray &bytes)
{
    Value v;
    v.kind = Kind::Bytes;
    v.type = '+';
    v.bytes = bytes;
    return v;
}

// The matching type string has to state the same number of bytes, for instance "[4c]" for four.
Value Value::fromByteArray(const QByteArray &bytes)
{
    Value v;
    v.kind = Kind::Bytes;
    v.type = '[';
    v.bytes = bytes;
    return v;
}

Value Value::fromCString(const QByteArray &string)
{
    Value v;
    v.kind = Kind::CString;
    v.type = '*';
    v.bytes = string;
    v.integer = 1; // refer back to an equal C string written before
    return v;
}

// Built once, so the frequent one-character types need no allocation. The reference stays valid
// for the whole run; the cast to uchar keeps codes above 127 from becoming negative indices.
const QByteArray &typeString(char code)
{
    static const std::vector<QByteArray> strings = [] {
        std::vector<QByteArray> v(256);
        for (int c = 0; c < 256; ++c)
            v[size_t(c)] = QByteArray(1, char(c));
        return v;
    }();
    return strings[uchar(code)];
}

Group Group::single(const QByteArray &types, Value value)
{
    Group g;
    g.types = types;
    g.values.push_back(std::move(value));
    return g;
}

// In a chain of 1000 objects, the first 256 are released by recursion. The 257th puts its
// successor in the queue, and the outermost destructor then starts afresh with that one at depth
// 0.
Object::~Object()
{
    // Short chains are released the ordinary way; past a few hundred levels the objects are
    // handed to the outermost destructor, which releases them one after another.
    if (t_releaseDepth < kRecursiveRelease) {
        ++t_releaseDepth;
        groups.clear();
        --t_releaseDepth;
    } else {
        for (Group &g : groups)
            collectObjects(g.values, t_pending);
        groups.clear();
    }
    // Objects released from this loop also run at depth 0; t_draining keeps them from starting a
    // loop of their own, so they only add to the queue.
    if (t_releaseDepth == 0 && !t_draining) {
        t_draining = true;
        while (!t_pending.empty()) {
            // Taken out of the queue before it is released, because its destructor may push to the
            // queue and move its memory.
            ObjectPtr next = std::move(t_pending.back());
            t_pending.pop_back();
            next.reset();
        }
        t_draining = false;
    }
}

// Empties every object reachable from the root, which breaks reference cycles that shared pointers
// alone would keep alive. Objects still held elsewhere lose their contents too. A second visit
// finds no groups, so cycles end the walk.
void dismantle(const ObjectPtr &root)
{
    std::vector<ObjectPtr> pending;
    if (root)
        pending.push_back(root);
    while (!pending.empty()) {
        const ObjectPtr o = std::move(pending.back());
        pending.pop_back();
        std::vector<Group> groups = std::move(o->groups);
        o->groups.clear();
        for (Group &g : groups)
            collectObjects(g.values, pending);
    }
}

// Null for a failed read, for a root that is not a single "@" value, and for a nil root.
ObjectPtr ReadResult::rootObject() const
{
    if (!ok() || root.types != "@" || root.values.size() != 1)
        return nullptr;
    return root.values.front().object;
}

QByteArray writeArchive(const ObjectPtr &root, QString *error)
{
    return writeArchiveGroup(Group::single("@", Value::fromObject(root)), error);
}

// The group's type is "@", so the root should be an object or nil value; other values go in groups
// of their own through writeArchiveGroup.
QByteArray writeArchive(const Value &root, QString *error)
{
    return writeArchiveGroup(Group::single("@", root), error);
}

QByteArray writeArchiveGroup(const Group &root, QString *error)
{
    ArchiveWriter w;
    w.writeGroup(root);
    return w.finish(error);
}

namespace {

// Turns an archive read flat into the object graph.
class GraphBuilder
{
public:
    explicit GraphBuilder(const FlatArchive &a) : m_a(a), m_strings(a.strings.size())
    {
        m_objects.resize(a.table.size());
        m_classes.resize(a.table.size());
        // Every object and class exists before any is filled in, so references (also to an
        // object that contains the referring one) resolve to the same pointer.
        for (size_t i = 0; i < a.table.size(); ++i) {
            if (a.table[i].kind == FlatArchive::EntryKind::Object) {
                m_objects[i] = std::make_shared<Object>();
                m_objects[i]->archiveIndex = int(i);
            } else if (a.table[i].kind == FlatArchive::EntryKind::Class) {
                m_classes[i] = std::make_shared<Class>();
            }
        }
        // Superclasses may lie before or after their subclasses in the table, so the links can be
        // set only now that all classes exist.
        for (size_t i = 0; i < a.table.size(); ++i) {
            const FlatArchive::Entry &e = a.table[i];
            if (e.kind == FlatArchive::EntryKind::Class) {
                Class &c = *m_classes[i];
                c.name = string(e.name);
                c.version = e.version;
                if (e.cls >= 0)
                    c.superclass = m_classes[size_t(e.cls)];
            }
        }
        for (size_t i = 0; i < a.table.size(); ++i) {
            const FlatArchive::Entry &e = a.table[i];
            if (e.kind != FlatArchive::EntryKind::Object)
                continue;
            Object &o = *m_objects[i];
            o.cls = m_classes[size_t(e.cls)];
            o.groups.reserve(size_t(e.endGroup - e.firstGroup));
            for (int g = e.firstGroup; g < e.endGroup; ++g)
                o.groups.push_back(group(a.groups[size_t(g)]));
        }
    }

    // Moves the objects out: nothing else holds them once the builder is gone.
    void release()
    {
        m_objects.clear();
        m_classes.clear();
    }

    // Each step skips a value together with everything nested in it, so only the group's direct
    // values are added here; value() adds the items below them.
    Group group(const FlatArchive::FlatGroup &g)
    {
        Group out;
        out.types = string(g.types);
        for (int v = g.firstValue; v < g.endValue;) {
            out.values.push_back(value(v));
            v += 1 + m_a.values[size_t(v)].span;
        }
        return out;
    }

private:
    const FlatArchive &m_a;
    std::vector<QByteArray> m_strings; // made once per shared string, then shared
    // Sized from m_strings, which must therefore be declared before it. A separate flag is needed
    // since an empty string could not be told from one not yet made.
    std::vector<bool> m_made = std::vector<bool>(m_strings.size());
    std::vector<ObjectPtr> m_objects;
    std::vector<ClassPtr> m_classes;

    const QByteArray &string(int index)
    {
        if (!m_made[size_t(index)]) {
            const QByteArrayView view = m_a.string(index);
            m_strings[size_t(index)] = QByteArray(view.data(), view.size());
            m_made[size_t(index)] = true;
        }
        return m_strings[size_t(index)];
    }

    // The value at `index` with its items (nested no deeper than the reader allowed).
    Value value(int index)
    {
        const FlatArchive::FlatValue &f = m_a.values[size_t(index)];
        Value v;
        v.kind = f.kind;
        v.type = f.type;
        switch (f.kind) {
        case Value::Kind::Nil:
        case Value::Kind::Ignored:
            break;
        case Value::Kind::Integer:
            v.integer = f.integer;
            break;
        case Value::Kind::Real:
            v.real = f.real;
            break;
        case Value::Kind::Object:
            v.object = m_objects[size_t(f.ref)];
            break;
        case Value::Kind::Class:
            v.cls = m_classes[size_t(f.ref)];
            break;
        case Value::Kind::CString:
            // For '*' the index leads through the table entry to the string; for '%' and ':' it is
            // the string's index itself.
            if (f.type == '*') {
                v.bytes = string(m_a.table[size_t(f.ref)].name);
                v.integer = f.integer;
            } else {
                v.bytes = string(f.ref);
            }
            break;
        case Value::Kind::Bytes: {
            const QByteArrayView bytes = m_a.bytes(f);
            v.bytes = QByteArray(bytes.data(), bytes.size());
            break;
        }
        case Value::Kind::Array:
        case Value::Kind::Struct:
            v.items.reserve(size_t(f.ref));
            // Take "{=i{=dd}i}" at index 0, with span 5: the direct items are at 1, 2 and 5, since
            // the inner struct at 2 has span 2 and the step from it is 3.
            for (int i = index + 1; i <= index + f.span;) {
                v.items.push_back(value(i));
                i += 1 + m_a.values[size_t(i)].span;
            }
            break;
        }
        return v;
    }
};

} // namespace

// Gives an empty view for -1, for indices outside the table and for entries that are classes or C
// strings, so callers may pass a value's `ref` unchecked.
QByteArrayView FlatArchive::className(int object) const
{
    if (object < 0 || size_t(object) >= table.size() || table[size_t(object)].kind != EntryKind::Object)
        return {};
    return string(table[size_t(table[size_t(object)].cls)].name);
}

bool FlatRef::isClass(const char *name) const
{
    const QByteArrayView own = className();
    const size_t length = std::strlen(name);
    // The lengths are compared first, so a name that merely begins with the other does not match
    // and memcmp stays within both. `name` must not be null.
    return !isNil() && size_t(own.size()) == length && std::memcmp(own.data(), name, length) == 0;
}

QString readFlatArchive(const QByteArray &data, FlatArchive &out)
{
    return Reader(data, out).read();
}

// The flat archive is only an intermediate step and goes away on return. On failure only `error`
// is filled in. A graph with cycles is not freed by dropping the result; dismantle is there to
// break them.
ReadResult readArchive(const QByteArray &data)
{
    ReadResult result;
    FlatArchive flat;
    result.error = readFlatArchive(data, flat);
    if (!result.ok())
        return result;
    result.streamerVersion = flat.streamerVersion;
    result.bigEndian = flat.bigEndian;
    GraphBuilder builder(flat);
    result.root = builder.group(flat.root);
    // Drops the builder's own pointers, which leaves the objects to the result. group() must not
    // be called after this, as it looks them up in the vectors cleared here.
    builder.release();
    return result;
}

} // namespace ts
