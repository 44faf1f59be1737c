#include "projects/ProjectsLog.h"

Q_LOGGING_CATEGORY(lcProjects, "corvantimble.projects")
