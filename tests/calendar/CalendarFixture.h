// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TestSupport.h"
#include "calendar/CalendarStores.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimeZone>
#include <functional>

namespace calendartest {

// Lets the event loop run until `done` holds (network answers arrive); gives up after a
// generous limit so that a broken server fails the test instead of hanging it.
inline bool waitUntil(const std::function<bool()> &done, int limitMs = 30000)
{
    QDeadlineTimer limit(limitMs);
    while (!done()) {
        if (limit.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

inline CalendarDate berlin(int y, int mo, int d, int h, int mi)
{
    return CalendarDate::fromFields(y, mo, d, h, mi, 0, QTimeZone("Europe/Berlin"));
}

inline std::unique_ptr<Reminder> makeReminder(const QString &name, const CalendarDate &due,
                                              int repeat = 0, const QString &project = {})
{
    auto r = std::make_unique<Reminder>();
    r->setName(name);
    r->setDescription(name + QStringLiteral(" notes"));
    r->setProject(project);
    r->setEntrydate(Clock::nowDate());
    r->setDuedate(due);
    r->setRepeatIndex(repeat);
    r->setRepeats(QStringLiteral("title %1").arg(repeat));
    return r;
}

inline std::unique_ptr<ToDo> makeToDo(const QString &name, int priority,
                                      const QString &project = {})
{
    auto t = std::make_unique<ToDo>();
    t->setName(name);
    t->setDescription(name + QStringLiteral(" details"));
    t->setProject(project);
    t->setPriorityIndex(priority);
    t->setPriority(QStringLiteral("p%1").arg(priority));
    t->setEntrydate(Clock::nowDate());
    return t;
}

// The records of the data folder as plain text, for comparing two folders.
inline QStringList describeStores(const CalendarStores &stores)
{
    QStringList out;
    for (const ToDo *t : stores.toDos())
        out << QStringLiteral("todo|%1|%2|%3|%4")
                   .arg(t->name(), t->description(), t->project())
                   .arg(t->priorityIndex());
    for (const Reminder *r : stores.reminders())
        out << QStringLiteral("reminder|%1|%2|%3|%4|%5|%6|%7")
                   .arg(r->name(), r->description(), r->project())
                   .arg(r->duedate().timeIntervalSinceReferenceDate(), 0, 'f', 0)
                   // The due minute as the user sees it, whatever zone the record keeps.
                   .arg(r->duedate()
                            .withTimeZone(Clock::current().systemTimeZone())
                            .format(QStringLiteral("%Y-%m-%d %H:%M")))
                   .arg(r->repeatIndex())
                   .arg(r->logging());
    out.sort();
    return out;
}

} // namespace calendartest

// Texts print as text: PrintTo(QString) comes with TestSupport.h.
