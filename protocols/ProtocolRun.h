// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/StoreFile.h"
#include "common/UserMessage.h"
#include "formats/CalendarDate.h"
#include "protocols/Protocol.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// One run of a protocol. The run keeps its own copy of the protocol, so editing or deleting
// the protocol meanwhile changes nothing in a run under way. Each step runs as an experiment
// as an experiment; the run hears when that experiment ends.
class ProtocolRun
{
public:
    enum class State {
        Running, // the current step's experiment runs
        Waiting, // the current step is done and said "wait for me": the user starts the next
        Finished,
        Stopped,
    };

    // What the Experiments page is asked to start for a step.
    struct ExperimentRequest
    {
        QString name;        // "<protocol>: <step>"
        QString description; // "Step 2 of 5", then the step's note
        QString project;
        qint64 seconds = 0;
    };

    int id = 0;
    Protocol protocol;
    State state = State::Running;
    int current = 0;                   // the step running, or waited after
    CalendarDate experimentKey;        // the current step's experiment, null when none runs
    std::vector<CalendarDate> started; // per step; null until it starts
    std::vector<CalendarDate> ended;   // per step; null until it ends

    int stepCount() const { return int(protocol.steps.size()); }
    bool isOver() const { return state == State::Finished || state == State::Stopped; }

    // Starts step 1. False for a protocol without steps.
    bool begin(const CalendarDate &now);
    // The current step's experiment ended (by any door) at `now`: the run
    // moves on at once, waits for the user, or finishes. True when a new step started.
    bool stepEnded(const CalendarDate &now);
    // The user says go after a "wait for me" step. True when a new step started.
    bool proceed(const CalendarDate &now);
    // Stops the run; a step under way ends now.
    void stop(const CalendarDate &now);

    ExperimentRequest request() const;
    // "step 2 of 5: Spin", "waiting after step 2 of 5" ..., in the window's language.
    QString placeText() const;

    // The journal entry, in the pieces the journal's append path takes.
    QStringList journalPieces(const CalendarDate &now) const;

private:
    void startStep(int index, const CalendarDate &now);
};

// The runs under way, kept in "Protocol Runs.json" in the data folder so that they survive a
// restart. It knows no widget: the page hands it the ways to start an experiment, to write
// the journal and to ask the user.
class ProtocolRunner
{
public:
    static const QString kFileName; // "Protocol Runs.json"

    // Starts an experiment and answers its key; nullopt when none could be started.
    std::function<std::optional<CalendarDate>(const ProtocolRun::ExperimentRequest &)>
        startExperiment;
    std::function<void(const QStringList &pieces)> appendJournal;
    // A run waits after a "wait for me" step.
    std::function<void(int runId)> waitingForUser;
    // Anything about the runs changed (to refresh a view).
    std::function<void()> changed;

    // Reads the runs left by the last session; an unreadable file is moved aside.
    void load();
    bool save();

    const std::vector<ProtocolRun> &runs() const { return m_runs; }
    const ProtocolRun *run(int id) const;

    // Starts a run; answers its id, or 0 (with *error) when the first step could not start.
    int start(const Protocol &protocol, const CalendarDate &now, UserMessage *error = nullptr);
    // The experiment filed under `key` ended (finished, logged or not).
    void experimentClosed(const CalendarDate &key, const CalendarDate &now);
    // The experiment filed under `key` was deleted by the user: its run stops.
    void experimentDeleted(const CalendarDate &key, const CalendarDate &now);
    // The experiment filed under `key` was restarted under `newKey`: its run follows it.
    void experimentRefiled(const CalendarDate &key, const CalendarDate &newKey);
    void proceed(int id, const CalendarDate &now);
    void stop(int id, const CalendarDate &now);

    static QByteArray toJson(const std::vector<ProtocolRun> &runs);
    static std::optional<std::vector<ProtocolRun>> fromJson(const QByteArray &bytes,
                                                            QString *error = nullptr);

private:
    ProtocolRun *find(int id);
    ProtocolRun *findByExperiment(const CalendarDate &key);
    // Asks for the current step's experiment; a refusal stops the run.
    bool launch(ProtocolRun &run, const CalendarDate &now, UserMessage *error = nullptr);
    // Logs and removes the runs that are over, saves, tells the view.
    void settle(const CalendarDate &now);

    StoreFile m_file{kFileName};
    std::vector<ProtocolRun> m_runs;
    int m_nextId = 1;
};
