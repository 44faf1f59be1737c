// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/JournalLog.h"

// Defines the category behind lcJournal; logging rules select it as corvantimble.journal.
Q_LOGGING_CATEGORY(lcJournal, "corvantimble.journal")
