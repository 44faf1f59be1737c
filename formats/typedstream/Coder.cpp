// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/typedstream/Coder.h"

#include "formats/typedstream/Foundation.h"

namespace ts {

// Encodes typed values as archive groups and decodes an object's values with type checks. Each
// encoder call begins a group, writes its value and returns the encoder, so calls can be chained.
// Typed decoder calls go through next(), which moves along the flat value list and refuses further
// reads after the first failure.
StreamEncoder &StreamEncoder::encodeString(const QString &s)
{
    m_writer.beginGroup('@');
    m_writer.writeString(s);
    return *this;
}

StreamEncoder &StreamEncoder::encodeInt(char type, qint64 v)
{
    m_writer.beginGroup(type);
    m_writer.writeInteger(type, v);
    return *this;
}

StreamEncoder &StreamEncoder::encodeDouble(char type, double v)
{
    m_writer.beginGroup(type);
    m_writer.writeReal(type, v);
    return *this;
}

FlatDecoder::FlatDecoder(FlatRef object) : m_object(object)
{
    // The range stays 0 to 0 here, so atEnd() is true for a nil object; ok() is what tells it from
    // an empty one.
    if (m_object.isNil()) {
        fail(QStringLiteral("nil object"));
        return;
    }
    const FlatArchive::Entry &e = m_object.entry();
    m_value = e.first;
    m_end = e.end;
}

QString FlatDecoder::name() const
{
    const QByteArrayView name = m_object.className();
    return QString::fromLatin1(name.data(), name.size());
}

void FlatDecoder::fail(const QString &message)
{
    // Later failures can follow from the first, so the first message is the one kept.
    if (m_error.isEmpty())
        m_error = message;
}

const FlatArchive::FlatValue *FlatDecoder::next(char type)
{
    if (!ok())
        return nullptr;
    if (m_value >= m_end) {
        fail(QStringLiteral("%1: value %2 ('%3') asked for, but the object holds only %4")
                 .arg(name())
                 .arg(m_taken + 1)
                 .arg(QLatin1Char(type))
                 .arg(m_taken));
        return nullptr;
    }
    const FlatArchive::FlatValue &v = m_object.archive->values[size_t(m_value)];
    if (v.type != type) {
        fail(QStringLiteral("%1: value %2 is of type '%3' in the file, '%4' was asked for")
                 .arg(name())
                 .arg(m_taken + 1)
                 .arg(QLatin1Char(v.type))
                 .arg(QLatin1Char(type)));
        return nullptr;
    }
    // Nested values lie right after their holder, so the span is skipped too: a value at 10 with
    // span 3 moves m_value to 14.
    m_value += 1 + v.span();
    ++m_taken;
    return &v;
}

FlatRef FlatDecoder::decodeObject()
{
    const FlatArchive::FlatValue *v = next('@');
    // A nil value and a failed read both give index -1; the recorded error separates them.
    return {m_object.archive, v && v->kind == ValueKind::Object ? v->ref() : -1};
}

QString FlatDecoder::decodeString()
{
    const FlatRef o = decodeObject();
    if (o.isNil())
        return {};
    auto s = readString(o);
    // next() has counted the value already, so m_taken is its number here without the + 1.
    if (!s) {
        const QByteArrayView cls = o.className();
        fail(QStringLiteral("%1: value %2 is a %3 where a string belongs")
                 .arg(name())
                 .arg(m_taken)
                 .arg(QString::fromLatin1(cls.data(), cls.size())));
        return {};
    }
    return std::move(*s);
}

qint64 FlatDecoder::decodeInt(char type)
{
    const FlatArchive::FlatValue *v = next(type);
    if (v && v->kind != ValueKind::Integer) {
        fail(QStringLiteral("value %1 is not an integer").arg(m_taken));
        return 0;
    }
    return v ? v->integer : 0;
}

double FlatDecoder::decodeDouble(char type)
{
    const FlatArchive::FlatValue *v = next(type);
    if (v && v->kind != ValueKind::Real) {
        fail(QStringLiteral("value %1 is not a floating-point number").arg(m_taken));
        return 0;
    }
    return v ? v->real : 0;
}

const FlatArchive::FlatValue *FlatDecoder::decodeValue(char type)
{
    return next(type);
}

} // namespace ts
