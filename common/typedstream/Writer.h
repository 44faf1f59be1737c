// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/typedstream/Archive.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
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
    ArchiveWriter(); // writes the header
    ArchiveWriter(const ArchiveWriter &) = delete;
    ArchiveWriter &operator=(const ArchiveWriter &) = delete;
    ~ArchiveWriter();

    // The type string of one group (a shared string). The values follow.
    void beginGroup(char type);
    void beginGroup(QByteArrayView types);

    // Values.
    void writeNil();
    void writeInteger(char type, qint64 v); // as a value of that type code (c, s, i, q ...)
    void writeReal(char type, double v);    // 'd' or 'f'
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
    void writeReference(int objectIndex);
    // A '#' value: the class chain, or a reference when the class was written before.
    void writeClass(const Class *cls);

    // A new object of class `cls`: its tag and class chain. Its groups follow, then
    // endObject(). Answers the object's index in the object table.
    int beginObject(const Class *cls);
    void endObject();

    // For copying an archive entry by entry: the tag of a new entry and its index. A class
    // goes on with writeClassHead; an object (begun with beginObjectEntry) with its class chain,
    // its values and endObject().
    int beginEntry();
    int beginObjectEntry();
    void writeClassHead(QByteArrayView name, qint64 version);
    int depth() const { return m_depth; }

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
    template <typename T> void raw(T v);
};

// Writes an archive that was read back as it was: the same tables, classes by identity, the
// same values (as a current little-endian stream, streamer version 4). Empty, with `error`
// set, when it is nested deeper than kMaxDepth.
QByteArray rewriteArchive(const FlatArchive &archive, QString *error = nullptr);

} // namespace ts
