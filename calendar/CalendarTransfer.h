// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "calendar/CalendarLinks.h"
#include "common/UserMessage.h"
#include "reminders/Reminder.h"
#include "todos/ToDo.h"

#include <QString>
#include <optional>

class CalendarStores;

// Export and import of one .ics file, for the File menu and the command line.
struct TransferResult
{
    TransferResult() = default;
    TransferResult(int code, const UserMessage &what)
        : exitCode(code), message(what.english()), shown(what.shown())
    {
    }

    int exitCode = 0; // 0 done, 2 nothing changed because of a bad file or a failed write
    QString message;  // in English, for the terminal and scripts
    QString shown;    // the same in the window's language, for the status bar and alerts
};

// Writes the to-dos and reminders, and the finished ones still kept (completed).
TransferResult exportCalendar(CalendarStores &stores, CalendarLinks &links, const QString &path);
// Adds the file's to-dos and reminders. Items whose UID is already linked to a record are
// left alone (also those of finished records); completed to-dos and reminders are not added. A bad
// file changes nothing.
TransferResult importCalendar(CalendarStores &stores, CalendarLinks &links, const QString &path);

// The same on the store files of the data folder, for `--export-calendar FILE` and
// `--import-calendar FILE` when no window runs.
TransferResult exportCalendarFile(const QString &path);
TransferResult importCalendarFile(const QString &path);

// Keeps a to-do, or a reminder that does not repeat, that was just done here and leaves its
// list (see CalendarLinks::Finished). It keeps the UID it had.
void recordFinished(CalendarLinks &links, const ToDo &toDo, const CalendarDate &at);
void recordFinished(CalendarLinks &links, const Reminder &reminder, const CalendarDate &at);
// The values of a finished record; nullopt when its text cannot be read back.
std::optional<ToDo> finishedToDo(const CalendarLinks::Finished &finished);
std::optional<Reminder> finishedReminder(const CalendarLinks::Finished &finished);
