// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "reminders/Reminder.h"

// A reminder that does not repeat, as a script sets one.
inline Reminder reminderValues(const QString &name, const QString &description,
                               const QString &project, const CalendarDate &due, bool log)
{
    Reminder r;
    r.setName(name);
    r.setDescription(description);
    r.setProject(project);
    r.setRepeats(QStringLiteral("Never"));
    r.setDuedate(due);
    r.setLogging(log);
    return r;
}
