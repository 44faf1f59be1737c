// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class ExperimentList;
class ProtocolLibrary;

// How a run follows its step's experiment: the step is added to the experiment list, and the
// list's signals say how it ended, whatever door ended it (its finished sheet, Add 5 Minutes
// then OK, a command, D-Bus, a notification's button): finished moves the run on; restarted,
// the run follows it under its new key; deleted, the run stops. This is the one place that
// knows how experiments end; the library only hears which one did.
class ProtocolExperimentLink : public QObject
{
    Q_OBJECT

public:
    ProtocolExperimentLink(ProtocolLibrary *library, ExperimentList *experiments,
                           QObject *parent = nullptr);
    ~ProtocolExperimentLink() override;

private:
    ProtocolLibrary *m_library;
};
