// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar/CalendarStores.h"

#include "reminders/ReminderList.h"
#include "todos/ToDoList.h"

#include <QTimer>

// Gathers edits to two list models into one group, so that both are sorted and written once
// instead of after each edit. The first edit opens the group on both lists and later ones join it;
// save(), the destructor or a zero-delay timer closes it. The file-backed variant owns its lists,
// uses no timer and drops unsaved edits when it ends.
ListCalendarStores::ListCalendarStores(ToDoList &toDos, ReminderList &reminders)
    : m_toDos(toDos), m_reminders(reminders)
{
}

ListCalendarStores::~ListCalendarStores()
{
    closeChanges();
}

void ListCalendarStores::openChanges()
{
    // Every edit calls this first; only the first one of a group starts the lists' change mode and
    // the timer.
    if (m_open)
        return;
    m_open = true;
    m_toDos.beginChanges();
    m_reminders.beginChanges();
    // A caller that stops half way (a sync that fails) still has its changes written.
    if (m_closeOnReturn)
        QTimer::singleShot(0, &m_context, [this] { closeChanges(); });
}

bool ListCalendarStores::closeChanges(bool write)
{
    // The flag is cleared before anything else, so a timer that fires after save() finds nothing
    // open and returns.
    if (!std::exchange(m_open, false))
        return true;
    // Each result is stored before they are combined: a failure of the first list must not keep
    // the second from being ended.
    const bool toDos = bool(m_toDos.endChanges(write));
    const bool reminders = bool(m_reminders.endChanges(write));
    return toDos && reminders;
}

std::vector<const ToDo *> ListCalendarStores::toDos() const
{
    std::vector<const ToDo *> out;
    out.reserve(size_t(m_toDos.count()));
    m_toDos.forEach([&](const ToDo &t) { out.push_back(&t); });
    return out;
}

std::vector<const Reminder *> ListCalendarStores::reminders() const
{
    std::vector<const Reminder *> out;
    out.reserve(size_t(m_reminders.count()));
    m_reminders.forEach([&](const Reminder &r) { out.push_back(&r); });
    return out;
}

CalendarDate ListCalendarStores::addToDo(std::unique_ptr<ToDo> toDo)
{
    openChanges();
    return m_toDos.file(std::move(toDo)).key;
}

CalendarDate ListCalendarStores::addReminder(std::unique_ptr<Reminder> reminder)
{
    openChanges();
    return m_reminders.file(std::move(reminder)).key;
}

bool ListCalendarStores::replaceToDo(const CalendarDate &key, const ToDo &values)
{
    openChanges();
    return m_toDos.replace(key, values).found;
}

bool ListCalendarStores::replaceReminder(const CalendarDate &key, const Reminder &values)
{
    openChanges();
    return m_reminders.replace(key, values).found;
}

bool ListCalendarStores::removeToDo(const CalendarDate &key)
{
    openChanges();
    return m_toDos.remove(key).found;
}

bool ListCalendarStores::removeReminder(const CalendarDate &key)
{
    openChanges();
    return m_reminders.remove(key).found;
}

bool ListCalendarStores::save()
{
    if (m_open)
        return closeChanges();
    // Nothing changed since the last write: write both anyway, as asked.
    const bool toDos = bool(m_toDos.save());
    const bool reminders = bool(m_reminders.save());
    return toDos && reminders;
}

struct FileCalendarStores::Lists
{
    ToDoList toDos{nullptr, nullptr, ItemListUse::Offline};
    ReminderList reminders{nullptr, nullptr, ItemListUse::Offline};
};

FileCalendarStores::FileCalendarStores() : FileCalendarStores(std::make_shared<Lists>()) {}

// The lists exist before the base class binds references to them. After the move `lists` is empty,
// so m_loadedCleanly reads through m_lists, which must stay declared before it.
FileCalendarStores::FileCalendarStores(std::shared_ptr<Lists> lists)
    : ListCalendarStores(lists->toDos, lists->reminders), m_lists(std::move(lists)),
      m_loadedCleanly(m_lists->toDos.loadedCleanly() && m_lists->reminders.loadedCleanly())
{
    m_closeOnReturn = false;
}

FileCalendarStores::~FileCalendarStores()
{
    // Ended while the lists are still here; what was not saved is dropped.
    closeChanges(false);
}
