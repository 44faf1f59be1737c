// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

// The log lines of the lab journal.
Q_DECLARE_LOGGING_CATEGORY(lcJournal)
