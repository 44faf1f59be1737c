// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "calendar/CalendarStores.h"
#include "common/ItemStore.h"

#include <functional>

// The calendar's view of the stores the two pages hold in memory. After a change the page is
// told (`toDosChanged`, `remindersChanged`) so that it re-sorts, redraws and writes its store.
class PageCalendarStores : public CalendarStores
{
public:
    PageCalendarStores(ItemStore<ToDo> &toDos, ItemStore<Reminder> &reminders,
                       std::function<void()> toDosChanged, std::function<void()> remindersChanged);

    std::vector<const ToDo *> toDos() const override;
    std::vector<const Reminder *> reminders() const override;
    CalendarDate addToDo(std::unique_ptr<ToDo> toDo) override;
    CalendarDate addReminder(std::unique_ptr<Reminder> reminder) override;
    bool replaceToDo(const CalendarDate &key, const ToDo &values) override;
    bool replaceReminder(const CalendarDate &key, const Reminder &values) override;
    bool removeToDo(const CalendarDate &key) override;
    bool removeReminder(const CalendarDate &key) override;
    bool save() override;

private:
    ItemStore<ToDo> &m_toDos;
    ItemStore<Reminder> &m_reminders;
    std::function<void()> m_toDosChanged;
    std::function<void()> m_remindersChanged;
    bool m_toDosDirty = false;
    bool m_remindersDirty = false;
};
