// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar/PageCalendarStores.h"

// Lets calendar code read and change the two in-memory stores by entry date and tells the owning
// side afterwards. Each successful change only sets a dirty flag; save() then calls the callback
// of each changed store, so a batch of changes costs one refresh. The stores are held by reference
// and must outlive this object.
PageCalendarStores::PageCalendarStores(ItemStore<ToDo> &toDos, ItemStore<Reminder> &reminders,
                                       std::function<void()> toDosChanged,
                                       std::function<void()> remindersChanged)
    : m_toDos(toDos), m_reminders(reminders), m_toDosChanged(std::move(toDosChanged)),
      m_remindersChanged(std::move(remindersChanged))
{
}

// The pointers are borrowed from the store, in row order, and should not be kept across a removal.
std::vector<const ToDo *> PageCalendarStores::toDos() const
{
    std::vector<const ToDo *> out;
    for (int i = 0; i < m_toDos.count(); ++i)
        out.push_back(m_toDos.recordAt(i));
    return out;
}

std::vector<const Reminder *> PageCalendarStores::reminders() const
{
    std::vector<const Reminder *> out;
    for (int i = 0; i < m_reminders.count(); ++i)
        out.push_back(m_reminders.recordAt(i));
    return out;
}

CalendarDate PageCalendarStores::addToDo(std::unique_ptr<ToDo> toDo)
{
    // The entry date doubles as the key. The fresh key is written back before the record is moved
    // in, so the two agree, and callers must use the returned key, not their own date.
    const CalendarDate key = m_toDos.freshKey(toDo->entrydate());
    toDo->setEntrydate(key);
    m_toDos.insert(key, std::move(toDo));
    m_toDosDirty = true;
    return key;
}

CalendarDate PageCalendarStores::addReminder(std::unique_ptr<Reminder> reminder)
{
    const CalendarDate key = m_reminders.freshKey(reminder->entrydate());
    reminder->setEntrydate(key);
    reminder->updateProgress();
    m_reminders.insert(key, std::move(reminder));
    m_remindersDirty = true;
    return key;
}

bool PageCalendarStores::replaceToDo(const CalendarDate &key, const ToDo &values)
{
    ToDo *record = m_toDos.recordAt(m_toDos.rowOfKey(key));
    if (!record)
        return false;
    // The assignment overwrites the entry date too, so it is saved and put back; otherwise the
    // record would no longer match its key.
    const CalendarDate entry = record->entrydate();
    *record = values;
    record->setEntrydate(entry);
    m_toDosDirty = true;
    return true;
}

bool PageCalendarStores::replaceReminder(const CalendarDate &key, const Reminder &values)
{
    Reminder *record = m_reminders.recordAt(m_reminders.rowOfKey(key));
    if (!record)
        return false;
    const CalendarDate entry = record->entrydate();
    *record = values;
    record->setEntrydate(entry);
    // The new values may carry an old finished mark, so it is cleared before updateProgress() runs
    // on the new due date.
    record->setFinished(false);
    record->updateProgress();
    m_remindersDirty = true;
    return true;
}

bool PageCalendarStores::removeToDo(const CalendarDate &key)
{
    const bool removed = m_toDos.removeAt(m_toDos.rowOfKey(key)) != nullptr;
    // Using |= keeps an earlier change marked when this key is not found.
    m_toDosDirty |= removed;
    return removed;
}

bool PageCalendarStores::removeReminder(const CalendarDate &key)
{
    const bool removed = m_reminders.removeAt(m_reminders.rowOfKey(key)) != nullptr;
    m_remindersDirty |= removed;
    return removed;
}

// Reports success even when nothing changed, and an empty callback is passed over.
bool PageCalendarStores::save()
{
    // The pages sort, show and write their own stores.
    if (m_toDosDirty && m_toDosChanged)
        m_toDosChanged();
    if (m_remindersDirty && m_remindersChanged)
        m_remindersChanged();
    m_toDosDirty = m_remindersDirty = false;
    return true;
}
