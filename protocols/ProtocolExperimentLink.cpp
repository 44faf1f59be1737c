// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocols/ProtocolExperimentLink.h"

#include "experiments/ExperimentList.h"
#include "protocols/ProtocolLibrary.h"

#include <vector>

ProtocolExperimentLink::ProtocolExperimentLink(ProtocolLibrary *library,
                                               ExperimentList *experiments, QObject *parent)
    : QObject(parent), m_library(library)
{
    m_library->startExperiment =
        [experiments](
            const ProtocolRun::ExperimentRequest &request) -> std::optional<CalendarDate> {
        // Not logged on its own: the run writes the journal entry of the whole protocol.
        const CalendarDate key = experiments
                                     ->add({request.name, request.description, request.project,
                                            double(request.seconds), false})
                                     .key;
        return key.isNull() ? std::nullopt : std::optional<CalendarDate>(key);
    };
    connect(experiments, &ExperimentList::removed, this,
            [this](const CalendarDate &key, ExperimentList::Why why, const CalendarDate &newKey) {
                switch (why) {
                case ExperimentList::Why::Finished:
                    m_library->experimentEnded(key);
                    break;
                case ExperimentList::Why::Deleted:
                    m_library->experimentGone(key);
                    break;
                case ExperimentList::Why::Refiled:
                    m_library->experimentRefiled(key, newKey);
                    break;
                }
            });
    // A step's experiment that is gone since the last session (finished or deleted while the
    // program was closed: its store edited, another door) cannot be heard ending any more. Its
    // run moves on rather than wait for good; stopping it would end a run the user may still
    // be doing, and Stop Run is one click away.
    std::vector<CalendarDate> gone;
    for (const ProtocolRun &run : m_library->runs())
        if (run.state == ProtocolRun::State::Running && !run.experimentKey.isNull() &&
            !experiments->contains(run.experimentKey))
            gone.push_back(run.experimentKey);
    for (const CalendarDate &key : gone)
        m_library->experimentFoundOver(key);
}

ProtocolExperimentLink::~ProtocolExperimentLink()
{
    m_library->startExperiment = nullptr;
}
