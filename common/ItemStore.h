// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/RecordChanges.h"
#include "common/StoreArchive.h"
#include "common/StoreFile.h"
#include "common/StorePreload.h"
#include "common/UserMessage.h"
#include "formats/CalendarDate.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

// The store of one item page: records keyed by their creation date, with the keys kept in
// table order (row r shows the record under key r). The file holds the dictionary alone; the
// order is rebuilt with one of the record's comparators.
//
// The keys are also indexed by instant, so finding a record by its key, or a fresh key for a
// new one, costs the same in a list of a hundred and of a million.
template <class Record> class ItemStore
{
public:
    using Comparator = int (Record::*)(const Record &) const;
    enum class LoadResult {
        NoFile,     // first run: nothing read, nothing written
        Restored,   // a dictionary was read
        MovedAside, // the file could not be read; it was moved aside and the store is empty
    };

    explicit ItemStore(const QString &fileName) : m_file(fileName) {}

    LoadResult load(Comparator order)
    {
        m_rows.clear();
        m_savedAt.reset();
        reindex();
        // Decoded ahead on a worker at start, when it was (common/StorePreload.h).
        const auto preloaded = takePreloadedStore<Record>(m_file.path());
        StoreFile::ReadResult read = preloaded ? m_file.read(preloaded->data) : m_file.read();
        if (read.status == StoreFile::ReadStatus::Missing)
            return LoadResult::NoFile;
        if (read.status == StoreFile::ReadStatus::Unreadable)
            return LoadResult::MovedAside;
        QString error;
        auto entries = preloaded ? preloaded->takeFor(read.data) : std::nullopt;
        if (!entries)
            entries = decodeStore<Record>(read.data, &error);
        if (!entries) {
            m_file.moveAside(error);
            return LoadResult::MovedAside;
        }
        m_rows = std::move(*entries);
        reindex();
        sortKeys(order);
        rememberSaved();
        return LoadResult::Restored;
    }

    // Follows changes made to the file by another program: the store is read again (in
    // `order`) and afterReload() shows it. See StoreFile::watch.
    template <class Fn> void watch(Comparator order, Fn afterReload)
    {
        m_file.watch([this, order, afterReload] {
            load(order);
            afterReload();
        });
    }

    // Writes the whole store; a failure is logged and reported by the store file, and its
    // message handed to *message.
    bool store(QString *message = nullptr)
    {
        // Encoded once the new file is open: its first half goes to the disk while the rest is
        // encoded.
        QString error;
        bool encoded = true;
        QString writeError;
        const bool written = m_file.write(
            [&](const StoreFile::EarlyBytes &early) {
                QByteArray bytes = encodeStore<Record>(m_rows, &error, &early);
                encoded = !bytes.isEmpty();
                return encoded ? std::optional<QByteArray>(std::move(bytes)) : std::nullopt;
            },
            &writeError);
        if (!encoded) {
            const QString text =
                QStringLiteral("Could not save \"%1\": %2").arg(m_file.fileName(), error);
            StoreFile::reportFailure(text);
            if (message)
                *message = text;
            return false;
        }
        if (written)
            rememberSaved();
        // The store's message as the user is shown it: the file and the reason.
        if (!written && message)
            *message = writeError.startsWith(QLatin1String("Could not save"))
                           ? writeError
                           : QStringLiteral("Could not save \"%1\": %2")
                                 .arg(m_file.fileName(), writeError.isEmpty()
                                                             ? QStringLiteral("the write failed")
                                                             : writeError);
        return written;
    }

    // Writes the store unless its file, as this store last read or wrote it, still holds
    // exactly what the records hold: no record, key or order changed since (quitting then
    // leaves a large store's file alone). Whatever is in doubt is written.
    bool storeIfChanged()
    {
        if (m_savedAt && *m_savedAt == RecordChanges::count() && m_file.holdsWhatWasLastSeen())
            return true;
        return store();
    }

    int count() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    Record *recordAt(int row) const
    {
        return row >= 0 && row < count() ? m_rows[size_t(row)].second.get() : nullptr;
    }
    const CalendarDate &keyAt(int row) const { return m_rows.at(size_t(row)).first; }
    int rowOf(const Record *record) const
    {
        if (!record)
            return -1;
        rebuildRowsIfMoved();
        const auto it = m_rowOfRecord.find(record);
        return it == m_rowOfRecord.end() ? -1 : it->second;
    }
    bool contains(const Record *record) const { return record && rowOf(record) >= 0; }
    // The record filed under a key (the same instant), null for none or a null key.
    Record *recordOfKey(const CalendarDate &key) const
    {
        if (key.isNull())
            return nullptr;
        const auto it = m_byKey.find(key.timeIntervalSinceReferenceDate());
        return it == m_byKey.end() ? nullptr : it->second;
    }
    // The row of the record filed under a key (the same instant), -1 for none or a null key.
    int rowOfKey(const CalendarDate &key) const { return rowOf(recordOfKey(key)); }

    // A key for a new record: `now`, moved on by a millisecond while another record already
    // has that instant, so that no entry ever replaces another. Records asking for an instant
    // asked before (an import) go on from where the last of them was filed.
    CalendarDate freshKey(const CalendarDate &now) const
    {
        const double asked = now.timeIntervalSinceReferenceDate();
        CalendarDate key = now;
        const auto last = m_lastFresh.find(asked);
        if (last != m_lastFresh.end() && m_byKey.count(last->second))
            key = now.addingTimeInterval(last->second - asked);
        while (m_byKey.count(key.timeIntervalSinceReferenceDate()))
            key = key.addingTimeInterval(0.001);
        if (key.timeIntervalSinceReferenceDate() != asked)
            m_lastFresh[asked] = key.timeIntervalSinceReferenceDate();
        return key;
    }

    // Adds a record at the end of the key list; sortKeys() puts it in its place. A record
    // already filed under that key is replaced.
    Record *insert(const CalendarDate &key, std::unique_ptr<Record> record)
    {
        RecordChanges::note();
        if (Record *old = recordOfKey(key))
            removeAt(rowOf(old));
        m_rows.emplace_back(key, std::move(record));
        Record *added = m_rows.back().second.get();
        m_byKey[key.timeIntervalSinceReferenceDate()] = added;
        if (!m_rowsMoved)
            m_rowOfRecord[added] = int(m_rows.size()) - 1;
        return added;
    }

    // Removes the row's key in place, keeping the order of the rest.
    std::unique_ptr<Record> removeAt(int row)
    {
        if (row < 0 || row >= count())
            return nullptr;
        RecordChanges::note();
        std::unique_ptr<Record> record = std::move(m_rows[size_t(row)].second);
        m_byKey.erase(m_rows[size_t(row)].first.timeIntervalSinceReferenceDate());
        m_rows.erase(m_rows.begin() + row);
        m_rowsMoved = true;
        return record;
    }

    void sortKeys(Comparator order)
    {
        auto before = [order](const auto &a, const auto &b) {
            return ((*a.second).*order)(*b.second) < 0;
        };
        // A store is saved in table order, so a restore usually finds its rows sorted.
        if (std::is_sorted(m_rows.begin(), m_rows.end(), before))
            return;
        // The file keeps the table order.
        RecordChanges::note();
        // Sorting moves row numbers; each row (a date and a record) then moves once.
        std::vector<size_t> rows(m_rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i] = i;
        std::stable_sort(rows.begin(), rows.end(), [this, &before](size_t a, size_t b) {
            return before(m_rows[a], m_rows[b]);
        });
        std::vector<std::pair<CalendarDate, std::unique_ptr<Record>>> sorted;
        sorted.reserve(m_rows.size());
        for (size_t i : rows)
            sorted.push_back(std::move(m_rows[i]));
        m_rows = std::move(sorted);
        m_rowsMoved = true;
    }

    template <class Fn> void forEach(Fn fn) const
    {
        for (const auto &row : m_rows)
            fn(*row.second);
    }

    StoreFile &file() { return m_file; }

private:
    void rememberSaved() { m_savedAt = RecordChanges::count(); }
    void reindex()
    {
        m_byKey.clear();
        for (const auto &row : m_rows)
            m_byKey[row.first.timeIntervalSinceReferenceDate()] = row.second.get();
        m_rowsMoved = true;
        m_lastFresh.clear();
    }
    // Row numbers are looked up in a table made again after rows moved (a sort, a removal),
    // at most once per change however many lookups follow.
    void rebuildRowsIfMoved() const
    {
        if (!m_rowsMoved)
            return;
        m_rowOfRecord.clear();
        for (size_t i = 0; i < m_rows.size(); ++i)
            m_rowOfRecord[m_rows[i].second.get()] = int(i);
        m_rowsMoved = false;
    }

    StoreFile m_file;
    // The change count when the file last matched the records (read or written).
    std::optional<quint64> m_savedAt;
    std::vector<std::pair<CalendarDate, std::unique_ptr<Record>>> m_rows;
    std::map<double, Record *> m_byKey;
    mutable std::unordered_map<const Record *, int> m_rowOfRecord;
    mutable bool m_rowsMoved = true;
    // For each instant asked of freshKey that was taken, the last key it gave instead.
    mutable std::unordered_map<double, double> m_lastFresh;
};
