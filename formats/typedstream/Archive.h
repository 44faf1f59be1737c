// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/typedstream/Format.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>
#include <memory>
#include <vector>

// The typedstream container (the archive format of the stores), as the reader finds it.
//
// An archive is a table of objects, classes and C strings (numbered from 0 in the order they
// appear) and, for every object, the ordered groups of values its classes wrote: one group per
// coder call, with the type string written for it ("@", "i", "d", "+", "[6c]", "@@") and one
// value per type in that string. Everything is held flat in a few arrays; strings and bytes
// are views into the archive's data, which must stay alive and unchanged while this is used.
// Objects refer to each other by table index, so an archive whose objects refer to each other
// in a circle is no different from any other.
namespace ts {

enum class ValueKind : uchar {
    Nil,     // nil object, class, C string or string ('@', '#', '*', '+', '%', ':')
    Integer, // c C B s S i I l L q Q; unsigned types hold their unsigned value
    Real,    // f d
    Object,  // '@'
    Class,   // '#'
    CString, // '*' (kept in the object table), '%' and ':' (shared strings)
    Bytes,   // '+' (length and bytes) and '[Nc]' / '[NC]' (raw bytes)
    Array,   // '[N<type>]' of anything but chars: its items follow it
    Struct,  // '{name=...}': its fields follow it
    Ignored, // '!' writes nothing
};

// Objects nested deeper than this are refused by the reader and the writer. Stores nest a
// handful of levels; the limit keeps every recursive walk far from the end of any stack, also
// in sanitizer builds whose frames are several times larger.
constexpr int kMaxDepth = 512;

struct FlatArchive
{
    enum class EntryKind : uchar { Object, Class, CString };
    // Every entry takes two bytes of the file or more, so an archive the reader takes (at most
    // kMaxArchiveSize) has fewer than kMaxEntries, and an index fits beside the kind.
    static constexpr int kMaxEntries = 1 << 29;
    struct Entry // 12 bytes: a store holds about one entry per sixteen bytes
    {
        int cls : 30 = -1; // Object: its class; Class: its superclass (-1 after the root)
        EntryKind kind : 2 = EntryKind::Object;
        // Object: its values are values[first, end), with what they hold. Class: `first` is its
        // name (a shared string) and `end` its version's index in `classVersions`. CString: `first`
        // is its text (a shared string).
        int first = 0;
        int end = 0;
    };
    struct Link
    {
        int ref;  // Object, Class, '*' CString: the table entry; '%' ':' CString: the shared
                  // string; Bytes: the length; Array, Struct: the number of items
        int span; // Object, Array, Struct: every value nested in this one (a new object's
                  // values follow the value that holds it); Bytes: the offset in the data
    };
    // One value (12 bytes: an archive of a store holds about one value per five bytes). The
    // values lie in the order of the file: an object's own values group after group, each
    // followed by what it holds (a new object's values, an array's or struct's items), which
    // nextValue() steps over. The first value of each group says so; groupTypes() answers the
    // group's type string.
    struct FlatValue
    {
        ValueKind kind = ValueKind::Nil;
        char type = '@';               // the value's own type code: '@', 'i', 'd', '+', '[' ...
        bool groupStart : 1 = false;   // the first value of a group
        bool longTypes : 1 = false;    // its group's type string is in `longGroupTypes`, else it
                                       // is `type` alone
        bool referredBack : 1 = false; // '*': the C string was a reference to an earlier one
        // 4-byte aligned, so that a value takes 12 bytes.
        union [[gnu::packed, gnu::aligned(4)]]
        {
            qint64 integer; // Integer
            double real;    // Real
            Link link = {-1, 0};
        };

        int ref() const { return link.ref; }
        int span() const
        {
            return kind == ValueKind::Object || kind == ValueKind::Array ||
                           kind == ValueKind::Struct
                       ? link.span
                       : 0;
        }
    };
    // The object table, in chunks of kChunk entries. An archive read as it goes releases the
    // objects it is done with (releaseFrom); a full chunk of released objects then keeps only
    // one byte per entry for its class instead of the whole entry, so that a large store's
    // table does not stay as large as when it was read. Reading an entry answers it the same
    // either way.
    class EntryTable
    {
    public:
        static constexpr int kChunkBits = 12;
        static constexpr size_t kChunk = size_t(1) << kChunkBits;

        size_t size() const { return m_size; }
        bool empty() const { return m_size == 0; }
        Entry operator[](size_t index) const
        {
            const Chunk &c = m_chunks[index >> kChunkBits];
            const size_t at = index & (kChunk - 1);
            if (Q_LIKELY(!c.classes))
                return c.entries[at];
            Entry e;
            e.cls = m_releasedClasses[c.classes[at]];
            return e;
        }
        // For the reader, which completes an entry after pushing it.
        Entry &mut(size_t index)
        {
            Chunk &c = m_chunks[index >> kChunkBits];
            if (Q_UNLIKELY(c.classes))
                makeWhole(c);
            return c.entries[index & (kChunk - 1)];
        }
        void push_back(const Entry &e)
        {
            if ((m_size & (kChunk - 1)) == 0) {
                m_chunks.emplace_back();
                m_chunks.back().entries.reserve(kChunk);
            }
            m_chunks.back().entries.push_back(e);
            ++m_size;
        }
        void reserve(size_t entries) { m_chunks.reserve((entries >> kChunkBits) + 1); }
        // Empties the objects from `first` on (they hold no values any more) and makes every
        // full chunk from there that holds nothing else small.
        void releaseObjectsFrom(size_t first);

    private:
        struct Chunk
        {
            std::vector<Entry> entries;       // or, once small:
            std::unique_ptr<uchar[]> classes; // indexes in m_releasedClasses
        };
        bool makeSmall(Chunk &c);
        void makeWhole(Chunk &c);

        std::vector<Chunk> m_chunks;
        std::vector<int> m_releasedClasses; // the classes of the objects of small chunks
        size_t m_size = 0;
    };

    static_assert(sizeof(FlatValue) == 12);
    static_assert(sizeof(Entry) == 12);
    static_assert(kMaxArchiveSize / 2 <= kMaxEntries);

    // A group whose type string is longer than one character: its first value and the string.
    struct LongGroupTypes
    {
        int value;
        int types; // a shared string
    };

    const char *data = nullptr;
    std::vector<QByteArrayView> strings; // the shared strings
    EntryTable table;
    std::vector<qint64> classVersions;
    std::vector<FlatValue> values;
    std::vector<LongGroupTypes> longGroupTypes; // by first value, ascending
    // Strings already made from this archive's bytes, by content: a store repeats many of its
    // strings (project names, durations), and an equal string is then shared instead of being
    // converted and allocated again. Filled by readString(); one archive is read by one thread.
    struct StringSlot
    {
        QByteArrayView bytes;
        QString text;
    };
    mutable std::array<StringSlot, 64> madeStrings;
    // What FlatRef::isClass() answered for a class entry and a name: an archive has few
    // classes, and a store asks about the same few for every record.
    struct ClassAnswer
    {
        const char *name = nullptr;
        int cls = -1;
        bool is = false;
    };
    mutable std::array<ClassAnswer, 16> classAnswers;
    int rootFirst = 0; // the root group's values are values[rootFirst, rootEnd)
    int rootEnd = 0;
    int streamerVersion = 0;
    bool bigEndian = false;

    QByteArrayView string(int index) const { return strings[size_t(index)]; }
    QByteArrayView bytes(const FlatValue &v) const { return {data + v.link.span, v.link.ref}; }
    Entry entry(int index) const { return table[size_t(index)]; }
    // A class entry's name and version.
    QByteArrayView classNameOf(int cls) const { return string(entry(cls).first); }
    qint64 versionOf(int cls) const { return classVersions[size_t(entry(cls).end)]; }
    // The text of a '*' C string value.
    QByteArrayView cString(const FlatValue &v) const
    {
        return v.type == '*' ? string(entry(v.link.ref).first) : string(v.link.ref);
    }
    // The name of an object's own class (empty for -1 or an entry that is no object).
    QByteArrayView className(int object) const;
    // The root object's table entry, or -1 (nil root, or a root group that is not one object).
    int rootObject() const;
    // The type string of the group that starts at value `index`.
    QByteArrayView groupTypes(int index) const;
    // The index of the value after `index` and its items.
    int nextValue(int index) const { return index + 1 + values[size_t(index)].span(); }

    // Forgets every value from `firstValue` on. The objects from table entry `firstEntry` on
    // then hold no values; their entries stay (in less room), so that what refers to them
    // later is still read as a reference to an object of their class. For reading as it goes
    // (RootGroups).
    void releaseFrom(int firstValue, int firstEntry);
};

// Told of each group of the root object as soon as it has been read, the rest of the archive
// still to come: a store is decoded one entry at a time this way, and the values of the
// entries already decoded need not be held (FlatArchive::releaseFrom).
class RootGroups
{
public:
    virtual ~RootGroups() = default;
    // The root object's group starting at value `first` (the last group read) is complete.
    // Returns false to stop reading: readArchive then fails.
    virtual bool groupRead(FlatArchive &archive, int first) = 0;
};

// One object of an archive: its table entry, -1 for nil.
struct FlatRef
{
    const FlatArchive *archive = nullptr;
    int index = -1;

    bool isNil() const { return index < 0 || !archive; }
    QByteArrayView className() const
    {
        return archive ? archive->className(index) : QByteArrayView();
    }
    // Its own class is called `name`, a string that lives as long as the program (a literal):
    // answers are kept by its address.
    bool isClass(const char *name) const;
    qint64 classVersion() const;          // of its own class
    FlatArchive::Entry entry() const { return archive->table[size_t(index)]; }
};

// Reads little- and big-endian streams, streamer versions 3 and 4, into `out`; answers the
// error (empty on success). Never trusts the file: every failure is an error message with the
// byte offset where it was found, and nothing is allocated by a size the file claims. `out`
// holds views into `data`.
QString readArchive(const QByteArray &data, FlatArchive &out, RootGroups *groups = nullptr);

} // namespace ts
