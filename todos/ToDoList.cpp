// SPDX-License-Identifier: GPL-3.0-or-later
#include "todos/ToDoList.h"

#include "common/NotificationCenter.h"
#include "common/NotificationNames.h"
#include "formats/Clock.h"
#include "journal/Journal.h"

#include <QVariantMap>

// Adds, edits and finishes to-dos on top of the generic item list, which does the loading, filing
// and removal. A live list also turns the base's change signals into a post of its first two
// names, held back during a batch and sent once at its end. A list that is not live loads the same
// store but posts nothing to the menu by itself.
const QString ToDoList::kStoreFileName = QStringLiteral("Current ToDos.corvantimble");

ToDoList::ToDoList(Journal *journal, QObject *parent, ItemListUse use)
    : ItemList<ToDo>(kStoreFileName, &ToDo::sortToDosOnPriority, parent), m_journal(journal)
{
    loadAndWatch(use);
    // Set only after loading, so a batch that ends while the store is being read posts nothing.
    m_live = use == ItemListUse::Live;
    if (!m_live)
        return;
    // A new order alone leaves the summary menu as it was.
    const auto changed = [this] {
        if (!inBatch())
            postDockItems();
    };
    connect(this, &ItemListSignals::added, this, changed);
    connect(this, &ItemListSignals::changed, this, changed);
    connect(this, &ItemListSignals::removed, this, changed);
    NotificationCenter::defaultCenter().addObserver(this, Notifications::kWillTerminate,
                                                    [this](const QVariant &) { postDockItems(); });
    // The load came before the connections above, so the first state has to be posted here.
    postDockItems();
}

ToDoList::~ToDoList()
{
    NotificationCenter::defaultCenter().removeObserver(this);
}

// An unset optional leaves its field alone, while one holding a null string is still set: that is
// how a project is taken off a to-do.
void ToDoList::Changes::applyTo(ToDo &record) const
{
    if (name)
        record.setName(*name);
    if (description)
        record.setDescription(*description);
    if (project)
        record.setProject(*project);
    if (priority) {
        record.setPriority(priority->first);
        record.setPriorityIndex(priority->second);
    }
}

// Any entry date in the passed values is replaced by the present time. Callers should take the key
// from the result.
ItemSave ToDoList::add(const ToDo &values)
{
    auto record = std::make_unique<ToDo>(values);
    record->setEntrydate(Clock::nowDate());
    return file(std::move(record));
}

ItemSave ToDoList::update(const CalendarDate &key, const Changes &changes)
{
    ToDo *record = mutableFind(key);
    if (!record)
        return ItemSave::missing(key);
    changes.applyTo(*record);
    // The record is edited in place, so the base class is told afterwards, when the new values are
    // already in it.
    return changedRecord(key);
}

ItemSave ToDoList::finish(const CalendarDate &key, bool log)
{
    const ToDo *record = find(key);
    if (!record)
        return ItemSave::missing(key);
    NotificationCenter &nc = NotificationCenter::defaultCenter();
    // The calendar keeps a finished to-do as completed instead of deleting it there.
    nc.post(QStringLiteral("toDoFinished"),
            QVariantMap{{QStringLiteral("key"), key.timeIntervalSinceReferenceDate()},
                        {QStringLiteral("name"), record->name()},
                        {QStringLiteral("description"), record->description()},
                        {QStringLiteral("project"), record->project()},
                        {QStringLiteral("priorityIndex"), record->priorityIndex()}});
    // Without a journal the logging is skipped, but the to-do is still finished. The save request
    // follows the append so that it covers the new entry.
    if (log && m_journal) {
        m_journal->append(record->journalEntry(Clock::nowDate()));
        nc.post(Notifications::kSaveLabjournal);
    }
    // Removal comes last because record points into the list and is read up to this point.
    return removeRecord(key, ItemRemoval::Finished);
}

// Places with no to-do show a dash: a list holding only "Mail" posts "Mail" and "-".
void ToDoList::postDockItems() const
{
    const ToDo *first = at(0);
    const ToDo *second = at(1);
    QVariantMap items;
    items.insert(Notifications::kDockFirstToDo, first ? first->name() : QStringLiteral("-"));
    items.insert(Notifications::kDockSecondToDo, second ? second->name() : QStringLiteral("-"));
    NotificationCenter::defaultCenter().post(Notifications::kDockItemsToDos, items);
}

void ToDoList::batchEnded()
{
    if (m_live)
        postDockItems();
}

bool ToDoList::sameValues(const ToDo &a, const ToDo &b) const
{
    return a.name() == b.name() && a.description() == b.description() &&
           a.project() == b.project() && a.priority() == b.priority() &&
           a.priorityIndex() == b.priorityIndex() && a.entrydate() == b.entrydate();
}
