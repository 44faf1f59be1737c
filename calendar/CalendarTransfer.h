#pragma once

#include <QString>

class CalendarStores;
class CalendarLinks;

// Export and import of one .ics file, for the File menu and the command line.
struct TransferResult
{
    int exitCode = 0; // 0 done, 2 nothing changed because of a bad file or a failed write
    QString message;  // for the status bar or the terminal
};

TransferResult exportCalendar(CalendarStores &stores, CalendarLinks &links, const QString &path);
// Adds the file's to-dos and reminders. Items whose UID is already linked to a record are
// left alone; completed to-dos are not added. A bad file changes nothing.
TransferResult importCalendar(CalendarStores &stores, CalendarLinks &links, const QString &path);

// The same on the store files of the data folder, for `--export-calendar FILE` and
// `--import-calendar FILE` when no window runs.
TransferResult exportCalendarFile(const QString &path);
TransferResult importCalendarFile(const QString &path);
