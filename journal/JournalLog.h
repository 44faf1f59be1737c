#pragma once

#include <QLoggingCategory>

// The log lines of the lab journal.
Q_DECLARE_LOGGING_CATEGORY(lcJournal)
