// SPDX-License-Identifier: GPL-3.0-or-later
#include "reminders/RemindersLog.h"

// Defines the category that Qt's logging rules address by this string.
Q_LOGGING_CATEGORY(lcReminders, "corvantimble.reminders")
