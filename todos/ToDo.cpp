// SPDX-License-Identifier: GPL-3.0-or-later
#include "todos/ToDo.h"

#include "common/StoreArchive.h"
#include "common/StringCompare.h"
#include "common/TextNumbers.h"

// Sorts, exposes and archives a single to-do. The sort methods serve as the list's comparators,
// valueForKey looks fields up by name for table cells, and journalEntry lays the record out as
// text lines. encodeWithCoder and initWithCoder form a pair whose field order and types have to
// match, since the stream is read in the sequence it was written.
QString ToDo::convertShortTime(double seconds)
{
    return ::convertShortTime(seconds);
}

int ToDo::sortToDosOnPriority(const ToDo &other) const
{
    if (m_priorityIndex > other.m_priorityIndex)
        return 1;
    if (m_priorityIndex < other.m_priorityIndex)
        return -1;
    return 0;
}

int ToDo::sortToDosOnProject(const ToDo &other) const
{
    return compareProjectNames(m_project, other.m_project);
}

int ToDo::sortToDosOnEntrydate(const ToDo &other) const
{
    return m_entrydate.compare(other.m_entrydate);
}

QVariant ToDo::valueForKey(const QString &key) const
{
    if (key == QLatin1String("name"))
        return m_name;
    if (key == QLatin1String("description"))
        return m_description;
    if (key == QLatin1String("project"))
        return m_project;
    if (key == QLatin1String("priority"))
        return m_priority;
    if (key == QLatin1String("priorityIndex"))
        return m_priorityIndex;
    if (key == QLatin1String("entrydate"))
        return m_entrydate.descriptionValue();
    // An unknown key gives an invalid QVariant, which shows as an empty cell.
    return {};
}

void ToDo::encodeWithCoder(ts::StreamEncoder &coder, ArchiveDates &dates) const
{
    dates.encode(coder, m_entrydate);
    coder.encodeString(m_name);
    coder.encodeString(m_description);
    coder.encodeString(m_priority);
    coder.encodeInt('i', m_priorityIndex);
    coder.encodeString(m_project);
}

bool ToDo::initWithCoder(ts::FlatDecoder &coder, ArchiveDateReader &dates)
{
    // The date is read first, as it was written first. Without a valid one the coder is marked
    // failed and no field is touched.
    const std::optional<CalendarDate> entry = dates.read(coder.decodeObject());
    if (!entry) {
        coder.fail(QStringLiteral("the entry date is not a date"));
        return false;
    }
    setEntrydate(*entry);
    setName(coder.decodeString());
    setDescription(coder.decodeString());
    setPriority(coder.decodeString());
    setPriorityIndex(int(coder.decodeInt('i')));
    setProject(coder.decodeString());
    // A failed read further on shows only here, when the setters have already run, so after false
    // the record may be half filled.
    return coder.ok();
}

QStringList ToDo::journalEntry(const CalendarDate &now) const
{
    const QString finished = now.format(QStringLiteral("%a %d %B %Y %H:%M"));
    const QString entered = entrydate().format(QStringLiteral("%a %d %b %Y %H:%M"));
    return {QStringLiteral("\r\r%1 \tDone: %2 \r").arg(finished, name()),
            QStringLiteral("Project:\t\t %1 \r").arg(project()),
            QStringLiteral("Entered at:\t\t %1 \r").arg(entered),
            QStringLiteral("Description:\t %1 \r").arg(description())};
}
