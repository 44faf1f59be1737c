#include "tools/Inspect.h"

#include "common/CalendarDate.h"
#include "common/typedstream/Foundation.h"
#include "common/typedstream/TypedStream.h"

#include <QDateTime>
#include <QFile>
#include <QSet>
#include <QTextStream>
#include <QTimeZone>

#include <cmath>
#include <cstdio>

namespace {

int fail(const QString &message)
{
    QString line = message;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QTextStream(stderr) << "corvantimble-inspect: " << line << '\n';
    return 2;
}

QByteArray jsonString(const QString &s)
{
    QByteArray out = "\"";
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        switch (u) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (u < 0x20)
                out += "\\u" + QByteArray::number(u, 16).rightJustified(4, '0');
            else
                out += QString(c).toUtf8();
        }
    }
    return out + '"';
}

QByteArray jsonNumber(double d)
{
    if (!std::isfinite(d))
        return "null";
    if (d == std::floor(d) && std::fabs(d) < 1e15)
        return QByteArray::number(qint64(d));
    return QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
}

QByteArray jsonInteger(const ts::Value &v)
{
    if (v.type == 'Q')
        return QByteArray::number(quint64(v.integer));
    return QByteArray::number(v.integer);
}

// ISO 8601 for seconds since 2001-01-01 UTC, in `zone` (UTC when invalid); milliseconds only
// when the time is not whole. Empty when the value is not a representable time.
QString isoTime(double seconds, const QTimeZone &zone)
{
    const double unixMs = (seconds + CalendarDate::kReferenceToUnixEpoch) * 1000.0;
    if (!std::isfinite(unixMs) || std::fabs(unixMs) > 2.5e17)
        return {};
    const qint64 ms = std::llround(unixMs);
    const QDateTime dt = zone.isValid() ? QDateTime::fromMSecsSinceEpoch(ms, zone)
                                        : QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    if (!dt.isValid())
        return {};
    return dt.toString(ms % 1000 != 0 ? Qt::ISODateWithMs : Qt::ISODate);
}

class JsonPrinter
{
public:
    QByteArray out;

    void value(const ts::Value &v, int indent)
    {
        switch (v.kind) {
        case ts::Value::Kind::Nil:
        case ts::Value::Kind::Ignored:
            out += "null";
            break;
        case ts::Value::Kind::Integer:
            out += jsonInteger(v);
            break;
        case ts::Value::Kind::Real:
            out += jsonNumber(v.real);
            break;
        case ts::Value::Kind::Object:
            object(v.object, indent);
            break;
        case ts::Value::Kind::Class:
            out += jsonString(QString::fromUtf8(v.cls->name));
            break;
        case ts::Value::Kind::CString:
            out += jsonString(QString::fromUtf8(v.bytes));
            break;
        case ts::Value::Kind::Bytes:
            if (v.type == '+')
                out += jsonString(QString::fromUtf8(v.bytes));
            else
                out += "{\"data\": \"" + v.bytes.toBase64() + "\"}";
            break;
        case ts::Value::Kind::Array:
        case ts::Value::Kind::Struct: {
            std::vector<const ts::Value *> items;
            for (const ts::Value &item : v.items)
                items.push_back(&item);
            list(items, indent);
            break;
        }
        }
    }

    void object(const ts::ObjectPtr &o, int indent)
    {
        if (!o) {
            out += "null";
            return;
        }
        const QByteArray name = o->className();
        // Strings, numbers, dates and data are printed in full wherever they appear.
        if (name == "NSString" || name == "NSMutableString") {
            if (const auto s = ts::readString(o)) {
                out += jsonString(*s);
                return;
            }
        } else if (name == "NSNumber") {
            if (const auto n = ts::readNumber(o)) {
                out += n->isReal() ? jsonNumber(n->real)
                                   : jsonInteger(ts::Value::fromInteger(n->type, n->integer));
                return;
            }
        } else if (name == "NSNull") {
            out += "null";
            return;
        } else if (name == "NSDate") {
            if (const auto d = ts::readDate(o)) {
                const QString iso = isoTime(*d, QTimeZone());
                if (!iso.isEmpty()) {
                    out += "{\"date\": " + jsonString(iso) + "}";
                    return;
                }
            }
        } else if (name == "NSCalendarDate") {
            if (const auto parts = ts::readCalendarDateParts(o)) {
                const QString iso =
                    isoTime(parts->seconds, QTimeZone(parts->timeZoneName.toUtf8()));
                if (!iso.isEmpty()) {
                    out += "{\"date\": " + jsonString(iso) +
                           ", \"timeZone\": " + jsonString(parts->timeZoneName) + "}";
                    return;
                }
            }
        } else if (name == "NSData" || name == "NSMutableData") {
            if (const auto data = ts::readData(o)) {
                out += "{\"data\": \"" + data->toBase64() + "\"}";
                return;
            }
        }

        // Everything else: in full the first time, a reference after (so cycles end).
        if (m_printed.contains(o.get())) {
            out += "{\"$ref\": " + QByteArray::number(o->archiveIndex) + "}";
            return;
        }
        m_printed.insert(o.get());

        if (name == "NSArray" || name == "NSMutableArray" || name == "NSSet" ||
            name == "NSMutableSet") {
            const auto items = name.endsWith("Set") ? ts::readSet(o) : ts::readArray(o);
            if (items) {
                std::vector<ts::Value> values;
                for (const ts::ObjectPtr &item : *items)
                    values.push_back(ts::Value::fromObject(item));
                std::vector<const ts::Value *> pointers;
                for (const ts::Value &v : values)
                    pointers.push_back(&v);
                list(pointers, indent);
                return;
            }
        } else if (name == "NSDictionary" || name == "NSMutableDictionary") {
            if (const auto pairs = ts::readDictionary(o)) {
                if (pairs->empty()) {
                    out += "[]";
                    return;
                }
                out += "[\n";
                for (size_t i = 0; i < pairs->size(); ++i) {
                    pad(indent + 1);
                    out += "[\n";
                    pad(indent + 2);
                    object((*pairs)[i].first, indent + 2);
                    out += ",\n";
                    pad(indent + 2);
                    object((*pairs)[i].second, indent + 2);
                    out += "\n";
                    pad(indent + 1);
                    out += i + 1 < pairs->size() ? "],\n" : "]\n";
                }
                pad(indent);
                out += "]";
                return;
            }
        }

        out += "{\n";
        pad(indent + 1);
        out += "\"class\": " + jsonString(QString::fromUtf8(name)) + ",\n";
        pad(indent + 1);
        out += "\"version\": " + QByteArray::number(o->cls->version) + ",\n";
        pad(indent + 1);
        out += "\"values\": ";
        std::vector<const ts::Value *> values;
        for (const ts::Group &g : o->groups)
            for (const ts::Value &v : g.values)
                values.push_back(&v);
        list(values, indent + 1);
        out += "\n";
        pad(indent);
        out += "}";
    }

private:
    QSet<const ts::Object *> m_printed;

    void pad(int indent) { out += QByteArray(indent * 2, ' '); }

    void list(const std::vector<const ts::Value *> &items, int indent)
    {
        if (items.empty()) {
            out += "[]";
            return;
        }
        out += "[\n";
        for (size_t i = 0; i < items.size(); ++i) {
            pad(indent + 1);
            value(*items[i], indent + 1);
            out += i + 1 < items.size() ? ",\n" : "\n";
        }
        pad(indent);
        out += "]";
    }
};

// The indented object tree: every object with its class chain and table index, every value
// with its type; an object seen before is shown as a reference to its index.
class TreePrinter
{
public:
    QByteArray out;

    void group(const ts::Group &g, int indent)
    {
        if (g.values.size() == 1) {
            value(g.types, g.values.front(), indent);
            return;
        }
        line(indent, g.types + ":");
        for (const ts::Value &v : g.values)
            value(QByteArray(1, v.type), v, indent + 1);
    }

private:
    QSet<const ts::Object *> m_printed;

    void line(int indent, const QByteArray &text) { out += QByteArray(indent * 2, ' ') + text + '\n'; }

    static QByteArray quoted(const QByteArray &bytes)
    {
        return jsonString(QString::fromUtf8(bytes));
    }

    static QByteArray chain(const ts::ClassPtr &cls)
    {
        QByteArray text;
        int steps = 0;
        for (const ts::Class *c = cls.get(); c && steps < ts::kMaxDepth; c = c->superclass.get()) {
            if (steps++)
                text += " : ";
            text += c->name + " v" + QByteArray::number(c->version);
        }
        return text;
    }

    void value(const QByteArray &type, const ts::Value &v, int indent)
    {
        const QByteArray head = type + " ";
        switch (v.kind) {
        case ts::Value::Kind::Nil:
            line(indent, head + "nil");
            break;
        case ts::Value::Kind::Ignored:
            line(indent, head + "(ignored)");
            break;
        case ts::Value::Kind::Integer:
            line(indent, head + jsonInteger(v));
            break;
        case ts::Value::Kind::Real:
            line(indent, head + QByteArray::number(v.real, 'g', QLocale::FloatingPointShortest));
            break;
        case ts::Value::Kind::Class:
            line(indent, head + "class " + chain(v.cls));
            break;
        case ts::Value::Kind::CString:
        case ts::Value::Kind::Bytes:
            if (v.type == '[')
                line(indent, head + QByteArray::number(v.bytes.size()) + " bytes " +
                                 v.bytes.left(64).toHex() + (v.bytes.size() > 64 ? "..." : ""));
            else
                line(indent, head + quoted(v.bytes));
            break;
        case ts::Value::Kind::Array:
        case ts::Value::Kind::Struct:
            line(indent, head + QByteArray::number(qsizetype(v.items.size())) +
                             (v.kind == ts::Value::Kind::Array ? " elements" : " fields"));
            for (const ts::Value &item : v.items)
                value(QByteArray(1, item.type), item, indent + 1);
            break;
        case ts::Value::Kind::Object: {
            const ts::Object *o = v.object.get();
            const QByteArray index = "#" + QByteArray::number(o->archiveIndex);
            if (m_printed.contains(o)) {
                line(indent, head + "-> " + index + " " + o->className());
                break;
            }
            m_printed.insert(o);
            line(indent, head + index + " " + chain(o->cls));
            for (const ts::Group &g : o->groups)
                group(g, indent + 1);
            break;
        }
        }
    }
};

} // namespace

int inspectStore(const QStringList &args)
{
    bool json = false;
    QString path;
    bool usage = false;
    for (const QString &a : args) {
        if (a == QLatin1String("--json"))
            json = true;
        else if (path.isEmpty() && !a.startsWith(QLatin1String("--")))
            path = a;
        else
            usage = true;
    }
    if (usage || path.isEmpty()) {
        QTextStream(stderr) << "usage: corvantimble-inspect store [--json] FILE\n";
        return 1;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("%1: %2").arg(path, file.errorString()));
    const QByteArray data = file.readAll();
    const ts::ReadResult result = ts::readArchive(data);
    if (!result.ok())
        return fail(QStringLiteral("%1: %2").arg(path, result.error));

    QByteArray out;
    if (json) {
        JsonPrinter printer;
        if (result.root.values.size() == 1) {
            printer.value(result.root.values.front(), 0);
        } else {
            ts::Value all; // a root group of several values prints as a list of them
            all.kind = ts::Value::Kind::Array;
            all.items.assign(result.root.values.begin(), result.root.values.end());
            printer.value(all, 0);
        }
        out = printer.out + '\n';
    } else {
        TreePrinter printer;
        printer.group(result.root, 0);
        out = printer.out;
    }
    for (const ts::Value &v : result.root.values)
        ts::dismantle(v.object);
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    std::fflush(stdout);
    return 0;
}
