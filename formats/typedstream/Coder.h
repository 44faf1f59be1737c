// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/typedstream/Archive.h"
#include "formats/typedstream/Writer.h"

#include <QString>

// Typed coding of the program's own classes. A StreamEncoder writes one object's groups
// straight into an archive being written, one group per call. A FlatDecoder reads an object's
// values back in order and checks every type asked for against the type in the file.
namespace ts {

class StreamEncoder
{
public:
    explicit StreamEncoder(ArchiveWriter &writer) : m_writer(writer) {}

    StreamEncoder &encodeString(const QString &s);    // "@" NSString; a null QString is nil
    StreamEncoder &encodeInt(char type, qint64 v);    // "i", "s", "q", "c" ...
    StreamEncoder &encodeDouble(char type, double v); // "d" or "f"

    // For values the calls above do not cover: begin a group, write its values.
    ArchiveWriter &writer() { return m_writer; }

private:
    ArchiveWriter &m_writer;
};

class FlatDecoder
{
public:
    explicit FlatDecoder(FlatRef object);

    const FlatRef &object() const { return m_object; }
    qint64 classVersion() const { return m_object.classVersion(); }

    // Each call takes the next value (a multi-value group is taken value by value). On a
    // mismatch or when the object has no more values the decoder records an error, answers a
    // nil / zero value and stays failed; check ok() once at the end.
    FlatRef decodeObject();         // "@"; nil is a nil reference without an error
    QString decodeString();         // "@" NSString or NSMutableString; nil is a null QString
    qint64 decodeInt(char type);    // exactly `type` ('i', 's', ...)
    double decodeDouble(char type); // exactly `type` ('d' or 'f')
    // Any value whose type code is `type`; null (with the error recorded) when there is none.
    const FlatArchive::FlatValue *decodeValue(char type);

    bool atEnd() const { return m_value >= m_end; }
    bool ok() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }
    void fail(const QString &message);

private:
    const FlatArchive::FlatValue *next(char type);
    QString name() const;

    FlatRef m_object;
    int m_value = 0; // the next value
    int m_end = 0;   // after the object's last value
    int m_taken = 0;
    QString m_error;
};

} // namespace ts
