// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/SaveResult.h"
#include "common/StoreFile.h"
#include "common/UserMessage.h"
#include "formats/CalendarDate.h"
#include "protocols/ProtocolRun.h"
#include "protocols/ProtocolStore.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// The one owner of the protocols and of their runs under way: it holds the store
// ("Protocols.corvantimble") and the runs file ("Protocol Runs.json"), knows a protocol by
// its key and a run by its id, and tells what happened through its signals. Every door (the
// page, its editor, the run view, the command line, D-Bus) goes through it; an operation that
// changes something answers whether it was saved.
//
// It knows no widget and no page: a run's timed step is started through `startExperiment`,
// and the one who starts it reports back when that experiment ended (experimentEnded) or was
// deleted (experimentGone).
class ProtocolLibrary : public QObject
{
    Q_OBJECT

public:
    // Loads the protocols and the runs left by the last session; an unreadable file is moved
    // aside.
    explicit ProtocolLibrary(QObject *parent = nullptr);
    ~ProtocolLibrary() override;

    // --- Protocols ---
    int count() const { return m_store.count(); }
    const Protocol *at(int row) const { return m_store.at(row); }
    CalendarDate keyAt(int row) const { return m_store.keyAt(row); }
    int rowOfKey(const CalendarDate &key) const { return m_store.rowOfKey(key); }
    int rowOfName(const QString &name) const { return m_store.rowOfName(name); }
    const Protocol *protocol(const CalendarDate &key) const { return at(rowOfKey(key)); }
    const ProtocolStore &store() const { return m_store; }

    struct Saved
    {
        CalendarDate key; // null when nothing was stored
        QString name;     // the name it was stored under
        bool saved = false;
        UserMessage message; // the store's, when it was not saved
    };
    // Stores a new protocol under a free name ("Miniprep (2)").
    Saved add(Protocol protocol);

    enum class Change { Unchanged, Edited, NewVersion, Missing };
    struct Updated
    {
        Change change = Change::Missing;
        QString name;
        bool saved = false;
    };
    // The editor's protocol over the stored one: a version that was run becomes history and
    // the content its next version; one never run is edited in place.
    Updated update(const CalendarDate &key, Protocol content);
    bool remove(const CalendarDate &key);
    // Reorders the rows by a table column ("name", "project", "steps", "total").
    void sortBy(const QString &column);

    struct Imported
    {
        bool ok = false;  // read and taken in (saved or not)
        SaveResult saved; // whether the store reached the disk, with the store's message
        enum class Kind { Added, Unchanged, NewVersion } kind = Kind::Added;
        CalendarDate key;
        QString name;
        int version = 1;
        UserMessage message; // what the import did and each step as read, or why it refused
        QString stepsShown;  // the steps as read, in the window's language
        QString stepsEnglish;
    };
    // A protocol file's bytes (a taken protocol that could not be saved is kept, with
    // `saved` saying why): a protocol of a new name is added; one whose name exists is
    // left alone when its steps are the same, and becomes a new version otherwise.
    Imported importBytes(const QByteArray &bytes);
    // The same from a file ("is a folder", "no such file" refused).
    Imported importFile(const QString &path);

    // --- Runs ---
    const std::vector<ProtocolRun> &runs() const { return m_runs; }
    const ProtocolRun *run(int id) const;
    // Starts a run of the stored protocol with a label (empty: the date) and a scale; answers
    // its id, or 0 with *error. *saved tells whether the run (and the protocol marked as run)
    // reached the disk: a run that could not be saved is under way all the same.
    int startRun(const CalendarDate &key, const QString &label = QString(), double scale = 1,
                 UserMessage *error = nullptr, SaveResult *saved = nullptr);
    // Starts a run of a protocol that is not (or no longer) stored.
    int startRun(const Protocol &protocol, const QString &label = QString(), double scale = 1,
                 UserMessage *error = nullptr, SaveResult *saved = nullptr);
    bool proceed(int id);
    bool tick(int id);
    bool stopRun(int id);
    bool setNote(int id, int step, const QString &note);

    // How a timed step's experiment is started: its key, or nullopt when none could be.
    std::function<std::optional<CalendarDate>(const ProtocolRun::ExperimentRequest &)>
        startExperiment;
    // The experiment filed under `key` ended (by any door): its run moves on.
    void experimentEnded(const CalendarDate &key);
    // The experiment filed under `key` was found gone when the program started: it ended
    // while the program was closed, unseen. Its run moves on, the step's end marked so.
    void experimentFoundOver(const CalendarDate &key);
    // The experiment filed under `key` is gone without ending: its run stops.
    void experimentGone(const CalendarDate &key);
    // The experiment filed under `key` was restarted under `newKey`: its run follows it.
    void experimentRefiled(const CalendarDate &key, const CalendarDate &newKey);

    bool saveRuns() { return bool(writeRuns()); }
    SaveResult writeRuns();

signals:
    void protocolAdded(const CalendarDate &key);
    void protocolChanged(const CalendarDate &key);
    void protocolRemoved(const CalendarDate &key);
    void protocolsReordered();
    void runAdded(int id);
    void runChanged(int id);
    // A run ended or was stopped; its journal entry was given out just before.
    void runRemoved(int id);
    // The run waits for the user: after a "wait for me" step, or at a checklist step.
    void runNeedsUser(int id);
    // A run's journal entry, once per run when it ends or is stopped.
    void journalEntry(const QStringList &pieces);

private:
    ProtocolRun *findRun(int id);
    ProtocolRun *findByExperiment(const CalendarDate &key);
    // Asks for the current step's experiment when it is a timed one; a refusal stops the run.
    bool launch(ProtocolRun &run, UserMessage *error = nullptr);
    // After a run moved: logs and removes it when it is over, saves, tells.
    bool settle(int id);

    ProtocolStore m_store;
    StoreFile m_runsFile;
    std::vector<ProtocolRun> m_runs;
    int m_nextId = 1;
};
