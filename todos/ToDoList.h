// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/ItemList.h"
#include "todos/ToDo.h"

#include <optional>

class Journal;

// The to-do list: every ToDo keyed by its entry date, in "Current ToDos.corvantimble". The
// page, its editor, the command line and D-Bus, the calendar and the tray all change it here.
// After every change the first two names go to the summary menu.
class ToDoList : public ItemList<ToDo>
{
    Q_OBJECT

public:
    static const QString kStoreFileName; // "Current ToDos.corvantimble"
    // The priority a new to-do starts with: "Normal", the third.
    static constexpr int kDefaultPriorityIndex = 2;

    // Loads the store in priority order (nothing is written) and follows its file. A
    // finished to-do that is to be logged goes to `journal`.
    explicit ToDoList(Journal *journal = nullptr, QObject *parent = nullptr,
                      ItemListUse use = ItemListUse::Live);
    ~ToDoList() override;

    // The values a caller changed; the others stay as the record has them.
    struct Changes
    {
        std::optional<QString> name;
        std::optional<QString> description;
        std::optional<QString> project;
        // The stored title and the index go together.
        std::optional<std::pair<QString, int>> priority;

        bool isEmpty() const { return !name && !description && !project && !priority; }
        void applyTo(ToDo &record) const;
    };

    // A new to-do with these values, filed under a fresh key from now.
    ItemSave add(const ToDo &values);
    ItemSave update(const CalendarDate &key, const Changes &changes);
    // Done: logged to the journal when `log`, then it leaves the list.
    ItemSave finish(const CalendarDate &key, bool log);

    // The summary menu's two lines.
    void postDockItems() const;

protected:
    bool sameValues(const ToDo &a, const ToDo &b) const override;
    void batchEnded() override;

private:
    Journal *m_journal;
    bool m_live = false;
};
