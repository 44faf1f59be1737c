#pragma once

#include "common/CalendarDate.h"

#include <optional>

// The rules of the reminder editor's date fields, without the fields.
namespace ReminderDateFields {

enum class Field { Year, Month, Day, Hour, Minute };

// What a date field shows after the user typed value into it: a value out of the field's
// range is replaced (a year above 2200 or below 0 by this year, a month above 12 by 12 and
// below 1 by 1, a day above 31 by today's day and below 1 by 1, an hour above 23 by 23 and
// below 0 by 0, a minute above 59 by this minute and below 0 by 0). Nothing when it stands.
std::optional<int> replacement(Field field, int value, const CalendarDate &now);

// The editor sets a reminder only for a due time that is not in the past.
bool isAcceptableDue(const CalendarDate &due, const CalendarDate &now);

} // namespace ReminderDateFields
