// SPDX-License-Identifier: GPL-3.0-or-later
#include "reminders/ReminderDateFields.h"

#include "formats/Clock.h"

#include <QCoreApplication>
#include <QDate>
#include <QLocale>
#include <cmath>

namespace ReminderDateFields {

namespace {

// Both ends belong to the range.
struct Range
{
    int low, high;
};

// These are the bounds of each field by itself: day 31 passes here for every month, and readAll()
// tests it against the calendar afterwards.
Range rangeOf(Field field)
{
    switch (field) {
    case Field::Year:
        return {1, 2200};
    case Field::Month:
        return {1, 12};
    case Field::Day:
        return {1, 31};
    case Field::Hour:
        return {0, 23};
    case Field::Minute:
        return {0, 59};
    }
    return {0, 0};
}

// The field's number, or a problem when it holds something else or lies out of its range.
std::optional<Problem> readNumber(Field field, const QString &text, int *value)
{
    // Only this copy is trimmed, so " 7 " reads as 7 and the message quotes it without the spaces.
    const QString trimmed = text.trimmed();
    const QString name = fieldName(field);
    QString capitalised = name;
    // The name opens the sentence, hence the capital; it must not be empty, as its first character
    // is written.
    capitalised[0] = capitalised[0].toUpper();
    if (trimmed.isEmpty())
        return Problem{
            field,
            QCoreApplication::translate("ReminderDateFields", "%1 is empty.").arg(capitalised)};
    // Four characters at most keep toInt() far from overflow. Leading zeros count: "0007" is 7,
    // but "00007" is refused, as are signs, decimal points and digits of other scripts.
    bool digitsOnly = trimmed.size() <= 4;
    for (const QChar c : trimmed)
        digitsOnly = digitsOnly && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    const Range range = rangeOf(field);
    // The typed text is filled in last, since a "%1" typed by the user would otherwise be taken
    // for a place marker by a later arg().
    const auto outOfRange = [&] {
        return Problem{field,
                       QCoreApplication::translate("ReminderDateFields",
                                                   "%1 must be a number from %2 to %3, not \"%4\".")
                           .arg(capitalised)
                           .arg(range.low)
                           .arg(range.high)
                           .arg(trimmed)};
    };
    if (!digitsOnly)
        return outOfRange();
    *value = trimmed.toInt();
    if (*value < range.low || *value > range.high)
        return outOfRange();
    return std::nullopt;
}

struct Numbers
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
};

// Reading stops at the first problem, in the order day, month, year, hour, minute, and the
// calendar is asked only after all five have passed. So 31-4-2023 at 25:00 is reported for its
// hour, not its day.
std::optional<Problem> readAll(const Texts &texts, Numbers *n)
{
    const std::pair<Field, std::pair<const QString *, int *>> fields[] = {
        {Field::Day, {&texts.day, &n->day}},          {Field::Month, {&texts.month, &n->month}},
        {Field::Year, {&texts.year, &n->year}},       {Field::Hour, {&texts.hour, &n->hour}},
        {Field::Minute, {&texts.minute, &n->minute}},
    };
    for (const auto &[field, slot] : fields) {
        if (std::optional<Problem> p = readNumber(field, *slot.first, slot.second))
            return p;
    }
    // Month and year are within range here, so the day is at fault: 29-2-2023 is refused with "28
    // days", while 29-2-2024 passes.
    if (!QDate(n->year, n->month, n->day).isValid()) {
        const QString month = QLocale().standaloneMonthName(n->month);
        return Problem{Field::Day, QCoreApplication::translate(
                                       "ReminderDateFields",
                                       "The day %1 does not exist in %2 %3, which has %4 days.")
                                       .arg(n->day)
                                       .arg(month)
                                       .arg(n->year)
                                       .arg(QDate(n->year, n->month, 1).daysInMonth())};
    }
    return std::nullopt;
}

} // namespace

// The name carries its article and a small letter, to stand inside a sentence; readNumber()
// capitalises it for the start of one.
QString fieldName(Field field)
{
    switch (field) {
    case Field::Year:
        return QCoreApplication::translate("ReminderDateFields", "the year");
    case Field::Month:
        return QCoreApplication::translate("ReminderDateFields", "the month");
    case Field::Day:
        return QCoreApplication::translate("ReminderDateFields", "the day");
    case Field::Hour:
        return QCoreApplication::translate("ReminderDateFields", "the hour");
    case Field::Minute:
        return QCoreApplication::translate("ReminderDateFields", "the minute");
    }
    return {};
}

std::optional<Problem> check(const Texts &texts)
{
    Numbers n;
    return readAll(texts, &n);
}

// A null date and one already in the session's zone, compared by zone id, come back unchanged.
CalendarDate inUserZone(const CalendarDate &date)
{
    const QTimeZone here = Clock::current().systemTimeZone();
    return date.isNull() || date.timeZone().id() == here.id() ? date : date.withTimeZone(here);
}

// The result of readAll() is dropped, and fields after a failing one would stay 0, so check() must
// have passed first. The seconds are 0, which puts the date on a whole minute.
CalendarDate dateOf(const Texts &texts, const QTimeZone &zone)
{
    Numbers n;
    readAll(texts, &n);
    return CalendarDate::fromFields(n.year, n.month, n.day, n.hour, n.minute, 0, zone);
}

CalendarDate newReminderDue(const CalendarDate &now)
{
    const double seconds = now.timeIntervalSinceReferenceDate();
    // At second 130 the next minute is 180, so 50 + 300 seconds are added and the result is 480.
    // On a whole minute, such as 120, the next one still counts, which gives a full six minutes.
    const double nextMinute = (std::floor(seconds / 60.0) + 1.0) * 60.0;
    return now.addingTimeInterval(nextMinute - seconds + 5 * 60.0);
}

// A due time equal to now is still accepted.
bool isAcceptableDue(const CalendarDate &due, const CalendarDate &now)
{
    return due.timeIntervalSinceDate(now) >= 0;
}

} // namespace ReminderDateFields
