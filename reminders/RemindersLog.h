#pragma once

#include <QLoggingCategory>

// The log lines of the Reminders page.
Q_DECLARE_LOGGING_CATEGORY(lcReminders)
