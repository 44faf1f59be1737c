// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/CalendarDate.h"
#include "reminders/Reminder.h"
#include "todos/ToDo.h"

#include <QObject>
#include <memory>
#include <vector>

class ReminderList;
class ToDoList;

// What the calendar code needs of the to-do list and the reminders: the records, keyed by
// their entry dates, and a way to add, replace and remove them. The application hands in the
// adapter over its list models; the command line and the tests use FileCalendarStores.
class CalendarStores
{
public:
    virtual ~CalendarStores() = default;

    virtual std::vector<const ToDo *> toDos() const = 0;
    virtual std::vector<const Reminder *> reminders() const = 0;

    // Files a new record. Its entry date becomes its key; a key already taken moves on by a
    // millisecond. Returns the key used.
    virtual CalendarDate addToDo(std::unique_ptr<ToDo> toDo) = 0;
    virtual CalendarDate addReminder(std::unique_ptr<Reminder> reminder) = 0;
    // Takes the values of `values` for the record under `key`, keeping its entry date.
    virtual bool replaceToDo(const CalendarDate &key, const ToDo &values) = 0;
    virtual bool replaceReminder(const CalendarDate &key, const Reminder &values) = 0;
    virtual bool removeToDo(const CalendarDate &key) = 0;
    virtual bool removeReminder(const CalendarDate &key) = 0;

    // True when the to-do that was under `key` left the list because it was done (it is
    // then marked completed on the server instead of being deleted there).
    virtual bool toDoWasFinished(const CalendarDate &key) const
    {
        Q_UNUSED(key);
        return false;
    }

    // Writes what changed; false when a store could not be written (the store reported why).
    virtual bool save() = 0;
};

// The calendar's one view of the to-do list and the reminders: their list models. Changes
// go through the models (so the pages, an open editor and the tray hear of them) and are
// sorted and written together: at save(), or when control returns to the event loop,
// whichever comes first.
class ListCalendarStores : public CalendarStores
{
public:
    ListCalendarStores(ToDoList &toDos, ReminderList &reminders);
    ~ListCalendarStores() override;

    std::vector<const ToDo *> toDos() const override;
    std::vector<const Reminder *> reminders() const override;
    CalendarDate addToDo(std::unique_ptr<ToDo> toDo) override;
    CalendarDate addReminder(std::unique_ptr<Reminder> reminder) override;
    bool replaceToDo(const CalendarDate &key, const ToDo &values) override;
    bool replaceReminder(const CalendarDate &key, const Reminder &values) override;
    bool removeToDo(const CalendarDate &key) override;
    bool removeReminder(const CalendarDate &key) override;
    bool save() override;

protected:
    // Without `write`, what was changed stays in memory (the offline stores write only when
    // asked).
    bool closeChanges(bool write = true);
    bool m_closeOnReturn = true;

private:
    void openChanges();

    ToDoList &m_toDos;
    ReminderList &m_reminders;
    bool m_open = false;
    QObject m_context; // the pending close when control returns to the event loop
};

// The two store files of the data folder, read at construction, with lists of their own:
// for the command line without a window, and for tests. Only save() writes them.
class FileCalendarStores : public ListCalendarStores
{
public:
    FileCalendarStores();
    ~FileCalendarStores() override;

    // False when a store file existed but could not be read (it was moved aside).
    bool loadedCleanly() const { return m_loadedCleanly; }

private:
    struct Lists;
    FileCalendarStores(std::shared_ptr<Lists> lists);
    std::shared_ptr<Lists> m_lists;
    bool m_loadedCleanly = true;
};
