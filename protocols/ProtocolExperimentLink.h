// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/CalendarDate.h"

#include <QObject>
#include <optional>

class NotificationCenter;
class ProtocolLibrary;

// How a run follows its step's experiment: it asks the Experiments page to start one
// ("startExperimentForProtocol", answered during the post by "experimentStartedForProtocol"
// with the new experiment's key) and hears when that experiment's finished sheet was closed
// ("experimentFinishedSheetClosed") or the experiment deleted ("experimentDeleted"). This is
// the one place that knows how experiments end; the library only hears which one did.
class ProtocolExperimentLink : public QObject
{
    Q_OBJECT

public:
    ProtocolExperimentLink(ProtocolLibrary *library, NotificationCenter *center,
                           QObject *parent = nullptr);
    ~ProtocolExperimentLink() override;

private:
    ProtocolLibrary *m_library;
    NotificationCenter *m_center;
    // The reply to a start request arrives during the post that asked for it.
    int m_requestCounter = 0;
    int m_pendingRequest = 0;
    std::optional<CalendarDate> m_startedKey;
};
