// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/ItemStore.h"
#include "common/SaveResult.h"
#include "experiments/Experiment.h"
#include "formats/CalendarDate.h"

#include <QList>
#include <QObject>
#include <QString>
#include <optional>
#include <set>

class Journal;
class LoopTimer;

// The running experiments: the one owner of the experiment store and its file, and of the
// one-second ticker that finds the experiments that have run out. Every door (the page, its
// editor and finished sheet, the desktop notifications, the command line and D-Bus, protocol
// runs, the file changed on disk) changes experiments through it, and each hears what
// happened from its signals.
//
// A record is known by its key, the start date it is filed under; rows are in stop order
// (row 0 finishes next) and change with every change, keys do not. Each change is written at
// once; the operation says whether it reached the disk (with the store's message when not).
class ExperimentList : public QObject
{
    Q_OBJECT

public:
    static const QString kStoreFileName; // "Current Experiments.corvantimble"
    // Add 5 Minutes.
    static constexpr double kAddSeconds = 5 * 60;

    // Why a record left the list.
    enum class Why {
        Finished, // ended (logged or not): the finished sheet, a command, a notification
        Deleted,  // deleted by the user, or gone from the file changed on disk
        Refiled,  // restarted: the same experiment runs on under a new key
    };
    Q_ENUM(Why)

    // Loads the store ("Restoring experiments" logged when a dictionary was read), follows the
    // file on disk and starts the ticker. Finished experiments that ask for it are logged to
    // the journal (none without one).
    explicit ExperimentList(Journal *journal, QObject *parent = nullptr);
    ~ExperimentList() override;

    int count() const { return m_store.count(); }
    bool isEmpty() const { return m_store.isEmpty(); }
    // The record and key at a row in stop order; null out of range.
    const Experiment *at(int row) const { return m_store.recordAt(row); }
    CalendarDate keyAt(int row) const;
    // The row of a key, -1 when no record is filed under it.
    int rowOf(const CalendarDate &key) const { return m_store.rowOfKey(key); }
    const Experiment *find(const CalendarDate &key) const { return at(rowOf(key)); }
    bool contains(const CalendarDate &key) const { return rowOf(key) >= 0; }
    // The first running experiment of that name, in stop order; null when none.
    CalendarDate keyNamed(const QString &name) const;
    // The record at a row with its times refreshed for showing: against the present of the
    // tick under way, else the clock's.
    const Experiment *shownAt(int row);

    // A new experiment, started now for `seconds` (up to ExperimentLength::kMaxSeconds).
    struct NewExperiment
    {
        NewExperiment(QString name = {}, QString description = {}, QString project = {},
                      double seconds = 0, bool logging = true)
            : name(std::move(name)), description(std::move(description)),
              project(std::move(project)), seconds(seconds), logging(logging)
        {
        }
        QString name;
        QString description;
        QString project;
        double seconds = 0;
        bool logging = true;
        // When it started; empty: now (one from another computer keeps its own start).
        std::optional<CalendarDate> start;
        QString duration; // the Duration column; empty: made from the seconds
    };
    struct Added
    {
        CalendarDate key; // null when nothing was added
        SaveResult saved;
    };
    Added add(const NewExperiment &experiment);

    // The fields a caller changed; the others stay as they are.
    struct Changes
    {
        std::optional<QString> name;
        std::optional<QString> description;
        std::optional<QString> project;
        std::optional<double> seconds; // the whole length from the start
        std::optional<QString> duration;
        std::optional<bool> logging;
    };
    SaveResult update(const CalendarDate &key, const Changes &changes);
    // Deleted: no journal entry.
    SaveResult remove(const CalendarDate &key);
    // Finished: logged to the journal when `log` is set (or, without it, when the record asks
    // for it), then removed.
    SaveResult finish(const CalendarDate &key, std::optional<bool> log = std::nullopt);
    // The same length again from now, filed anew: the key changes (removed with Refiled, and
    // the new key added). Answers the new key.
    Added restart(const CalendarDate &key);
    // More time: a running experiment stops `seconds` later, one that has run out `seconds`
    // from now. The key stays.
    SaveResult addTime(const CalendarDate &key, double seconds = kAddSeconds);

    // Writes the store (at termination, and after a failed write).
    SaveResult store();
    // Reads the file again and merges by key: records only on disk are added, records gone
    // from it are removed (Deleted), changed ones changed. A file moved aside as unreadable
    // changes nothing here.
    void reload();

    // The ticker: a one-second repeating timer that calls tick(). Tests stop it and call
    // tick() themselves after moving the clock.
    LoopTimer *ticker() const { return m_ticker; }
    void tick();
    // Whether the record has run out and rung (its finished sheet is due or open).
    bool hasRung(const CalendarDate &key) const;
    // Whether any has, and waits for its answer.
    bool isWaiting() const { return !m_rung.empty(); }

signals:
    void added(const CalendarDate &key);
    void changed(const CalendarDate &key);
    // `newKey` is the record's new key when it was re-filed, else null.
    void removed(const CalendarDate &key, ExperimentList::Why why, const CalendarDate &newKey);
    // Records that ran out at this tick, in stop order (each once).
    void ranOut(const QList<CalendarDate> &keys);
    // After every tick (the records' times are fresh).
    void ticked();

private:
    Experiment *record(const CalendarDate &key) const { return m_store.recordAt(rowOf(key)); }
    void sort();
    SaveResult save();
    void logToJournal(const Experiment &record);
    static double seconds(const CalendarDate &key) { return key.timeIntervalSinceReferenceDate(); }

    ItemStore<Experiment> m_store;
    Journal *m_journal = nullptr;
    LoopTimer *m_ticker = nullptr;
    // The records that have run out and rung, by key.
    std::set<double> m_rung;
    // The present of the tick under way (the clock is read once per tick), NaN between ticks.
    double m_tickNow;
};
