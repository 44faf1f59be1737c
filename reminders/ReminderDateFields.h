// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/CalendarDate.h"

#include <QString>
#include <optional>

// The rules of the reminder editor's date fields, without the fields.
//
// The five fields are read as one date when the user has finished with them (leaving a field,
// pressing Set); what is typed is never rewritten. A date that does not exist is refused with
// the field that makes it wrong, never rolled over into the next month.
namespace ReminderDateFields {

enum class Field { Year, Month, Day, Hour, Minute };

// The texts of the five fields, as typed.
struct Texts
{
    QString year, month, day, hour, minute;
};

// What is wrong with the fields: the first field at fault and a sentence that names it.
struct Problem
{
    Field field;
    QString message;
};

// The field's name in messages ("day").
QString fieldName(Field field);

// Nothing when the fields name a real date and time: each holds only digits (spaces around
// them are ignored), the year is 1..2200, the month 1..12, the day exists in that month of that
// year, the hour is 0..23 and the minute 0..59.
std::optional<Problem> check(const Texts &texts);

// `date` as the user sees it: the same instant in the session's zone, whatever zone the
// record keeps (an import may have kept New York's).
CalendarDate inUserZone(const CalendarDate &date);

// The date of fields that passed check(), in the given zone.
CalendarDate dateOf(const Texts &texts, const QTimeZone &zone);

// Where a new reminder starts: five minutes after the next whole minute, so that Set at once
// is accepted.
CalendarDate newReminderDue(const CalendarDate &now);

// The editor sets a reminder only for a due time that is not in the past.
bool isAcceptableDue(const CalendarDate &due, const CalendarDate &now);

} // namespace ReminderDateFields
