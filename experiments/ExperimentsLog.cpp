// SPDX-License-Identifier: GPL-3.0-or-later
#include "experiments/ExperimentsLog.h"

// Defines the logging category that filter rules match by name.
Q_LOGGING_CATEGORY(lcExperiments, "corvantimble.experiments")
