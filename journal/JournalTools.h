// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QObject;
class QTabWidget;
class QTextEdit;
class JournalAutosave;
class JournalFindBar;
class JournalFormatBar;

// The journal page's writing tools around its text view: the formatting bar above it, the
// find bar below it (hidden until Ctrl+F) and saving as the user types.
struct JournalTools
{
    JournalFormatBar *formatBar = nullptr;
    JournalFindBar *findBar = nullptr;
    JournalAutosave *autosave = nullptr;
};

// Puts the bars into the layout that holds journal (beside it) and starts the autosave,
// which calls save. The bars are children of the journal's parent widget; the autosave is a
// child of saveOwner (the object save works on, so that it never outlives it), or of the
// journal when none is given.
JournalTools installJournalTools(QTextEdit *journal, QTabWidget *tabs, std::function<bool()> save,
                                 QObject *saveOwner = nullptr);
