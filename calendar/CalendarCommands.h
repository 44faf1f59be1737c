// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "calendar/CalendarTransfer.h"

#include <QStringList>
#include <optional>

class CalendarIntegration;

// The calendar's command-line options:
//   --export-calendar FILE   writes the reminders and to-dos to FILE (.ics);
//   --import-calendar FILE   adds the reminders and to-dos of FILE.
// `arguments` are the program's arguments without its name; "--opt=FILE" works too, each
// option at most once, an export before an import. With `instance` the running window's
// stores are used; without, the store files of the data folder. nullopt when neither option
// is there; a missing value is an error (exit code 2).
namespace CalendarCommands {

std::optional<TransferResult> fromArguments(const QStringList &arguments,
                                            CalendarIntegration *instance = nullptr);

} // namespace CalendarCommands
