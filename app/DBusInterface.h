// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusArgument>
#include <QDBusContext>
#include <QList>
#include <QObject>
#include <QString>

class QDBusConnection;
class Scripting;
struct ScriptAnswer;

// One running experiment as D-Bus sends it: (remaining whole seconds, name), signature (xs).
struct RunningExperiment
{
    qint64 remainingSeconds = 0;
    QString name;
};
Q_DECLARE_METATYPE(RunningExperiment)
QDBusArgument &operator<<(QDBusArgument &argument, const RunningExperiment &running);
const QDBusArgument &operator>>(const QDBusArgument &argument, RunningExperiment &running);

// The program's interface for scripts on the session bus: service org.corvantimble.Corvantimble,
// object /Corvantimble, interface org.corvantimble.Corvantimble. Wrong arguments answer the
// error org.corvantimble.Corvantimble.Error.InvalidArgs and change nothing; a change whose
// save failed answers org.corvantimble.Corvantimble.Error.NotSaved with the store's message.
class DBusInterface : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.corvantimble.Corvantimble")

public:
    static const QString kService;   // "org.corvantimble.Corvantimble"
    static const QString kPath;      // "/Corvantimble"
    static const QString kInterface; // "org.corvantimble.Corvantimble"
    static const QString kInvalidArgs;
    static const QString kNotSaved;

    explicit DBusInterface(Scripting *scripting, QObject *parent = nullptr);

    // Registers the object and claims the service name on the bus. False (with a log line)
    // when the bus is missing or another program has the name.
    bool registerOn(QDBusConnection bus);

public slots:
    Q_SCRIPTABLE void StartExperiment(const QString &name, qint64 seconds, const QString &project,
                                      const QString &description, bool log);
    Q_SCRIPTABLE void AddToDo(const QString &name, const QString &priority, const QString &project,
                              const QString &description);
    Q_SCRIPTABLE void SetReminder(const QString &name, qint64 secondsFromNow,
                                  const QString &project, const QString &description, bool log);
    Q_SCRIPTABLE void RunProtocol(const QString &name);
    Q_SCRIPTABLE QList<RunningExperiment> ListRunningExperiments();
    Q_SCRIPTABLE void FinishExperiment(const QString &name);
    // Brings the main window forward.
    Q_SCRIPTABLE void Activate();

signals:
    void activateRequested();

private:
    void answer(const ScriptAnswer &answer);

    Scripting *m_scripting;
};
