// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/CalendarDate.h"
#include "common/StoreFile.h"
#include "formats/typedstream/Archive.h"
#include "formats/typedstream/Foundation.h"
#include "tools/Inspect.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QTextStream>
#include <QTimeZone>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

using ts::FlatArchive;
using ts::FlatRef;
using ts::ValueKind;
using FlatValue = FlatArchive::FlatValue;

// Reports a failure as a single line on stderr and returns 2, so callers can write `return
// fail(...)`; usage errors return 1 instead, which lets a script tell the two apart.
int fail(const QString &message)
{
    QString line = message;
    // File names and error texts may contain newlines; each becomes a space so that one failure
    // stays one line.
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QTextStream(stderr) << "corvantimble-inspect: " << line << '\n';
    return 2;
}

// Output to stdout through one buffer, flushed as it fills.
class Output
{
public:
    // A flush happens once the buffer holds kSize bytes, so the extra 4096 let the short piece
    // that crosses the mark be appended without a reallocation. A longer piece simply makes the
    // string grow.
    Output() { m_buffer.reserve(kSize + 4096); }
    // Nothing is lost if the owner leaves early. After an explicit flush() the buffer is empty and
    // this writes nothing.
    ~Output() { flush(); }

    void put(char c)
    {
        m_buffer.push_back(c);
        if (Q_UNLIKELY(m_buffer.size() >= kSize))
            flush();
    }
    void put(const char *s, size_t n)
    {
        m_buffer.append(s, n);
        if (m_buffer.size() >= kSize)
            flush();
    }
    void put(const char *s) { put(s, std::strlen(s)); }
    // Passes the length along, so a NUL byte inside the view is kept; the `const char *` overload
    // stops at the first one.
    void put(QByteArrayView s) { put(s.data(), size_t(s.size())); }
    // Appends without testing the size; the next put() does that and flushes if needed.
    void pad(int indent) { m_buffer.append(size_t(indent) * 2, ' '); }
    void integer(qint64 v)
    {
        // The longest 64-bit results, -9223372036854775808 and 18446744073709551615, take 20
        // characters each, so to_chars cannot run out of room. It writes no terminator, hence the
        // length taken from `end`.
        char text[24];
        const auto end = std::to_chars(text, text + sizeof text, v).ptr;
        put(text, size_t(end - text));
    }
    void unsignedInteger(quint64 v)
    {
        char text[24];
        const auto end = std::to_chars(text, text + sizeof text, v).ptr;
        put(text, size_t(end - text));
    }
    // Shortest form that reads back as the same double; whole numbers without a point.
    void real(double d)
    {
        // JSON has no notation for infinities or NaN.
        if (!std::isfinite(d)) {
            put("null");
            return;
        }
        // Below 1e15 a whole double fits a qint64 exactly, so the cast loses nothing: 3.0 prints
        // as 3. From 1e15 on, and for fractions, to_chars picks the shortest form, such as 1e+15
        // or 0.1.
        if (d == std::floor(d) && std::fabs(d) < 1e15) {
            integer(qint64(d));
            return;
        }
        char text[32];
        const auto end = std::to_chars(text, text + sizeof text, d).ptr;
        put(text, size_t(end - text));
    }

    // A JSON string (RFC 8259) of UTF-8 text: quotes, backslashes and control characters
    // escaped, everything else (any character, also beyond the Basic Multilingual Plane) as
    // its UTF-8 bytes. Bytes that are no UTF-8 become U+FFFD.
    void string(QByteArrayView utf8)
    {
        put('"');
        const auto *p = reinterpret_cast<const uchar *>(utf8.data());
        const auto *end = p + utf8.size();
        while (p < end) {
            const uchar c = *p;
            if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
                // Copies a whole stretch of plain ASCII with one put() instead of byte by byte.
                // The test above has already accepted the first byte, so the run is never empty
                // and the loop always advances.
                const uchar *run = p;
                while (p < end && *p >= 0x20 && *p < 0x80 && *p != '"' && *p != '\\')
                    ++p;
                put(reinterpret_cast<const char *>(run), size_t(p - run));
                continue;
            }
            // What is left of ASCII here is a quote, a backslash or a control character below
            // 0x20.
            if (c < 0x80) {
                escape(c);
                ++p;
                continue;
            }
            const int length = sequenceLength(p, end);
            if (length == 0) {
                // Only one byte is skipped, so a valid character after a broken one survives: C3
                // 41 gives U+FFFD and then "A". A cut-off E2 82 gives two replacement characters,
                // one for each byte.
                put("\xef\xbf\xbd"); // U+FFFD
                ++p;
            } else {
                put(reinterpret_cast<const char *>(p), size_t(length));
                p += length;
            }
        }
        put('"');
    }

    void flush()
    {
        if (!m_buffer.empty())
            std::fwrite(m_buffer.data(), 1, m_buffer.size(), stdout);
        // Must follow the write, whether it was triggered by put(), by the caller or by the
        // destructor, or the same bytes would go out twice.
        m_buffer.clear();
    }

private:
    static constexpr size_t kSize = 1 << 16;
    std::string m_buffer;

    void escape(uchar c)
    {
        switch (c) {
        case '"':
            put("\\\"");
            return;
        case '\\':
            put("\\\\");
            return;
        case '\n':
            put("\\n");
            return;
        case '\r':
            put("\\r");
            return;
        case '\t':
            put("\\t");
            return;
        default: {
            static const char hex[] = "0123456789abcdef";
            const char text[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
            put(text, sizeof text);
        }
        }
    }

    // The length of the well-formed UTF-8 sequence at `p` (no overlong forms, no surrogates,
    // nothing past U+10FFFF), or 0.
    static int sequenceLength(const uchar *p, const uchar *end)
    {
        const uchar c = p[0];
        int n;
        // Allowed range of the second byte. It is narrowed below for four lead bytes: E0 and F0
        // would otherwise admit overlong forms, ED the surrogates U+D800 to U+DFFF, and F4 values
        // past U+10FFFF.
        uchar low = 0x80, high = 0xbf;
        // C0 and C1 are left out because they could only start overlong forms of ASCII characters.
        if (c >= 0xc2 && c <= 0xdf) {
            n = 2;
        } else if (c >= 0xe0 && c <= 0xef) {
            n = 3;
            if (c == 0xe0)
                low = 0xa0;
            else if (c == 0xed)
                high = 0x9f;
        } else if (c >= 0xf0 && c <= 0xf4) {
            n = 4;
            if (c == 0xf0)
                low = 0x90;
            else if (c == 0xf4)
                high = 0x8f;
        } else {
            return 0;
        }
        // The length test comes first so that p[1] and the bytes after it are not read beyond
        // `end` when the text stops in the middle of a character.
        if (end - p < n || p[1] < low || p[1] > high)
            return 0;
        for (int i = 2; i < n; ++i)
            if ((p[i] & 0xc0) != 0x80)
                return 0;
        return n;
    }
};

// ISO 8601 for seconds since 2001-01-01 UTC, at `offset` seconds east of UTC ("Z" when the
// time is shown in UTC itself); milliseconds only when the time is not whole. False when the
// time lies outside the years 1 to 9999.
bool isoTime(double seconds, int offset, bool utc, char *text, size_t *length)
{
    // Input counts from 2001; the calendar arithmetic below counts from 1970, in milliseconds.
    const double unixMs = (seconds + CalendarDate::kReferenceToUnixEpoch) * 1000.0;
    // 2.6e14 ms is roughly 8,200 years either side of 1970, wide enough for the years 1 to 9999.
    // The bound keeps the conversion to qint64 in range; the exact year is tested further down.
    if (!std::isfinite(unixMs) || std::fabs(unixMs) > 2.6e14)
        return false;
    // With the offset added, the fields computed from `ms` are local clock time, and the year
    // limit applies to the local year.
    const qint64 ms = std::llround(unixMs) + qint64(offset) * 1000;
    // Rounds down for times before 1970 too, since plain division rounds towards zero. For ms = -1
    // this gives day -1, and `inDay` becomes 86399999, which is 23:59:59.999 on 1969-12-31.
    qint64 days = ms >= 0 ? ms / 86400000 : -((-ms + 86399999) / 86400000);
    const qint64 inDay = ms - days * 86400000;
    // Civil date from days since 1970-01-01 (proleptic Gregorian).
    days += 719468;
    // Days are now counted from 0000-03-01 and split into 400-year eras of 146097 days. For
    // 1970-01-01, 719468 gives era 4 and day 135080 within it.
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const qint64 doe = days - era * 146097;
    // Year within the era, 0 to 399, with the leap days taken out before dividing by 365. Day
    // 135080 gives 134991 / 365 = 369.
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Years start in March here, which puts the leap day last and gives month lengths the regular
    // pattern that 153 days per five months describes. Day 306 of the year gives mp = 10, which is
    // January, and day 1.
    const qint64 mp = (5 * doy + 2) / 153;
    const int day = int(doy - (153 * mp + 2) / 5 + 1);
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the March-based year that began before them, so they need one
    // more: 369 + 1600 + 1 = 1970.
    const qint64 year = yoe + era * 400 + (month <= 2);
    if (year < 1 || year > 9999)
        return false;
    const int h = int(inDay / 3600000), m = int(inDay / 60000 % 60), s = int(inDay / 1000 % 60);
    const int milli = int(inDay % 1000);
    // The longest result, such as 2001-01-01T00:00:00.500+01:00, has 29 characters, so the
    // caller's buffer must hold at least that. No terminator is written; the caller uses `length`.
    char *p = text;
    auto two = [&p](int v) {
        *p++ = char('0' + v / 10);
        *p++ = char('0' + v % 10);
    };
    two(int(year / 100));
    two(int(year % 100));
    *p++ = '-';
    two(month);
    *p++ = '-';
    two(day);
    *p++ = 'T';
    two(h);
    *p++ = ':';
    two(m);
    *p++ = ':';
    two(s);
    // Three digits with leading zeros: 7 ms prints as .007.
    if (milli) {
        *p++ = '.';
        *p++ = char('0' + milli / 100);
        two(milli % 100);
    }
    if (utc) {
        *p++ = 'Z';
    } else {
        // Hours and minutes are taken from the absolute value so that the sign applies to both:
        // -16200 seconds is 270 minutes and prints as -04:30.
        const int minutes = std::abs(offset) / 60;
        *p++ = offset < 0 ? '-' : '+';
        two(minutes / 60);
        *p++ = ':';
        two(minutes % 60);
    }
    *length = size_t(p - text);
    return true;
}

// Where objects are shown once in full: objects printed before are shown by their index
// after, so that objects referring to each other in a circle end.
class Printed
{
public:
    // One flag for each entry of the archive's object table. Indexes are not checked, so a
    // negative one (nil) must be handled before seen() or mark() is called.
    explicit Printed(size_t entries) : m_seen(entries, false) {}
    bool seen(int index) const { return m_seen[size_t(index)]; }
    void mark(int index) { m_seen[size_t(index)] = true; }

private:
    std::vector<bool> m_seen;
};

// Writes the archive as JSON by recursion: value() hands objects to object(), which prints known
// Foundation classes in a natural form and sends the rest back through list(). It holds references
// to the archive and the output, so both must outlive it. One set of printed marks covers the
// whole run.
class JsonPrinter
{
public:
    JsonPrinter(const FlatArchive &a, Output &out) : m_a(a), m_out(out), m_printed(a.table.size())
    {
    }

    // The root: one value, or a list of the values of a root group that holds several.
    void root()
    {
        // True when stepping over the first value lands exactly on the end, so there is just one.
        // An empty root fails the first test and prints as [].
        if (m_a.rootEnd > m_a.rootFirst && m_a.nextValue(m_a.rootFirst) == m_a.rootEnd)
            value(m_a.rootFirst, 0);
        else
            list(m_a.rootFirst, m_a.rootEnd, 0);
        m_out.put('\n');
    }

private:
    const FlatArchive &m_a;
    Output &m_out;
    Printed m_printed;
    QHash<int, QTimeZone> m_zones; // by zone object
    QHash<int, QString> m_zoneNames;

    void value(int index, int indent)
    {
        const FlatValue &v = m_a.values[size_t(index)];
        switch (v.kind) {
        case ValueKind::Nil:
        case ValueKind::Ignored:
            m_out.put("null");
            break;
        case ValueKind::Integer:
            // Type Q is an unsigned 64-bit number kept in a signed field; printed as signed,
            // values from 2^63 up would come out negative.
            if (v.type == 'Q')
                m_out.unsignedInteger(quint64(v.integer));
            else
                m_out.integer(v.integer);
            break;
        case ValueKind::Real:
            m_out.real(v.real);
            break;
        case ValueKind::Object:
            object(v.ref(), indent);
            break;
        case ValueKind::Class:
            m_out.string(m_a.classNameOf(v.ref()));
            break;
        case ValueKind::CString:
            m_out.string(m_a.cString(v));
            break;
        case ValueKind::Bytes:
            if (v.type == '+') {
                m_out.string(m_a.bytes(v));
            } else {
                // Binary data is wrapped in an object with a "data" key, so that a reader can tell
                // base64 from ordinary text.
                m_out.put("{\"data\": \"");
                base64(m_a.bytes(v));
                m_out.put("\"}");
            }
            break;
        case ValueKind::Array:
        case ValueKind::Struct:
            // The contents of an array or struct follow it directly in the flat value list, and
            // span() says how far they reach.
            list(index + 1, index + 1 + v.span(), indent);
            break;
        }
    }

    void base64(QByteArrayView bytes)
    {
        // fromRawData wraps the bytes without copying them. The encoded temporary lives until the
        // end of the statement, by which time put() has copied it.
        m_out.put(QByteArrayView(QByteArray::fromRawData(bytes.data(), bytes.size()).toBase64()));
    }

    // The values [first, end) (items skipped over) as a JSON list.
    void list(int first, int end, int indent)
    {
        if (first >= end) {
            m_out.put("[]");
            return;
        }
        m_out.put("[\n");
        for (int i = first; i < end;) {
            m_out.pad(indent + 1);
            value(i, indent + 1);
            // Advances before the separator is chosen, so the last item gets no comma. nextValue()
            // steps over nested contents, which value() has already printed.
            i = m_a.nextValue(i);
            m_out.put(i < end ? ",\n" : "\n");
        }
        m_out.pad(indent);
        m_out.put(']');
    }

    void objects(const std::vector<FlatRef> &items, int indent)
    {
        if (items.empty()) {
            m_out.put("[]");
            return;
        }
        m_out.put("[\n");
        for (size_t i = 0; i < items.size(); ++i) {
            m_out.pad(indent + 1);
            object(items[i].index, indent + 1);
            m_out.put(i + 1 < items.size() ? ",\n" : "\n");
        }
        m_out.pad(indent);
        m_out.put(']');
    }

    // Looks up the zone of a date, building each QTimeZone once per zone object, since many dates
    // may share one. Returns null if the name cannot be read. An unknown name is cached as an
    // invalid zone, which the caller must test for. The pointer leads into the hash, so use it
    // before the next call, which may insert and move entries.
    const QTimeZone *zone(FlatRef zoneObject, QString *name)
    {
        auto it = m_zones.find(zoneObject.index);
        if (it == m_zones.end()) {
            const std::optional<QString> zoneName = ts::readTimeZoneName(zoneObject);
            if (!zoneName)
                return nullptr;
            m_zoneNames.insert(zoneObject.index, *zoneName);
            it = m_zones.insert(zoneObject.index, QTimeZone(zoneName->toUtf8()));
        }
        *name = m_zoneNames.value(zoneObject.index);
        return &*it;
    }

    // Prints an NSDate or NSCalendarDate, or returns false without having written anything.
    // object() relies on that: after a false it prints the same object in the generic form, and a
    // half-written date would break the JSON.
    bool date(FlatRef o)
    {
        char text[40];
        size_t length = 0;
        if (o.isClass("NSDate")) {
            const auto seconds = ts::readDate(o);
            if (!seconds || !isoTime(*seconds, 0, true, text, &length))
                return false;
            m_out.put("{\"date\": \"");
            m_out.put(text, length);
            m_out.put("\"}");
            return true;
        }
        const auto parts = ts::readCalendarDateParts(o);
        // The calendar format is not printed, but if one is present and is not a readable string,
        // the date is refused here so that the generic form shows what is stored.
        if (!parts || (!parts->calendarFormat.isNil() && !ts::readString(parts->calendarFormat)))
            return false;
        QString zoneName;
        const QTimeZone *z = zone(parts->timeZone, &zoneName);
        if (!z)
            return false;
        int offset = 0;
        if (z->isValid()) {
            const double unix = parts->seconds + CalendarDate::kReferenceToUnixEpoch;
            // The same limit as in isoTime(), here in seconds. It must come before the cast to
            // qint64 below.
            if (!std::isfinite(unix) || std::fabs(unix) > 2.6e11)
                return false;
            // The offset depends on the moment because of daylight saving time. floor() picks the
            // second that contains the time even before 1970: -0.5 becomes -1, not 0.
            offset =
                z->offsetFromUtc(QDateTime::fromSecsSinceEpoch(qint64(std::floor(unix)), Qt::UTC));
        }
        // If Qt does not know the zone, the time is shown in UTC with a Z, and the stored zone
        // name is still printed beside it.
        if (!isoTime(parts->seconds, offset, !z->isValid(), text, &length))
            return false;
        m_out.put("{\"date\": \"");
        m_out.put(text, length);
        m_out.put("\", \"timeZone\": ");
        const QByteArray utf8 = zoneName.toUtf8();
        m_out.string(utf8);
        m_out.put('}');
        return true;
    }

    void object(int index, int indent)
    {
        if (index < 0) {
            m_out.put("null");
            return;
        }
        const FlatRef o{&m_a, index};
        const QByteArrayView name = o.className();
        // Strings, numbers, dates and data are printed in full wherever they appear.
        if (name == "NSString" || name == "NSMutableString") {
            if (ts::readString(o)) {
                // readString() serves only as a check; the text is written from the archive's own
                // bytes, and string() deals with any that are not UTF-8.
                m_out.string(m_a.bytes(m_a.values[size_t(o.entry().first)]));
                return;
            }
        } else if (name == "NSNumber") {
            if (const auto n = ts::readNumber(o)) {
                if (n->isReal())
                    m_out.real(n->real);
                else if (n->type == 'Q')
                    m_out.unsignedInteger(quint64(n->integer));
                else
                    m_out.integer(n->integer);
                return;
            }
        } else if (name == "NSNull") {
            m_out.put("null");
            return;
        } else if (name == "NSDate" || name == "NSCalendarDate") {
            if (date(o))
                return;
        } else if (name == "NSData" || name == "NSMutableData") {
            if (const auto data = ts::readData(o)) {
                m_out.put("{\"data\": \"");
                base64(*data);
                m_out.put("\"}");
                return;
            }
        }

        // Everything else: in full the first time, a reference after (so cycles end).
        if (m_printed.seen(index)) {
            m_out.put("{\"$ref\": ");
            m_out.integer(index);
            m_out.put('}');
            return;
        }
        // Must come before the contents are printed. If A holds B and B holds A, the inner A is
        // then found marked and becomes a $ref; marking afterwards would recurse without end.
        m_printed.mark(index);

        if (name == "NSArray" || name == "NSMutableArray") {
            if (const auto items = ts::readArray(o)) {
                objects(*items, indent);
                return;
            }
        } else if (name == "NSSet" || name == "NSMutableSet") {
            if (const auto items = ts::readSet(o)) {
                objects(*items, indent);
                return;
            }
        } else if (name == "NSDictionary" || name == "NSMutableDictionary") {
            // Pair by pair: a store's dictionary holds every record.
            bool any = false;
            // Printed as a list of [key, value] pairs rather than as a JSON object, because keys
            // here can be any objects while JSON allows only strings. `any` records whether the
            // opening bracket is out: the first pair writes it, later ones write a comma, and an
            // empty dictionary gets [] below.
            const bool isDictionary =
                ts::forEachDictionaryPair(o, [this, &any, indent](FlatRef key, FlatRef value) {
                    m_out.put(any ? ",\n" : "[\n");
                    any = true;
                    m_out.pad(indent + 1);
                    m_out.put("[\n");
                    m_out.pad(indent + 2);
                    object(key.index, indent + 2);
                    m_out.put(",\n");
                    m_out.pad(indent + 2);
                    object(value.index, indent + 2);
                    m_out.put('\n');
                    m_out.pad(indent + 1);
                    m_out.put(']');
                });
            if (isDictionary) {
                if (any) {
                    m_out.put('\n');
                    m_out.pad(indent);
                    m_out.put(']');
                } else {
                    m_out.put("[]");
                }
                return;
            }
        }

        // Generic form for classes without a case above and for known ones whose contents could
        // not be read as expected: class name, version and the raw values.
        m_out.put("{\n");
        m_out.pad(indent + 1);
        m_out.put("\"class\": ");
        m_out.string(name);
        m_out.put(",\n");
        m_out.pad(indent + 1);
        m_out.put("\"version\": ");
        m_out.integer(o.classVersion());
        m_out.put(",\n");
        m_out.pad(indent + 1);
        m_out.put("\"values\": ");
        list(o.entry().first, o.entry().end, indent + 1);
        m_out.put('\n');
        m_out.pad(indent);
        m_out.put('}');
    }
};

// The indented object tree: every object with its class chain and table index, every value
// with its type; an object seen before is shown as a reference to its index.
class TreePrinter
{
public:
    TreePrinter(const FlatArchive &a, Output &out) : m_a(a), m_out(out), m_printed(a.table.size())
    {
    }

    // Unlike the JSON form, the root's values are printed at the top level with no enclosing list,
    // so an empty root prints nothing.
    void root() { values(m_a.rootFirst, m_a.rootEnd, 0); }

private:
    const FlatArchive &m_a;
    Output &m_out;
    Printed m_printed;

    // An object's values (or the root's), group by group.
    void values(int first, int end, int indent)
    {
        for (int i = first; i < end;) {
            int count = 0;
            int after = i;
            // Finds the end of the group: the next value that starts a new one, or the end of the
            // range. The body runs first because the value at `i` is itself the start of a group
            // and would stop the loop at once.
            do {
                after = m_a.nextValue(after);
                ++count;
            } while (after < end && !m_a.values[size_t(after)].groupStart);
            // A single value shares its line with the group's type string. A group of several,
            // with types such as @@i, gets a heading "@@i:" and one indented line per value, each
            // with its own type character.
            if (count == 1) {
                value(m_a.groupTypes(i), i, indent);
            } else {
                m_out.pad(indent);
                m_out.put(m_a.groupTypes(i));
                m_out.put(":\n");
                for (int j = i; j < after; j = m_a.nextValue(j)) {
                    const char type = m_a.values[size_t(j)].type;
                    value(QByteArrayView(&type, 1), j, indent + 1);
                }
            }
            i = after;
        }
    }

    void chain(int cls)
    {
        // Follows the links from class to superclass, for example "NSMutableString v1 : NSString
        // v1 : NSObject v0". The step limit ends the walk even if the links form a circle.
        for (int steps = 0; cls >= 0 && steps < ts::kMaxDepth; ++steps) {
            if (steps)
                m_out.put(" : ");
            m_out.put(m_a.classNameOf(cls));
            m_out.put(" v");
            m_out.integer(m_a.versionOf(cls));
            cls = m_a.entry(cls).cls;
        }
    }

    void value(QByteArrayView type, int index, int indent)
    {
        const FlatValue &v = m_a.values[size_t(index)];
        m_out.pad(indent);
        m_out.put(type);
        m_out.put(' ');
        switch (v.kind) {
        case ValueKind::Nil:
            m_out.put("nil\n");
            break;
        case ValueKind::Ignored:
            m_out.put("(ignored)\n");
            break;
        case ValueKind::Integer:
            if (v.type == 'Q')
                m_out.unsignedInteger(quint64(v.integer));
            else
                m_out.integer(v.integer);
            m_out.put('\n');
            break;
        case ValueKind::Real: {
            char text[32];
            // Does not use Output::real(), which would turn infinities and NaN into null; the tree
            // shows them as inf or nan.
            const auto end = std::to_chars(text, text + sizeof text, v.real).ptr;
            m_out.put(text, size_t(end - text));
            m_out.put('\n');
            break;
        }
        case ValueKind::Class:
            m_out.put("class ");
            chain(v.ref());
            m_out.put('\n');
            break;
        case ValueKind::CString:
            m_out.string(m_a.cString(v));
            m_out.put('\n');
            break;
        case ValueKind::Bytes: {
            const QByteArrayView bytes = m_a.bytes(v);
            // Byte arrays show their length and at most the first 64 bytes, as up to 128 hex
            // digits, so that large data does not swamp the tree. Other byte values are printed as
            // quoted text.
            if (v.type == '[') {
                m_out.integer(bytes.size());
                m_out.put(" bytes ");
                m_out.put(QByteArrayView(
                    QByteArray::fromRawData(bytes.data(), std::min<qsizetype>(64, bytes.size()))
                        .toHex()));
                if (bytes.size() > 64)
                    m_out.put("...");
            } else {
                m_out.string(bytes);
            }
            m_out.put('\n');
            break;
        }
        case ValueKind::Array:
        case ValueKind::Struct:
            // ref() holds the number of elements or fields to display, while the loop is bounded
            // by span(), which also covers the contents of nested items.
            m_out.integer(v.ref());
            m_out.put(v.kind == ValueKind::Array ? " elements\n" : " fields\n");
            for (int i = index + 1; i < index + 1 + v.span(); i = m_a.nextValue(i)) {
                const char itemType = m_a.values[size_t(i)].type;
                value(QByteArrayView(&itemType, 1), i, indent + 1);
            }
            break;
        case ValueKind::Object: {
            const FlatRef o{&m_a, v.ref()};
            // Every object, strings and numbers included, is expanded only once here: "#5" with
            // its class chain the first time, "-> #5" with just the class name after that.
            m_out.put(m_printed.seen(o.index) ? "-> #" : "#");
            m_out.integer(o.index);
            m_out.put(' ');
            if (m_printed.seen(o.index)) {
                m_out.put(o.className());
                m_out.put('\n');
                break;
            }
            // Marked before its values are printed, so that a circle leading back here ends in a
            // reference.
            m_printed.mark(o.index);
            chain(o.entry().cls);
            m_out.put('\n');
            values(o.entry().first, o.entry().end, indent + 1);
            break;
        }
        }
    }
};

} // namespace

// Runs the store command: returns 0 when the file was printed, 1 for wrong arguments and 2 when
// the file cannot be opened, is too large or cannot be parsed.
int inspectStore(const QStringList &args)
{
    bool json = false;
    QString path;
    bool usage = false;
    for (const QString &a : args) {
        // --json may stand before or after the file. A second path or any other argument starting
        // with -- is a usage error; a file with such a name can be given as ./--name.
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
    // Checked before readAll() so that an oversized file is refused without being loaded into
    // memory.
    if (file.size() > StoreFile::kMaxSize)
        return fail(QStringLiteral("%1: %2").arg(path, StoreFile::tooLargeMessage(file.size())));
    const QByteArray data = file.readAll();
    ts::FlatArchive archive;
    const QString error = ts::readArchive(data, archive);
    // An empty message means success. The archive is parsed completely before printing starts, so
    // a failure leaves stdout empty.
    if (!error.isEmpty())
        return fail(QStringLiteral("%1: %2").arg(path, error));

    Output out;
    if (json)
        JsonPrinter(archive, out).root();
    else
        TreePrinter(archive, out).root();
    // Order matters: this hands the remaining text to stdio, and fflush() then passes it on to the
    // system.
    out.flush();
    std::fflush(stdout);
    return 0;
}
