// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar/CalendarStores.h"

#include "reminders/ReminderController.h"
#include "todos/ToDoController.h"

// Serves the records straight from two ItemStore files, loaded and sorted on construction. Changes
// stay in memory until save() writes both stores. Throughout, a record's entry date equals the key
// it is filed under, because callers take entrydate() as the key for later calls.
FileCalendarStores::FileCalendarStores()
    : m_toDos(ToDoController::kStoreFileName), m_reminders(ReminderController::kStoreFileName)
{
    if (m_toDos.load(&ToDo::sortToDosOnEntrydate) == ItemStore<ToDo>::LoadResult::MovedAside)
        m_loadedCleanly = false;
    if (m_reminders.load(&Reminder::sortRemindersOnDuedate) ==
        ItemStore<Reminder>::LoadResult::MovedAside)
        m_loadedCleanly = false;
}

// The vector is a snapshot: a caller may add or remove records while looping over it, but must not
// touch a record again once it is removed.
std::vector<const ToDo *> FileCalendarStores::toDos() const
{
    std::vector<const ToDo *> out;
    for (int i = 0; i < m_toDos.count(); ++i)
        out.push_back(m_toDos.recordAt(i));
    return out;
}

std::vector<const Reminder *> FileCalendarStores::reminders() const
{
    std::vector<const Reminder *> out;
    for (int i = 0; i < m_reminders.count(); ++i)
        out.push_back(m_reminders.recordAt(i));
    return out;
}

CalendarDate FileCalendarStores::addToDo(std::unique_ptr<ToDo> toDo)
{
    // The key is settled before the insert and written back into the record, which keeps the two
    // equal when the wanted date was taken.
    const CalendarDate key = m_toDos.freshKey(toDo->entrydate());
    toDo->setEntrydate(key);
    m_toDos.insert(key, std::move(toDo));
    m_toDos.sortKeys(&ToDo::sortToDosOnEntrydate);
    return key;
}

CalendarDate FileCalendarStores::addReminder(std::unique_ptr<Reminder> reminder)
{
    const CalendarDate key = m_reminders.freshKey(reminder->entrydate());
    reminder->setEntrydate(key);
    reminder->updateProgress();
    m_reminders.insert(key, std::move(reminder));
    // The new key has to be sorted into place, as insert() knows nothing of the order wanted.
    m_reminders.sortKeys(&Reminder::sortRemindersOnDuedate);
    return key;
}

bool FileCalendarStores::replaceToDo(const CalendarDate &key, const ToDo &values)
{
    ToDo *record = m_toDos.recordAt(m_toDos.rowOfKey(key));
    if (!record)
        return false;
    // Saved first, since the assignment below overwrites the entry date with that of `values`.
    const CalendarDate entry = record->entrydate();
    *record = values;
    record->setEntrydate(entry);
    return true;
}

bool FileCalendarStores::replaceReminder(const CalendarDate &key, const Reminder &values)
{
    Reminder *record = m_reminders.recordAt(m_reminders.rowOfKey(key));
    if (!record)
        return false;
    const CalendarDate entry = record->entrydate();
    *record = values;
    record->setEntrydate(entry);
    // The assignment also copied the finished mark; the replaced reminder always starts as
    // unfinished.
    record->setFinished(false);
    record->updateProgress();
    // The due date may have changed, and the list is ordered by it. Replacing a to-do needs no
    // sort, as its entry date stays.
    m_reminders.sortKeys(&Reminder::sortRemindersOnDuedate);
    return true;
}

bool FileCalendarStores::removeToDo(const CalendarDate &key)
{
    return m_toDos.removeAt(m_toDos.rowOfKey(key)) != nullptr;
}

bool FileCalendarStores::removeReminder(const CalendarDate &key)
{
    return m_reminders.removeAt(m_reminders.rowOfKey(key)) != nullptr;
}

bool FileCalendarStores::save()
{
    // Both stores are written before the results are combined, so a failure of the first does not
    // keep the second from being saved.
    const bool toDos = m_toDos.store();
    const bool reminders = m_reminders.store();
    return toDos && reminders;
}
