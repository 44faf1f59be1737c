// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

// The log lines of the Reminders page.
Q_DECLARE_LOGGING_CATEGORY(lcReminders)
