// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class ExperimentList;
class ProtocolRunner;
class QObject;

// Runs each step of the runner's runs as an experiment of the list, and follows that
// experiment however it ends: finished by any door (its sheet, a command, D-Bus, a
// notification) moves the run on; restarted, the run follows it under its new key; deleted,
// the run stops. The connections live as long as `context`.
void runStepsAsExperiments(ProtocolRunner &runner, ExperimentList &list, QObject *context);
