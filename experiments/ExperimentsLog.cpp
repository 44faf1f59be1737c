#include "experiments/ExperimentsLog.h"

Q_LOGGING_CATEGORY(lcExperiments, "corvantimble.experiments")
