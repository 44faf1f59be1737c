// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocols/ProtocolExperiments.h"

#include "experiments/ExperimentList.h"
#include "formats/Clock.h"
#include "protocols/ProtocolRun.h"

// Has the list carry out the runner's steps as experiments and tells the runner how each of them
// ended. The start hook turns a request into a list entry and hands back its key. When the list
// later removes that entry, its signal brings the same key, and the reason given picks the runner
// method to call.
void runStepsAsExperiments(ProtocolRunner &runner, ExperimentList &list, QObject *context)
{
    // The hook holds the list by reference and is not tied to `context`, so the list must outlive
    // the last call of it.
    runner.startExperiment =
        [&list](const ProtocolRun::ExperimentRequest &request) -> std::optional<CalendarDate> {
        ExperimentList::NewExperiment step;
        step.name = request.name;
        step.description = request.description;
        step.project = request.project;
        step.seconds = double(request.seconds);
        // The run writes the journal entry of the whole protocol.
        step.logging = false;
        const CalendarDate key = list.add(step).key;
        // A null key becomes an empty optional, which tells the runner that no experiment was
        // started.
        return key.isNull() ? std::nullopt : std::optional<CalendarDate>(key);
    };
    QObject::connect(
        &list, &ExperimentList::removed, context,
        [&runner](const CalendarDate &key, ExperimentList::Why why, const CalendarDate &newKey) {
            switch (why) {
            case ExperimentList::Why::Finished:
                runner.experimentClosed(key, Clock::nowDate());
                break;
            case ExperimentList::Why::Deleted:
                runner.experimentDeleted(key, Clock::nowDate());
                break;
            case ExperimentList::Why::Refiled:
                runner.experimentRefiled(key, newKey);
                break;
            }
        });
}
