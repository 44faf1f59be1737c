// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/CalendarDate.h"
#include "protocols/Protocol.h"

#include <QString>
#include <QStringList>
#include <vector>

// One run of a protocol. The run keeps its own copy of the protocol (the version it used),
// so editing or deleting the protocol meanwhile changes nothing in a run under way. A timed
// step runs as an experiment on the Experiments page; a checklist step waits for the user's
// tick. A run has a label ("Miniprep – clones 3–6") that tells it from other runs of the
// same protocol, and may be scaled (four samples: every amount times four).
class ProtocolRun
{
public:
    enum class State {
        Running,   // the current step's experiment runs
        Waiting,   // the current step is done and said "wait for me": the user starts the next
        Checklist, // the current step is a checklist step: the user ticks it off
        Finished,
        Stopped,
    };

    // What the Experiments page is asked to start for a step.
    struct ExperimentRequest
    {
        QString name;        // "<title>: <step>"
        QString description; // "Step 2 of 5", the step's note, its scaled amounts
        QString project;
        qint64 seconds = 0;
    };

    int id = 0;
    Protocol protocol;
    QString label;
    double scale = 1;
    State state = State::Running;
    int current = 0;                   // the step running, or waited after
    CalendarDate experimentKey;        // the current step's experiment, null when none runs
    std::vector<CalendarDate> started; // per step; null until it starts
    std::vector<CalendarDate> ended;   // per step; null until it ends (a tick ends its step)
    std::vector<QString> notes;        // per step, the user's
    // Per step: its experiment was gone when the program started again, so its end is only
    // known to lie before `ended`.
    std::vector<bool> endUnseen;
    CalendarDate stoppedAt;
    bool stoppedWaiting = false; // stopped while it waited after the current step

    int stepCount() const { return int(protocol.steps.size()); }
    bool isOver() const { return state == State::Finished || state == State::Stopped; }
    // The protocol's name and the label: "Miniprep – clones 3–6"; the label alone when it
    // starts with the name already.
    QString title() const;
    // The label a run gets when the user gives none: the date and time it starts, as the window
    // shows them.
    static QString defaultLabel(const CalendarDate &now);

    // Starts step 1. False for a protocol without steps.
    bool begin(const CalendarDate &now);
    // The current step's experiment ended (its finished sheet was closed) at `now`: the run
    // moves on at once, waits for the user, or finishes. True when a new step started.
    bool stepEnded(const CalendarDate &now);
    // The user ticks off the checklist step under way. True when a new step started.
    bool tick(const CalendarDate &now);
    // The user says go after a "wait for me" step. True when a new step started.
    bool proceed(const CalendarDate &now);
    // The current step's experiment was found gone at `now` (it ended while the program was
    // closed): the run moves on as after stepEnded, the step's end marked as not seen.
    bool stepFoundOver(const CalendarDate &now);
    // Stops the run; a step under way ends now.
    void stop(const CalendarDate &now);
    // The run waits for the user: after a "wait for me" step, or at a checklist step.
    bool needsUser() const { return state == State::Waiting || state == State::Checklist; }
    // The step that comes next: after the current one, -1 when none.
    int nextStep() const;
    // True while the current step is a timed one whose experiment is to be started.
    bool wantsExperiment() const { return state == State::Running && experimentKey.isNull(); }

    ExperimentRequest request() const;
    // "step 2 of 5: Spin", "waiting after step 2 of 5" ..., in the window's language.
    QString placeText() const;

    // The journal entry, in the pieces the journal's append path takes.
    QStringList journalPieces(const CalendarDate &now) const;

private:
    void startStep(int index, const CalendarDate &now);
    // The current step ended at `now`: on to the next, a wait, or the end.
    bool advance(const CalendarDate &now, bool mayWait);
};
