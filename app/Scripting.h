// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/SaveResult.h"
#include "formats/CalendarDate.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class ExperimentList;
class ProtocolLibrary;
class ReminderList;
class ToDoList;

// What a scripting call answers: done; refused for its arguments (nothing was changed); or
// not saved (the change was made but did not reach the disk: the store's message). The
// command line answers them with exit status 0, 2 and 1, D-Bus with a plain reply and the
// errors InvalidArgs and NotSaved.
struct ScriptAnswer
{
    enum class Kind { Done, BadArguments, NotSaved };
    Kind kind = Kind::Done;
    QString message; // in English, for scripts

    bool ok() const { return kind == Kind::Done; }
    static ScriptAnswer done() { return {}; }
    static ScriptAnswer badArguments(const QString &message)
    {
        return {Kind::BadArguments, message};
    }
    // Done when it was saved, else the store's message.
    static ScriptAnswer saved(const SaveResult &result)
    {
        return result ? done() : ScriptAnswer{Kind::NotSaved, result.message.english()};
    }
};

// What scripts may do with the running program, for the command line and the D-Bus
// interface alike. Each call checks its arguments first and changes nothing when they are
// wrong; a change whose save failed says so. Nothing is reported done that is not on disk.
class Scripting : public QObject
{
    Q_OBJECT

public:
    Scripting(ExperimentList *experiments, ToDoList *toDos, ReminderList *reminders,
              QObject *parent = nullptr);

    // The priorities of a to-do, Highest first (their index is the record's priority index).
    static const QStringList &priorities();
    // The index of a priority named in any letter case, -1 when there is none.
    static int priorityIndex(const QString &priority);
    // The longest experiment in seconds.
    static qint64 maxExperimentSeconds();

    ScriptAnswer startExperiment(const QString &name, qint64 seconds, const QString &project,
                                 const QString &description, bool log);
    ScriptAnswer addToDo(const QString &name, const QString &priority, const QString &project,
                         const QString &description);
    // dueSeconds: seconds from now, at least 1.
    // The reminder is due on the whole second: now's fraction of a second is dropped.
    ScriptAnswer setReminder(const QString &name, qint64 dueSeconds, const QString &project,
                             const QString &description, bool log);
    // The same for a due date given as such (--at): due exactly then, 1 second from now or
    // later.
    ScriptAnswer setReminderAt(const QString &name, const CalendarDate &due, const QString &project,
                               const QString &description, bool log);
    // Ends the first running experiment of that name (in stop order), logged as it was set.
    ScriptAnswer finishExperiment(const QString &name);
    ScriptAnswer runProtocol(const QString &name);

    struct Running
    {
        qint64 remainingSeconds; // whole seconds, never negative
        QString name;
    };
    // The running experiments in stop order.
    std::vector<Running> runningExperiments() const;

    // What runs a protocol by name; without it runProtocol says that protocols cannot be run.
    std::function<ScriptAnswer(const QString &name)> protocolRunner;
    // Runs protocols from the library: refused when there is none of that name or it cannot
    // start, not saved when its run (or the protocol) did not reach the disk.
    void runProtocolsWith(ProtocolLibrary *library);

private:
    ExperimentList *m_experiments;
    ToDoList *m_toDos;
    ReminderList *m_reminders;
};
