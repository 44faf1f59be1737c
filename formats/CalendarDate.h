// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QSharedData>
#include <QString>
#include <QTimeZone>
#include <QVariant>

// An instant held to fractions of a second (seconds since 2001-01-01 00:00:00 UTC, exactly
// what the store archive keeps), with a time zone and a calendar format attached. Calendar
// fields and formats are answered in the date's own zone.
//
// A default-constructed date is null: records use it for "no date".
class CalendarDate
{
public:
    static constexpr double kReferenceToUnixEpoch = 978307200.0; // 2001-01-01 in Unix time
    static const QString kDefaultFormat;                         // "%Y-%m-%d %H:%M:%S %z"

    CalendarDate() = default;
    CalendarDate(double secondsSinceReference, const QTimeZone &zone,
                 const QString &calendarFormat = kDefaultFormat);
    // A zone that this machine does not know keeps its name (so it is written back as read)
    // and is computed as UTC.
    CalendarDate(double secondsSinceReference, const QString &zoneName,
                 const QString &calendarFormat = kDefaultFormat);

    // dateWithYear:month:day:hour:minute:second:timeZone:. Out-of-range fields roll over
    // (month 13 is January of the next year, day 32 of January is 1 February).
    static CalendarDate fromFields(int year, int month, int day, int hour, int minute, int second,
                                   const QTimeZone &zone);
    static CalendarDate fromDateTime(const QDateTime &dateTime);

    bool isNull() const { return m_null; }

    double timeIntervalSinceReferenceDate() const { return m_seconds; }
    const QTimeZone &timeZone() const;
    // The zone's name as stored in an archive ("Europe/Berlin").
    const QString &timeZoneName() const;
    const QString &calendarFormat() const;
    void setCalendarFormat(const QString &format);
    CalendarDate withTimeZone(const QTimeZone &zone) const;

    // Calendar fields in the date's zone (fractions of a second are dropped).
    int yearOfCommonEra() const;
    int monthOfYear() const;  // 1..12
    int dayOfMonth() const;   // 1..31
    int dayOfYear() const;    // 1..366
    int dayOfWeek() const;    // 0 = Sunday .. 6 = Saturday
    int hourOfDay() const;    // 0..23
    int minuteOfHour() const; // 0..59
    int secondOfMinute() const;

    // Signed seconds from now (the Clock) to this date: positive in the future.
    double timeIntervalSinceNow() const;
    double timeIntervalSinceDate(const CalendarDate &other) const;

    // initWithTimeInterval:sinceDate: — an exact addition of seconds, same zone and format.
    CalendarDate addingTimeInterval(double seconds) const;
    // dateByAddingYears:months:days:hours:minutes:seconds: — calendar arithmetic in the
    // date's own zone: the wall-clock time stays across a daylight-saving change, and a day
    // that the target month lacks rolls over into the next month (31 January + 1 month is
    // 2 or 3 March).
    CalendarDate dateByAdding(int years, int months, int days, int hours, int minutes,
                              int seconds) const;

    // -1 when this date is earlier, 0 when the instants are equal, 1 when later.
    int compare(const CalendarDate &other) const;
    bool isEqualToDate(const CalendarDate &other) const { return compare(other) == 0; }

    // descriptionWithCalendarFormat: with English names (for the journal, the stores and
    // scripts).
    QString format(const QString &calendarFormat) const;
    // The same format with the weekday and month names of a locale (%a %A %b %B), for the
    // window: the order, the numbers and the 24-hour clock stay as the format gives them.
    QString format(const QString &calendarFormat, const QLocale &names) const;
    // In the window's language: the default QLocale.
    QString formatShown(const QString &calendarFormat) const;
    // The window's own date and time texts where no fixed format is wanted: the default
    // QLocale's short date and time, or its short time, in the date's zone.
    QString shortDateTimeShown() const;
    QString shortTimeShown() const;
    // The date in its own calendar format.
    QString description() const { return format(calendarFormat()); }
    // A record's date as valueForKey gives it: its description, or a null QVariant for no
    // date.
    QVariant descriptionValue() const { return isNull() ? QVariant() : QVariant(description()); }

    QDateTime toDateTime() const;

    // Same instant, zone name and format.
    bool operator==(const CalendarDate &other) const;
    bool operator!=(const CalendarDate &other) const { return !(*this == other); }

private:
    struct Fields
    {
        int year, month, day, dayOfYear, dayOfWeek, hour, minute, second;
        int offsetFromUtc;
    };
    // All calendar fields at once. The zone's offset is the expensive part; it is looked up
    // once per interval between two of the zone's transitions, so computing the fields again
    // costs a few divisions.
    Fields fields() const;
    QDateTime fieldsDateTime() const;
    QString formatWith(const QString &calendarFormat, const QLocale *names) const;

    // What the dates made from one zone and format share: a store's dates all hold the same
    // one, so that a date is an instant and a pointer, and copying it copies no string.
    struct Zone : QSharedData
    {
        QTimeZone zone;
        QString name;
        QString format;
        quint64 serial = 0; // tells the offset cache which zone it holds
    };
    static QExplicitlySharedDataPointer<const Zone>
    makeZone(const QTimeZone &zone, const QString &name, const QString &format);

    double m_seconds = 0;
    QExplicitlySharedDataPointer<const Zone> m_zone; // none: no zone, the default format
    bool m_null = true;
};
