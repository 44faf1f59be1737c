// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/CalendarDate.h"

#include "formats/Clock.h"

#include <QHash>
#include <QMutex>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <vector>

// Turns an instant, held as seconds from a reference point, into calendar fields and text, and
// local fields back into an instant. Reading goes through fields(), which finds the zone's offset
// with the help of two per-thread caches, adds it to the Unix time and splits the sum by integer
// arithmetic. Writing goes through normalizedDateTime(), which lets fields outside their range
// carry over. Zone and format sit in a block that is replaced rather than altered, so copies of a
// date can share it, and its serial identifies the zone to the quicker cache.
const QString CalendarDate::kDefaultFormat = QStringLiteral("%Y-%m-%d %H:%M:%S %z");

namespace {

// Indexed by Fields::dayOfWeek, with Sunday at 0. These English names serve when formatWith() gets
// no locale, so such text does not change with the user's language.
const char *const kShortWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char *const kLongWeekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};
// Indexed by the month less one.
const char *const kShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char *const kLongMonths[] = {"January",   "February", "March",    "April",
                                   "May",       "June",     "July",     "August",
                                   "September", "October",  "November", "December"};

QTimeZone zoneOrUtc(const QTimeZone &zone)
{
    // A zone that Qt does not know counts as UTC, so the date still has usable fields.
    return zone.isValid() ? zone : QTimeZone::utc();
}

// Building a zone from its name reads the zone database: every zone is built once.
QTimeZone zoneNamed(const QString &name)
{
    static QMutex lock;
    static QHash<QString, QTimeZone> zones;
    // The lock covers lookup and insertion, as all threads share the table, and is held until the
    // result has been copied. A name that is not known is kept too, as UTC, and not looked up
    // again.
    const QMutexLocker locked(&lock);
    auto it = zones.constFind(name);
    if (it == zones.constEnd())
        it = zones.insert(name, zoneOrUtc(QTimeZone(name.toUtf8())));
    return *it;
}

// A stretch of Unix seconds with one offset: `from` belongs to it, `to` is already the next one's.
struct Interval
{
    qint64 from, to;
    int offset;
};

// A zone's offset is constant between two transitions. The intervals found are kept for each
// zone (by each thread), in order, so that dates anywhere in a store's years need one zone
// lookup per daylight-saving period, however they are spread.
int offsetFromUtc(const QTimeZone &zone, qint64 unixSeconds, Interval *found)
{
    // Ample for centuries of twice-yearly changes; a zone asked about more starts afresh.
    constexpr size_t kMaxIntervals = 4096;
    thread_local QHash<QByteArray, std::vector<Interval>> intervals;
    std::vector<Interval> &known = intervals[zone.id()];
    // The first interval that ends after the instant holds it, if any does.
    auto it = std::upper_bound(known.begin(), known.end(), unixSeconds,
                               [](qint64 t, const Interval &i) { return t < i.to; });
    if (it != known.end() && unixSeconds >= it->from) {
        *found = *it;
        return it->offset;
    }
    const QDateTime at = QDateTime::fromSecsSinceEpoch(unixSeconds, QTimeZone::utc());
    const int offset = zone.offsetFromUtc(at);
    // Open at both ends to begin with: a zone without transitions gets one interval for all time,
    // and the stretches before the first and after the last transition keep one open end.
    Interval interval{std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(),
                      offset};
    if (zone.hasTransitions()) {
        // previousTransition() looks strictly before the time given. The extra second makes a
        // transition at exactly this instant count as the start of its interval.
        const QTimeZone::OffsetData previous = zone.previousTransition(at.addSecs(1));
        const QTimeZone::OffsetData next = zone.nextTransition(at);
        if (previous.atUtc.isValid())
            interval.from = previous.atUtc.toSecsSinceEpoch();
        if (next.atUtc.isValid())
            interval.to = next.atUtc.toSecsSinceEpoch();
        // The one-second interval handed back here keeps the caller's own slot from applying this
        // offset to any other instant.
        if (interval.from > unixSeconds || interval.to <= unixSeconds) {
            // the zone data disagrees with itself: do not cache
            *found = {unixSeconds, unixSeconds + 1, offset};
            return offset;
        }
    }
    // Kept in order; an interval that overlaps one already known (the zone data disagreeing
    // with itself) is answered but not kept.
    const bool fits = (it == known.end() || interval.to <= it->from) &&
                      (it == known.begin() || std::prev(it)->to <= interval.from);
    if (fits) {
        if (known.size() >= kMaxIntervals) {
            known.clear();
            // clear() invalidates the iterator, so it is set again before the insertion.
            it = known.end();
        }
        known.insert(it, interval);
    }
    *found = interval;
    return offset;
}

// The offset of a date's zone (by its serial; 0 for none): the last interval asked for is
// kept without looking the zone up by its name.
int offsetFromUtc(const QTimeZone &zone, quint64 serial, qint64 unixSeconds)
{
    thread_local quint64 lastSerial = 0;
    thread_local Interval last{0, 0, 0};
    // A serial belongs to one block whose zone does not change, so an equal serial means the same
    // zone. Serial 0, a date without a block, neither uses nor fills the slot.
    if (serial != 0 && serial == lastSerial && unixSeconds >= last.from && unixSeconds < last.to)
        return last.offset;
    Interval found{};
    const int offset = offsetFromUtc(zone, unixSeconds, &found);
    if (serial != 0) {
        lastSerial = serial;
        last = found;
    }
    return offset;
}

const QTimeZone &noZone()
{
    // Static, because timeZone() hands out a reference that must outlive the call.
    static const QTimeZone zone;
    return zone;
}

int qtDayOfWeek(int sundayFirst)
{
    // Only Sunday differs, 0 becoming 7; Monday is 1 and Saturday 6 in both counts.
    return sundayFirst == 0 ? 7 : sundayFirst;
}

QString twoDigits(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

// Builds the instant of local wall-clock fields in a zone, letting every field roll over.
QDateTime normalizedDateTime(qint64 year, qint64 month, qint64 day, qint64 hour, qint64 minute,
                             double second, const QTimeZone &zone)
{
    // Months are counted through from year 0 so that they carry into the year: month 14 of 2024
    // gives 24301, which is year 2025, month 2. The division below rounds down for negative counts
    // as well.
    qint64 monthIndex = year * 12 + (month - 1);
    const qint64 y = monthIndex >= 0 ? monthIndex / 12 : -((-monthIndex + 11) / 12);
    const int m = int(monthIndex - y * 12) + 1;
    const double secondsOfDay = double(hour) * 3600.0 + double(minute) * 60.0 + second;
    // Rounding down carries both ways: hour 25 is one day and 01:00, and minute -1 is the day
    // before at 23:59.
    const double dayCarry = std::floor(secondsOfDay / 86400.0);
    const double rest = secondsOfDay - dayCarry * 86400.0;
    // Days are counted from the first of the month, so a day the month lacks runs into the next:
    // 31 February 2024 becomes 2 March.
    QDate date = QDate(int(y), m, 1).addDays(day - 1 + qint64(dayCarry));
    // The fraction of a second is dropped here; dateByAdding() puts its own back.
    const int whole = int(std::floor(rest));
    const QTime time = QTime(0, 0).addSecs(whole);
    return QDateTime(date, time, zoneOrUtc(zone));
}

} // namespace

QExplicitlySharedDataPointer<const CalendarDate::Zone>
CalendarDate::makeZone(const QTimeZone &zone, const QString &name, const QString &format)
{
    static std::atomic<quint64> serials{0};
    auto *made = new Zone;
    made->zone = zone;
    made->name = name;
    made->format = format;
    // The first block gets 1, leaving 0 free to mean no block. The counter is atomic because dates
    // may be made on several threads at once.
    made->serial = ++serials;
    return QExplicitlySharedDataPointer<const Zone>(made);
}

CalendarDate::CalendarDate(double secondsSinceReference, const QTimeZone &zone,
                           const QString &calendarFormat)
    : m_seconds(secondsSinceReference), m_null(false)
{
    // The name is taken from the zone in use, so an invalid zone is recorded under UTC's own name.
    const QTimeZone valid = zoneOrUtc(zone);
    m_zone = makeZone(valid, QString::fromUtf8(valid.id()), calendarFormat);
}

CalendarDate::CalendarDate(double secondsSinceReference, const QString &zoneName,
                           const QString &calendarFormat)
    : m_seconds(secondsSinceReference),
      m_zone(makeZone(zoneNamed(zoneName), zoneName, calendarFormat)), m_null(false)
{
}

const QTimeZone &CalendarDate::timeZone() const
{
    return m_zone ? m_zone->zone : noZone();
}

const QString &CalendarDate::timeZoneName() const
{
    static const QString none;
    return m_zone ? m_zone->name : none;
}

const QString &CalendarDate::calendarFormat() const
{
    // A date without a block has no format of its own and answers the default.
    return m_zone ? m_zone->format : kDefaultFormat;
}

void CalendarDate::setCalendarFormat(const QString &format)
{
    // The block may be shared with copies of this date, so a new one is made and the copies keep
    // their format.
    m_zone = makeZone(timeZone(), timeZoneName(), format);
}

CalendarDate CalendarDate::fromFields(int year, int month, int day, int hour, int minute,
                                      int second, const QTimeZone &zone)
{
    return fromDateTime(normalizedDateTime(year, month, day, hour, minute, second, zone));
}

CalendarDate CalendarDate::fromDateTime(const QDateTime &dateTime)
{
    // Milliseconds are the finest part a QDateTime holds, so they are all that is carried over.
    const double secs = double(dateTime.toMSecsSinceEpoch()) / 1000.0 - kReferenceToUnixEpoch;
    QTimeZone zone = dateTime.timeZone();
    return CalendarDate(secs, zone);
}

CalendarDate CalendarDate::withTimeZone(const QTimeZone &zone) const
{
    CalendarDate d(m_seconds, zone, calendarFormat());
    // The constructor marks its result as not null, so a null date's state has to be copied over.
    d.m_null = m_null;
    return d;
}

QDateTime CalendarDate::toDateTime() const
{
    // Rounded down, also before 1970, where a plain cast would move the time later.
    const double ms = (m_seconds + kReferenceToUnixEpoch) * 1000.0;
    return QDateTime::fromMSecsSinceEpoch(qint64(std::floor(ms)), timeZone());
}

QDateTime CalendarDate::fieldsDateTime() const
{
    // Fields ignore fractions of a second: 10:29:59.7 is still minute 29.
    const double whole = std::floor(m_seconds + kReferenceToUnixEpoch);
    return QDateTime::fromSecsSinceEpoch(qint64(whole), timeZone());
}

namespace {
// Days since 1970-01-01 to the proleptic Gregorian civil date (H. Hinnant's algorithm).
void civilFromDays(qint64 z, int &year, int &month, int &day)
{
    // Days are counted from 1 March of year 0, in eras of 400 years or 146097 days. Starting in
    // March puts the leap day at the end of a year. For 1970-01-01, z is 719468, the era 4 and the
    // day of the era 135080.
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 doe = z - era * 146097;
    // Takes out the leap days before dividing by 365: 135080 - 92 + 3 - 0 is 134991, which gives
    // year 369 of the era. The next line leaves day 306.
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months from March come in groups of five with 153 days, so day 306 gives mp 10, which is
    // January, and day 1.
    const qint64 mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    // January and February close the March-based year, so they belong to the next calendar year:
    // 369 + 1600 + 1 is 1970.
    year = int(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

bool isLeap(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}
} // namespace

CalendarDate::Fields CalendarDate::fields() const
{
    const qint64 unix = qint64(std::floor(m_seconds + kReferenceToUnixEpoch));
    // The offset is looked up for the instant itself, so the hour that repeats when clocks go back
    // is not ambiguous.
    const int offset = offsetFromUtc(timeZone(), m_zone ? m_zone->serial : 0, unix);
    const qint64 local = unix + offset;
    // Rounds down, so that the second before 1970 falls on day -1 with 86399 seconds of the day,
    // not on day 0 with a negative time.
    qint64 days = local >= 0 ? local / 86400 : -((-local + 86399) / 86400);
    const qint64 secondsOfDay = local - days * 86400;
    Fields f{};
    civilFromDays(days, f.year, f.month, f.day);
    static const int cumulative[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    // The table holds the days before each month of an ordinary year; 1 March 2024 is 59 + 1 + 1,
    // day 61.
    f.dayOfYear = cumulative[f.month - 1] + f.day + (f.month > 2 && isLeap(f.year) ? 1 : 0);
    // Adding 7 keeps days before 1970 in range: day -1 gives 10 % 7, which is 3, a Wednesday.
    f.dayOfWeek = int(((days % 7) + 7 + 4) % 7); // 1970-01-01 was a Thursday
    f.hour = int(secondsOfDay / 3600);
    f.minute = int(secondsOfDay % 3600 / 60);
    f.second = int(secondsOfDay % 60);
    f.offsetFromUtc = offset;
    return f;
}

int CalendarDate::yearOfCommonEra() const
{
    return fields().year;
}
int CalendarDate::monthOfYear() const
{
    return fields().month;
}
int CalendarDate::dayOfMonth() const
{
    return fields().day;
}
int CalendarDate::dayOfYear() const
{
    return fields().dayOfYear;
}
int CalendarDate::dayOfWeek() const
{
    return fields().dayOfWeek;
}
int CalendarDate::hourOfDay() const
{
    return fields().hour;
}
int CalendarDate::minuteOfHour() const
{
    return fields().minute;
}
int CalendarDate::secondOfMinute() const
{
    return fields().second;
}

double CalendarDate::timeIntervalSinceNow() const
{
    // Positive for a date still to come, negative for one past; ExperimentList::addTime() turns
    // the sign to get the time run.
    return m_seconds - Clock::current().now();
}

double CalendarDate::timeIntervalSinceDate(const CalendarDate &other) const
{
    return m_seconds - other.m_seconds;
}

CalendarDate CalendarDate::addingTimeInterval(double seconds) const
{
    CalendarDate d = *this;
    d.m_seconds += seconds;
    // The result is a real date even when this one is null.
    d.m_null = false;
    return d;
}

CalendarDate CalendarDate::dateByAdding(int years, int months, int days, int hours, int minutes,
                                        int seconds) const
{
    // Works on the local clock: a day added across a daylight-saving change keeps the hour, where
    // addingTimeInterval() with 86400 seconds would shift it.
    const QDateTime local = fieldsDateTime();
    const double fraction = m_seconds - std::floor(m_seconds);
    const QDate date = local.date();
    const QTime time = local.time();
    const QDateTime result = normalizedDateTime(
        qint64(date.year()) + years, qint64(date.month()) + months, qint64(date.day()) + days,
        qint64(time.hour()) + hours, qint64(time.minute()) + minutes,
        double(time.second()) + double(seconds), timeZone());
    CalendarDate d = *this;
    // The result has whole seconds only, so the fraction set aside above is added again.
    d.m_seconds = double(result.toSecsSinceEpoch()) - kReferenceToUnixEpoch + fraction;
    return d;
}

int CalendarDate::compare(const CalendarDate &other) const
{
    // Only the instants count: zone, format and null state play no part, unlike in operator==.
    if (m_seconds < other.m_seconds)
        return -1;
    if (m_seconds > other.m_seconds)
        return 1;
    return 0;
}

bool CalendarDate::operator==(const CalendarDate &other) const
{
    if (m_null != other.m_null || m_seconds != other.m_seconds)
        return false;
    // Copies share their block, which settles it without comparing text. Otherwise both names must
    // agree, so one instant in two zones is not equal although compare() gives 0.
    return m_zone == other.m_zone ||
           (timeZoneName() == other.timeZoneName() && calendarFormat() == other.calendarFormat());
}

QString CalendarDate::format(const QString &fmt) const
{
    return formatWith(fmt, nullptr);
}

QString CalendarDate::format(const QString &fmt, const QLocale &names) const
{
    return formatWith(fmt, &names);
}

QString CalendarDate::formatShown(const QString &fmt) const
{
    // The default QLocale gives the weekday and month names; the order of the parts still comes
    // from the format.
    const QLocale names;
    return formatWith(fmt, &names);
}

QString CalendarDate::shortDateTimeShown() const
{
    // The locale decides the whole layout here, and the date's own format is not used.
    return QLocale().toString(fieldsDateTime(), QLocale::ShortFormat);
}

QString CalendarDate::shortTimeShown() const
{
    return QLocale().toString(fieldsDateTime().time(), QLocale::ShortFormat);
}

QString CalendarDate::formatWith(const QString &fmt, const QLocale *names) const
{
    const Fields f = fields();
    // QLocale counts the days from Monday = 1 to Sunday = 7.
    auto dayName = [&](const char *const *english, QLocale::FormatType type) {
        return names ? names->dayName(qtDayOfWeek(f.dayOfWeek), type)
                     : QString::fromLatin1(english[f.dayOfWeek]);
    };
    auto monthName = [&](const char *const *english, QLocale::FormatType type) {
        return names ? names->monthName(f.month, type) : QString::fromLatin1(english[f.month - 1]);
    };
    QString out;
    out.reserve(fmt.size() + 16);
    for (qsizetype i = 0; i < fmt.size(); ++i) {
        const QChar c = fmt.at(i);
        // A percent sign at the very end has no letter after it and is copied as it is.
        if (c != QLatin1Char('%') || i + 1 >= fmt.size()) {
            out += c;
            continue;
        }
        const QChar conv = fmt.at(++i);
        switch (conv.unicode()) {
        case 'a':
            out += dayName(kShortWeekdays, QLocale::ShortFormat);
            break;
        case 'A':
            out += dayName(kLongWeekdays, QLocale::LongFormat);
            break;
        case 'b':
            out += monthName(kShortMonths, QLocale::ShortFormat);
            break;
        case 'B':
            out += monthName(kLongMonths, QLocale::LongFormat);
            break;
        case 'd':
            out += twoDigits(f.day);
            break;
        case 'e':
            out += QString::number(f.day);
            break;
        case 'j':
            out += QStringLiteral("%1").arg(f.dayOfYear, 3, 10, QLatin1Char('0'));
            break;
        case 'm':
            out += twoDigits(f.month);
            break;
        case 'y':
            // The second remainder keeps years before 0 in range: -5 gives 95.
            out += twoDigits(((f.year % 100) + 100) % 100);
            break;
        case 'Y':
            out += QString::number(f.year);
            break;
        case 'H':
            out += twoDigits(f.hour);
            break;
        case 'I':
            // Hours 0 and 12 both show as 12, and 13 shows as 01.
            out += twoDigits(f.hour % 12 == 0 ? 12 : f.hour % 12);
            break;
        case 'M':
            out += twoDigits(f.minute);
            break;
        case 'S':
            out += twoDigits(f.second);
            break;
        case 'p':
            out += f.hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            break;
        case 'w':
            out += QString::number(f.dayOfWeek);
            break;
        case 'F': {
            // Measured from the second below, so the fraction is not negative for instants before
            // the reference point either.
            const double ms = (m_seconds - std::floor(m_seconds)) * 1000.0;
            out += QStringLiteral("%1").arg(int(ms), 3, 10, QLatin1Char('0'));
            break;
        }
        case 'z': {
            const int offset = f.offsetFromUtc;
            // The sign is written separately and the size split into hours and minutes: -12600
            // seconds are 210 minutes, shown as -0330.
            const int a = std::abs(offset) / 60;
            out += QLatin1Char(offset < 0 ? '-' : '+') + twoDigits(a / 60) + twoDigits(a % 60);
            break;
        }
        case 'Z':
            // The date goes along because a zone's abbreviation can differ between summer and
            // winter.
            out += timeZone().abbreviation(fieldsDateTime());
            break;
        case '%':
            out += QLatin1Char('%');
            break;
        default:
            // A letter that is not known stays in the text with its percent sign, so nothing of
            // the format is lost.
            out += QLatin1Char('%');
            out += conv;
            break;
        }
    }
    return out;
}
