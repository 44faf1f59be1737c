#include "reminders/ReminderDateFields.h"

namespace ReminderDateFields {

std::optional<int> replacement(Field field, int value, const CalendarDate &now)
{
    switch (field) {
    case Field::Year:
        if (value > 2200 || value < 0)
            return now.yearOfCommonEra();
        break;
    case Field::Month:
        if (value > 12)
            return 12;
        if (value <= 0)
            return 1;
        break;
    case Field::Day:
        if (value > 31)
            return now.dayOfMonth();
        if (value <= 0)
            return 1;
        break;
    case Field::Hour:
        if (value > 23)
            return 23;
        if (value < 0)
            return 0;
        break;
    case Field::Minute:
        if (value > 59)
            return now.minuteOfHour();
        if (value < 0)
            return 0;
        break;
    }
    return std::nullopt;
}

bool isAcceptableDue(const CalendarDate &due, const CalendarDate &now)
{
    return due.timeIntervalSinceDate(now) >= 0;
}

} // namespace ReminderDateFields
