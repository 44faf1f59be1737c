// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Scripting.h"

#include "experiments/ExperimentLength.h"
#include "experiments/ExperimentList.h"
#include "formats/Clock.h"
#include "protocols/ProtocolCommands.h"
#include "reminders/ReminderList.h"
#include "todos/ToDoList.h"

#include <cmath>
#include <optional>

namespace {

std::optional<ScriptAnswer> checkName(const QString &name, const char *what)
{
    if (name.trimmed().isEmpty())
        return ScriptAnswer::badArguments(
            QStringLiteral("The %1 needs a name.").arg(QLatin1StringView(what)));
    return std::nullopt;
}

} // namespace

Scripting::Scripting(ExperimentList *experiments, ToDoList *toDos, ReminderList *reminders,
                     QObject *parent)
    : QObject(parent), m_experiments(experiments), m_toDos(toDos), m_reminders(reminders)
{
}

// The order is part of the contract: addToDo() passes the position on as the priority index and
// relies on position 2 being Normal.
const QStringList &Scripting::priorities()
{
    static const QStringList names{QStringLiteral("Highest"), QStringLiteral("High"),
                                   QStringLiteral("Normal"), QStringLiteral("Low"),
                                   QStringLiteral("Lowest")};
    return names;
}

int Scripting::priorityIndex(const QString &priority)
{
    // Letter case is ignored but spaces are not: "HIGH" gives 1, while " high" gives -1.
    for (int i = 0; i < priorities().size(); ++i)
        if (priorities().at(i).compare(priority, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

qint64 Scripting::maxExperimentSeconds()
{
    return ExperimentLength::kMaxSeconds;
}

ScriptAnswer Scripting::startExperiment(const QString &name, qint64 seconds, const QString &project,
                                        const QString &description, bool log)
{
    if (auto refused = checkName(name, "experiment"))
        return *refused;
    if (seconds < 1 || seconds > maxExperimentSeconds())
        return ScriptAnswer::badArguments(
            QStringLiteral("The length must be from 1 to %1 seconds.").arg(maxExperimentSeconds()));
    if (!m_experiments)
        return ScriptAnswer::badArguments(QStringLiteral("The Experiments page is not available."));
    ExperimentList::NewExperiment experiment;
    experiment.name = name;
    experiment.description = description;
    experiment.project = project;
    experiment.seconds = double(seconds);
    experiment.logging = log;
    return ScriptAnswer::saved(m_experiments->add(experiment).saved);
}

ScriptAnswer Scripting::addToDo(const QString &name, const QString &priority,
                                const QString &project, const QString &description)
{
    if (auto refused = checkName(name, "to-do"))
        return *refused;
    const int index = priority.isEmpty() ? 2 : priorityIndex(priority);
    if (index < 0)
        return ScriptAnswer::badArguments(QStringLiteral("Unknown priority \"%1\": use %2.")
                                              .arg(priority, priorities().join(QLatin1Char('|'))));
    if (!m_toDos)
        return ScriptAnswer::badArguments(QStringLiteral("The To Do List page is not available."));
    ToDo values;
    values.setName(name);
    values.setDescription(description);
    values.setProject(project);
    values.setPriorityIndex(index);
    values.setPriority(priorities().at(index));
    return ScriptAnswer::saved(m_toDos->add(values).saveResult());
}

ScriptAnswer Scripting::setReminder(const QString &name, qint64 dueSeconds, const QString &project,
                                    const QString &description, bool log)
{
    if (auto refused = checkName(name, "reminder"))
        return *refused;
    // The same bound as an experiment's length: far enough, and the arithmetic stays exact.
    if (dueSeconds < 1 || dueSeconds > maxExperimentSeconds())
        return ScriptAnswer::badArguments(
            QStringLiteral("The reminder must be due from 1 to %1 seconds from now.")
                .arg(maxExperimentSeconds()));
    const CalendarDate now = Clock::nowDate();
    const double wholeSecond = std::floor(now.timeIntervalSinceReferenceDate());
    return setReminderAt(name, CalendarDate(wholeSecond + double(dueSeconds), now.timeZone()),
                         project, description, log);
}

ScriptAnswer Scripting::setReminderAt(const QString &name, const CalendarDate &due,
                                      const QString &project, const QString &description, bool log)
{
    if (auto refused = checkName(name, "reminder"))
        return *refused;
    const double fromNow = due.timeIntervalSinceNow();
    if (due.isNull() || fromNow <= 0 || fromNow > double(maxExperimentSeconds()) + 1)
        return ScriptAnswer::badArguments(
            QStringLiteral("The reminder must be due from 1 to %1 seconds from now.")
                .arg(maxExperimentSeconds()));
    if (!m_reminders)
        return ScriptAnswer::badArguments(QStringLiteral("The Reminders page is not available."));
    Reminder values;
    values.setName(name);
    values.setDescription(description);
    values.setProject(project);
    values.setRepeats(QStringLiteral("Never"));
    values.setRepeatIndex(0);
    values.setDuedate(due);
    values.setLogging(log);
    return ScriptAnswer::saved(m_reminders->add(values).saveResult());
}

ScriptAnswer Scripting::finishExperiment(const QString &name)
{
    const CalendarDate key = m_experiments ? m_experiments->keyNamed(name) : CalendarDate();
    if (key.isNull())
        return ScriptAnswer::badArguments(
            QStringLiteral("No running experiment is named \"%1\".").arg(name));
    return ScriptAnswer::saved(m_experiments->finish(key));
}

ScriptAnswer Scripting::runProtocol(const QString &name)
{
    if (!protocolRunner)
        return ScriptAnswer::badArguments(
            QStringLiteral("This Corvantimble cannot run protocols."));
    return protocolRunner(name);
}

void Scripting::runProtocolsWith(ProtocolLibrary *library)
{
    protocolRunner = [library](const QString &name) {
        const ProtocolCommands::Result result = ProtocolCommands::runByName(*library, name);
        if (result.ok)
            return ScriptAnswer::done();
        return result.notSaved ? ScriptAnswer{ScriptAnswer::Kind::NotSaved, result.message}
                               : ScriptAnswer::badArguments(result.message);
    };
}

std::vector<Scripting::Running> Scripting::runningExperiments() const
{
    std::vector<Running> running;
    if (!m_experiments)
        return running;
    for (int row = 0; row < m_experiments->count(); ++row) {
        const Experiment *record = m_experiments->at(row);
        const double left = record->stopdate().timeIntervalSinceNow();
        running.push_back({left > 0 ? qint64(std::floor(left)) : 0, record->name()});
    }
    return running;
}
