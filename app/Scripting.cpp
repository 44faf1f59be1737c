// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Scripting.h"

#include "experiments/ExperimentController.h"
#include "formats/Clock.h"
#include "reminders/ReminderList.h"
#include "todos/ToDoList.h"

#include <cmath>

namespace {

QString checkName(const QString &name, const char *what)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("The %1 needs a name.").arg(QLatin1StringView(what));
    return {};
}

} // namespace

Scripting::Scripting(ExperimentController *experiments, ToDoList *toDos, ReminderList *reminders,
                     QObject *parent)
    : QObject(parent), m_experiments(experiments), m_toDos(toDos), m_reminders(reminders)
{
}

const QStringList &Scripting::priorities()
{
    static const QStringList names{QStringLiteral("Highest"), QStringLiteral("High"),
                                   QStringLiteral("Normal"), QStringLiteral("Low"),
                                   QStringLiteral("Lowest")};
    return names;
}

int Scripting::priorityIndex(const QString &priority)
{
    for (int i = 0; i < priorities().size(); ++i)
        if (priorities().at(i).compare(priority, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

qint64 Scripting::maxExperimentSeconds()
{
    return ExperimentLength::kMaxSeconds;
}

QString Scripting::startExperiment(const QString &name, qint64 seconds, const QString &project,
                                   const QString &description, bool log)
{
    if (QString error = checkName(name, "experiment"); !error.isEmpty())
        return error;
    if (seconds < 1 || seconds > maxExperimentSeconds())
        return QStringLiteral("The length must be from 1 to %1 seconds.")
            .arg(maxExperimentSeconds());
    if (!m_experiments)
        return QStringLiteral("The Experiments page is not available.");
    m_experiments->startExperiment(name, description, project, seconds, log);
    return {};
}

QString Scripting::addToDo(const QString &name, const QString &priority, const QString &project,
                           const QString &description)
{
    if (QString error = checkName(name, "to-do"); !error.isEmpty())
        return error;
    const int index = priority.isEmpty() ? 2 : priorityIndex(priority);
    if (index < 0)
        return QStringLiteral("Unknown priority \"%1\": use %2.")
            .arg(priority, priorities().join(QLatin1Char('|')));
    if (!m_toDos)
        return QStringLiteral("The To Do List page is not available.");
    ToDo values;
    values.setName(name);
    values.setDescription(description);
    values.setProject(project);
    values.setPriorityIndex(index);
    values.setPriority(priorities().at(index));
    return m_toDos->add(values).message;
}

QString Scripting::setReminder(const QString &name, qint64 dueSeconds, const QString &project,
                               const QString &description, bool log)
{
    if (QString error = checkName(name, "reminder"); !error.isEmpty())
        return error;
    // The same bound as an experiment's length: far enough, and the arithmetic stays exact.
    if (dueSeconds < 1 || dueSeconds > maxExperimentSeconds())
        return QStringLiteral("The reminder must be due from 1 to %1 seconds from now.")
            .arg(maxExperimentSeconds());
    const CalendarDate now = Clock::nowDate();
    const double wholeSecond = std::floor(now.timeIntervalSinceReferenceDate());
    return setReminderAt(name, CalendarDate(wholeSecond + double(dueSeconds), now.timeZone()),
                         project, description, log);
}

QString Scripting::setReminderAt(const QString &name, const CalendarDate &due,
                                 const QString &project, const QString &description, bool log)
{
    if (QString error = checkName(name, "reminder"); !error.isEmpty())
        return error;
    const double fromNow = due.timeIntervalSinceNow();
    if (due.isNull() || fromNow <= 0 || fromNow > double(maxExperimentSeconds()) + 1)
        return QStringLiteral("The reminder must be due from 1 to %1 seconds from now.")
            .arg(maxExperimentSeconds());
    if (!m_reminders)
        return QStringLiteral("The Reminders page is not available.");
    Reminder values;
    values.setName(name);
    values.setDescription(description);
    values.setProject(project);
    values.setRepeats(QStringLiteral("Never"));
    values.setRepeatIndex(0);
    values.setDuedate(due);
    values.setLogging(log);
    return m_reminders->add(values).message;
}

QString Scripting::finishExperiment(const QString &name)
{
    if (!m_experiments || !m_experiments->finishExperimentNamed(name))
        return QStringLiteral("No running experiment is named \"%1\".").arg(name);
    return {};
}

QString Scripting::runProtocol(const QString &name)
{
    if (!protocolRunner)
        return QStringLiteral("This Corvantimble cannot run protocols.");
    return protocolRunner(name);
}

std::vector<Scripting::Running> Scripting::runningExperiments() const
{
    std::vector<Running> running;
    if (!m_experiments)
        return running;
    for (int row = 0; row < m_experiments->experimentCount(); ++row) {
        const Experiment *record = m_experiments->experimentAt(row);
        const double left = record->stopdate().timeIntervalSinceNow();
        running.push_back({left > 0 ? qint64(std::floor(left)) : 0, record->name()});
    }
    return running;
}
