#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVarLengthArray>

#include <memory>
#include <vector>

// The typedstream container (the archive format of the stores): a self-describing object
// model that can hold any archive byte for byte, and its reader and writer.
//
// An archive is a graph of objects. Each object has a class chain (name and version of each
// class up to the root class) and the ordered groups of values its classes wrote: one group per
// coder call, each with the type string written for it ("@", "i", "d", "+", "[6c]", "@@") and
// one value per type in that string. Objects and classes are shared by pointer identity: the
// writer emits a back-reference when the same object (or a class of the same name) appears
// again, which is how two dates share one time-zone object in a store.
namespace ts {

struct Class;
struct Object;
using ClassPtr = std::shared_ptr<Class>;
using ObjectPtr = std::shared_ptr<Object>;

struct Class
{
    QByteArray name;
    qint64 version = 0;
    ClassPtr superclass; // null after the root class

    // True when this class or one of its superclasses is called `className`.
    bool isKindOf(const char *className) const;
};

// One value of a group. `type` is the value's own type code, the first character of its
// encoding ('@', 'i', 'd', '+', '[' for arrays, '{' for structs ...).
struct Value
{
    enum class Kind {
        Nil,     // nil object, class, C string or string ('@', '#', '*', '+', '%', ':')
        Integer, // c C B s S i I l L q Q; unsigned types hold their unsigned value
        Real,    // f d
        Object,  // '@'
        Class,   // '#'
        CString, // '*' (kept in the object table), '%' and ':' (shared strings)
        Bytes,   // '+' (length and bytes) and '[Nc]' / '[NC]' (raw bytes)
        Array,   // '[N<type>]' of anything but chars: `items`
        Struct,  // '{name=...}': `items`, field by field
        Ignored, // '!' writes nothing
    };

    Kind kind = Kind::Nil;
    char type = '@';
    qint64 integer = 0;
    double real = 0;
    ObjectPtr object;
    ClassPtr cls;
    QByteArray bytes;
    std::vector<Value> items;

    static Value nil(char type = '@');
    static Value fromObject(const ObjectPtr &object); // nil when object is null
    static Value fromInteger(char type, qint64 v);
    static Value fromReal(char type, double v);
    static Value fromBytes(const QByteArray &bytes);     // "+"
    static Value fromByteArray(const QByteArray &bytes); // "[Nc]"
    static Value fromCString(const QByteArray &string);  // "*"

    bool isNil() const { return kind == Kind::Nil; }
};

// The values written by one coder call.
// The type string of one single-character type code ("@", "i", "d" ...), shared so that
// building a group allocates nothing for it.
const QByteArray &typeString(char code);

// Nearly every group holds one value: it is kept inline, without an allocation of its own.
using ValueList = QVarLengthArray<Value, 1>;

struct Group
{
    QByteArray types; // as written: "@", "i", "@@", "[6c]"
    ValueList values; // one per type in `types`

    static Group single(const QByteArray &types, Value value);
};

struct Object
{
    Object() = default;
    explicit Object(ClassPtr c) : cls(std::move(c)) {}
    // Releases long chains of objects without recursing once per link.
    ~Object();
    Object(const Object &) = delete;
    Object &operator=(const Object &) = delete;

    ClassPtr cls;
    std::vector<Group> groups;
    // Where the reader found the object in the file's object table (objects, classes and
    // C strings numbered from 0 in order of appearance); -1 when built in memory.
    int archiveIndex = -1;

    QByteArray className() const { return cls ? cls->name : QByteArray(); }
    bool isKindOf(const char *className) const { return cls && cls->isKindOf(className); }
    void append(const QByteArray &types, Value value)
    {
        groups.push_back(Group::single(types, std::move(value)));
    }
    void append(char type, Value value) { append(typeString(type), std::move(value)); }
};

// Objects nested deeper than this are refused by the reader and the writer. Stores nest a
// handful of levels; the limit keeps the recursive reader far from the end of any stack, also
// in sanitizer builds whose frames are several times larger.
constexpr int kMaxDepth = 512;

struct ReadResult
{
    Group root;    // the root group as read ("@" and the root object in every store)
    QString error; // empty on success; otherwise it names the byte offset
    int streamerVersion = 0;
    bool bigEndian = false;

    bool ok() const { return error.isEmpty(); }
    // The root object, or null (nil root, non-object root or an error).
    ObjectPtr rootObject() const;
};

// Empties every object reachable from `root`. Objects that refer to each other in a circle
// (possible in any archive) keep each other alive; this releases them.
void dismantle(const ObjectPtr &root);

// Header plus one "@" value holding `root` (which may be null: a nil root).
QByteArray writeArchive(const ObjectPtr &root, QString *error = nullptr);
QByteArray writeArchive(const Value &root, QString *error = nullptr);
// Header plus an arbitrary root group (to write back exactly what was read). Returns an empty
// array and sets `error` when the graph is nested deeper than kMaxDepth or inconsistent.
QByteArray writeArchiveGroup(const Group &root, QString *error = nullptr);

// Writes an archive front to back, with the shared-string and object tables of one archive.
// The graph writer above goes through it, and so do coders that write their objects straight
// from the program's own data: a group is begun with its type string and followed by its
// values; an object is begun with its class, followed by its groups and ended.
class ArchiveWriter
{
public:
    ArchiveWriter(); // writes the header
    ArchiveWriter(const ArchiveWriter &) = delete;
    ArchiveWriter &operator=(const ArchiveWriter &) = delete;
    ~ArchiveWriter();

    // The type string of one group (a shared string). The values follow.
    void beginGroup(char type);
    void beginGroup(const QByteArray &types);

    // Values.
    void writeNil();
    void writeInteger(char type, qint64 v); // as a value of that type code (c, s, i, q ...)
    void writeReal(char type, double v);    // 'd' or 'f'
    void writeCountedBytes(const char *data, qsizetype size); // "+": length, then the bytes
    // A new NSString object holding `s` (nil for a null string). Answers its object index, or
    // -1 for nil.
    int writeString(const QString &s);
    // A back-reference to an object written before (an index from beginObject or
    // writeString).
    void writeReference(int objectIndex);
    // A graph object: nil, a reference when this writer wrote it before, or the whole object.
    void writeObject(const ObjectPtr &o);
    void writeValue(const Value &v);
    void writeGroup(const Group &g); // its type string and values

    // A new object of class `cls`: its tag and class chain. Its groups follow, then
    // endObject(). Answers the object's index in the object table.
    int beginObject(const ClassPtr &cls);
    void endObject();

    // The first failure (nesting too deep, an inconsistent graph); writing goes on harmlessly.
    void fail(const QString &message);
    const QString &error() const { return m_error; }
    bool ok() const { return m_error.isEmpty(); }

    // The archive's bytes; empty, with `error` set, after a failure.
    QByteArray finish(QString *error = nullptr);

private:
    struct Tables;
    std::unique_ptr<Tables> m_tables;
    QByteArray m_buffer; // written up to m_size; grown without being filled first
    char *m_data = nullptr;
    qsizetype m_size = 0;
    int m_depth = 0;
    QString m_error;

    char *grow(qsizetype n)
    {
        if (m_size + n > m_buffer.size())
            reserveMore(n);
        char *at = m_data + m_size;
        m_size += n;
        return at;
    }
    void put(char c) { *grow(1) = c; }
    void reserveMore(qsizetype n);
    void writeInt(qint64 v);
    void writeShort(qint64 v);
    void writeLong(qint64 v);
    void writeSharedString(const QByteArray &s);
    void writeClass(const ClassPtr &cls);
    template <typename T> void raw(T v);
};

// Reads little- and big-endian streams, streamer versions 3 and 4. Never trusts the file:
// every failure is an error message with the byte offset where it was found.
ReadResult readArchive(const QByteArray &data);

// An archive as the reader finds it, held flat: its object table and every object's groups and
// values in a few arrays, strings and bytes as views into the archive's data (which must stay
// alive and unchanged while this is used). readArchive builds one and turns it into the graph
// above; readers of a known shape (the stores) walk it directly, without a heap object per
// value.
struct FlatArchive
{
    enum class EntryKind : uchar { Object, Class, CString };
    struct Entry
    {
        EntryKind kind = EntryKind::Object;
        bool inProgress = false; // a class whose chain is still being read
        int cls = -1;            // Object: its class; Class: its superclass (-1 after the root)
        int name = -1;           // Class: its name; CString: its text (shared string indexes)
        qint64 version = 0;      // Class
        int firstGroup = 0;      // Object: its groups are groups[firstGroup, endGroup)
        int endGroup = 0;
    };
    struct FlatGroup
    {
        int types = -1;     // the type string (a shared string index)
        int firstValue = 0; // its values are values[firstValue, endValue), items included
        int endValue = 0;
    };
    struct FlatValue
    {
        Value::Kind kind = Value::Kind::Nil;
        char type = '@';
        // Object, Class and '*' CString: the table entry; '%' and ':' CString: the shared
        // string; Bytes: the length; Array and Struct: the number of items, which follow.
        int ref = -1;
        int span = 0;       // Array and Struct: every value nested in this one
        qint64 integer = 0; // Integer; Bytes: the offset in the data; '*': 1 when referred back
        double real = 0;    // Real
    };

    const char *data = nullptr;
    std::vector<QByteArrayView> strings; // the shared strings
    std::vector<Entry> table;
    std::vector<FlatGroup> groups;
    std::vector<FlatValue> values;
    FlatGroup root;
    int streamerVersion = 0;
    bool bigEndian = false;

    QByteArrayView string(int index) const { return strings[size_t(index)]; }
    QByteArrayView bytes(const FlatValue &v) const { return {data + v.integer, v.ref}; }
    // The name of an object's own class (empty for -1 or an entry that is no object).
    QByteArrayView className(int object) const;
};

// One object of a flat archive: its table entry, -1 for nil.
struct FlatRef
{
    const FlatArchive *archive = nullptr;
    int index = -1;

    bool isNil() const { return index < 0 || !archive; }
    QByteArrayView className() const { return archive ? archive->className(index) : QByteArrayView(); }
    bool isClass(const char *name) const;   // its own class is called `name`
};

// Reads like readArchive into `out`; answers the error (empty on success). `out` holds views
// into `data`.
QString readFlatArchive(const QByteArray &data, FlatArchive &out);

} // namespace ts
