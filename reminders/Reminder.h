#pragma once

#include "common/CalendarDate.h"

#include <QString>
#include <QVariant>

class ArchiveDates;
class ArchiveDateReader;
namespace ts {
class StreamEncoder;
class FlatDecoder;
} // namespace ts

// A named note that falls due at `duedate` and may repeat. The two time texts are rebuilt
// whenever their date is set; `finished` is set by updateProgress() once the due date passed.
class Reminder
{
public:
    static constexpr const char *kClassName = "Reminder";
    static const QString kEntrytimeFormat; // "%a %d/%m/%y %I:%M"
    static const QString kDuetimeFormat;   // "%a %d %b %Y %H:%M"

    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    const QString &description() const { return m_description; }
    void setDescription(const QString &description) { m_description = description; }
    const QString &project() const { return m_project; }
    void setProject(const QString &project) { m_project = project; }
    const CalendarDate &entrydate() const { return m_entrydate; }
    void setEntrydate(const CalendarDate &date);
    const QString &entrytime() const { return m_entrytime; }
    const CalendarDate &duedate() const { return m_duedate; }
    void setDuedate(const CalendarDate &date);
    const QString &duetime() const { return m_duetime; }
    double secondsTillDue() const { return m_secondsTillDue; }
    const QString &repeats() const { return m_repeats; }
    void setRepeats(const QString &repeats) { m_repeats = repeats; }
    int repeatIndex() const { return m_repeatIndex; }
    void setRepeatIndex(int index) { m_repeatIndex = index; }
    bool logging() const { return m_logging; }
    void setLogging(bool logging) { m_logging = logging; }
    bool finished() const { return m_reminderFinished; }
    void setFinished(bool finished) { m_reminderFinished = finished; }

    // Seconds until due from now; marks the reminder finished once they are below zero.
    void updateProgress();
    // The same against a given present (a tick reads the clock once).
    void updateProgress(double now);

    static QString convertShortTime(double seconds);
    int sortRemindersOnDuedate(const Reminder &other) const;
    int sortRemindersOnEntrydate(const Reminder &other) const;
    int sortRemindersOnProject(const Reminder &other) const;

    QVariant valueForKey(const QString &key) const;

    void encodeWithCoder(ts::StreamEncoder &coder, ArchiveDates &dates) const;
    bool initWithCoder(ts::FlatDecoder &coder, ArchiveDateReader &dates);

private:
    QString m_name;
    QString m_description;
    QString m_project;
    CalendarDate m_entrydate;
    double m_secondsTillDue = 0;
    CalendarDate m_duedate;
    QString m_entrytime;
    QString m_duetime;
    QString m_repeats;
    int m_repeatIndex = 0;
    bool m_logging = false;
    bool m_reminderFinished = false;
};
