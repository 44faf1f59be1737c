// SPDX-License-Identifier: GPL-3.0-or-later
#include "projects/ProjectsLog.h"

// Defines the logging category that the project list logs under.
Q_LOGGING_CATEGORY(lcProjects, "corvantimble.projects")
