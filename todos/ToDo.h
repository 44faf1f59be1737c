// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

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

// One entry of the to-do list. The entry date is its key in the store for life.
class ToDo
{
public:
    static constexpr const char *kClassName = "ToDo";

    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    const QString &description() const { return m_description; }
    void setDescription(const QString &description) { m_description = description; }
    // A null string means "no project".
    const QString &project() const { return m_project; }
    void setProject(const QString &project) { m_project = project; }
    const QString &priority() const { return m_priority; }
    void setPriority(const QString &priority) { m_priority = priority; }
    int priorityIndex() const { return m_priorityIndex; }
    void setPriorityIndex(int index) { m_priorityIndex = index; }
    const CalendarDate &entrydate() const { return m_entrydate; }
    void setEntrydate(const CalendarDate &date) { m_entrydate = date; }

    static QString convertShortTime(double seconds);

    int sortToDosOnPriority(const ToDo &other) const;
    // Plain, case-sensitive comparison by character code. A to-do without a project sorts
    // after every named one.
    int sortToDosOnProject(const ToDo &other) const;
    int sortToDosOnEntrydate(const ToDo &other) const;

    QVariant valueForKey(const QString &key) const;

    // The journal entry of the to-do finished at now.
    QStringList journalEntry(const CalendarDate &now) const;

    void encodeWithCoder(ts::StreamEncoder &coder, ArchiveDates &dates) const;
    bool initWithCoder(ts::FlatDecoder &coder, ArchiveDateReader &dates);

private:
    QString m_name;
    QString m_description;
    QString m_project;
    QString m_priority;
    int m_priorityIndex = 0;
    CalendarDate m_entrydate;
};
