#pragma once

#include "common/typedstream/TypedStream.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <any>
#include <functional>
#include <optional>

// Typed coding of the program's own classes. An Encoder builds one object; each call appends
// one group, exactly as one coder call writes it. A Decoder reads an object's groups back in
// order and checks every type asked for against the type in the file.
namespace ts {

class Encoder
{
public:
    // An object of class `className` version `version`, superclass NSObject.
    Encoder(const QByteArray &className, qint64 version);

    Encoder &encodeObject(const ObjectPtr &o);   // "@" (null is nil)
    Encoder &encodeString(const QString &s);     // "@" NSString; a null QString is nil
    Encoder &encodeInt(char type, qint64 v);     // "i", "s", "q", "c" ...
    Encoder &encodeDouble(char type, double v);  // "d" or "f"
    Encoder &encodeGroup(Group group);           // anything else, e.g. "@@" or "[4c]"

    ObjectPtr object() const { return m_object; }

private:
    ObjectPtr m_object;
};

// Writes one object's groups straight into an archive being written: each call writes one
// group, byte for byte what the same call on an Encoder appends. The object itself is begun
// and ended on the writer by whoever writes it.
class StreamEncoder
{
public:
    explicit StreamEncoder(ArchiveWriter &writer) : m_writer(writer) {}

    StreamEncoder &encodeObject(const ObjectPtr &o);  // "@" (null is nil)
    StreamEncoder &encodeString(const QString &s);    // "@" NSString; a null QString is nil
    StreamEncoder &encodeInt(char type, qint64 v);    // "i", "s", "q", "c" ...
    StreamEncoder &encodeDouble(char type, double v); // "d" or "f"

    // For values the calls above do not cover: begin a group, write its values.
    ArchiveWriter &writer() { return m_writer; }

private:
    ArchiveWriter &m_writer;
};

class Decoder
{
public:
    explicit Decoder(ObjectPtr object);

    const ObjectPtr &object() const { return m_object; }
    QByteArray className() const { return m_object ? m_object->className() : QByteArray(); }
    qint64 classVersion() const;

    // Each call takes the next value (a multi-value group is taken value by value). On a
    // mismatch or when the object has no more values the decoder records an error, answers a
    // null / zero value and stays failed; check ok() once at the end.
    ObjectPtr decodeObject();       // "@"; nil is a null pointer without an error
    QString decodeString();         // "@" NSString or NSMutableString; nil is a null QString
    qint64 decodeInt(char type);    // exactly `type` ('i', 's', ...)
    double decodeDouble(char type); // exactly `type` ('d' or 'f')
    Value decodeValue(char type);   // any value whose type code is `type`

    bool atEnd() const;
    bool ok() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }
    void fail(const QString &message);

private:
    const Value *next(char type);

    ObjectPtr m_object;
    size_t m_group = 0;
    size_t m_value = 0;
    int m_taken = 0;
    QString m_error;
};

// A Decoder over one object of an archive held flat: the same values in the same order, the
// same checks and errors, without a graph.
class FlatDecoder
{
public:
    explicit FlatDecoder(FlatRef object);

    const FlatRef &object() const { return m_object; }
    qint64 classVersion() const;

    FlatRef decodeObject();         // "@"; nil is a nil reference without an error
    QString decodeString();         // "@" NSString or NSMutableString; nil is a null QString
    qint64 decodeInt(char type);    // exactly `type` ('i', 's', ...)
    double decodeDouble(char type); // exactly `type` ('d' or 'f')
    // Any value whose type code is `type`; null (with the error recorded) when there is none.
    const FlatArchive::FlatValue *decodeValue(char type);

    bool atEnd() const;
    bool ok() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }
    void fail(const QString &message);

private:
    const FlatArchive::FlatValue *next(char type);
    void skipFinishedGroups();
    QString name() const;

    FlatRef m_object;
    int m_group = 0;    // the current group
    int m_endGroup = 0; // after the object's last group
    int m_value = 0;    // the next value, within the current group
    int m_taken = 0;
    QString m_error;
};

// Class name -> decoding of that class. Objects of unregistered classes stay generic ts::Object
// graphs (every archive is self-describing), so anything can still be printed.
class ClassRegistry
{
public:
    // The callback decodes one object; on failure it calls decoder.fail(...) (or leaves a
    // decode error behind) and the result is discarded.
    using DecodeFn = std::function<std::any(Decoder &decoder)>;

    void registerClass(const QByteArray &className, DecodeFn decode);
    bool contains(const QByteArray &className) const { return m_decoders.contains(className); }

    // std::nullopt with `error` set when the class is unknown or its decoding fails.
    std::optional<std::any> decode(const ObjectPtr &object, QString *error = nullptr) const;

    // The registry the program's record classes register themselves in.
    static ClassRegistry &shared();

private:
    QHash<QByteArray, DecodeFn> m_decoders;
};

} // namespace ts
