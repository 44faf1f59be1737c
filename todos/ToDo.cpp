#include "todos/ToDo.h"

#include "common/StringCompare.h"
#include "common/TextNumbers.h"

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
    if (key == QLatin1String("name")) return m_name;
    if (key == QLatin1String("description")) return m_description;
    if (key == QLatin1String("project")) return m_project;
    if (key == QLatin1String("priority")) return m_priority;
    if (key == QLatin1String("priorityIndex")) return m_priorityIndex;
    if (key == QLatin1String("entrydate"))
        return m_entrydate.isNull() ? QVariant() : QVariant(m_entrydate.description());
    return {};
}
