#include "reminders/RemindersLog.h"

Q_LOGGING_CATEGORY(lcReminders, "corvantimble.reminders")
