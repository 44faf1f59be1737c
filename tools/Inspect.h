// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

// corvantimble-inspect subcommands. Each returns the process exit status:
// 0 success, 1 usage error, 2 unreadable or bad input.
int inspectStore(const QStringList &args);       // store [--json] FILE
int inspectJournal(const QStringList &args);     // journal PATH
int inspectJournalCopy(const QStringList &args); // journal-copy SRC DST
