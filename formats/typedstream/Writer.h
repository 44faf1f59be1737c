// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/typedstream/Archive.h"
#include "formats/typedstream/Format.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstring>
#include <memory>

namespace ts {

// A class as the writer writes it: name, version and superclass (null after the root class).
// Classes are written by identity: the first object of a class writes its chain, every later
// one refers to it, and two classes of the same name (an archive may hold NSString v1 whose
// superclass is NSString v0) stay two classes.
struct Class
{
    QByteArray name;
    qint64 version = 0;
    const Class *superclass = nullptr;

    // True when this class or one of its superclasses is called `className`.
    bool isKindOf(QByteArrayView className) const;
};

// Writes an archive front to back, with the shared-string and object tables of one archive.
// A group is begun with its type string and followed by its values; an object is begun with
// its class, followed by its groups and ended.
class ArchiveWriter
{
public:
    // Writes the header. `expectedSize` is room reserved up front (an estimate of the whole
    // archive), so that a large archive is not moved while it grows.
    explicit ArchiveWriter(qsizetype expectedSize = 4096);
    ArchiveWriter(const ArchiveWriter &) = delete;
    ArchiveWriter &operator=(const ArchiveWriter &) = delete;
    ~ArchiveWriter();

    // The type string of one group (a shared string). The values follow.
    void beginGroup(char type)
    {
        int &slot = m_charStrings[uchar(type)];
        if (slot >= 0) {
            writeReference(slot);
            return;
        }
        slot = newSharedString();
        char *p = room(3);
        p[0] = char(kTagNew);
        p[1] = char(1);
        p[2] = type;
        m_size += 3;
    }
    void beginGroup(QByteArrayView types);

    // Values.
    void writeNil() { put(char(kTagNil)); }
    void writeInteger(char type, qint64 v); // as a value of that type code (c, s, i, q ...)
    void writeReal(char type, double v) // 'd' or 'f'
    {
        char *p = room(kLongestReal);
        m_size += putReal(p, type, v) - p;
    }
    void writeCountedBytes(const char *data, qsizetype size); // "+": length, then the bytes
    void writeRawBytes(const char *data, qsizetype size);     // "[Nc]": the bytes alone
    void writeSharedString(QByteArrayView s);                 // '%' and ':' values
    // A '*' C string: a new entry of the object table, or with `referBack` a reference to an
    // equal one written before. Answers its index.
    int writeCString(QByteArrayView s, bool referBack = false);
    // A new NSString object holding `s` (nil for a null string). Answers its object index, or
    // -1 for nil.
    int writeString(const QString &s);
    // A back-reference to an entry written before (an index from beginObject, writeString or
    // writeCString).
    void writeReference(int objectIndex) { writeInt(qint64(objectIndex) - kReferenceBias); }
    // A '#' value: the class chain, or a reference when the class was written before.
    void writeClass(const Class *cls)
    {
        // The few classes of a store, found without hashing.
        for (int i = 0; i < kRecent; ++i) {
            if (m_recent[i] == cls && cls) {
                writeReference(m_recentIndex[i]);
                return;
            }
        }
        writeClassChain(cls);
    }

    // A new object of class `cls`: its tag and class chain. Its groups follow, then
    // endObject(). Answers the object's index in the object table.
    int beginObject(const Class *cls)
    {
        if (!cls)
            fail(QStringLiteral("an object without a class"));
        const int index = beginObjectEntry();
        writeClass(cls);
        return index;
    }
    void endObject()
    {
        put(char(kTagEnd));
        --m_depth;
    }

    // For copying an archive entry by entry: the tag of a new entry and its index. A class
    // goes on with writeClassHead; an object (begun with beginObjectEntry) with its class chain,
    // its values and endObject().
    int beginEntry()
    {
        put(char(kTagNew));
        return m_objectCount++;
    }
    int beginObjectEntry()
    {
        if (m_depth >= kMaxDepth)
            fail(QStringLiteral("objects nested deeper than %1").arg(kMaxDepth));
        ++m_depth;
        return beginEntry();
    }
    void writeClassHead(QByteArrayView name, qint64 version);
    int depth() const { return m_depth; }

    // For a caller that writes a run of small values at once: room for `n` bytes at the end,
    // filled through the put functions below, then ended with commit(end). Only values that
    // add nothing to the tables go this way: tags, integers, reals, and references to entries
    // and shared strings written before; a new object's tag is followed by newObject().
    char *reserve(qsizetype n) { return room(n); }
    void commit(const char *end) { m_size = end - m_data; }
    // The index of a one-character shared string written before, or -1.
    int charStringIndex(char c) const { return m_charStrings[uchar(c)]; }
    // The index of `cls` when it is among the last few classes referred to, or -1.
    int recentClassIndex(const Class *cls) const
    {
        for (int i = 0; i < kRecent; ++i) {
            if (m_recent[i] == cls && cls)
                return m_recentIndex[i];
        }
        return -1;
    }
    // Counts the object whose tag was put; answers its index.
    int newObject() { return m_objectCount++; }
    static constexpr qsizetype kLongestInt = 5;
    static constexpr qsizetype kLongestReal = 1 + sizeof(double);
    // Each writes at `p` as the writer does and answers the end.
    static char *putInt(char *p, qint64 v)
    {
        if (v >= -110 && v <= 127) {
            *p = char(v);
            return p + 1;
        }
        if (v >= -32767 && v <= 32767) {
            const qint16 s = qint16(v);
            p[0] = char(kTagInt16);
            std::memcpy(p + 1, &s, sizeof s);
            return p + 3;
        }
        const qint32 i = qint32(v);
        p[0] = char(kTagInt32);
        std::memcpy(p + 1, &i, sizeof i);
        return p + 5;
    }
    static char *putReference(char *p, int index) { return putInt(p, qint64(index) - kReferenceBias); }
    static char *putReal(char *p, char type, double v) // 'd' or 'f'
    {
        // Integral values travel as integers; -0.0 therefore comes back as 0.0.
        if (v >= -2147483646.0 && v <= 2147483646.0 && v == double(qint64(v)))
            return putInt(p, qint64(v));
        *p = char(kTagReal);
        if (type == 'f') {
            const float f = float(v);
            std::memcpy(p + 1, &f, sizeof f); // little-endian hosts only (checked in Writer.cpp)
            return p + 1 + sizeof f;
        }
        std::memcpy(p + 1, &v, sizeof v);
        return p + 1 + sizeof v;
    }
    static char *putTag(char *p, signed char tag)
    {
        *p = char(tag);
        return p + 1;
    }

    // What has been written so far, from the header on (valid until the next write).
    QByteArrayView written() const { return {m_data, m_size}; }

    // The first failure (nesting too deep, an inconsistent archive); writing goes on harmlessly.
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
    qsizetype m_capacity = 0;
    int m_depth = 0;
    int m_stringCount = 0;
    int m_objectCount = 0;
    int m_charStrings[256]; // one-character shared strings, the most frequent: -1 until written
    static constexpr int kRecent = 4;
    const Class *m_recent[kRecent] = {};
    int m_recentIndex[kRecent] = {};
    int m_nextRecent = 0;
    QString m_error;

    // Room for `n` more bytes at the end; the caller advances m_size by what it wrote.
    char *room(qsizetype n)
    {
        if (m_capacity - m_size < n) [[unlikely]]
            reserveMore(n);
        return m_data + m_size;
    }
    char *grow(qsizetype n)
    {
        char *at = room(n);
        m_size += n;
        return at;
    }
    void put(char c)
    {
        *room(1) = c;
        ++m_size;
    }
    void reserveMore(qsizetype n);
    int newSharedString() { return m_stringCount++; }
    void writeClassChain(const Class *cls);
    int writeStringSlowly(const QString &s);
    void writeInt(qint64 v)
    {
        char *p = room(kLongestInt);
        m_size += putInt(p, v) - p;
    }
    void writeShort(qint64 v);
    void writeLong(qint64 v);
    template <typename T> void raw(T v);
};

// Writes an archive that was read back as it was: the same tables, classes by identity, the
// same values (as a current little-endian stream, streamer version 4). Empty, with `error`
// set, when it is nested deeper than kMaxDepth.
QByteArray rewriteArchive(const FlatArchive &archive, QString *error = nullptr);

} // namespace ts
