// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

class QTextCursor;
class QTextDocument;

// The one way entries go into the lab journal. Every writer of entries (quick entry,
// finished experiments, to-dos and reminders) goes through the Journal, which calls
// appendJournalEntry on its document:
//  - the insertion point goes one before the end of the journal text, or to 0 when the
//    journal is empty, so that the journal's final carriage return stays last; when the
//    journal does not end with a carriage return (files written elsewhere often don't), it
//    goes after the last character instead and the entry starts a new paragraph, so the
//    user's last character is never split off;
//  - nothing is selected;
//  - each piece is inserted there as typed text, in order, each after the one before, so it
//    takes the character format in force at the insertion point (Qt's typing rule: the
//    format of the character before, or of the first character at the start of a non-empty
//    paragraph). A '\r' in a piece is the journal's line break and becomes a paragraph break.
//    The paragraphs the entry starts are plain: no list item, no indent or alignment taken
//    over from the journal's last paragraph.
// The whole entry is one undo step. Saving is the caller's business: the item controllers
// post "saveLabjournal" afterwards; the quick entry does not.
// The cursor after the last piece is returned for the view that shows the document.
QTextCursor appendJournalEntry(QTextDocument *journal, const QStringList &pieces);

// The position described above, counting characters as the journal does (a paragraph break
// is one character).
int journalInsertionPosition(const QTextDocument *doc);
