// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/RecordChanges.h"
#include "formats/CalendarDate.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class ArchiveDates;
class ArchiveDateReader;
namespace ts {
class StreamEncoder;
class FlatDecoder;
} // namespace ts

// A named note that falls due at `duedate` and may repeat. The two time texts follow their
// dates (made when first asked for after a date was set, so that reading a store formats
// nothing); `finished` is set by updateProgress() once the due date passed.
class Reminder
{
public:
    static constexpr const char *kClassName = "Reminder";
    static const QString kEntrytimeFormat; // "%a %d/%m/%y %I:%M"
    static const QString kDuetimeFormat;   // "%a %d %b %Y %H:%M"

    const QString &name() const { return m_name; }
    void setName(const QString &name)
    {
        m_name = name;
        RecordChanges::note();
    }
    const QString &description() const { return m_description; }
    void setDescription(const QString &description)
    {
        m_description = description;
        RecordChanges::note();
    }
    const QString &project() const { return m_project; }
    void setProject(const QString &project)
    {
        m_project = project;
        RecordChanges::note();
    }
    const CalendarDate &entrydate() const { return m_entrydate; }
    void setEntrydate(const CalendarDate &date);
    const QString &entrytime() const;
    const CalendarDate &duedate() const { return m_duedate; }
    void setDuedate(const CalendarDate &date);
    const QString &duetime() const;
    double secondsTillDue() const { return m_secondsTillDue; }
    const QString &repeats() const { return m_repeats; }
    void setRepeats(const QString &repeats)
    {
        m_repeats = repeats;
        RecordChanges::note();
    }
    int repeatIndex() const { return m_repeatIndex; }
    void setRepeatIndex(int index)
    {
        m_repeatIndex = index;
        RecordChanges::note();
    }
    bool logging() const { return m_logging; }
    void setLogging(bool logging)
    {
        m_logging = logging;
        RecordChanges::note();
    }
    bool finished() const { return m_reminderFinished; }
    void setFinished(bool finished) { m_reminderFinished = finished; }

    // Seconds until due from now; marks the reminder finished once they are below zero.
    void updateProgress();
    // The same against a given present (a tick reads the clock once).
    void updateProgress(double now);

    static QString convertShortTime(double seconds);

    // The last of the editor's repeat choices (0 is "not repeated").
    static constexpr int kLastRepeatIndex = 11;
    // The due date after the one given, for a repeat choice from 1 to kLastRepeatIndex (a
    // day, two days, a week, two weeks, three weeks, a month, two, three, four and six
    // months, a year), added as calendar units in the due date's own zone; the same date for
    // any other choice.
    static CalendarDate nextDueDate(const CalendarDate &due, int repeatIndex);
    struct RepeatStep
    {
        int years, months, days;
    };
    // What a repeat choice adds (nothing for 0 and any other choice out of range).
    static RepeatStep repeatStep(int repeatIndex);
    // The summary menu's text of a due date: day-month-year hour:minute, "5-3-2007 9:05".
    static QString dockDateText(const CalendarDate &due);
    int sortRemindersOnDuedate(const Reminder &other) const;
    int sortRemindersOnEntrydate(const Reminder &other) const;
    int sortRemindersOnProject(const Reminder &other) const;

    QVariant valueForKey(const QString &key) const;

    // The journal entry of the reminder that came due, logged at now.
    QStringList journalEntry(const CalendarDate &now) const;

    void encodeWithCoder(ts::StreamEncoder &coder, ArchiveDates &dates) const;
    bool initWithCoder(ts::FlatDecoder &coder, ArchiveDateReader &dates);

private:
    [[no_unique_address]] RecordChanges::Assigned m_assigned;
    QString m_name;
    QString m_description;
    QString m_project;
    CalendarDate m_entrydate;
    double m_secondsTillDue = 0;
    CalendarDate m_duedate;
    // The texts of the dates, made on demand: empty and stale until asked for.
    mutable QString m_entrytime;
    mutable QString m_duetime;
    mutable bool m_entrytimeStale = false;
    mutable bool m_duetimeStale = false;
    QString m_repeats;
    int m_repeatIndex = 0;
    bool m_logging = false;
    bool m_reminderFinished = false;
};
