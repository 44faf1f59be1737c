#include "common/typedstream/TypedStream.h"

#include "common/typedstream/Foundation.h"

#include <QHash>

#include <cmath>
#include <cstring>
#include <deque>
#include <optional>

namespace ts {

namespace {

constexpr char kSignatureLittle[] = "streamtyped";
constexpr char kSignatureBig[] = "typedstream";
constexpr int kSignatureLength = 11;
constexpr int kSystemVersion = 1000;

constexpr signed char kTagInt16 = -127;  // 81
constexpr signed char kTagInt32 = -126;  // 82
constexpr signed char kTagReal = -125;   // 83
constexpr signed char kTagNew = -124;    // 84
constexpr signed char kTagNil = -123;    // 85
constexpr signed char kTagEnd = -122;    // 86
constexpr signed char kTagInt64 = -121;  // 87
constexpr int kReferenceBias = 110;      // a reference to index n is written as n - 110
constexpr int kMaxTypeNesting = 64;

bool isTag(signed char b)
{
    return b <= -111; // 80 .. 91
}

// Collects the objects held by values so that a destructor can hand them on instead of
// releasing them (and everything they hold) recursively.
template <class Values>
void collectObjects(Values &values, std::vector<ObjectPtr> &out)
{
    for (Value &v : values) {
        if (v.object)
            out.push_back(std::move(v.object));
        if (!v.items.empty())
            collectObjects(v.items, out);
    }
}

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

struct TypeNode
{
    char code = 0;
    qint64 count = 0;              // arrays
    std::vector<TypeNode> children; // array element (one) or struct fields
};

class TypeParser
{
public:
    explicit TypeParser(const QByteArray &s) : m_s(s) {}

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
    const QByteArray &m_s;
    qsizetype m_pos = 0;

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
        switch (c) {
        case 'c': case 'C': case 'B': case 's': case 'S': case 'i': case 'I': case 'l':
        case 'L': case 'q': case 'Q': case 'f': case 'd': case '@': case '#': case '*':
        case '%': case ':': case '+': case '!':
            return true;
        case '[': {
            qint64 count = 0;
            bool digits = false;
            while (m_pos < m_s.size() && m_s[m_pos] >= '0' && m_s[m_pos] <= '9') {
                count = count * 10 + (m_s[m_pos++] - '0');
                digits = true;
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

class Reader
{
public:
    Reader(const QByteArray &data)
        : m_begin(reinterpret_cast<const uchar *>(data.constData())), m_p(m_begin),
          m_end(m_begin + data.size()), m_valueBudget(qint64(data.size()) * 2 + 1024)
    {
    }

    ReadResult read()
    {
        ReadResult result;
        try {
            readHeader();
            result.streamerVersion = m_version;
            result.bigEndian = m_bigEndian;
            result.root = readGroup(readHead(), 0);
            if (m_p != m_end)
                fail(QStringLiteral("unexpected data after the root value"));
        } catch (const ReadError &e) {
            result = ReadResult();
            result.error = QStringLiteral("%1 at byte %2").arg(e.message).arg(e.offset);
        }
        return result;
    }

private:
    enum class EntryKind { Object, Class, CString };
    struct Entry
    {
        EntryKind kind;
        ObjectPtr object;
        ClassPtr cls;
        QByteArray string;
        bool inProgress = false;
    };

    const uchar *m_begin;
    const uchar *m_p;
    const uchar *m_end;
    qint64 m_valueBudget;
    bool m_bigEndian = false;
    int m_version = 4;
    std::vector<QByteArray> m_strings;
    std::vector<std::shared_ptr<const std::vector<TypeNode>>> m_parsedTypes; // by string index
    std::deque<Entry> m_table; // grows without moving: no large reallocations

    [[noreturn]] void fail(const QString &message, const uchar *at = nullptr) const
    {
        throw ReadError{message, qint64((at ? at : m_p) - m_begin)};
    }

    qint64 remaining() const { return m_end - m_p; }

    const uchar *take(qint64 n)
    {
        if (n < 0 || n > remaining())
            fail(QStringLiteral("unexpected end of data (%1 more bytes needed)").arg(n));
        const uchar *at = m_p;
        m_p += n;
        return at;
    }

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

    signed char readHead() { return static_cast<signed char>(*take(1)); }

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

    qint64 readReferenceIndex(signed char head, size_t tableSize, const char *what)
    {
        const uchar *at = m_p - 1;
        const qint64 index = readInt(head) + kReferenceBias;
        if (index < 0 || index >= qint64(tableSize))
            fail(QStringLiteral("reference to undefined %1 %2").arg(QLatin1String(what)).arg(index),
                 at);
        return index;
    }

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
    qint64 readSharedString(signed char head)
    {
        if (head == kTagNil)
            return -1;
        if (head == kTagNew) {
            const qint64 length = readCount("string length");
            const uchar *bytes = take(length);
            m_strings.emplace_back(reinterpret_cast<const char *>(bytes), qsizetype(length));
            return qint64(m_strings.size()) - 1;
        }
        return readReferenceIndex(head, m_strings.size(), "shared string");
    }

    std::shared_ptr<const std::vector<TypeNode>> typesAt(qint64 index, const uchar *at)
    {
        if (m_parsedTypes.size() < m_strings.size())
            m_parsedTypes.resize(m_strings.size());
        auto &slot = m_parsedTypes[size_t(index)];
        if (!slot) {
            auto parsed = TypeParser(m_strings[size_t(index)]).parseAll();
            if (!parsed)
                fail(QStringLiteral("unsupported type string \"%1\"")
                         .arg(QString::fromLatin1(m_strings[size_t(index)].left(40))),
                     at);
            slot = std::make_shared<const std::vector<TypeNode>>(std::move(*parsed));
        }
        return slot;
    }

    Group readGroup(signed char head, int depth)
    {
        const uchar *at = m_p - 1;
        const qint64 index = readSharedString(head);
        if (index < 0)
            fail(QStringLiteral("nil type string"), at);
        Group g;
        g.types = m_strings[size_t(index)];
        // Held by pointer: reading the values may add strings and grow the parse cache.
        const auto nodes = typesAt(index, at);
        g.values.reserve(nodes->size());
        for (const TypeNode &n : *nodes)
            g.values.push_back(readValue(n, depth));
        return g;
    }

    Value readValue(const TypeNode &n, int depth)
    {
        if (--m_valueBudget < 0)
            fail(QStringLiteral("too many values for the size of the data"));
        Value v;
        v.type = n.code;
        switch (n.code) {
        case 'c':
            v.kind = Value::Kind::Integer;
            v.integer = static_cast<signed char>(*take(1));
            return v;
        case 'C':
        case 'B':
            v.kind = Value::Kind::Integer;
            v.integer = *take(1);
            return v;
        case 's':
        case 'i':
        case 'l':
        case 'q':
            v.kind = Value::Kind::Integer;
            v.integer = readInt(readHead());
            return v;
        case 'S':
            v.kind = Value::Kind::Integer;
            v.integer = quint16(readInt(readHead()));
            return v;
        case 'I':
        case 'L':
            v.kind = Value::Kind::Integer;
            v.integer = quint32(readInt(readHead()));
            return v;
        case 'Q':
            v.kind = Value::Kind::Integer;
            v.integer = readInt(readHead());
            return v;
        case 'f':
        case 'd': {
            v.kind = Value::Kind::Real;
            const signed char head = readHead();
            if (head == kTagReal)
                v.real = n.code == 'f' ? double(readRaw<float>()) : readRaw<double>();
            else
                v.real = double(readInt(head));
            return v;
        }
        case '@':
            v.object = readObject(readHead(), depth + 1);
            v.kind = v.object ? Value::Kind::Object : Value::Kind::Nil;
            return v;
        case '#':
            v.cls = readClass(readHead());
            v.kind = v.cls ? Value::Kind::Class : Value::Kind::Nil;
            return v;
        case '*': {
            const signed char head = readHead();
            if (head == kTagNil)
                return v; // nil
            v.kind = Value::Kind::CString;
            if (head == kTagNew) {
                const uchar *at = m_p;
                const qint64 index = readSharedString(readHead());
                if (index < 0)
                    fail(QStringLiteral("nil C string"), at);
                v.bytes = m_strings[size_t(index)];
                m_table.push_back({EntryKind::CString, nullptr, nullptr, v.bytes});
            } else {
                const uchar *at = m_p - 1;
                const qint64 index = readReferenceIndex(head, m_table.size(), "object");
                const Entry &e = m_table[size_t(index)];
                if (e.kind != EntryKind::CString)
                    fail(QStringLiteral("C string reference to a non-string entry %1").arg(index),
                         at);
                v.bytes = e.string;
                v.integer = 1;
            }
            return v;
        }
        case '%':
        case ':': {
            const qint64 index = readSharedString(readHead());
            if (index >= 0) {
                v.kind = Value::Kind::CString;
                v.bytes = m_strings[size_t(index)];
            }
            return v;
        }
        case '+': {
            const signed char head = readHead();
            if (head == kTagNil)
                return v;
            const uchar *at = m_p - 1;
            const qint64 length = readInt(head);
            if (length < 0 || length > remaining())
                fail(QStringLiteral("string length %1 runs past the end of the data").arg(length),
                     at);
            v.kind = Value::Kind::Bytes;
            v.bytes = QByteArray(reinterpret_cast<const char *>(take(length)), qsizetype(length));
            return v;
        }
        case '!':
            v.kind = Value::Kind::Ignored;
            return v;
        case '[': {
            const TypeNode &element = n.children.front();
            if (n.count > remaining())
                fail(QStringLiteral("array of %1 runs past the end of the data").arg(n.count));
            if (element.code == 'c' || element.code == 'C') {
                v.kind = Value::Kind::Bytes;
                v.bytes = QByteArray(reinterpret_cast<const char *>(take(n.count)),
                                     qsizetype(n.count));
                return v;
            }
            if (depth >= kMaxDepth)
                fail(QStringLiteral("values nested deeper than %1").arg(kMaxDepth));
            v.kind = Value::Kind::Array;
            for (qint64 i = 0; i < n.count; ++i)
                v.items.push_back(readValue(element, depth + 1));
            return v;
        }
        case '{':
            if (depth >= kMaxDepth)
                fail(QStringLiteral("values nested deeper than %1").arg(kMaxDepth));
            v.kind = Value::Kind::Struct;
            for (const TypeNode &field : n.children)
                v.items.push_back(readValue(field, depth + 1));
            return v;
        default:
            fail(QStringLiteral("unsupported type code '%1'").arg(QLatin1Char(n.code)));
        }
    }

    // Reads a class chain without recursion; null for nil.
    ClassPtr readClass(signed char head)
    {
        ClassPtr first;
        Class *last = nullptr;
        std::vector<size_t> opened;
        while (head == kTagNew) {
            if (opened.size() >= size_t(kMaxDepth))
                fail(QStringLiteral("class chain longer than %1").arg(kMaxDepth));
            auto cls = std::make_shared<Class>();
            opened.push_back(m_table.size());
            m_table.push_back({EntryKind::Class, nullptr, cls, {}, true});
            const uchar *at = m_p;
            const qint64 name = readSharedString(readHead());
            if (name < 0)
                fail(QStringLiteral("class without a name"), at);
            cls->name = m_strings[size_t(name)];
            cls->version = readInt(readHead());
            if (last)
                last->superclass = cls;
            else
                first = cls;
            last = cls.get();
            head = readHead();
        }
        if (head != kTagNil) {
            const uchar *at = m_p - 1;
            const qint64 index = readReferenceIndex(head, m_table.size(), "class");
            const Entry &e = m_table[size_t(index)];
            if (e.kind != EntryKind::Class)
                fail(QStringLiteral("class reference to object %1, which is not a class")
                         .arg(index),
                     at);
            if (e.inProgress)
                fail(QStringLiteral("class chain loops back to class %1").arg(index), at);
            if (last)
                last->superclass = e.cls;
            else
                first = e.cls;
        }
        for (size_t i : opened)
            m_table[i].inProgress = false;
        return first;
    }

    ObjectPtr readObject(signed char head, int depth)
    {
        if (head == kTagNil)
            return nullptr;
        if (head != kTagNew) {
            const uchar *at = m_p - 1;
            const qint64 index = readReferenceIndex(head, m_table.size(), "object");
            const Entry &e = m_table[size_t(index)];
            if (e.kind != EntryKind::Object)
                fail(QStringLiteral("object reference to entry %1, which is not an object")
                         .arg(index),
                     at);
            return e.object;
        }
        if (depth > kMaxDepth)
            fail(QStringLiteral("objects nested deeper than %1").arg(kMaxDepth), m_p - 1);
        auto object = std::make_shared<Object>();
        object->archiveIndex = int(m_table.size());
        m_table.push_back({EntryKind::Object, object, nullptr, {}});
        const uchar *at = m_p;
        object->cls = readClass(readHead());
        if (!object->cls)
            fail(QStringLiteral("object without a class"), at);
        if (m_version == 3)
            readInt(readHead()); // old streams keep one more number after the class chain
        // Most objects write a handful of values: strings one, dates three, a record up to
        // eight. Room for them at once, so each group is moved in only once.
        object->groups.reserve(object->cls->name.startsWith("NS") ? 3 : 8);
        for (signed char h = readHead(); h != kTagEnd; h = readHead())
            object->groups.push_back(readGroup(h, depth));
        return object;
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Writer

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the writer assumes a little-endian host");

struct ArchiveWriter::Tables
{
    QHash<QByteArray, int> strings;
    int charStrings[256]; // one-character type strings, the most frequent: -1 until written
    QHash<const Object *, int> objects;
    QHash<QByteArray, int> classes;
    QHash<const Class *, int> classObjects; // the same classes by identity, looked up first
    QHash<QByteArray, int> cStrings;
    int stringCount = 0;
    int objectCount = 0;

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
    m_buffer.resize(std::max(m_buffer.size() * 2, m_size + n));
    m_data = m_buffer.data();
}

template <typename T> void ArchiveWriter::raw(T v)
{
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
    m_buffer.resize(m_size);
    QByteArray out = std::move(m_buffer);
    m_buffer = QByteArray();
    m_data = nullptr;
    m_size = 0;
    return out;
}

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
        const int index = m_tables->objectCount++;
        m_tables->classes.insert(c->name, index);
        m_tables->classObjects.insert(c, index);
        writeSharedString(c->name);
        writeInt(c->version);
    }
    put(char(kTagNil));
}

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
    if (m_depth >= kMaxDepth) {
        fail(QStringLiteral("objects nested deeper than %1").arg(kMaxDepth));
        return;
    }
    if (!o->cls) {
        fail(QStringLiteral("an object without a class"));
        return;
    }
    m_tables->objects.insert(o.get(), beginObject(o->cls));
    for (const Group &g : o->groups) {
        writeGroup(g);
        if (!ok()) {
            --m_depth;
            return;
        }
    }
    endObject();
}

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
                m_tables->cStrings.insert(v.bytes, m_tables->objectCount++);
                writeSharedString(v.bytes);
            }
        } else {
            writeSharedString(v.bytes);
        }
        break;
    case Value::Kind::Bytes:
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
    if (t_releaseDepth == 0 && !t_draining) {
        t_draining = true;
        while (!t_pending.empty()) {
            ObjectPtr next = std::move(t_pending.back());
            t_pending.pop_back();
            next.reset();
        }
        t_draining = false;
    }
}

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

ReadResult readArchive(const QByteArray &data)
{
    return Reader(data).read();
}

} // namespace ts
