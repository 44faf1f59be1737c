// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/CalendarDate.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class ExperimentController;
class ReminderList;
class ToDoList;

// What scripts may do with the running program, for the command line and the D-Bus
// interface alike. Each call checks its arguments first and changes nothing when they are
// wrong: it returns an error message then, an empty string on success.
class Scripting : public QObject
{
    Q_OBJECT

public:
    Scripting(ExperimentController *experiments, ToDoList *toDos, ReminderList *reminders,
              QObject *parent = nullptr);

    // The priorities of a to-do, Highest first (their index is the record's priority index).
    static const QStringList &priorities();
    // The index of a priority named in any letter case, -1 when there is none.
    static int priorityIndex(const QString &priority);
    // The longest experiment in seconds.
    static qint64 maxExperimentSeconds();

    QString startExperiment(const QString &name, qint64 seconds, const QString &project,
                            const QString &description, bool log);
    QString addToDo(const QString &name, const QString &priority, const QString &project,
                    const QString &description);
    // dueSeconds: seconds from now, at least 1.
    // The reminder is due on the whole second: now's fraction of a second is dropped.
    QString setReminder(const QString &name, qint64 dueSeconds, const QString &project,
                        const QString &description, bool log);
    // The same for a due date given as such (--at): due exactly then, 1 second from now or
    // later.
    QString setReminderAt(const QString &name, const CalendarDate &due, const QString &project,
                          const QString &description, bool log);
    QString finishExperiment(const QString &name);
    QString runProtocol(const QString &name);

    struct Running
    {
        qint64 remainingSeconds; // whole seconds, never negative
        QString name;
    };
    // The running experiments in stop order.
    std::vector<Running> runningExperiments() const;

    // The Protocols page sets this to run a protocol by name (an error message, or empty).
    // Without it runProtocol says that protocols cannot be run.
    std::function<QString(const QString &name)> protocolRunner;

private:
    ExperimentController *m_experiments;
    ToDoList *m_toDos;
    ReminderList *m_reminders;
};
