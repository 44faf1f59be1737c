/*
 * Represents an instant as seconds from a reference date, together with a time zone, a format and
 * a null flag. Calendar fields are not stored: each getter and format() derive them from the
 * instant in the zone, rounded down to a whole second. Going the other way, fromFields() and
 * dateByAdding() share one helper that lets out-of-range fields roll over.
 */
#include "common/CalendarDate.h"

#include "common/Clock.h"

#include <cmath>

const QString CalendarDate::kDefaultFormat = QStringLiteral("%Y-%m-%d %H:%M:%S %z");

namespace {

// Indexed from Sunday as 0. Qt numbers Monday 1 to Sunday 7, so the day modulo 7 is the index. The
// names stay English in every locale.
const char *const kShortWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char *const kLongWeekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};
const char *const kShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char *const kLongMonths[] = {"January", "February", "March",     "April",
                                   "May",     "June",     "July",      "August",
                                   "September", "October", "November", "December"};

QTimeZone zoneOrUtc(const QTimeZone &zone)
{
    return zone.isValid() ? zone : QTimeZone::utc();
}

QString twoDigits(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

// Builds the instant of local wall-clock fields in a zone, letting every field roll over.
QDateTime normalizedDateTime(qint64 year, qint64 month, qint64 day, qint64 hour, qint64 minute,
                             double second, const QTimeZone &zone)
{
    // Counting months from year 0 lets any month number roll into the year. Month 14 of 2024 gives
    // index 24301, hence year 2025 and month 2.
    qint64 monthIndex = year * 12 + (month - 1);
    // Rounds down for negative indexes too, where plain division would round toward zero; month
    // then always lands in 1 to 12.
    const qint64 y = monthIndex >= 0 ? monthIndex / 12 : -((-monthIndex + 11) / 12);
    const int m = int(monthIndex - y * 12) + 1;
    const double secondsOfDay = double(hour) * 3600.0 + double(minute) * 60.0 + second;
    // Rounding down makes negative times borrow a day: second -1 at midnight gives carry -1 and
    // rest 86399, which is 23:59:59 the day before.
    const double dayCarry = std::floor(secondsOfDay / 86400.0);
    const double rest = secondsOfDay - dayCarry * 86400.0;
    // Days are counted on from the first of the month, so a day past its end spills into the next:
    // 31 April becomes 1 May.
    QDate date = QDate(int(y), m, 1).addDays(day - 1 + qint64(dayCarry));
    // Fractions of a second are dropped here; dateByAdding() restores its own.
    const int whole = int(std::floor(rest));
    const QTime time = QTime(0, 0).addSecs(whole);
    return QDateTime(date, time, zoneOrUtc(zone));
}

} // namespace

// The zone name is read from m_zone, so m_zone must be declared before m_zoneName. An invalid zone
// becomes UTC in both.
CalendarDate::CalendarDate(double secondsSinceReference, const QTimeZone &zone,
                           const QString &calendarFormat)
    : m_seconds(secondsSinceReference), m_zone(zoneOrUtc(zone)),
      m_zoneName(QString::fromUtf8(m_zone.id())), m_format(calendarFormat), m_null(false)
{
}

CalendarDate::CalendarDate(double secondsSinceReference, const QString &zoneName,
                           const QString &calendarFormat)
    : m_seconds(secondsSinceReference), m_zoneName(zoneName), m_format(calendarFormat),
      m_null(false)
{
    // An unknown name is kept in m_zoneName although the calculations use UTC, so equality still
    // tells it apart from a real UTC date.
    const QTimeZone zone(zoneName.toUtf8());
    m_zone = zoneOrUtc(zone);
}

CalendarDate CalendarDate::fromFields(int year, int month, int day, int hour, int minute,
                                      int second, const QTimeZone &zone)
{
    return fromDateTime(normalizedDateTime(year, month, day, hour, minute, second, zone));
}

CalendarDate CalendarDate::fromDateTime(const QDateTime &dateTime)
{
    const double secs = double(dateTime.toMSecsSinceEpoch()) / 1000.0 - kReferenceToUnixEpoch;
    QTimeZone zone = dateTime.timeZone();
    return CalendarDate(secs, zone);
}

CalendarDate CalendarDate::withTimeZone(const QTimeZone &zone) const
{
    // The constructor always makes a non-null date, so the flag has to be carried over. The
    // instant stays the same and only its fields change.
    CalendarDate d(m_seconds, zone, m_format);
    d.m_null = m_null;
    return d;
}

QDateTime CalendarDate::toDateTime() const
{
    // Keeps milliseconds, unlike fieldsDateTime().
    const double ms = (m_seconds + kReferenceToUnixEpoch) * 1000.0;
    return QDateTime::fromMSecsSinceEpoch(qint64(std::floor(ms)), m_zone);
}

QDateTime CalendarDate::fieldsDateTime() const
{
    // Fields ignore fractions of a second: 10:29:59.7 is still minute 29.
    const double whole = std::floor(m_seconds + kReferenceToUnixEpoch);
    return QDateTime::fromSecsSinceEpoch(qint64(whole), m_zone);
}

int CalendarDate::yearOfCommonEra() const { return fieldsDateTime().date().year(); }
int CalendarDate::monthOfYear() const { return fieldsDateTime().date().month(); }
int CalendarDate::dayOfMonth() const { return fieldsDateTime().date().day(); }
int CalendarDate::dayOfYear() const { return fieldsDateTime().date().dayOfYear(); }
// Sunday is 0 and Saturday 6.
int CalendarDate::dayOfWeek() const { return fieldsDateTime().date().dayOfWeek() % 7; }
int CalendarDate::hourOfDay() const { return fieldsDateTime().time().hour(); }
int CalendarDate::minuteOfHour() const { return fieldsDateTime().time().minute(); }
int CalendarDate::secondOfMinute() const { return fieldsDateTime().time().second(); }

double CalendarDate::timeIntervalSinceNow() const
{
    // Positive for a date still to come, negative for a past one.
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
    // The result counts as a real date even when this one is null; dateByAdding() leaves the flag
    // as it was.
    d.m_null = false;
    return d;
}

CalendarDate CalendarDate::dateByAdding(int years, int months, int days, int hours, int minutes,
                                        int seconds) const
{
    const QDateTime local = fieldsDateTime();
    // Saved because the calendar arithmetic works in whole seconds. Rounding down keeps it between
    // 0 and 1 for dates before the reference as well: -0.25 gives 0.75.
    const double fraction = m_seconds - std::floor(m_seconds);
    const QDate date = local.date();
    const QTime time = local.time();
    // Works on wall-clock fields: a day added across a daylight saving change keeps the hour,
    // where addingTimeInterval(86400) would shift it. Month ends roll over instead of being
    // clamped, so 31 January plus one month is 3 March, or 2 March in a leap year.
    const QDateTime result = normalizedDateTime(
        qint64(date.year()) + years, qint64(date.month()) + months, qint64(date.day()) + days,
        qint64(time.hour()) + hours, qint64(time.minute()) + minutes,
        double(time.second()) + double(seconds), m_zone);
    CalendarDate d = *this;
    d.m_seconds = double(result.toSecsSinceEpoch()) - kReferenceToUnixEpoch + fraction;
    return d;
}

int CalendarDate::compare(const CalendarDate &other) const
{
    // Orders by instant alone. Dates in different zones can compare as 0 here and still be unequal
    // under operator==, which also looks at null flag, zone name and format.
    if (m_seconds < other.m_seconds)
        return -1;
    if (m_seconds > other.m_seconds)
        return 1;
    return 0;
}

bool CalendarDate::operator==(const CalendarDate &other) const
{
    return m_null == other.m_null && m_seconds == other.m_seconds &&
           m_zoneName == other.m_zoneName && m_format == other.m_format;
}

QString CalendarDate::format(const QString &fmt) const
{
    const QDateTime dt = fieldsDateTime();
    const QDate date = dt.date();
    const QTime time = dt.time();
    QString out;
    out.reserve(fmt.size() + 16);
    for (qsizetype i = 0; i < fmt.size(); ++i) {
        const QChar c = fmt.at(i);
        // A lone percent sign at the end of the format is copied as it is.
        if (c != QLatin1Char('%') || i + 1 >= fmt.size()) {
            out += c;
            continue;
        }
        const QChar conv = fmt.at(++i);
        switch (conv.unicode()) {
        case 'a': out += QLatin1String(kShortWeekdays[date.dayOfWeek() % 7]); break;
        case 'A': out += QLatin1String(kLongWeekdays[date.dayOfWeek() % 7]); break;
        case 'b': out += QLatin1String(kShortMonths[date.month() - 1]); break;
        case 'B': out += QLatin1String(kLongMonths[date.month() - 1]); break;
        case 'd': out += twoDigits(date.day()); break;
        case 'e': out += QString::number(date.day()); break;
        case 'j': out += QStringLiteral("%1").arg(date.dayOfYear(), 3, 10, QLatin1Char('0')); break;
        case 'm': out += twoDigits(date.month()); break;
        // The second modulo keeps the result in 0 to 99 for negative years.
        case 'y': out += twoDigits(((date.year() % 100) + 100) % 100); break;
        case 'Y': out += QString::number(date.year()); break;
        case 'H': out += twoDigits(time.hour()); break;
        // Hours 0 and 12 both show as 12, and 13 shows as 01.
        case 'I': out += twoDigits(time.hour() % 12 == 0 ? 12 : time.hour() % 12); break;
        case 'M': out += twoDigits(time.minute()); break;
        case 'S': out += twoDigits(time.second()); break;
        case 'p': out += time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"); break;
        case 'w': out += QString::number(date.dayOfWeek() % 7); break;
        // Milliseconds, three digits, not the ISO date that strftime prints for this letter. They
        // come from m_seconds because the fields hold whole seconds.
        case 'F': {
            const double ms = (m_seconds - std::floor(m_seconds)) * 1000.0;
            out += QStringLiteral("%1").arg(int(ms), 3, 10, QLatin1Char('0'));
            break;
        }
        case 'z': {
            // An offset of -12600 seconds is 210 minutes and prints as -0330. The sign is handled
            // apart so that the divisions work on a positive number.
            const int offset = dt.offsetFromUtc();
            const int a = std::abs(offset) / 60;
            out += QLatin1Char(offset < 0 ? '-' : '+') + twoDigits(a / 60) + twoDigits(a % 60);
            break;
        }
        case 'Z': out += m_zone.abbreviation(dt); break;
        case '%': out += QLatin1Char('%'); break;
        // Unknown letters come out unchanged with their percent sign.
        default:
            out += QLatin1Char('%');
            out += conv;
            break;
        }
    }
    return out;
}
