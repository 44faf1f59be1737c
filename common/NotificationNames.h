// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLatin1StringView>

// The names the shell and the pages post to each other: the one contract between them. The
// item commands are "<command>Item<Kind>" ("newItemExperiment", "finishItemToDo", ...) and
// are spelt where they are routed and where they are observed.
namespace Notifications {

// Posted once before the process ends normally: every page stores what it holds.
inline constexpr QLatin1StringView kWillTerminate{"NSApplicationWillTerminateNotification"};
// Asks the journal to write itself to its store, after an entry went in.
inline constexpr QLatin1StringView kSaveLabjournal{"saveLabjournal"};
// The shell's quick entry command; the journal page stamps the entry. (The name is as it
// has always been.)
inline constexpr QLatin1StringView kQuickLabjournalEntry{"quickLabournalEntry"};
// The summary menu's lines of each page.
inline constexpr QLatin1StringView kDockItemsExperiments{"updateDockItemsExperiments"};
inline constexpr QLatin1StringView kDockItemsToDos{"updateDockItemsToDos"};
inline constexpr QLatin1StringView kDockItemsReminders{"updateDockItemsReminders"};

// The keys of the dock items, a dictionary of texts each: the experiment that finishes next
// and its remaining time, the first two to-dos, the reminder due next and its due date.
inline constexpr QLatin1StringView kDockName{"name"};
inline constexpr QLatin1StringView kDockRemaining{"remaining"};
inline constexpr QLatin1StringView kDockFirstToDo{"name1"};
inline constexpr QLatin1StringView kDockSecondToDo{"name2"};
inline constexpr QLatin1StringView kDockDate{"date"};

} // namespace Notifications
