// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocols/ProtocolRun.h"

#include <QCoreApplication>

// Moves one run through its protocol's steps as a small state machine, and words its title, its
// place and its experiment requests. begin() sizes the per-step vectors and enters the first step
// through startStep(); from then on stepEnded(), stepFoundOver() and tick() close the current step
// through advance(), and proceed() leaves a wait. These four change nothing when the run is not in
// the state they serve. A new run needs begin() first, because the later calls index the per-step
// vectors without checking their size.
QString ProtocolRun::title() const
{
    const QString l = label.trimmed();
    if (l.isEmpty())
        return protocol.name;
    // The comparison ignores case: for "Miniprep" the label "miniprep 2" stands alone, while
    // "clones 3–6" gets the name put before it.
    if (l.startsWith(protocol.name, Qt::CaseInsensitive))
        return l;
    return protocol.name + QStringLiteral(" – ") + l;
}

QString ProtocolRun::defaultLabel(const CalendarDate &now)
{
    // In the window's own date style: the label is the user's text from then on.
    return now.shortDateTimeShown();
}

bool ProtocolRun::begin(const CalendarDate &now)
{
    if (protocol.steps.empty())
        return false;
    // assign() wipes dates from an earlier start, while resize() keeps notes that are already
    // there.
    started.assign(protocol.steps.size(), CalendarDate());
    ended.assign(protocol.steps.size(), CalendarDate());
    notes.resize(protocol.steps.size());
    endUnseen.assign(protocol.steps.size(), false);
    startStep(0, now);
    return true;
}

void ProtocolRun::startStep(int index, const CalendarDate &now)
{
    current = index;
    started[size_t(index)] = now;
    // A null key together with Running makes wantsExperiment() true, which is how a timed step
    // asks for its experiment.
    experimentKey = CalendarDate();
    state = protocol.steps[size_t(index)].isChecklist() ? State::Checklist : State::Running;
}

bool ProtocolRun::advance(const CalendarDate &now, bool mayWait)
{
    ended[size_t(current)] = now;
    experimentKey = CalendarDate();
    // Tested before the wait, so a last step marked "wait for me" finishes the run: with 5 steps
    // and current 4, 5 >= 5 holds. A waiting run therefore has a step after it.
    if (current + 1 >= stepCount()) {
        state = State::Finished;
        return false;
    }
    if (mayWait && protocol.steps[size_t(current)].waitForMe) {
        // `current` stays on the step just ended; proceed() adds the one.
        state = State::Waiting;
        return false;
    }
    startStep(current + 1, now);
    return true;
}

bool ProtocolRun::stepFoundOver(const CalendarDate &now)
{
    if (state != State::Running)
        return false;
    endUnseen.resize(protocol.steps.size(), false);
    // Marked before stepEnded(), which may move `current` on to the next step.
    endUnseen[size_t(current)] = true;
    return stepEnded(now);
}

bool ProtocolRun::stepEnded(const CalendarDate &now)
{
    if (state != State::Running)
        return false;
    return advance(now, true);
}

bool ProtocolRun::tick(const CalendarDate &now)
{
    if (state != State::Checklist)
        return false;
    // The tick is the user's go already: a checklist step never waits a second time.
    return advance(now, false);
}

bool ProtocolRun::proceed(const CalendarDate &now)
{
    if (state != State::Waiting)
        return false;
    // Needs no bounds check, since advance() enters Waiting only when another step follows.
    startStep(current + 1, now);
    return true;
}

void ProtocolRun::stop(const CalendarDate &now)
{
    if (isOver())
        return;
    // A run that waits keeps the end its step already has; only a step still open is closed now.
    if ((state == State::Running || state == State::Checklist) && ended[size_t(current)].isNull())
        ended[size_t(current)] = now;
    experimentKey = CalendarDate();
    // Must be read before the state is overwritten on the next line.
    stoppedWaiting = state == State::Waiting;
    state = State::Stopped;
    stoppedAt = now;
}

int ProtocolRun::nextStep() const
{
    if (isOver() || current + 1 >= stepCount())
        return -1;
    return current + 1;
}

ProtocolRun::ExperimentRequest ProtocolRun::request() const
{
    // at() throws when there is no such step, so a request needs a run with a current step.
    const ProtocolStep &step = protocol.steps.at(size_t(current));
    ExperimentRequest r;
    r.name = title() + QStringLiteral(": ") + step.name;
    r.description = QStringLiteral("Step %1 of %2").arg(current + 1).arg(stepCount());
    if (!step.note.isEmpty())
        r.description += QStringLiteral(": ") + step.note;
    QStringList amounts;
    for (const ProtocolAmount &a : step.amounts)
        amounts << a.text(scale);
    if (!amounts.isEmpty())
        r.description += QStringLiteral("; ") + amounts.join(QStringLiteral(", "));
    r.project = protocol.project;
    r.seconds = step.seconds;
    return r;
}

QString ProtocolRun::placeText() const
{
    // The name goes in with the last arg() below, so a "%1" typed in a step's name is not taken
    // for a placeholder.
    const QString name = current < stepCount() ? protocol.steps[size_t(current)].name : QString();
    switch (state) {
    case State::Running:
        return QCoreApplication::translate("ProtocolRun", "step %1 of %2: %3")
            .arg(current + 1)
            .arg(stepCount())
            .arg(name);
    case State::Checklist:
        return QCoreApplication::translate("ProtocolRun", "step %1 of %2 to tick off: %3")
            .arg(current + 1)
            .arg(stepCount())
            .arg(name);
    case State::Waiting:
        return QCoreApplication::translate("ProtocolRun", "waiting after step %1 of %2: %3")
            .arg(current + 1)
            .arg(stepCount())
            .arg(name);
    case State::Finished:
        return QCoreApplication::translate("ProtocolRun", "finished");
    case State::Stopped:
        return QCoreApplication::translate("ProtocolRun", "stopped at step %1 of %2")
            .arg(current + 1)
            .arg(stepCount());
    }
    return {};
}
