// SPDX-License-Identifier: GPL-3.0-or-later
// The to-do and reminder lists without a window: changes by key, what they tell, what they
// write, and a store changed on disk read back record by record.
#include "TestSupport.h"
#include "common/ItemStore.h"
#include "common/StoreFile.h"
#include "journal/Journal.h"
#include "reminders/ReminderList.h"
#include "todos/ToDoList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTextDocument>
#include <set>

namespace {

using testsupport::AppTest;

// Exercises the to-do and reminder lists and the store beneath them through their own calls, with
// no window. A test changes a list by key and then looks at up to three things: the records in
// memory, the signals the fixture has collected in order, and the file as read by a second store.
// That second store also plays another program changing the file, which the list takes in on
// reload. Keys are dates that double as identity, so several tests check that no two records share
// one. This helper makes the sample to-do, with a description derived from its name.
ToDo toDo(const QString &name, int priority = 2)
{
    ToDo t;
    t.setName(name);
    t.setDescription(name + QStringLiteral(" notes"));
    t.setPriorityIndex(priority);
    t.setPriority(QStringLiteral("Normal"));
    return t;
}

class ListModelTest : public AppTest
{
protected:
    // What a record's key was told, in order: "added", "changed", "removed:why".
    template <class List> void listen(List &list)
    {
        QObject::connect(&list, &ItemListSignals::added,
                         [this](const CalendarDate &) { told << QStringLiteral("added"); });
        QObject::connect(&list, &ItemListSignals::changed,
                         [this](const CalendarDate &) { told << QStringLiteral("changed"); });
        QObject::connect(&list, &ItemListSignals::removed,
                         [this](const CalendarDate &, ItemRemoval why, const CalendarDate &) {
                             // The reason is kept as its number: in these tests 0 follows a
                             // finish, and 1 a removal or a record found missing on reload.
                             told << QStringLiteral("removed:%1").arg(int(why));
                         });
    }
    // Not cleared between steps, so a test calls listen() at the point from which it wants to
    // count.
    QStringList told;
};

TEST_F(ListModelTest, AnUpdateWritesOnlyTheFieldsGivenAndEveryChangeIsOnDisk)
{
    ToDoList list;
    listen(list);
    const ItemSave a = list.add(toDo(QStringLiteral("Order agar"), 4));
    const ItemSave b = list.add(toDo(QStringLiteral("Calibrate pH meter"), 0));
    ASSERT_TRUE(a && b);
    // Both were added without advancing the clock, yet each needs a key of its own.
    EXPECT_NE(a.key.timeIntervalSinceReferenceDate(), b.key.timeIntervalSinceReferenceDate());
    // Priority order: the highest first.
    EXPECT_EQ(list.at(0)->name(), QStringLiteral("Calibrate pH meter"));

    // Only the name is set. The description still reads "Order agar notes", from the old name,
    // which shows that unset fields are left alone.
    ToDoList::Changes changes;
    changes.name = QStringLiteral("Order agar plates");
    ASSERT_TRUE(list.update(a.key, changes));
    EXPECT_EQ(list.find(a.key)->name(), QStringLiteral("Order agar plates"));
    EXPECT_EQ(list.find(a.key)->description(), QStringLiteral("Order agar notes"));
    EXPECT_EQ(list.find(a.key)->priorityIndex(), 4);

    // A second store reads the file while the list is still open, so the update must have been
    // written by update() itself, with no separate save.
    ItemStore<ToDo> onDisk(ToDoList::kStoreFileName);
    ASSERT_EQ(onDisk.load(&ToDo::sortToDosOnEntrydate), ItemStore<ToDo>::LoadResult::Restored);
    ASSERT_NE(onDisk.recordOfKey(a.key), nullptr);
    EXPECT_EQ(onDisk.recordOfKey(a.key)->name(), QStringLiteral("Order agar plates"));

    EXPECT_TRUE(list.remove(b.key));
    // The key is gone by now: `found` tells this apart from a failed write, and neither failed
    // call adds to `told` below.
    EXPECT_FALSE(list.remove(b.key).found);
    EXPECT_FALSE(list.update(b.key, changes).found);
    EXPECT_EQ(told, (QStringList{QStringLiteral("added"), QStringLiteral("added"),
                                 QStringLiteral("changed"), QStringLiteral("removed:1")}));
}

TEST_F(ListModelTest, FinishingLogsOnlyWhenAskedAndAReminderThatRepeatsStaysWithItsNextDate)
{
    Journal journal(Journal::Restore::Now);
    ToDoList toDos(&journal);
    const CalendarDate logged = toDos.add(toDo(QStringLiteral("Autoclave waste"))).key;
    const CalendarDate quiet = toDos.add(toDo(QStringLiteral("Water plants"))).key;
    // Connected after the two additions, so only the finishes are told.
    listen(toDos);
    ASSERT_TRUE(toDos.finish(logged, true));
    ASSERT_TRUE(toDos.finish(quiet, false));
    EXPECT_EQ(toDos.count(), 0);
    const QString text = journal.document()->toPlainText();
    EXPECT_TRUE(text.contains(QLatin1String("Autoclave waste")));
    EXPECT_FALSE(text.contains(QLatin1String("Water plants")));
    EXPECT_EQ(told, (QStringList{QStringLiteral("removed:0"), QStringLiteral("removed:0")}));

    ReminderList reminders(&journal);
    Reminder weekly;
    weekly.setName(QStringLiteral("Passage cells"));
    weekly.setRepeatIndex(3);
    weekly.setRepeats(QStringLiteral("Weekly"));
    // Due in 60 seconds; the clock then moves 120, so the reminder is a minute overdue at the
    // first check.
    weekly.setDuedate(Clock::nowDate().addingTimeInterval(60));
    const CalendarDate key = reminders.add(weekly).key;
    clock().advance(120);
    // Replaced at each check, so an empty list after the second one means that nothing newly fell
    // due.
    QList<CalendarDate> due;
    QObject::connect(&reminders, &ReminderList::dueChecked,
                     [&](const QList<CalendarDate> &keys) { due = keys; });
    reminders.checkDue();
    ASSERT_EQ(due.size(), 1);
    EXPECT_TRUE(reminders.isRinging(key));
    // Rings once: the next check finds it still waiting for its answer.
    reminders.checkDue();
    EXPECT_TRUE(due.isEmpty());
    ASSERT_TRUE(reminders.finish(key, false));
    ASSERT_NE(reminders.find(key), nullptr);
    EXPECT_FALSE(reminders.isRinging(key));
    // The next date is counted from the old due date, not from the moment of finishing, which is
    // 60 seconds later: exactly 7 days, or 604800 seconds, with no drift.
    EXPECT_DOUBLE_EQ(reminders.find(key)->duedate().timeIntervalSinceReferenceDate() -
                         weekly.duedate().timeIntervalSinceReferenceDate(),
                     7 * 86400.0);
}

TEST_F(ListModelTest, AStoreChangedOnDiskIsTakenRecordByRecord)
{
    ToDoList list;
    const CalendarDate kept = list.add(toDo(QStringLiteral("Kept"))).key;
    const CalendarDate edited = list.add(toDo(QStringLiteral("Edited"))).key;
    const CalendarDate gone = list.add(toDo(QStringLiteral("Gone"))).key;
    {
        // Another program writes the store: one changed, one removed, one new.
        ItemStore<ToDo> other(ToDoList::kStoreFileName);
        // Loaded before it is changed, because store() writes the records this object holds;
        // "Kept" reaches the file again only by having been read.
        other.load(&ToDo::sortToDosOnEntrydate);
        other.recordOfKey(edited)->setName(QStringLiteral("Edited elsewhere"));
        other.removeAt(other.rowOfKey(gone));
        const CalendarDate fresh = other.freshKey(Clock::nowDate().addingTimeInterval(5));
        auto t = std::make_unique<ToDo>(toDo(QStringLiteral("New")));
        // The record carries its key as its entry date too, so both are set to the same fresh
        // value.
        t->setEntrydate(fresh);
        other.insert(fresh, std::move(t));
        ASSERT_TRUE(other.store());
    }
    // Connected after the list's own additions, so `told` holds what the reload says and nothing
    // else.
    listen(list);
    QSignalSpy rows(&list, &ItemListSignals::rowsChanged);
    list.reload();
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(list.find(kept)->name(), QStringLiteral("Kept"));
    EXPECT_EQ(list.find(edited)->name(), QStringLiteral("Edited elsewhere"));
    EXPECT_EQ(list.find(gone), nullptr);
    // Removals come first, then additions, then changes. "Kept" is the same on disk and is not
    // mentioned.
    EXPECT_EQ(told, (QStringList{QStringLiteral("removed:1"), QStringLiteral("added"),
                                 QStringLiteral("changed")}));
    // Three records differ, but the rows are announced once for the whole reload.
    EXPECT_EQ(rows.count(), 1);
}

TEST_F(ListModelTest, ManyRecordsAskingForOneInstantEachGetAKeyOfTheirOwn)
{
    ItemStore<ToDo> store(ToDoList::kStoreFileName);
    const CalendarDate now = Clock::nowDate();
    // The two instants are only 1.5 milliseconds apart, so the keys handed out around one may run
    // into those around the other.
    const CalendarDate other = now.addingTimeInterval(0.0015);
    std::set<double> keys;
    // Two instants asked in turn, as an import of items with and without a creation date;
    // a key freed by a removal may be handed out again, a taken one never.
    for (int i = 0; i < 2000; ++i) {
        const CalendarDate key = store.freshKey(i % 2 ? now : other);
        // Inserting into the set fails on a value already there, so this stops at the first key
        // given out twice.
        ASSERT_TRUE(keys.insert(key.timeIntervalSinceReferenceDate()).second) << i;
        auto t = std::make_unique<ToDo>();
        t->setEntrydate(key);
        store.insert(key, std::move(t));
        // Frees one key midway, in the set as well, so that handing it out again would not count
        // as a duplicate. It also leaves 2000 - 1 = 1999 records.
        if (i == 1000) {
            store.removeAt(store.rowOfKey(key));
            keys.erase(key.timeIntervalSinceReferenceDate());
        }
    }
    EXPECT_EQ(store.count(), 1999);
    // Looking a row up by its key must lead back to that row, which would fail if two rows had
    // equal keys.
    for (int row = 0; row < store.count(); ++row)
        ASSERT_EQ(store.rowOfKey(store.keyAt(row)), row);
}

TEST_F(ListModelTest, AFailedWriteIsReportedWithTheStoresMessage)
{
    ToDoList list;
    // The data folder made a file: nothing can be written under it.
    QDir(dataFolder()).removeRecursively();
    // Only the parent folder is made again, so that a plain file can take the data folder's own
    // name.
    QDir().mkpath(QFileInfo(dataFolder()).path());
    QFile blocker(dataFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const ItemSave result = list.add(toDo(QStringLiteral("Unsaved")));
    // The result is false because the write failed, while `found` stays true because the record
    // itself exists. A caller needs both to tell an unsaved record from a missing one.
    EXPECT_FALSE(result);
    EXPECT_TRUE(result.found);
    EXPECT_FALSE(result.message.isEmpty());
    // Kept in memory.
    EXPECT_EQ(list.find(result.key)->name(), QStringLiteral("Unsaved"));
}

} // namespace
