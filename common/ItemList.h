// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/ItemStore.h"
#include "common/SaveResult.h"
#include "formats/CalendarDate.h"

#include <QObject>
#include <QString>
#include <map>
#include <memory>

// Why a record left its list.
enum class ItemRemoval {
    Finished, // done (and logged, when asked)
    Deleted,  // deleted here, or gone from the file when it was read again
    Refiled,  // filed again under a new key
};

// A list in the running program follows its file, tells the shell (the summary menu) and
// runs its clock; an offline one (the command line without a window) only holds the records.
enum class ItemListUse { Live, Offline };

// What a change to a list came to. False when there was no record under the key or the
// store could not be written; the change stays in memory then, and `message` says why it
// is not on disk.
struct ItemSave
{
    bool found = true;
    bool saved = true;
    QString message;
    CalendarDate key; // the record's key (for an add, the new one)

    explicit operator bool() const { return found && saved; }
    // Whether it reached the disk, as the doors report it.
    SaveResult saveResult() const
    {
        return saved ? SaveResult::ok() : SaveResult::failed(UserMessage(message));
    }
    static ItemSave missing(const CalendarDate &key) { return {false, true, QString(), key}; }
};

// The signals every item list sends. Views, editors, the calendar and the tray learn of a
// change from them, whichever door made it.
class ItemListSignals : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void added(const CalendarDate &key);
    // The record under `key` took other values.
    void changed(const CalendarDate &key);
    // `newKey` is where a re-filed record went (null for the other reasons).
    void removed(const CalendarDate &key, ItemRemoval why, const CalendarDate &newKey);
    // Rows came, went or moved: a view of the list shows it again.
    void rowsChanged();
};

// One list of records kept in one store file: the records in the order in force, found by
// their key (their entry date) and never by address. Each change is sorted into place,
// written, and told through the signals. A batch (beginChanges ... endChanges) writes and
// sorts once at its end, for an import of many records.
template <class Record> class ItemList : public ItemListSignals
{
public:
    using Order = typename ItemStore<Record>::Comparator;

    ItemList(const QString &fileName, Order order, QObject *parent)
        : ItemListSignals(parent), m_store(fileName), m_order(order)
    {
    }

    int count() const { return m_store.count(); }
    bool isEmpty() const { return m_store.isEmpty(); }
    const Record *at(int row) const { return m_store.recordAt(row); }
    CalendarDate keyAt(int row) const
    {
        return row >= 0 && row < count() ? m_store.keyAt(row) : CalendarDate();
    }
    const Record *find(const CalendarDate &key) const { return m_store.recordOfKey(key); }
    int rowOf(const CalendarDate &key) const { return m_store.rowOfKey(key); }
    template <class Fn> void forEach(Fn fn) const { m_store.forEach(fn); }

    // False when the file existed but could not be read (it was moved aside).
    bool loadedCleanly() const { return m_loadedCleanly; }

    Order order() const { return m_order; }
    // Sorts the rows by another order (the table's sort pop-up).
    void setOrder(Order order)
    {
        m_order = order;
        m_store.sortKeys(order);
        emit rowsChanged();
    }

    // Writes the store as it is.
    ItemSave save()
    {
        ItemSave result;
        result.saved = m_store.store(&result.message);
        return result;
    }

    // Writes the store unless nothing changed since it was read or saved (quitting).
    bool saveIfChanged() { return m_store.storeIfChanged(); }

    void beginChanges() { ++m_batch; }
    // Sorts, shows and (unless told not to) writes what the batch changed.
    ItemSave endChanges(bool write = true)
    {
        if (m_batch > 0 && --m_batch > 0)
            return {};
        m_store.sortKeys(m_order);
        emit rowsChanged();
        const bool dirty = std::exchange(m_batchDirty, false);
        if (dirty)
            batchEnded();
        if (!dirty || !write)
            return {};
        return save();
    }

    // Files a record under its entry date, or the first free millisecond after it when that
    // is taken. Returns the key used.
    ItemSave file(std::unique_ptr<Record> record)
    {
        const CalendarDate key = m_store.freshKey(record->entrydate());
        record->setEntrydate(key);
        settle(*record);
        m_store.insert(key, std::move(record));
        ItemSave result = commit(key);
        emit added(key);
        return result;
    }

    // Takes every value of `values` for the record under `key`, keeping its key.
    ItemSave replace(const CalendarDate &key, const Record &values)
    {
        Record *record = m_store.recordOfKey(key);
        if (!record)
            return ItemSave::missing(key);
        const CalendarDate entry = record->entrydate();
        *record = values;
        record->setEntrydate(entry);
        settle(*record);
        return changedRecord(key);
    }

    ItemSave remove(const CalendarDate &key) { return removeRecord(key, ItemRemoval::Deleted); }

    // Reads the file again and takes what changed there, record by record: a record whose
    // values differ is changed, one that is new is added, one no longer there is removed.
    void reload()
    {
        std::map<double, Record> before;
        m_store.forEach([&](const Record &r) {
            before.emplace(r.entrydate().timeIntervalSinceReferenceDate(), r);
        });
        m_store.load(m_order);
        afterLoad();
        std::vector<CalendarDate> added, changed;
        for (int row = 0; row < m_store.count(); ++row) {
            const CalendarDate key = m_store.keyAt(row);
            const auto it = before.find(key.timeIntervalSinceReferenceDate());
            if (it == before.end())
                added.push_back(key);
            else if (!sameValues(it->second, *m_store.recordAt(row)))
                changed.push_back(key);
            if (it != before.end())
                before.erase(it);
        }
        for (const auto &[seconds, record] : before)
            emit removed(record.entrydate(), ItemRemoval::Deleted, CalendarDate());
        for (const CalendarDate &key : added)
            emit this->added(key);
        for (const CalendarDate &key : changed)
            emit this->changed(key);
        emit rowsChanged();
    }

protected:
    // Loads the store and, when live, follows changes made to its file elsewhere.
    void loadAndWatch(ItemListUse use)
    {
        m_loadedCleanly = m_store.load(m_order) != ItemStore<Record>::LoadResult::MovedAside;
        afterLoad();
        if (use == ItemListUse::Live)
            m_store.file().watch([this] { reload(); });
    }

    // Whether two records hold the same stored values (a reload tells only real changes).
    virtual bool sameValues(const Record &a, const Record &b) const = 0;
    // Brings a record filed or replaced from outside into its list's state (a reminder's
    // time until due).
    virtual void settle(Record &) {}
    virtual void afterLoad() {}
    // A batch that changed records has ended.
    virtual void batchEnded() {}
    bool inBatch() const { return m_batch > 0; }

    Record *mutableFind(const CalendarDate &key) { return m_store.recordOfKey(key); }
    ItemStore<Record> &store() { return m_store; }

    // Sorts and writes after the record under `key` changed, outside a batch.
    ItemSave commit(const CalendarDate &key)
    {
        ItemSave result;
        result.key = key;
        if (m_batch > 0) {
            m_batchDirty = true;
            return result;
        }
        m_store.sortKeys(m_order);
        emit rowsChanged();
        result.saved = m_store.store(&result.message);
        return result;
    }
    ItemSave changedRecord(const CalendarDate &key)
    {
        ItemSave result = commit(key);
        emit changed(key);
        return result;
    }
    ItemSave removeRecord(const CalendarDate &key, ItemRemoval why,
                          const CalendarDate &newKey = CalendarDate())
    {
        const int row = m_store.rowOfKey(key);
        if (row < 0)
            return ItemSave::missing(key);
        const CalendarDate filed = m_store.keyAt(row);
        m_store.removeAt(row);
        ItemSave result = commit(filed);
        emit removed(filed, why, newKey);
        return result;
    }

private:
    ItemStore<Record> m_store;
    Order m_order;
    int m_batch = 0;
    bool m_batchDirty = false;
    bool m_loadedCleanly = true;
};
