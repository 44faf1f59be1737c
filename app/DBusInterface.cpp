// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DBusInterface.h"

#include "app/DBusArgumentCheck.h"
#include "app/Scripting.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>

// Offers the scripting commands on D-Bus and turns their failures into error replies. registerOn()
// puts the argument check at the public path and this object's scriptable slots at a second path,
// then claims the service name. A call with fitting arguments passes through the check to a slot
// here, which hands it to Scripting. Slots that change something pass the ScriptAnswer to
// answer(), while ListRunningExperiments() returns its data directly.
const QString DBusInterface::kService = QStringLiteral("org.corvantimble.Corvantimble");
const QString DBusInterface::kPath = QStringLiteral("/Corvantimble");
const QString DBusInterface::kInterface = QStringLiteral("org.corvantimble.Corvantimble");
const QString DBusInterface::kInvalidArgs =
    QStringLiteral("org.corvantimble.Corvantimble.Error.InvalidArgs");
const QString DBusInterface::kNotSaved =
    QStringLiteral("org.corvantimble.Corvantimble.Error.NotSaved");

// Must write the fields in the order the reading operator takes them, and that order also sets the
// signature: 90 seconds of "Gel" travels as (90, "Gel"), type (xs).
QDBusArgument &operator<<(QDBusArgument &argument, const RunningExperiment &running)
{
    argument.beginStructure();
    argument << running.remainingSeconds << running.name;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, RunningExperiment &running)
{
    argument.beginStructure();
    argument >> running.remainingSeconds >> running.name;
    argument.endStructure();
    return argument;
}

DBusInterface::DBusInterface(Scripting *scripting, QObject *parent)
    : QObject(parent), m_scripting(scripting)
{
    // Qt can only marshal types registered with it. The list needs its own registration because
    // ListRunningExperiments() returns the list, not a single structure.
    qDBusRegisterMetaType<RunningExperiment>();
    qDBusRegisterMetaType<QList<RunningExperiment>>();
}

bool DBusInterface::registerOn(QDBusConnection bus)
{
    if (!bus.isConnected()) {
        qInfo("Scripting interface not on D-Bus: no session bus");
        return false;
    }
    // The interface object answers at a path of its own; at kPath a check answers a call
    // with wrong arguments with InvalidArgs and hands every other call on to it.
    const QString calls = kPath + QStringLiteral("/Calls");
    auto *check = new DBusArgumentCheck(this, kInterface, calls, kInvalidArgs, this);
    // If the first registration fails, the second is not tried. Either failure takes the slots'
    // path off the bus again and deletes the check, so nothing half registered stays behind.
    if (!bus.registerObject(calls, this, QDBusConnection::ExportScriptableSlots) ||
        !bus.registerVirtualObject(kPath, check)) {
        qInfo("Scripting interface not on D-Bus: %s", qPrintable(bus.lastError().message()));
        bus.unregisterObject(calls);
        delete check;
        return false;
    }
    check->takeIntrospection(bus);
    // The name is claimed last, so a client that finds the service also finds both objects and the
    // introspection in place. If the name is taken, both paths are withdrawn.
    if (!bus.registerService(kService)) {
        qInfo("Scripting interface not on D-Bus: %s is taken (%s)", qPrintable(kService),
              qPrintable(bus.lastError().message()));
        bus.unregisterObject(kPath);
        bus.unregisterObject(calls);
        return false;
    }
    return true;
}

// A slot can also be called directly from C++, where there is no message to reply to; the failure
// is then dropped. On a D-Bus call the error replaces the slot's normal reply. Each failure other
// than NotSaved is reported as InvalidArgs.
void DBusInterface::answer(const ScriptAnswer &answer)
{
    if (answer.ok() || !calledFromDBus())
        return;
    sendErrorReply(answer.kind == ScriptAnswer::Kind::NotSaved ? kNotSaved : kInvalidArgs,
                   answer.message);
}

void DBusInterface::StartExperiment(const QString &name, qint64 seconds, const QString &project,
                                    const QString &description, bool log)
{
    answer(m_scripting->startExperiment(name, seconds, project, description, log));
}

void DBusInterface::AddToDo(const QString &name, const QString &priority, const QString &project,
                            const QString &description)
{
    answer(m_scripting->addToDo(name, priority, project, description));
}

void DBusInterface::SetReminder(const QString &name, qint64 secondsFromNow, const QString &project,
                                const QString &description, bool log)
{
    answer(m_scripting->setReminder(name, secondsFromNow, project, description, log));
}

void DBusInterface::RunProtocol(const QString &name)
{
    answer(m_scripting->runProtocol(name));
}

QList<RunningExperiment> DBusInterface::ListRunningExperiments()
{
    QList<RunningExperiment> list;
    for (const Scripting::Running &r : m_scripting->runningExperiments())
        list.append({r.remainingSeconds, r.name});
    return list;
}

void DBusInterface::FinishExperiment(const QString &name)
{
    answer(m_scripting->finishExperiment(name));
}

void DBusInterface::Activate()
{
    emit activateRequested();
}
