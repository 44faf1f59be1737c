// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocols/ProtocolExperimentLink.h"

#include "experiments/ExperimentList.h"
#include "protocols/ProtocolLibrary.h"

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
}

ProtocolExperimentLink::~ProtocolExperimentLink()
{
    m_library->startExperiment = nullptr;
}
